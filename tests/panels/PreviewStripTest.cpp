#include <Magick++.h>

#include <QCoreApplication>
#include <QImage>
#include <QTest>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "imaging/DIB.h"
#include "imaging/ImageLibrary.h"
#include "imaging/PreviewState.h"
#include "panels/PreviewStrip.h"
#include "platform/Paths.h"
#include "platform/WindowMessages.h"
#include "platform/qt/WindowRegistry.h"
#include "tests/panels/PanelFixture.h"

namespace {

using panels::CPreviewStrip;

// Generous bound for a worker's message to arrive; reaching it means a hang, not slowness.
constexpr int kHangMs = 60000;

class ImageLibraryEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { imaging::InitializeImageLibrary(""); }
};
const auto* const kImageLibrary = ::testing::AddGlobalTestEnvironment(new ImageLibraryEnvironment);

// A strip as the file selector places it with ShowPreview on: the 84-pixel band from the tree's
// right edge to the list's left edge. The fake control's window is the strip itself, so the
// workers' preview-ready message reaches it the way it reaches a control.
class PreviewStripTest : public paneltest::PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    control.extAllow = "jpg,png,gif";
    strip = std::make_unique<CPreviewStrip>(control, *state);
    strip->resize(84, 200);
    strip->show();
    registration =
        std::make_unique<platform::ScopedWindowRegistration>(control.window, strip.get());
  }
  void TearDown() override {
    EXPECT_TRUE(state->Shutdown());
    registration.reset();
    strip.reset();
    PanelTest::TearDown();
  }

  // A picture of one colour in the format the name's extension gives.
  std::string MakePicture(const std::string& name, int width, int height, const char* colour) {
    const std::string path = Path(name);
    Magick::Image image(
        Magick::Geometry(static_cast<unsigned>(width), static_cast<unsigned>(height)),
        Magick::Color(colour));
    image.quality(95);
    image.write(path);
    return path;
  }

  // Waits until every worker has ended and the messages they posted have been taken.
  void SettleWorkers() {
    ASSERT_TRUE(state->WaitUntilIdle(std::chrono::milliseconds(kHangMs)));
    QCoreApplication::processEvents();
  }
  // Shows `path` and waits until the worker's message has made the strip load a picture.
  void ShowAndWaitForPicture(const std::string& path) {
    strip->ShowFilePreview(path);
    ASSERT_NO_FATAL_FAILURE(SettleWorkers());
    ASSERT_TRUE(strip->PreviewLoaded()) << path;
  }

  static bool Near(QRgb pixel, QRgb expected) {
    return std::abs(qRed(pixel) - qRed(expected)) < 24 &&
           std::abs(qGreen(pixel) - qGreen(expected)) < 24 &&
           std::abs(qBlue(pixel) - qBlue(expected)) < 24;
  }
  // A pixel of the strip as it is on screen.
  QRgb Pixel(int x, int y) const { return strip->grab().toImage().pixel(x, y); }

  testsupport::FakeControl control;
  std::shared_ptr<imaging::PreviewState> state = imaging::PreviewState::Create();
  std::unique_ptr<CPreviewStrip> strip;
  std::unique_ptr<platform::ScopedWindowRegistration> registration;
};

TEST(PreviewStripRulesTest, PreviewableExtensionsAreFoundAnywhereInEitherList) {
  struct Case {
    const char* path;
    const char* extAllow;
    const char* convertExtAllow;
    bool previewable;
  };
  const Case cases[] = {
      {"/home/u/Strand.jpg", "jpg,png", "", true},
      {"/home/u/Strand.JPG", "jpg,png", "", true},
      {"/home/u/Strand.jpg", "JPG", "", true},
      {"/home/u/Strand.png", "jpg", "bmp,png", true},
      {"/home/u/Strand.tif", "jpg", "bmp,png", false},
      // A plain substring search: "jp" lies inside "jpg".
      {"/home/u/Strand.jp", "jpg", "", true},
      {"/home/u/notes", "jpg,png", "", false},
      {"/home/u/notes", "*******", "", true},
      {"/home/u/Strand.jpg", "", "", false},
      {"/home/u/archive.tar.gz", "tar,zip", "", false},
      {"/home/u/archive.tar.gz", "gz", "", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CPreviewStrip::IsPreviewable(c.path, c.extAllow, c.convertExtAllow), c.previewable)
        << c.path << " / " << c.extAllow << " / " << c.convertExtAllow;
  }
}

TEST(PreviewStripRulesTest, SizeLabelIsKilobytesWithOneDecimal) {
  struct Case {
    std::optional<int64_t> bytes;
    const char* label;
  };
  const Case cases[] = {
      {12345, "Gr.:12.1 KB"},
      {0, "Gr.:0.0 KB"},
      {1024, "Gr.:1.0 KB"},
      {1000, "Gr.:1.0 KB"},
      {50, "Gr.:0.0 KB"},
      {5 * 1024 * 1024, "Gr.:5120.0 KB"},
      {(int64_t{1} << 31) - 1, "Gr.:2097152.0 KB"},
      // From 2 GB on the size is not a non-negative 32-bit value: no label.
      {int64_t{1} << 31, ""},
      {int64_t{5} << 30, ""},
      {std::nullopt, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CPreviewStrip::SizeLabelText(c.bytes), c.label) << c.bytes.value_or(-1);
  }
}

TEST(PreviewStripRulesTest, FolderAndFileNamesAreShortened) {
  struct Case {
    const char* path;
    const char* folder;
    const char* file;
  };
  const Case cases[] = {
      {"/home/u/Urlaubsfotos/Strand_am_Meer.jpg", "Urlaubsfo...", "Strand_am_..."},
      {"/home/u/Urlaub2005/Meer.jpg", "Urlaub2005", "Meer.jpg"},
      {"/home/u/Urlaub2005x/abcdefg.jpg", "Urlaub200...", "abcdefg.jpg"},
      {"/home/u/a/abcdefgh.jpg", "a", "abcdefgh.j..."},
      {"/photo.jpg", "", "photo.jpg"},
      // Characters, not bytes, are counted: no UTF-8 sequence is cut.
      {"/home/u/Größenvergleich/Übergröße_1.jpg", "Größenver...", "Übergröße_..."},
  };
  for (const Case& c : cases) {
    std::string folder, file;
    CPreviewStrip::ShortenNames(c.path, folder, file);
    EXPECT_EQ(folder, c.folder) << c.path;
    EXPECT_EQ(file, c.file) << c.path;
    EXPECT_TRUE(QString::fromStdString(folder).toStdString() == folder) << "valid UTF-8";
    EXPECT_TRUE(QString::fromStdString(file).toStdString() == file) << "valid UTF-8";
  }
}

TEST_F(PreviewStripTest, StartsWithTheDesktopAndTheHeaderOnly) {
  EXPECT_EQ(strip->FolderLabel(), "Desktop");
  EXPECT_EQ(strip->FileLabel(), "");
  EXPECT_EQ(strip->SizeLabel(), "");
  EXPECT_FALSE(strip->PreviewLoaded());
  EXPECT_EQ(strip->sizeHint().width(), 84);
  // The header fills (10, 0) to (74, 25): 64 wide, 64 x 46 / 117 high.
  const QImage shown = strip->grab().toImage();
  EXPECT_NE(shown.pixel(42, 12), qRgb(255, 255, 255));
  EXPECT_EQ(shown.pixel(5, 12), qRgb(255, 255, 255));
  EXPECT_EQ(shown.pixel(42, 26), qRgb(255, 255, 255));
}

TEST_F(PreviewStripTest, RefreshCoversTheStripBelowTheHeaderOrFromTheTop) {
  struct Case {
    int inset, fromTop;
    QRect area;
  };
  const Case cases[] = {
      {5, 0, QRect(5, 25, 74, 175)},
      {1, 1, QRect(1, 1, 82, 199)},
  };
  for (const Case& c : cases) {
    strip->RefreshPreview(c.inset, c.fromTop, 0);
    EXPECT_EQ(strip->LastRefreshArea(), c.area) << c.inset;
  }
}

TEST_F(PreviewStripTest, SelectedPicturesAreShownByTheWorkersMessage) {
  struct Case {
    const char* name;
    int width, height;
    const char* colour;
    QRgb expected;
    int previewWidth, previewHeight;
  };
  const Case cases[] = {
      {"Strand_am_Meer.jpg", 120, 80, "#2040c0", qRgb(0x20, 0x40, 0xc0), 60, 40},
      {"hoch.png", 80, 120, "#20a040", qRgb(0x20, 0xa0, 0x40), 37, 56},
  };
  for (const Case& c : cases) {
    const std::string path = MakePicture(c.name, c.width, c.height, c.colour);
    ASSERT_NO_FATAL_FAILURE(ShowAndWaitForPicture(path));
    ASSERT_EQ(strip->Picture().GetWidth(), c.previewWidth) << c.name;
    ASSERT_EQ(strip->Picture().GetHeight(), c.previewHeight) << c.name;
    EXPECT_EQ(strip->SizeLabel(),
              CPreviewStrip::SizeLabelText(static_cast<int64_t>(std::filesystem::file_size(path))));
    // The thumbnail is centred at the strip's middle, 59 pixels down.
    const int left = 42 - c.previewWidth / 2;
    EXPECT_TRUE(Near(Pixel(left + 1, 60), c.expected)) << c.name;
    EXPECT_TRUE(Near(Pixel(left + c.previewWidth - 2, 59 + c.previewHeight - 2), c.expected));
    EXPECT_EQ(Pixel(left - 2, 60), qRgb(255, 255, 255)) << c.name;
  }
  // Only the newest preview file is left in the work folder.
  int previews = 0;
  for (const auto& item : std::filesystem::directory_iterator(platform::TempFolder())) {
    previews += item.path().filename().string().find(".preview.bmp") != std::string::npos;
  }
  EXPECT_EQ(previews, 1);
}

TEST_F(PreviewStripTest, AFileWithoutPictureShowsHeaderLabelsAndSizeOnly) {
  const std::string good = MakePicture("gut.jpg", 120, 80, "#2040c0");
  MakeFile("kaputt.jpg", "this is no picture at all");
  MakeFile("notes.txt", std::string(12345, 'n'));
  struct Case {
    std::string path;
    const char* file;
    const char* size;
  };
  const Case cases[] = {
      // The library cannot read it: the worker withdraws the preview and says so.
      {Path("kaputt.jpg"), "kaputt.jpg", "Gr.:0.0 KB"},
      // Not previewable: the preview is withdrawn at once.
      {Path("notes.txt"), "notes.txt", "Gr.:12.1 KB"},
      // Gone since the list was filled: no size either.
      {Path("weg.jpg"), "weg.jpg", ""},
  };
  for (const Case& c : cases) {
    ASSERT_NO_FATAL_FAILURE(ShowAndWaitForPicture(good));
    ASSERT_TRUE(Near(Pixel(20, 60), qRgb(0x20, 0x40, 0xc0)));
    strip->ShowFilePreview(c.path);
    ASSERT_NO_FATAL_FAILURE(SettleWorkers());
    EXPECT_FALSE(strip->PreviewLoaded()) << c.file;
    EXPECT_EQ(strip->FileLabel(), c.file);
    EXPECT_EQ(strip->SizeLabel(), c.size);
    EXPECT_EQ(state->GetPreviewPath(), "") << c.file;
    // The picture's place is white; the size label moved up to 57.
    const QImage shown = strip->grab().toImage();
    EXPECT_EQ(shown.pixel(20, 80), qRgb(255, 255, 255)) << c.file;
    EXPECT_EQ(shown.pixel(20, 110), qRgb(255, 255, 255)) << c.file;
  }
}

TEST_F(PreviewStripTest, OnlyTheMarkedPreviewMessageReloads) {
  imaging::CDIB picture;
  ASSERT_TRUE(picture.Create(30, 20));
  const std::string bmp = Path("fertig.preview.bmp");
  ASSERT_TRUE(picture.Save(bmp));
  state->SetPreviewPath(bmp);
  ASSERT_TRUE(platform::PostToWindow(control.window, platform::kMsgPreviewReady, 7, 0));
  QCoreApplication::processEvents();
  EXPECT_FALSE(strip->PreviewLoaded());
  ASSERT_TRUE(platform::PostToWindow(control.window, platform::kMsgPreviewReady,
                                     platform::kPreviewReadyParam, 0));
  ASSERT_TRUE(QTest::qWaitFor([&] { return strip->PreviewLoaded(); }, kHangMs));
  EXPECT_EQ(strip->Picture().GetWidth(), 30);
  // The created picture is black, painted 1:1 from (27, 59).
  EXPECT_EQ(Pixel(27, 59), qRgb(0, 0, 0));
  EXPECT_EQ(Pixel(56, 78), qRgb(0, 0, 0));
  EXPECT_EQ(Pixel(57, 78), qRgb(255, 255, 255));
  strip->Clear();
  EXPECT_FALSE(strip->PreviewLoaded());
  EXPECT_EQ(strip->FolderLabel(), "Desktop");
}

}  // namespace
