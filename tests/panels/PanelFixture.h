#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "panels/BoxOwner.h"
#include "panels/FileCollectorBox.h"
#include "platform/DialogService.h"
#include "platform/ScriptedDialogService.h"
#include "tests/support/FakeControl.h"
#include "tests/support/Sandbox.h"
#include "uploadlist/UploadList.h"
#include "widgets/SkinBitmapOwner.h"

namespace paneltest {

// The control as the boxes see it: the fake control's properties and a record of the commands.
// It does not fetch skin bitmaps (the panels keep their built-in pictures).
class PlainBoxOwner : public panels::IBoxOwner {
 public:
  testsupport::FakeControl control;
  int uploads = 0;
  // The entry count of every list handed to RunUpload (drops with DropDirectUpload).
  std::vector<uint32_t> directRuns;
  // Runs during Upload (to close the control meanwhile).
  std::function<void()> onUpload;
  int fileViews = 0;

  platform::IUploadControl& Control() override { return control; }
  void Upload() override {
    ++uploads;
    if (onUpload) onUpload();
  }
  bool BrowseForFiles() override { return true; }
  void ShowFileView() override { ++fileViews; }
  int RunUpload(uploadlist::UploadList& list) override {
    directRuns.push_back(list.GetCount());
    return 0;
  }
  void SetRunInProgress(bool) override {}
  void SetShowPreview(int16_t show) override { control.showPreview = show; }
  std::string UploadSectionTitle() const override { return "Upload"; }
  std::string WorkspaceSectionTitle() const override { return "Arbeitsbereich"; }
  std::string ContentLine1() const override { return "line 1"; }
  std::string ContentLine2() const override { return "line 2"; }
  std::string DisplayFont() const override { return "Verdana"; }
  int16_t DisplayFontSize() const override { return 0; }
};

// A box owner that also fetches skin bitmaps: it knows the paths in `skinPaths` by slot (none
// unless a test sets them) and records every new fetch the panels ask for.
class FakeBoxOwner : public PlainBoxOwner, public widgets::ISkinBitmapOwner {
 public:
  std::vector<std::string> skinPaths;
  std::vector<std::pair<int, std::string>> refetched;

  int SkinBitmapCount() const override { return static_cast<int>(skinPaths.size()); }
  std::string SkinBitmapPath(int slot) const override {
    return skinPaths.at(static_cast<size_t>(slot));
  }
  void RefetchSkinBitmap(int slot, const std::string& fileName) override {
    refetched.emplace_back(slot, fileName);
  }
};

// A fresh folder per test and a dialog service that records every box shown meanwhile.
class PanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = testsupport::MakeTempFolder("panel");
    previous = platform::SetDialogService(&dialogs);
  }
  void TearDown() override { platform::SetDialogService(previous); }

  std::string Path(const std::string& name) const { return folder + "/" + name; }
  void MakeFile(const std::string& name, const std::string& bytes = "x") {
    ASSERT_TRUE(testsupport::WriteFile(Path(name), bytes)) << name;
  }
  void MakeFolder(const std::string& name) { std::filesystem::create_directories(Path(name)); }
  void MakeLink(const std::string& name, const std::string& target) {
    std::filesystem::create_symlink(target, Path(name));
  }

  std::string folder;
  platform::ScriptedDialogService dialogs;
  platform::IDialogService* previous = nullptr;
};

// A transfer area of a chosen variant in a shown window, and drops as a file manager makes them.
class CollectorTest : public PanelTest {
 protected:
  panels::CFileCollectorBox& Collector(int16_t controlType = 0, int width = 600, int height = 450) {
    owner.control.controlType = controlType;
    collector = std::make_unique<panels::CFileCollectorBox>(owner, &window);
    window.resize(width, height);
    collector->setGeometry(0, 0, width, height);
    collector->CreateWindow();
    window.show();
    return *collector;
  }
  // Resizes the box (and with it its panel).
  void Resize(int width, int height) {
    window.resize(width, height);
    collector->setGeometry(0, 0, width, height);
  }

  // The URL list of these paths, as file managers write it: "file://" and the path with every
  // byte outside the unreserved set percent-encoded, lines ended by CR LF.
  static QByteArray UriList(const std::vector<std::string>& paths) {
    QByteArray list;
    for (const std::string& path : paths) {
      list += "file://" + QByteArray::fromStdString(path).toPercentEncoding("/") + "\r\n";
    }
    return list;
  }
  // Drags `data` onto `target` and drops it there; answers whether the drop was taken. The
  // drop's files are handled once the events queued by it have run.
  static bool Drop(QWidget* target, const QMimeData& data) {
    const QPoint at(5, 5);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    const bool entered = enter.isAccepted();
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    QCoreApplication::processEvents();
    return entered && drop.isAccepted();
  }
  static bool DropFiles(QWidget* target, const std::vector<std::string>& paths) {
    QMimeData data;
    data.setData("text/uri-list", UriList(paths));
    return Drop(target, data);
  }

  FakeBoxOwner owner;
  QWidget window;
  std::unique_ptr<panels::CFileCollectorBox> collector;
};

}  // namespace paneltest
