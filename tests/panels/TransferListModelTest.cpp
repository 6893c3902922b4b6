/*
 * Checks that the transfer list model keeps rows in descending, case-insensitive name order when
 * built sorted, and keeps the caller's positions when unsorted. It also checks that the model
 * answers Qt's display, alignment, header and foreground queries. Rows are made by RowOf and read
 * back by Names, so each expectation compares plain lists of names.
 */
#include <QString>
#include <string>
#include <vector>

#include "panels/TransferListModel.h"
#include "tests/panels/PanelFixture.h"

namespace {

using panels::CTransferListModel;

// Reads every row's name in model order, through RowCountOf and RowAt.
std::vector<QString> Names(const CTransferListModel& model) {
  std::vector<QString> names;
  for (int row = 0; row < model.RowCountOf(); ++row) names.push_back(model.RowAt(row).name);
  return names;
}

// The size text is fixed and the key repeats the name, so a test can check that the key moved with
// its row after sorting.
CTransferListModel::Row RowOf(const char* name) {
  return {QString::fromUtf8(name), QStringLiteral("1,0 KB"), name};
}

TEST(TransferListModelTest, SortedRowsGoDescendingIgnoringCase) {
  CTransferListModel model(2, true);
  for (const char* name : {"b.jpg", "A.jpg", "c.jpg", "B2.jpg", "a.JPG"}) {
    model.InsertRow(0, RowOf(name));
  }
  // The insert position is ignored when sorted. "B2.jpg" ranks above "b.jpg" because '2' follows
  // '.'. "A.jpg" and "a.JPG" are equal without case, and they stay in the order they were
  // inserted.
  EXPECT_EQ(Names(model), (std::vector<QString>{"c.jpg", "B2.jpg", "b.jpg", "A.jpg", "a.JPG"}));

  std::vector<CTransferListModel::Row> rows;
  for (const char* name : {"x", "Y", "a", "Z"}) rows.push_back(RowOf(name));
  // SetRows replaces the content and is sorted the same way: "x", "Y", "a", "Z" comes out as "Z",
  // "Y", "x", "a".
  model.SetRows(std::move(rows));
  EXPECT_EQ(Names(model), (std::vector<QString>{"Z", "Y", "x", "a"}));
  EXPECT_EQ(model.RowAt(3).key, "a");
}

TEST(TransferListModelTest, UnsortedRowsKeepTheirPositions) {
  CTransferListModel model(1, false);
  model.InsertRow(0, RowOf("line 1"));
  model.InsertRow(1, RowOf("line 2"));
  model.InsertRow(0, RowOf("first"));
  // Position 99 lies past the end, and the expected list shows that row appended last.
  model.InsertRow(99, RowOf("last"));
  EXPECT_EQ(Names(model), (std::vector<QString>{"first", "line 1", "line 2", "last"}));
}

TEST(TransferListModelTest, AnswersTheViewWithNameSizeAndColour) {
  CTransferListModel model(2, true);
  model.SetHeader(0, "Name", Qt::AlignLeft);
  model.SetHeader(1, QString::fromUtf8("Größe"), Qt::AlignRight);
  model.InsertRow(0, RowOf("a.jpg"));
  EXPECT_EQ(model.data(model.index(0, 0), Qt::DisplayRole).toString(), "a.jpg");
  EXPECT_EQ(model.data(model.index(0, 1), Qt::DisplayRole).toString(), "1,0 KB");
  // The alignment given to column 1's header also answers for that column's cells.
  EXPECT_TRUE(model.data(model.index(0, 1), Qt::TextAlignmentRole).value<Qt::Alignment>() &
              Qt::AlignRight);
  EXPECT_EQ(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(),
            QString::fromUtf8("Größe"));
  // No foreground colour is answered until SetTextColor gives one.
  EXPECT_FALSE(model.data(model.index(0, 0), Qt::ForegroundRole).isValid());
  model.SetTextColor(QColor(255, 0, 0));
  EXPECT_EQ(model.data(model.index(0, 0), Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
}

}  // namespace
