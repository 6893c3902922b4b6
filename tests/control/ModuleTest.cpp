#include <Magick++.h>
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QXmlStreamReader>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <vector>

#include "control/Module.h"
#include "platform/CancelRegistry.h"
#include "platform/ProcessValues.h"
#include "resources/ImageLibraryFiles.h"
#include "tests/support/Sandbox.h"

namespace {

using control::CUploadModule;
using testsupport::ReadFile;
using testsupport::WriteFile;

// Each case runs against its own data folder and leaves the module stopped.
class ModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CUploadModule::Shutdown();
    dataHome_ = testsupport::MakeTempFolder("data");
    setenv("XDG_DATA_HOME", dataHome_.c_str(), 1);
  }
  void TearDown() override {
    CUploadModule::Shutdown();
    setenv("XDG_DATA_HOME", (testsupport::SandboxFolder() + "/data").c_str(), 1);
  }
  std::string ConfigFolder() const { return dataHome_ + "/QUENTO/Upload/"; }

  std::string dataHome_;
};

TEST_F(ModuleTest, FirstStartWritesTheSixFilesAndLaterStartsLeaveThemAlone) {
  CUploadModule& module = CUploadModule::Instance();
  EXPECT_EQ(module.ConfigFolder(), ConfigFolder());
  ASSERT_EQ(resources::ImageLibraryFiles().size(), 6u);
  for (const auto& file : resources::ImageLibraryFiles()) {
    EXPECT_EQ(ReadFile(ConfigFolder() + file.name), std::string(file.bytes)) << file.name;
  }
  // The library reads its configuration from our folder: our delegate map has no entries, so
  // the PostScript delegate that the system's own file declares is unknown here.
  EXPECT_TRUE(module.ImageLibraryReady());
  MagickLib::ExceptionInfo exception;
  MagickLib::GetExceptionInfo(&exception);
  EXPECT_EQ(MagickLib::GetDelegateInfo("eps", "pdf", &exception), nullptr);
  MagickLib::DestroyExceptionInfo(&exception);
  // Nor does the library print its warnings and errors: the system writes no log.
  testing::internal::CaptureStderr();
  MagickLib::MagickWarning(MagickLib::CoderWarning, "a warning", "nobody sees");
  MagickLib::MagickError(MagickLib::CoderError, "an error", "nobody sees");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  // A user's edit survives, a deleted file alone comes back, and nothing else is left behind.
  ASSERT_TRUE(WriteFile(ConfigFolder() + "colors.mgk", "edited"));
  std::filesystem::remove(ConfigFolder() + "log.mgk");
  CUploadModule::Shutdown();
  CUploadModule::Start();
  EXPECT_EQ(ReadFile(ConfigFolder() + "colors.mgk"), "edited");
  EXPECT_FALSE(ReadFile(ConfigFolder() + "log.mgk").empty());
  size_t entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(ConfigFolder())) {
    (void)entry;
    ++entries;
  }
  EXPECT_EQ(entries, 6u);
}

TEST_F(ModuleTest, AFolderThatCannotBeMadeIsSurvived) {
  // A regular file where a folder is needed: nothing can be created below it, not even by root.
  const std::string blocker = dataHome_ + "/blocker";
  ASSERT_TRUE(WriteFile(blocker, "x"));
  setenv("XDG_DATA_HOME", blocker.c_str(), 1);
  EXPECT_FALSE(CUploadModule::WriteImageLibraryFiles(blocker + "/QUENTO/Upload/"));
  CUploadModule& module = CUploadModule::Instance();
  EXPECT_EQ(module.NormalFont().pixelSize(), 11);
  EXPECT_EQ(module.WhiteBrush().color(), QColor(255, 255, 255));
  EXPECT_FALSE(module.TempFolder().empty());
}

TEST_F(ModuleTest, AFileInTheWayOfOneConfigurationFileSkipsOnlyThatOne) {
  std::filesystem::create_directories(ConfigFolder() + "delegates.mgk/inner");
  EXPECT_TRUE(CUploadModule::WriteImageLibraryFiles(ConfigFolder()));
  EXPECT_TRUE(std::filesystem::is_directory(ConfigFolder() + "delegates.mgk"));
  EXPECT_FALSE(ReadFile(ConfigFolder() + "type.mgk").empty());
}

TEST_F(ModuleTest, ConfigurationFilesAreWellFormedWithTheLibrarysRootElements) {
  const std::map<std::string, std::string> roots = {
      {"magic.mgk", "magicmap"}, {"colors.mgk", "colormap"},   {"delegates.mgk", "delegatemap"},
      {"log.mgk", "magicklog"},  {"modules.mgk", "modulemap"}, {"type.mgk", "typemap"}};
  int id = 224;
  for (const auto& file : resources::ImageLibraryFiles()) {
    EXPECT_EQ(file.id, id++);
    QXmlStreamReader xml(QByteArray(file.bytes.data(), static_cast<qsizetype>(file.bytes.size())));
    std::string root;
    while (!xml.atEnd()) {
      if (xml.readNext() == QXmlStreamReader::StartElement && root.empty()) {
        root = xml.name().toString().toStdString();
      }
    }
    EXPECT_FALSE(xml.hasError()) << file.name << ": " << xml.errorString().toStdString();
    EXPECT_EQ(root, roots.at(file.name));
  }
  // No delegate: a file handed to the library never starts another program.
  const std::string delegates(resources::ImageLibraryFiles()[2].bytes);
  EXPECT_EQ(delegates.find("<delegate "), std::string::npos);
}

TEST_F(ModuleTest, FontsBrushesAndWorkFolder) {
  setenv("TMPDIR", (testsupport::SandboxFolder() + "/tmp///").c_str(), 1);
  CUploadModule& module = CUploadModule::Instance();
  setenv("TMPDIR", (testsupport::SandboxFolder() + "/tmp").c_str(), 1);
  EXPECT_EQ(module.TempFolder(), testsupport::SandboxFolder() + "/tmp/");

  struct FontCase {
    const QFont& font;
    int weight;
  };
  for (const FontCase& c : {FontCase{module.NormalFont(), 400}, FontCase{module.BoldFont(), 700},
                            FontCase{module.MediumFont(), 500}}) {
    EXPECT_EQ(c.font.family(), "Verdana");
    EXPECT_EQ(static_cast<int>(c.font.weight()), c.weight);
  }
  EXPECT_EQ(module.NormalFont().pixelSize(), 11);
  EXPECT_EQ(module.BoldFont().pixelSize(), 11);
  // A positive height is the whole cell: the medium font's line fits 12 pixels.
  EXPECT_LE(QFontMetrics(module.MediumFont()).height(), 12);

  const uint32_t saved = platform::BackgroundColor();
  EXPECT_EQ(module.BackgroundBrush().color(), QColor(0xF5, 0xF8, 0xFE));
  platform::SetBackgroundColor(platform::Rgb(255, 0, 0));
  EXPECT_EQ(module.BackgroundBrush().color(), QColor(255, 0, 0));
  EXPECT_EQ(module.BackgroundBrush().style(), Qt::SolidPattern);
  platform::SetBackgroundColor(saved);
  EXPECT_EQ(module.WhiteBrush().color(), QColor(255, 255, 255));
}

TEST_F(ModuleTest, ShutdownStopsPreviewWorkersAndDeletesThePreviewFile) {
  CUploadModule& module = CUploadModule::Instance();
  const std::string preview = testsupport::MakeTempFolder("preview") + "/preview.bmp";
  ASSERT_TRUE(WriteFile(preview, "BM"));
  int stops = 0;
  module.SetPreviewWorkerStopper([&stops] { ++stops; });
  module.SetCurrentPreviewPath(preview);
  CUploadModule::Shutdown();
  EXPECT_EQ(stops, 1);
  EXPECT_FALSE(std::filesystem::exists(preview));
  EXPECT_FALSE(CUploadModule::IsRunning());
  CUploadModule::Shutdown();  // a second shutdown finds nothing to do
  EXPECT_EQ(stops, 1);
}

void HostsOwnHandler(int) {}

// The host owns its signals: neither the image library's start nor its shutdown replaces the
// handlers the host had, the default ones included (the library's own would print "Magick:
// quitting..." and turn a termination into an ordinary exit).
TEST_F(ModuleTest, TheImageLibraryLeavesTheHostsSignalHandlersAlone) {
  struct Case {
    int signal;
    void (*handler)(int);
  };
  const Case cases[] = {
      {SIGTERM, SIG_DFL}, {SIGINT, SIG_DFL}, {SIGQUIT, SIG_DFL}, {SIGHUP, &HostsOwnHandler}};
  std::vector<struct sigaction> before(std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    struct sigaction setting {};
    setting.sa_handler = cases[i].handler;
    sigemptyset(&setting.sa_mask);
    ASSERT_EQ(sigaction(cases[i].signal, &setting, &before[i]), 0);
  }
  auto expectKept = [&](const char* when) {
    for (const Case& c : cases) {
      struct sigaction now {};
      ASSERT_EQ(sigaction(c.signal, nullptr, &now), 0);
      EXPECT_EQ(now.sa_handler, c.handler) << "signal " << c.signal << " " << when;
    }
  };
  ASSERT_TRUE(CUploadModule::Instance().ImageLibraryReady());
  expectKept("after the start");
  CUploadModule::Shutdown();
  expectKept("after the shutdown");
  for (size_t i = 0; i < std::size(cases); ++i) sigaction(cases[i].signal, &before[i], nullptr);
}

TEST_F(ModuleTest, ShutdownEmptiesTheCancellationRegistry) {
  CUploadModule::Instance();
  platform::SetCancelFlag("1a2b0", 1);
  CUploadModule::Shutdown();
  EXPECT_EQ(platform::IsCancelled("1a2b0"), 0);
}

TEST_F(ModuleTest, ProfileValuesLiveUnderTheModulesSettingsKey) {
  EXPECT_EQ(CUploadModule::GetProfileInt("Settings", "pbs", 56600), 56600);
  ASSERT_TRUE(CUploadModule::WriteProfileInt("Settings", "pbs", 12345));
  EXPECT_EQ(CUploadModule::GetProfileInt("Settings", "pbs", 56600), 12345);
  EXPECT_EQ(CUploadModule::ProfileKey(), "Software\\QUENTO\\Upload");
}

}  // namespace
