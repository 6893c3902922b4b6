#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QString>
#include <string>
#include <vector>

namespace panels {

// The rows of a transfer list: a name and a size text per row, held as plain values so that a
// list of a hundred thousand files is one vector rather than as many items. A sorted model
// keeps its rows descending by name in the desktop's case-insensitive label order, wherever a
// row is inserted; an unsorted one keeps the insertion positions. UI thread only.
class CTransferListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  struct Row {
    QString name;
    QString size;
    // The upload list's key of the row's entry, as its bytes (a name need not be UTF-8).
    std::string key;
  };

  explicit CTransferListModel(int columns, bool sorted, QObject* parent = nullptr);

  // Replaces every row (sorted first when the model is sorted).
  void SetRows(std::vector<Row> rows);
  // Inserts one row at `position` (clamped), or at its sorted place in a sorted model; answers
  // the row it went to.
  int InsertRow(int position, Row row);
  void Clear();
  const Row& RowAt(int row) const { return rows_[static_cast<size_t>(row)]; }
  int RowCountOf() const { return static_cast<int>(rows_.size()); }
  // Replaces the name of an existing row (the content lines of the single-image list).
  void SetName(int row, const QString& name);
  // The text colour of every row; invalid for the view's own.
  void SetTextColor(const QColor& color);
  QColor TextColor() const { return textColor_; }
  void SetHeader(int column, const QString& text, Qt::Alignment alignment);

  // Whether `a` comes before `b` in the sorted model (descending, case-insensitive).
  static bool ComesBefore(const QString& a, const QString& b);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  struct Header {
    QString text;
    Qt::Alignment alignment = Qt::AlignLeft;
  };

  int columns_;
  bool sorted_;
  std::vector<Row> rows_;
  std::vector<Header> headers_;
  QColor textColor_;
};

}  // namespace panels
