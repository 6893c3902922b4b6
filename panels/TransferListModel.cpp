/*
 * Holds the rows of a transfer list as a table model: a vector of rows, per-column headers and one
 * text colour for every cell. SetRows replaces all rows with a model reset, InsertRow adds one
 * with insert signals, and the edit methods emit the change signals views need to repaint. With
 * sorted set, SetRows and InsertRow both order names case-insensitively in descending order;
 * without it, rows keep the order they are given.
 */
#include "panels/TransferListModel.h"

#include <algorithm>

namespace panels {

CTransferListModel::CTransferListModel(int columns, bool sorted, QObject* parent)
    : QAbstractTableModel(parent),
      columns_(columns),
      sorted_(sorted),
      headers_(static_cast<size_t>(columns)) {}

bool CTransferListModel::ComesBefore(const QString& a, const QString& b) {
  // True when a sorts after b ignoring case, so "beta" comes before "Alpha" in a sorted list.
  return QString::compare(a, b, Qt::CaseInsensitive) > 0;
}

void CTransferListModel::SetRows(std::vector<Row> rows) {
  if (sorted_) {
    // Case-folding each name once keeps the sort of a large list to plain comparisons.
    std::vector<std::pair<QString, size_t>> keys;
    keys.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) keys.emplace_back(rows[i].name.toCaseFolded(), i);
    // stable_sort keeps rows with equal folded names in their given order.
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<Row> ordered;
    ordered.reserve(rows.size());
    // Rows are moved out by their original index into the sorted order; the emptied input is then
    // replaced.
    for (const auto& key : keys) ordered.push_back(std::move(rows[key.second]));
    rows = std::move(ordered);
  }
  beginResetModel();
  rows_ = std::move(rows);
  endResetModel();
}

int CTransferListModel::InsertRow(int position, Row row) {
  // Unsorted models use the clamped position, so -3 inserts at the top and a position past the end
  // appends.
  int at = std::clamp(position, 0, RowCountOf());
  if (sorted_) {
    // The new row goes before the first row it ComesBefore, after every equal or greater name;
    // with "b","a" present, "c" lands at 0 and another "b" at 1.
    const auto place = std::find_if(rows_.begin(), rows_.end(), [&](const Row& existing) {
      return ComesBefore(row.name, existing.name);
    });
    at = static_cast<int>(place - rows_.begin());
  }
  beginInsertRows(QModelIndex(), at, at);
  rows_.insert(rows_.begin() + at, std::move(row));
  endInsertRows();
  return at;
}

void CTransferListModel::Clear() {
  // An empty model skips the reset so views are not refreshed for nothing.
  if (rows_.empty()) return;
  beginResetModel();
  rows_.clear();
  endResetModel();
}

void CTransferListModel::SetName(int row, const QString& name) {
  if (row < 0 || row >= RowCountOf()) return;
  rows_[static_cast<size_t>(row)].name = name;
  emit dataChanged(index(row, 0), index(row, 0));
}

void CTransferListModel::SetTextColor(const QColor& color) {
  textColor_ = color;
  // Every cell is reported changed since the colour applies to all of them; with no rows there is
  // nothing to repaint.
  if (!rows_.empty()) emit dataChanged(index(0, 0), index(RowCountOf() - 1, columns_ - 1));
}

void CTransferListModel::SetHeader(int column, const QString& text, Qt::Alignment alignment) {
  if (column < 0 || column >= columns_) return;
  headers_[static_cast<size_t>(column)] = {text, alignment};
  emit headerDataChanged(Qt::Horizontal, column, column);
}

int CTransferListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : RowCountOf();
}

int CTransferListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : columns_;
}

QVariant CTransferListModel::data(const QModelIndex& index, int role) const {
  // Indexes past the rows or columns give an empty value instead of reading outside the vectors.
  if (!index.isValid() || index.row() >= RowCountOf() || index.column() >= columns_) return {};
  const Row& row = RowAt(index.row());
  switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
      // Column 0 shows the name and every other column the size text.
      return index.column() == 0 ? row.name : row.size;
    case Qt::TextAlignmentRole:
      // Cells take their column header's horizontal alignment, always centred vertically.
      return QVariant::fromValue(headers_[static_cast<size_t>(index.column())].alignment |
                                 Qt::AlignVCenter);
    case Qt::ForegroundRole:
      // An invalid colour, the default, lets the view fall back to its palette.
      return textColor_.isValid() ? QVariant(textColor_) : QVariant();
    default:
      return {};
  }
}

QVariant CTransferListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= columns_) return {};
  const Header& header = headers_[static_cast<size_t>(section)];
  if (role == Qt::DisplayRole) return header.text;
  if (role == Qt::TextAlignmentRole)
    return QVariant::fromValue(header.alignment | Qt::AlignVCenter);
  return {};
}

}  // namespace panels
