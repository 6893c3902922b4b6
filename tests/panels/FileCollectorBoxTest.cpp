/*
 * Drives the transfer area through the CollectorTest fixture. Collector(type) rebuilds a fresh box
 * for a control type, Resize lays it out, and Drop/DropFiles deliver mime data to a chosen widget.
 * The tests cover the single-image (type 1) and drop-zone (type 2) layouts, their greeting rows
 * and buttons, and the failure rows. They also check which drops are accepted, how denied file
 * types are reported, and whether a drop starts an upload, as counted in owner.uploads and
 * owner.directRuns.
 */
#include <QHeaderView>
#include <QMimeData>
#include <string>

#include "panels/DropZonePanel.h"
#include "panels/SingleImagePanel.h"
#include "panels/TransferList.h"
#include "platform/CancelRegistry.h"
#include "platform/WindowMessages.h"
#include "tests/panels/PanelFixture.h"
#include "widgets/DragTipButton.h"

namespace {

class FileCollectorBoxTest : public paneltest::CollectorTest {
 protected:
  // Reads the name of every model row from top to bottom, so tests compare exactly the lines the
  // list shows.
  std::vector<QString> Rows() {
    std::vector<QString> rows;
    const auto& model = collector->ListView()->Model();
    for (int row = 0; row < model.RowCountOf(); ++row) rows.push_back(model.RowAt(row).name);
    return rows;
  }
  // Drops aimed at the list go to its viewport, the widget of a Qt item view that receives drag
  // events.
  QWidget* ListSite() { return collector->ListView()->viewport(); }
};

// Each variant is checked at two sizes, so the rectangles follow width and height. At 400x120 the
// single-image list is 400x90 with the add button at y 95. The drop-zone strip there is 285 wide,
// with the browse button at x 295.
TEST_F(FileCollectorBoxTest, SingleImageAndDropZonePanelsLayThemselvesOut) {
  for (const QSize size : {QSize(400, 120), QSize(640, 200)}) {
    const int w = size.width(), h = size.height();
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    Collector(1, 300, 100);
    Resize(w, h);
    panels::CTransferList& single = *collector->ListView();
    EXPECT_EQ(single.geometry(), QRect(0, 0, w, h - 30));
    EXPECT_EQ(single.columnWidth(0), w);
    EXPECT_TRUE(single.header()->isHidden());
    EXPECT_EQ(collector->Panel()->Button(platform::kCmdAddFiles)->geometry(),
              QRect(0, h - 25, 100, 20));

    Collector(2, 300, 100);
    Resize(w, h);
    auto& zone = *static_cast<panels::CDropZonePanel*>(collector->Panel());
    EXPECT_EQ(zone.DropZoneButton()->geometry(), QRect(5, 7, w - 115, 24));
    // The hidden list shares the strip button's rectangle, and its one column is 20 pixels
    // narrower than it, which is 265 at width 400.
    EXPECT_EQ(zone.List()->geometry(), QRect(5, 7, w - 115, 24));
    EXPECT_FALSE(zone.List()->isVisible());
    EXPECT_EQ(zone.List()->columnWidth(0), w - 135);
    EXPECT_EQ(zone.Button(platform::kCmdAddFiles)->geometry(), QRect(w - 105, 6, 100, 20));
  }
}

// The tip identifiers differ per button: 1 for the single-image add button, 4 for the drop-zone
// strip and 2 for its browse button.
TEST_F(FileCollectorBoxTest, VariantsGreetWithTheirLinesAndButtons) {
  Collector(1);
  EXPECT_EQ(Rows(), (std::vector<QString>{"line 1", "line 2"}));
  widgets::CTipButton* add = collector->Panel()->Button(platform::kCmdAddFiles);
  EXPECT_EQ(add->text(), QString::fromUtf8("Hinzufügen..."));
  EXPECT_EQ(add->TipIdentifier(), 1);

  Collector(2);
  auto& zone = *static_cast<panels::CDropZonePanel*>(collector->Panel());
  EXPECT_EQ(zone.DropZoneButton()->ChildId(), platform::kCmdDropZone);
  EXPECT_EQ(zone.DropZoneButton()->TipIdentifier(), 4);
  EXPECT_EQ(zone.DropZoneButton()->TipText(), "Bitte legen Sie hier Ihre Fotos ab");
  widgets::CTipButton* browse = zone.Button(platform::kCmdAddFiles);
  EXPECT_EQ(browse->text(), "Durchsuchen...");
  EXPECT_EQ(browse->TipIdentifier(), 2);
}

// A failure with code 2 puts four red rows naming the file above the two greeting rows, while code
// 1 puts a cancelled-transfer message ending in an empty row.
TEST_F(FileCollectorBoxTest, ConversionFailureRowsGoAboveTheListInRed) {
  Collector(1);
  collector->ShowConversionFailure(2, "a.jpg");
  EXPECT_EQ(Rows(), (std::vector<QString>{"Die Datei a.jpg", "konnte nicht konvertiert werden.",
                                          "Eine Übertragung der Datei", "ist nicht möglich!",
                                          "line 1", "line 2"}));
  EXPECT_EQ(collector->ListView()->Model().TextColor(), QColor(255, 0, 0));
  // The box is rebuilt so that the second message starts again from the greeting rows alone,
  // giving 4 + 2 = 6 rows.
  Collector(1);
  collector->ShowConversionFailure(1, "b.jpg");
  const std::vector<QString> rows = Rows();
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(std::vector<QString>(rows.begin(), rows.begin() + 4),
            (std::vector<QString>{"Die Übertragung der Datei", "b.jpg", "wurde abgebrochen.", ""}));
  // The standard panel shows nothing.
  Collector(0);
  collector->ShowConversionFailure(2, "a.jpg");
  EXPECT_EQ(Rows().size(), 2u);
}

// A name with a blank and a name with a Latin-1 byte must reach the list as the file's own bytes.
// With recursiveUpload set, the dropped folder adds its inner file, keyed by a backslash-separated
// relative name, so three entries result.
TEST_F(FileCollectorBoxTest, DroppedLocalFilesAreAddedWithTheirNamesDecoded) {
  MakeFile("Urlaub 2024.jpg", std::string(100, 'x'));
  MakeFile("caf\xe9.jpg", std::string(200, 'x'));
  MakeFolder("Fotos");
  MakeFile("Fotos/inner.jpg");
  owner.control.recursiveUpload = 1;
  Collector();
  EXPECT_TRUE(DropFiles(ListSite(), {Path("Urlaub 2024.jpg"), Path("Fotos"), Path("caf\xe9.jpg")}));
  const uploadlist::UploadList& list = collector->List();
  ASSERT_EQ(list.GetCount(), 3u);
  EXPECT_NE(list.Find("Urlaub 2024.jpg"), nullptr);
  // The folder took directory mode 2, the files after it mode 3.
  EXPECT_NE(list.Find("Fotos\\inner.jpg"), nullptr);
  ASSERT_NE(list.Find("caf\xe9.jpg"), nullptr);
  // The size of 200 shows that the entry points at the real file on disk.
  EXPECT_EQ(list.Find("caf\xe9.jpg")->GetSize(), 200u);
  EXPECT_EQ(Rows().size(), 3u);
  // The row of a name that is not UTF-8 still removes its own entry.
  panels::CTransferList& view = *collector->ListView();
  // The row is found by its key, which keeps the raw bytes, rather than by its displayed name.
  for (int row = 0; row < view.Model().RowCountOf(); ++row) {
    if (view.Model().RowAt(row).key == "caf\xe9.jpg") {
      view.selectionModel()->select(view.model()->index(row, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
  }
  collector->RemoveSelected();
  EXPECT_EQ(list.GetCount(), 2u);
  EXPECT_EQ(list.Find("caf\xe9.jpg"), nullptr);
  // The standard list only adds.
  EXPECT_EQ(owner.uploads, 0);
  EXPECT_TRUE(dialogs.Boxes().empty());
}

// Three kinds of drag are tried on the list viewport, the panel and the box for every variant: a
// remote http URL, plain text holding a local path, and a file URL naming another host. None adds
// an entry or starts an upload.
TEST_F(FileCollectorBoxTest, DragsThatAreNotLocalFilesAreRefusedEverywhere) {
  MakeFile("a.jpg");
  for (int16_t type : {0, 1, 2}) {
    SCOPED_TRACE(type);
    Collector(type);
    QWidget* sites[] = {ListSite(), collector->Panel(), collector.get()};
    for (QWidget* site : sites) {
      QMimeData remote;
      remote.setData("text/uri-list", "http://example.com/a.jpg\r\n");
      EXPECT_FALSE(Drop(site, remote));
      QMimeData text;
      text.setText(QString::fromStdString(Path("a.jpg")));
      EXPECT_FALSE(Drop(site, text));
      QMimeData otherHost;
      otherHost.setData("text/uri-list",
                        "file://server" + QByteArray::fromStdString(Path("a.jpg")));
      EXPECT_FALSE(Drop(site, otherHost));
    }
    EXPECT_EQ(collector->List().GetCount(), 0u);
    EXPECT_EQ(owner.uploads, 0);
  }
}

// Two denied files in one drop produce a single dialog naming both, and a later drop with a denied
// file adds a second dialog.
TEST_F(FileCollectorBoxTest, RefusedFilesAreReportedOncePerDrop) {
  for (const char* name : {"a.exe", "b.exe", "c.jpg"}) MakeFile(name);
  owner.control.extDeny = "exe";
  Collector();
  EXPECT_TRUE(DropFiles(ListSite(), {Path("a.exe"), Path("c.jpg"), Path("b.exe")}));
  EXPECT_EQ(collector->List().GetCount(), 1u);
  ASSERT_EQ(dialogs.Boxes().size(), 1u);
  EXPECT_NE(dialogs.Boxes()[0].text.find("a.exe"), std::string::npos);
  EXPECT_NE(dialogs.Boxes()[0].text.find("b.exe"), std::string::npos);
  EXPECT_TRUE(DropFiles(ListSite(), {Path("a.exe")}));
  EXPECT_EQ(dialogs.Boxes().size(), 2u);
}

// Type 1 adds the dropped file and then starts exactly one upload.
TEST_F(FileCollectorBoxTest, AddThenUploadListsStartTheUploadAfterTheDrop) {
  MakeFile("a.jpg");
  Collector(1);
  EXPECT_TRUE(DropFiles(ListSite(), {Path("a.jpg")}));
  EXPECT_EQ(collector->List().GetCount(), 1u);
  EXPECT_EQ(owner.uploads, 1);
}

TEST_F(FileCollectorBoxTest, DropDirectUploadSendsTheDropWithoutTheTransferList) {
  for (const char* name : {"a.jpg", "b.jpg", "c.exe"}) MakeFile(name);
  owner.control.dropDirectUpload = 1;
  owner.control.extDeny = "exe";
  Collector();
  EXPECT_TRUE(DropFiles(ListSite(), {Path("a.jpg"), Path("b.jpg"), Path("c.exe")}));
  EXPECT_EQ(owner.directRuns, std::vector<uint32_t>{2});
  EXPECT_EQ(collector->List().GetCount(), 0u);
  EXPECT_EQ(dialogs.Boxes().size(), 1u);
  EXPECT_EQ(owner.uploads, 0);
}

// Type 2 uploads after each drop, whether it lands on the panel or on the strip button, so uploads
// goes from 1 to 2.
TEST_F(FileCollectorBoxTest, DropZoneTakesDropsAndUploads) {
  MakeFile("a.jpg");
  MakeFile("b.jpg");
  Collector(2);
  auto& zone = *static_cast<panels::CDropZonePanel*>(collector->Panel());
  EXPECT_TRUE(DropFiles(&zone, {Path("a.jpg"), Path("b.jpg")}));
  EXPECT_EQ(collector->List().GetCount(), 2u);
  EXPECT_EQ(owner.uploads, 1);
  // A drop over the strip reaches the panel.
  MakeFile("c.jpg");
  EXPECT_TRUE(DropFiles(zone.DropZoneButton(), {Path("c.jpg")}));
  EXPECT_EQ(collector->List().GetCount(), 3u);
  EXPECT_EQ(owner.uploads, 2);
}

// With the cancel flag set under the control's key, the panel refuses the drop: DropFiles returns
// false and nothing is listed.
TEST_F(FileCollectorBoxTest, ADropOnAClosedControlIsLeftAlone) {
  MakeFile("a.jpg");
  Collector(2);
  platform::SetCancelFlag(owner.control.CancelKey(), 1);
  EXPECT_FALSE(DropFiles(collector->Panel(), {Path("a.jpg")}));
  EXPECT_EQ(collector->List().GetCount(), 0u);
  EXPECT_EQ(owner.uploads, 0);
  // Resetting the flag keeps it from outliving this test.
  platform::SetCancelFlag(owner.control.CancelKey(), 0);
}

TEST_F(FileCollectorBoxTest, ControlClosedDuringTheUploadLeavesTheBoxUntouched) {
  MakeFile("a.jpg");
  Collector(1);
  const std::string key = owner.control.CancelKey();
  // The upload callback flags the control as closed and destroys the box's window while the upload
  // runs.
  owner.onUpload = [&] {
    platform::SetCancelFlag(key, 1);
    collector->DestroyWindow();
  };
  EXPECT_TRUE(DropFiles(ListSite(), {Path("a.jpg")}));
  EXPECT_EQ(owner.uploads, 1);
  // The key went with the control, as the upload's starter removes it.
  EXPECT_EQ(platform::IsCancelled(key), 0);
  // The drop still reported success, and afterwards the box has no window.
  EXPECT_FALSE(collector->HasWindow());
}

TEST_F(FileCollectorBoxTest, ContentSettingsReachOnlyTheSingleImageList) {
  Collector(1);
  auto& model = collector->ListView()->Model();
  model.SetName(0, "old");
  collector->ApplyContentSettings();
  EXPECT_EQ(model.RowAt(0).name, "line 1");
  Collector(2);
  auto& zoneModel = collector->ListView()->Model();
  zoneModel.SetName(0, "old");
  collector->ApplyContentSettings();
  EXPECT_EQ(zoneModel.RowAt(0).name, "old");
}

}  // namespace
