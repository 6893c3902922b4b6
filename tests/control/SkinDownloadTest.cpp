/*
 * Runs the control's skin downloads end to end. Each test creates and shows a control aimed at a
 * skin folder URL and waits on the event loop with RunUntil. It then checks the files cached below
 * the temporary folder, the per-slot records, how often each file was requested and pixels grabbed
 * from the rendered panels. Most tests use the in-process upload service started in SetUp with the
 * sample skin; the last two use SkinTestServer for slow and cut-short replies. The service logs a
 * request only after its reply is out, so counts are compared after SyncWithLog. The temporary
 * folder and the records key are wiped per test, so file lists and records start empty.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <QImage>
#include <QLabel>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "control/Dispatch.h"
#include "control/DownloadThread.h"
#include "control/SkinCache.h"
#include "control/UploadCtrl.h"
#include "panels/CollectorPanel.h"
#include "panels/FileCollectorBox.h"
#include "panels/TransferPanel.h"
#include "platform/Paths.h"
#include "platform/ProcessValues.h"
#include "platform/Registry.h"
#include "platform/WindowMessages.h"
#include "service/SampleSkin.h"
#include "service/UploadService.h"
#include "tests/control/ControlFixture.h"
#include "tests/control/SkinTestServer.h"
#include "tests/support/Sandbox.h"
#include "tests/transfer/NetworkFixtures.h"
#include "widgets/BuiltinBitmaps.h"
#include "widgets/Drawing.h"
#include "widgets/TipButton.h"

namespace {

namespace fs = std::filesystem;
using control::CUploadCtrl;
using control::Variant;
using testsupport::FilesBelow;

// Turns a sample-skin colour into a QColor so it can be compared with grabbed pixels.
QColor ToQColor(const service::SkinColor& color) {
  return QColor(color.red, color.green, color.blue);
}

// The control's skin downloads against the reference service, run in-process on a free port
// with the sample skin in its skin folder; each test has a fresh temporary folder and no records.
class SkinDownloadTest : public controltest::ControlTest {
 protected:
  // The base fixture is set up first. The temporary folder is then emptied, so FilesBelow sees
  // only this test's downloads, and the records key is deleted so no earlier cache entry counts as
  // valid.
  void SetUp() override {
    ControlTest::SetUp();
    temp_ = platform::TempFolder();
    fs::remove_all(temp_);
    fs::create_directories(temp_);
    platform::Registry::DeleteKey(platform::RegistryRoot::CurrentUser,
                                  std::string(control::kSettingsKey) + "\\PixwerkNg");
    const std::string base = testsupport::MakeTempFolder("skinservice");
    service::ServiceOptions options;
    // Port 0 lets the service pick a free port, which Port() reads back once it has started.
    options.port = 0;
    options.root = base + "/uploads";
    options.skins = base + "/skins";
    skins_ = options.skins;
    std::string error;
    ASSERT_TRUE(service::WriteSampleSkin(skins_, error)) << error;
    // The log callback may run on the service's threads, so each append to log_ is taken under
    // logLock_.
    service_ = std::make_unique<service::UploadService>(options, [this](const std::string& line) {
      std::lock_guard<std::mutex> guard(logLock_);
      log_.push_back(line);
    });
    ASSERT_TRUE(service_->Start(error)) << error;
  }
  void TearDown() override {
    // service_ is null if SetUp stopped at an earlier ASSERT, so Stop is only called on a service
    // that exists.
    if (service_) service_->Stop();
    ControlTest::TearDown();
  }

  int Port() const { return service_->Port(); }
  std::string SkinUrl(const std::string& folder = "skins/") const {
    return "http://localhost:" + std::to_string(Port()) + "/" + folder;
  }
  std::string CacheFile(const std::string& name) const {
    // temp_ already ends in "/". For example, temp_ "/t/", port 5000 and "1.bmp" give
    // "/t/5000/skins/1.bmp", the port-then-path layout of SkinCachePath.
    return temp_ + std::to_string(Port()) + "/skins/" + name;
  }
  // The service's log lines of GET requests for `path` (a line is logged once its reply is out).
  int Requests(const std::string& path) {
    std::lock_guard<std::mutex> guard(logLock_);
    // The trailing space makes "/skins/1.bmp" match only that path and not longer ones starting
    // the same way. The rfind at position 0 is a starts-with check.
    const std::string prefix = "GET " + path + " ";
    return static_cast<int>(std::count_if(
        log_.begin(), log_.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
  }
  // A /stats round trip: its log line comes after those of every request answered before it.
  void SyncWithLog() {
    const int before = Requests("/stats");
    // The round trip goes straight to the service with its own client, outside the control's
    // download queues.
    httplib::Client client("127.0.0.1", Port());
    ASSERT_TRUE(client.Get("/stats"));
    // A failed ASSERT here only leaves this helper, as with any void helper under gtest.
    ASSERT_TRUE(RunUntil([&] { return Requests("/stats") == before + 1; }));
  }

  static void Put(CUploadCtrl& ctrl, const char* name, const Variant& value) {
    // A rejected write fails the test with the property name, but only this helper returns early.
    ASSERT_EQ(control::PutPropertyByName(ctrl, name, value), control::kSOk) << name;
  }
  // A shown control of `type` that fetches its skin from `bitmapPath`.
  static void Open(CUploadCtrl& ctrl, int16_t type, const std::string& bitmapPath) {
    ctrl.resize(600, 450);
    // Type and skin URL are written before Create, so the control is built with them. A skin
    // already cached is applied during creation, as one test below shows.
    Put(ctrl, "ControlType", Variant::I2(type));
    Put(ctrl, "BitmapPath", Variant::Text(bitmapPath));
    ASSERT_TRUE(ctrl.Create());
    // The control is shown so that grab() renders real content.
    ctrl.show();
  }
  bool Settled(CUploadCtrl& ctrl) {
    return RunUntil([&] { return ctrl.SkinDownloadsIdle(); });
  }
  static QColor PixelOf(QWidget& widget, int x, int y) {
    // Pending paint and layout events are handled first, so the grab shows the latest pictures.
    QCoreApplication::processEvents();
    return QColor(widget.grab().toImage().pixel(x, y));
  }
  // The standard panel of a control of type 0.
  static panels::CCollectorPanel* Standard(CUploadCtrl& ctrl) {
    // dynamic_cast gives null when the control holds another kind of panel, so callers check for
    // null before use.
    return dynamic_cast<panels::CCollectorPanel*>(ctrl.FileCollectorBox()->Panel());
  }
  // The drop zone's strip, the button that carries slot 3.
  static widgets::CTipButton* Strip(CUploadCtrl& ctrl) {
    panels::CTransferPanel* panel = ctrl.FileCollectorBox()->Panel();
    // With no panel there is no strip either, and callers get null.
    return panel ? panel->Button(platform::kCmdDropZone) : nullptr;
  }
  static std::string SampleFile(const std::string& name) {
    // An unknown name gives an empty string, which would only match an empty file.
    for (const auto& [file, bytes] : service::SampleSkinFiles()) {
      if (file == name) return bytes;
    }
    return {};
  }
  static bool HasRecords() {
    // Any subkey under Bitmaps counts as a record, whatever slot or path it names.
    return !platform::Registry::SubKeys(platform::RegistryRoot::CurrentUser,
                                        std::string(control::kSettingsKey) + "\\PixwerkNg\\Bitmaps")
                .empty();
  }

  std::string temp_;
  std::string skins_;
  std::unique_ptr<service::UploadService> service_;
  std::mutex logLock_;
  std::vector<std::string> log_;
};

TEST_F(SkinDownloadTest, FirstFetchWritesTheFilesAndRecordsAndThePanelShowsThem) {
  CUploadCtrl ctrl;
  Open(ctrl, 0, SkinUrl());
  // Each slot's path is set once its file is stored, so the test waits for all three of slots 0 to
  // 2.
  ASSERT_TRUE(RunUntil([&] {
    return !ctrl.SkinBitmapPath(0).empty() && !ctrl.SkinBitmapPath(1).empty() &&
           !ctrl.SkinBitmapPath(2).empty();
  }));
  const char* names[] = {"1.bmp", "2.bmp", "pfeil.bmp"};
  // For type 0, slots 0, 1 and 2 take 1.bmp, 2.bmp and pfeil.bmp in that order.
  for (int slot = 0; slot < 3; ++slot) {
    SCOPED_TRACE(names[slot]);
    const std::string path = CacheFile(names[slot]);
    EXPECT_EQ(ctrl.SkinBitmapPath(slot), path);
    EXPECT_EQ(testsupport::ReadFile(path), SampleFile(names[slot]));
    const control::SkinRecord record = control::ReadSkinRecord(slot, path);
    EXPECT_EQ(record.fileName, path);
    EXPECT_EQ(record.fileSize, SampleFile(names[slot]).size());
    // Exactly one GET per file, so no slot's file was fetched twice.
    EXPECT_EQ(Requests("/skins/" + std::string(names[slot])), 1);
  }
  // Slot 3 belongs to the drop zone strip, which a type 0 control does not fetch.
  EXPECT_EQ(ctrl.SkinBitmapPath(3), "");
  // Only the whole files: no scratch file is left beside them.
  EXPECT_EQ(FilesBelow(temp_ + std::to_string(Port())),
            (std::vector<std::string>{"skins/1.bmp", "skins/2.bmp", "skins/pfeil.bmp"}));

  // The banner's copper at the top left, the band arrow's white triangle, the band's shading.
  EXPECT_EQ(PixelOf(ctrl, 1, 1), ToQColor(service::kCopper));
  panels::CCollectorPanel* panel = Standard(ctrl);
  ASSERT_NE(panel, nullptr);
  using panels::CollectorSlot;
  // The slot keeps the arrow at its sample size of 30 by 28.
  EXPECT_EQ(panel->SlotBitmap(CollectorSlot::kArrow).size(), QSize(30, 28));
  EXPECT_EQ(PixelOf(*panel->Arrow(), 15, 12), ToQColor(service::kSkinWhite));
  EXPECT_EQ(PixelOf(*panel->Arrow(), 1, 1), ToQColor(service::kCopper));
  EXPECT_EQ(panel->SlotBitmap(CollectorSlot::kBand).size(), QSize(1024, 30));
  // The same pictures in the whole control: the arrow sits at the band's bottom left.
  const QRect arrowArea(panel->Arrow()->mapTo(&ctrl, QPoint(0, 0)), QSize(30, 28));
  EXPECT_EQ(arrowArea.bottom(), panel->Band()->geometry().bottom());
  EXPECT_EQ(PixelOf(ctrl, arrowArea.x() + 15, arrowArea.y() + 12), ToQColor(service::kSkinWhite));
  // The band's shading at its right end, from copper at the top to dark copper at the bottom.
  const QRect band = panel->Band()->geometry();
  // Two pixels in from the right edge, the sample stays within the band's own picture.
  EXPECT_EQ(PixelOf(ctrl, band.right() - 2, band.top()), ToQColor(service::kCopper));
  EXPECT_EQ(PixelOf(ctrl, band.right() - 2, band.bottom()), ToQColor(service::kCopperDark));
}

TEST_F(SkinDownloadTest, TheDropZoneStripShowsTheSkinArrow) {
  CUploadCtrl ctrl;
  Open(ctrl, 2, SkinUrl());
  // A type 2 control fetches only slot 3, arrow.bmp, and asks for no banner at all.
  ASSERT_TRUE(RunUntil([&] { return !ctrl.SkinBitmapPath(3).empty(); }));
  EXPECT_EQ(ctrl.SkinBitmapPath(3), CacheFile("arrow.bmp"));
  EXPECT_EQ(Requests("/skins/1.bmp"), 0);
  widgets::CTipButton* strip = Strip(ctrl);
  ASSERT_NE(strip, nullptr);
  // The strip shows the downloaded arrow at its sample size of 59 by 24.
  EXPECT_EQ(strip->SlotBitmap().size(), QSize(59, 24));
  // The copper shaft; the arrow's pure red shows the background colour.
  EXPECT_EQ(PixelOf(*strip, 10, 10), ToQColor(service::kCopper));
  EXPECT_EQ(PixelOf(*strip, 1, 1), widgets::FromColorRef(platform::BackgroundColor()));
}

TEST_F(SkinDownloadTest, TheDropZoneStripTakesBitmapPathAndIsKorvoUserLive) {
  CUploadCtrl ctrl;
  // With an empty skin URL nothing is downloaded, and the strip shows the built-in arrow.
  Open(ctrl, 2, "");
  ASSERT_NE(Strip(ctrl), nullptr);
  EXPECT_EQ(Strip(ctrl)->SlotBitmap(), widgets::BuiltinBitmap(widgets::BitmapId::DropArrow));
  // Switching the flag property swaps in the other built-in arrow, and a strip is still there
  // afterwards.
  Put(ctrl, "IsKorvoUser", Variant::I2(1));
  ASSERT_NE(Strip(ctrl), nullptr);
  EXPECT_EQ(Strip(ctrl)->SlotBitmap(), widgets::BuiltinBitmap(widgets::BitmapId::DropArrowKorvo));

  // Written while the drop zone is shown: the arrow arrives on the strip there is.
  widgets::CTipButton* strip = Strip(ctrl);
  Put(ctrl, "BitmapPath", Variant::Text(SkinUrl()));
  ASSERT_TRUE(RunUntil([&] { return !ctrl.SkinBitmapPath(3).empty(); }));
  // Same pointer, so the arrow was set on the strip that already existed rather than on a
  // replacement.
  EXPECT_EQ(Strip(ctrl), strip);
  EXPECT_EQ(strip->SlotBitmap().size(), QSize(59, 24));
  EXPECT_EQ(PixelOf(*strip, 10, 10), ToQColor(service::kCopper));
  // A rebuild's new strip starts with the skin arrow.
  Put(ctrl, "IsKorvoUser", Variant::I2(0));
  ASSERT_NE(Strip(ctrl), nullptr);
  // The flag change builds a new strip, which already shows the skin's copper shaft.
  EXPECT_EQ(PixelOf(*Strip(ctrl), 10, 10), ToQColor(service::kCopper));
}

TEST_F(SkinDownloadTest, ACachedFileWithItsRecordIsShownWithoutARequest) {
  {
    // The first control lives in its own scope, so it is destroyed before requests are counted.
    CUploadCtrl first;
    Open(first, 0, SkinUrl());
    ASSERT_TRUE(RunUntil([&] { return !first.SkinBitmapPath(2).empty(); }));
    // Waiting for idle downloads means no fetch is still running when the control goes.
    ASSERT_TRUE(Settled(first));
  }
  // The sync comes before counting, so every GET answered so far is in the log.
  SyncWithLog();
  const int requests =
      Requests("/skins/1.bmp") + Requests("/skins/2.bmp") + Requests("/skins/pfeil.bmp");
  ASSERT_EQ(requests, 3);

  CUploadCtrl second;
  Open(second, 0, SkinUrl());
  // Applied during creation, nothing queued.
  EXPECT_EQ(second.SkinBitmapPath(0), CacheFile("1.bmp"));
  EXPECT_EQ(second.SkinBitmapPath(2), CacheFile("pfeil.bmp"));
  EXPECT_TRUE(second.PendingSkinRequests().empty());
  EXPECT_EQ(PixelOf(second, 1, 1), ToQColor(service::kCopper));
  SyncWithLog();
  // After another sync the total has not grown, so the second control sent no GET.
  EXPECT_EQ(Requests("/skins/1.bmp") + Requests("/skins/2.bmp") + Requests("/skins/pfeil.bmp"),
            requests);
}

TEST_F(SkinDownloadTest, AZeroByteCacheFileOrAChangedSizeIsFetchedAgain) {
  {
    CUploadCtrl first;
    Open(first, 0, SkinUrl());
    ASSERT_TRUE(RunUntil([&] { return !first.SkinBitmapPath(2).empty(); }));
    ASSERT_TRUE(Settled(first));
  }
  // 1.bmp: empty, and its record says so; pfeil.bmp: one byte longer than recorded.
  testsupport::WriteFile(CacheFile("1.bmp"), "");
  // A zero-byte file with a zero-size record matches its record but must still be fetched again.
  control::WriteSkinRecord(0, CacheFile("1.bmp"), 0);
  testsupport::WriteFile(CacheFile("pfeil.bmp"), SampleFile("pfeil.bmp") + "x");

  CUploadCtrl second;
  Open(second, 0, SkinUrl());
  // Each damaged file is fetched a second time, and the intact 2.bmp is not.
  ASSERT_TRUE(RunUntil([&] { return Requests("/skins/pfeil.bmp") == 2; }));
  ASSERT_TRUE(RunUntil([&] { return Requests("/skins/1.bmp") == 2; }));
  ASSERT_TRUE(Settled(second));
  EXPECT_EQ(testsupport::ReadFile(CacheFile("1.bmp")), SampleFile("1.bmp"));
  EXPECT_EQ(testsupport::ReadFile(CacheFile("pfeil.bmp")), SampleFile("pfeil.bmp"));
  // The record of 1.bmp is rewritten with the size of the file now stored.
  EXPECT_EQ(control::ReadSkinRecord(0, CacheFile("1.bmp")).fileSize, SampleFile("1.bmp").size());
  EXPECT_EQ(Requests("/skins/2.bmp"), 1) << "the whole file was used from the cache";
  EXPECT_EQ(PixelOf(second, 1, 1), ToQColor(service::kCopper));
}

TEST_F(SkinDownloadTest, A404LeavesNothingBehindAndTheBuiltinArrowStays) {
  // Without arrow.bmp in its skin folder, the service answers that request with a 404.
  fs::remove(skins_ + "/arrow.bmp");
  // An older cached arrow (no record matches it) goes too: the server no longer gives it.
  fs::create_directories(temp_ + std::to_string(Port()) + "/skins");
  // A stale cache file with no record, placed where the arrow would be stored.
  testsupport::WriteFile(CacheFile("arrow.bmp"), SampleFile("arrow.bmp"));
  CUploadCtrl ctrl;
  Open(ctrl, 2, SkinUrl());
  ASSERT_TRUE(RunUntil([&] { return Requests("/skins/arrow.bmp") == 1; }));
  ASSERT_TRUE(Settled(ctrl));
  EXPECT_EQ(ctrl.SkinBitmapPath(3), "");
  EXPECT_FALSE(fs::exists(CacheFile("arrow.bmp")));
  // Nothing at all is left below the temporary folder, neither the stale arrow nor any scratch
  // file.
  EXPECT_EQ(FilesBelow(temp_), std::vector<std::string>{});
  EXPECT_FALSE(HasRecords());
  ASSERT_NE(Strip(ctrl), nullptr);
  // The strip keeps the built-in arrow since no skin arrow arrived.
  EXPECT_EQ(Strip(ctrl)->SlotBitmap(), widgets::BuiltinBitmap(widgets::BitmapId::DropArrow));
}

TEST_F(SkinDownloadTest, ASourceOutsideTheDomainOrWithDotDotIsNeverFetchedNorWritten) {
  const std::string port = std::to_string(Port());
  // Refused in turn: an IP address as host, the domain inside the path, a host with a suffix, a
  // literal "..", encoded dots and an encoded slash.
  const std::string paths[] = {
      "http://127.0.0.1:" + port + "/skins/",
      "//127.0.0.1:" + port + "/localhost/skins/",
      "http://localhost.invalid:" + port + "/skins/",
      "http://localhost:" + port + "/skins/../skins/",
      "http://localhost:" + port + "/skins/%2e%2e/skins/",
      "http://localhost:" + port + "/skins/..%2f../",
  };
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    // Each control is destroyed at the end of its loop pass, before the next one is created.
    CUploadCtrl ctrl;
    Open(ctrl, 0, path);
    ASSERT_TRUE(Settled(ctrl));
    EXPECT_EQ(ctrl.SkinBitmapPath(0), "");
    // The banner stays built-in, so the refused URL changed no picture.
    EXPECT_EQ(PixelOf(ctrl, 1, 1),
              QColor(widgets::BuiltinBitmap(widgets::BitmapId::Banner).pixel(1, 1)));
  }
  // After the sync, zero GETs for the banner show that no refused URL reached the service.
  SyncWithLog();
  EXPECT_EQ(Requests("/skins/1.bmp"), 0);
  EXPECT_EQ(FilesBelow(temp_), std::vector<std::string>{});
  EXPECT_FALSE(HasRecords());
}

TEST_F(SkinDownloadTest, BitmapPathAndIsKorvoUserChangeThePicturesLive) {
  // A second skin whose banner is dark copper all over.
  fs::create_directories(skins_ + "/dunkel");
  // This second skin folder holds only a banner, so the band slots have nothing new to fetch
  // there.
  testsupport::WriteFile(
      skins_ + "/dunkel/1.bmp",
      service::MakeBmp8(150, 24, {service::kCopperDark}, [](int, int) -> uint8_t { return 0; }));
  CUploadCtrl ctrl;
  Open(ctrl, 0, "");
  const QColor builtin(widgets::BuiltinBitmap(widgets::BitmapId::Banner).pixel(1, 1));
  const QColor korvo(widgets::BuiltinBitmap(widgets::BitmapId::BannerKorvo).pixel(1, 1));
  // The two built-in banners must differ, or the switch below would prove nothing.
  ASSERT_NE(builtin, korvo);
  EXPECT_EQ(PixelOf(ctrl, 1, 1), builtin);
  Put(ctrl, "IsKorvoUser", Variant::I2(1));
  EXPECT_EQ(PixelOf(ctrl, 1, 1), korvo);

  // Writing a skin URL to a live control downloads the skin, and it replaces the built-in banner.
  Put(ctrl, "BitmapPath", Variant::Text(SkinUrl()));
  ASSERT_TRUE(RunUntil([&] { return !ctrl.SkinBitmapPath(0).empty(); }));
  EXPECT_EQ(PixelOf(ctrl, 1, 1), ToQColor(service::kCopper));
  // A rebuild keeps the skin.
  Put(ctrl, "IsKorvoUser", Variant::I2(0));
  // The rebuild caused by the flag keeps the downloaded banner rather than falling back to a
  // built-in one.
  EXPECT_EQ(PixelOf(ctrl, 1, 1), ToQColor(service::kCopper));

  Put(ctrl, "BitmapPath", Variant::Text(SkinUrl("skins/dunkel")));
  // The wait is for the banner path below the new folder, under the same port folder.
  ASSERT_TRUE(RunUntil([&] {
    return ctrl.SkinBitmapPath(0) == temp_ + std::to_string(Port()) + "/skins/dunkel/1.bmp";
  }));
  EXPECT_EQ(PixelOf(ctrl, 1, 1), ToQColor(service::kCopperDark));
  ASSERT_TRUE(Settled(ctrl));
  // The new folder has no band files: those slots keep the pictures they had.
  EXPECT_EQ(ctrl.SkinBitmapPath(2), CacheFile("pfeil.bmp"));
}

TEST_F(SkinDownloadTest, ACachedFileThatIsNoBitmapIsFetchedAgainAFewTimesAtMost) {
  // The cache holds rubbish under a matching record: shown as the built-in banner and fetched.
  const std::string rubbish = "BM but no bitmap";
  fs::create_directories(temp_ + std::to_string(Port()) + "/skins");
  testsupport::WriteFile(CacheFile("1.bmp"), rubbish);
  // The record's size matches the rubbish, so only reading it as a bitmap can show the file is
  // bad.
  control::WriteSkinRecord(0, CacheFile("1.bmp"), static_cast<uint32_t>(rubbish.size()));
  {
    CUploadCtrl ctrl;
    Open(ctrl, 0, SkinUrl());
    // One fetch replaced the rubbish, and the banner now shows the skin.
    ASSERT_TRUE(RunUntil([&] { return Requests("/skins/1.bmp") == 1; }));
    ASSERT_TRUE(Settled(ctrl));
    EXPECT_EQ(testsupport::ReadFile(CacheFile("1.bmp")), SampleFile("1.bmp"));
    EXPECT_EQ(PixelOf(ctrl, 1, 1), ToQColor(service::kCopper));
  }
  // The server's own 1.bmp is rubbish: the panel asks again, but not for ever.
  testsupport::WriteFile(skins_ + "/1.bmp", rubbish);
  // The cache file is removed, so the second control has to fetch and only ever gets rubbish.
  fs::remove(CacheFile("1.bmp"));
  CUploadCtrl ctrl;
  Open(ctrl, 0, SkinUrl());
  ASSERT_TRUE(RunUntil([&] {
    // The total includes the one GET from the first block. This control adds one fetch plus
    // kMaxRefetches more; for example, with kMaxRefetches 3 the wait is for 5 GETs.
    return Requests("/skins/1.bmp") == 2 + CUploadCtrl::kMaxRefetches && ctrl.SkinDownloadsIdle();
  }));
  QCoreApplication::processEvents();
  SyncWithLog();
  // After idle, a round of events and a log sync, the count has not grown, so the refetching
  // stopped.
  EXPECT_EQ(Requests("/skins/1.bmp"), 2 + CUploadCtrl::kMaxRefetches);
  // With no usable file the banner falls back to the built-in one.
  EXPECT_EQ(PixelOf(ctrl, 1, 1),
            QColor(widgets::BuiltinBitmap(widgets::BitmapId::Banner).pixel(1, 1)));
}

TEST_F(SkinDownloadTest, AnHttpsSourceWhoseCertificateIsNotTrustedIsNotFetched) {
  // The certificate is made for this test and not trusted by the client, so the control must
  // refuse the connection.
  const transfertest::TestCertificate certificate =
      transfertest::MakeTestCertificate(testsupport::MakeTempFolder("tls"));
  ASSERT_TRUE(certificate.ok) << "openssl could not make a certificate";
  service::ServiceOptions options;
  options.port = 0;
  options.root = testsupport::MakeTempFolder("tlsroot");
  // Serves the same sample skin as the plain service, so only the transport differs.
  options.skins = skins_;
  options.tlsCert = certificate.certFile;
  options.tlsKey = certificate.keyFile;
  std::mutex lock;
  std::vector<std::string> lines;
  service::UploadService tls(options, [&](const std::string& line) {
    std::lock_guard<std::mutex> guard(lock);
    lines.push_back(line);
  });
  std::string error;
  ASSERT_TRUE(tls.Start(error)) << error;

  CUploadCtrl ctrl;
  Open(ctrl, 0, "https://localhost:" + std::to_string(tls.Port()) + "/skins/");
  ASSERT_TRUE(Settled(ctrl));
  EXPECT_EQ(ctrl.SkinBitmapPath(0), "");
  EXPECT_EQ(FilesBelow(temp_), std::vector<std::string>{});
  EXPECT_FALSE(HasRecords());
  // The service is stopped before its log lines are read, though they are still taken under the
  // lock.
  tls.Stop();
  std::lock_guard<std::mutex> guard(lock);
  // No GET for a skin file reached the service, so the refusal came before any request was sent.
  for (const std::string& line : lines) EXPECT_NE(line.rfind("GET /skins/", 0), 0u) << line;
}

// --- Downloads the reference service does not play -------------------------------------------

TEST_F(SkinDownloadTest, DestroyingTheControlDuringASlowDownloadDeletesThePartAndEndsTheThread) {
  // The slow path sends its first bytes and then holds the reply, keeping the download running.
  controltest::SkinTestServer server(SampleFile("1.bmp"));
  const std::string folder = temp_ + std::to_string(server.Port()) + "/skins/slow";
  const int threadsBefore = control::CDownloadThread::Running();
  auto ctrl = std::make_unique<CUploadCtrl>();
  Open(*ctrl, 0, "http://localhost:" + std::to_string(server.Port()) + "/skins/slow/");
  // Open starts exactly one download thread for this control.
  EXPECT_EQ(control::CDownloadThread::Running(), threadsBefore + 1);
  // The first bytes have arrived: they are in a scratch file, never under the cache file's name.
  ASSERT_TRUE(RunUntil([&] {
    const auto files = FilesBelow(folder);
    // Exactly one file, named with a "1.bmp.part" prefix, is expected in the folder.
    if (files.size() != 1 || files[0].rfind("1.bmp.part", 0) != 0) return false;
    std::error_code ec;
    // The error_code form of file_size gives a value instead of throwing if the file changes
    // meanwhile.
    return fs::file_size(folder + "/" + files[0], ec) >= controltest::SkinTestServer::kFirstBytes;
  }));
  EXPECT_FALSE(fs::exists(folder + "/1.bmp"));

  // DestroyWindow alone stops the thread and deletes the scratch file, before the destructor runs.
  ctrl->DestroyWindow();
  EXPECT_EQ(control::CDownloadThread::Running(), threadsBefore);
  EXPECT_EQ(FilesBelow(folder), std::vector<std::string>{});
  EXPECT_FALSE(HasRecords());
  ctrl.reset();
  // Destroying the object afterwards starts no thread and leaves none running.
  EXPECT_EQ(control::CDownloadThread::Running(), threadsBefore);
  // The slow file was requested once, so nothing was retried after the window went.
  EXPECT_EQ(server.slowRequests.load(), 1);
}

TEST_F(SkinDownloadTest, ALengthMismatchIsTriedAgainABoundedNumberOfTimes) {
  controltest::SkinTestServer server(SampleFile("1.bmp"));
  const std::string url = "http://localhost:" + std::to_string(server.Port()) + "/skins/short/";
  const std::string folder = temp_ + std::to_string(server.Port()) + "/skins/short";
  {
    // Cut twice, whole the third time: the file arrives.
    server.shortReplies = 2;
    CUploadCtrl ctrl;
    Open(ctrl, 0, url);
    ASSERT_TRUE(RunUntil([&] { return !ctrl.SkinBitmapPath(0).empty(); }));
    // Two cut replies plus the whole third one make three requests.
    EXPECT_EQ(server.shortRequests.load(), 3);
    EXPECT_EQ(testsupport::ReadFile(folder + "/1.bmp"), SampleFile("1.bmp"));
    EXPECT_EQ(PixelOf(ctrl, 1, 1), ToQColor(service::kCopper));
  }
  // Always cut: tried kMaxLengthAttempts times, then dropped with nothing left behind.
  fs::remove_all(temp_ + std::to_string(server.Port()));
  // Cache files and records are wiped, so the second part starts with nothing cached.
  platform::Registry::DeleteKey(platform::RegistryRoot::CurrentUser,
                                std::string(control::kSettingsKey) + "\\PixwerkNg");
  // Far more cut replies than attempts, so every try fails.
  server.shortReplies = 1000;
  server.shortRequests = 0;
  CUploadCtrl ctrl;
  Open(ctrl, 0, url);
  // The wait is for all attempts to be made and for the queues to go idle.
  ASSERT_TRUE(RunUntil([&] {
    return server.shortRequests.load() >= control::CDownloadThread::kMaxLengthAttempts &&
           ctrl.SkinDownloadsIdle();
  }));
  // Exactly kMaxLengthAttempts requests, so no extra try followed the last one.
  EXPECT_EQ(server.shortRequests.load(), control::CDownloadThread::kMaxLengthAttempts);
  EXPECT_EQ(ctrl.SkinBitmapPath(0), "");
  EXPECT_EQ(FilesBelow(folder), std::vector<std::string>{});
  EXPECT_FALSE(HasRecords());
  // Each try waits longer than the one before.
  for (int attempt = 2; attempt < control::CDownloadThread::kMaxLengthAttempts; ++attempt) {
    // Pauses rise strictly with each attempt; for example, RetryPause(2) is longer than
    // RetryPause(1).
    EXPECT_GT(control::CDownloadThread::RetryPause(attempt),
              control::CDownloadThread::RetryPause(attempt - 1));
  }
}

}  // namespace
