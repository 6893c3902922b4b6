/*
 * Tests the preview worker. PreviewState::StartPreview starts a CGraphicThread for an owner window
 * and a picture path; the worker reads the picture, scales it to fit 60x56, writes a BMP named
 * after the file into the work folder, publishes that path and posts kMsgPreviewReady to the
 * owner. PostRecorder captures those posts through the window-poster hook. Holding the state's
 * lock, the owner's cancel flag and SetRequestedPath let tests overlap requests, cancel work or
 * withdraw a request. Each test waits with WaitUntilIdle and then checks the posts, the published
 * path and which preview files remain; TearDown also requires Shutdown to succeed.
 */
#include <Magick++.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <list>
#include <mutex>
#include <vector>

#include "imaging/DIB.h"
#include "imaging/GraphicThread.h"
#include "imaging/ImageLibrary.h"
#include "imaging/PreviewState.h"
#include "platform/CancelRegistry.h"
#include "platform/Paths.h"
#include "platform/WindowMessages.h"
#include "tests/imaging/TestImages.h"
#include "tests/support/Sandbox.h"

namespace {

using imaging::CGraphicThread;
using imaging::PreviewState;
using namespace std::chrono_literals;

class ImageLibraryEnvironment : public ::testing::Environment {
 public:
  // Runs once before any test, because the workers and the tests both use Magick.
  void SetUp() override { imaging::InitializeImageLibrary(""); }
};
const auto* const kImageLibrary = ::testing::AddGlobalTestEnvironment(new ImageLibraryEnvironment);

// Generous bound for a worker to finish; reaching it means a hang, not slowness.
constexpr auto kHang = 60s;

// One captured post; the last argument of the poster is not kept.
struct Posted {
  platform::WindowHandle window;
  unsigned message;
  uintptr_t wParam;
};

// Records the messages the workers post to windows.
class PostRecorder {
 public:
  // The hook runs on worker threads, so each post is appended under the lock; returning true
  // reports the post as delivered.
  PostRecorder() {
    platform::SetWindowPoster(
        [this](platform::WindowHandle window, unsigned message, uintptr_t wParam, intptr_t) {
          std::lock_guard<std::mutex> guard(lock_);
          posted_.push_back({window, message, wParam});
          arrived_.notify_all();
          return true;
        });
  }
  // Removes the hook so later posts do not reach a destroyed recorder.
  ~PostRecorder() { platform::SetWindowPoster(nullptr); }
  // Returns a copy, so callers can inspect it while workers may still post.
  std::vector<Posted> Messages() {
    std::lock_guard<std::mutex> guard(lock_);
    return posted_;
  }

 private:
  std::mutex lock_;
  std::condition_variable arrived_;
  std::vector<Posted> posted_;
};

class GraphicThreadTest : public ::testing::Test {
 protected:
  // A fresh window handle per test, with its cancel flag cleared, so a flag left set by an earlier
  // test cannot stop this test's workers.
  void SetUp() override {
    owner_ = platform::NewWindowHandle();
    platform::SetCancelFlag(platform::FormatCancelKey(owner_), 0);
    folder_ = testsupport::MakeTempFolder("pictures");
  }
  void TearDown() override {
    // Shutdown must succeed even after tests that left workers stopped or previews published.
    EXPECT_TRUE(state_->Shutdown());
    platform::RemoveCancelKey(platform::FormatCancelKey(owner_));
  }

  std::string MakeImage(const std::string& name, int width, int height, const char* color = "red") {
    const std::string path = folder_ + "/" + name;
    // Magick chooses the file format from the extension of the path.
    Magick::Image image(Magick::Geometry(width, height), Magick::Color(color));
    image.write(path);
    return path;
  }

  // Starts one preview and waits until its worker has ended.
  void Preview(const std::string& path) {
    ASSERT_TRUE(state_->StartPreview(owner_, path));
    ASSERT_TRUE(state_->WaitUntilIdle(kHang));
  }

  std::string PreviewName(const std::string& base) {
    // The name is appended to TempFolder with no separator added.
    return platform::TempFolder() + base + ".preview.bmp";
  }

  // Files in the work folder whose names hold ".preview.bmp" (finished or scratch).
  std::vector<std::string> PreviewFiles() {
    std::vector<std::string> names;
    for (const auto& item : std::filesystem::directory_iterator(platform::TempFolder())) {
      const std::string name = item.path().filename().string();
      if (name.find(".preview.bmp") != std::string::npos) names.push_back(name);
    }
    return names;
  }

  // Each test gets its own state; workers are only started from test bodies, after the recorder is
  // installed.
  std::shared_ptr<PreviewState> state_ = PreviewState::Create();
  PostRecorder recorder_;
  platform::WindowHandle owner_ = 0;
  std::string folder_;
};

// Scales to fit inside 60x56 keeping the aspect ratio, up or down, rounding down but never below
// 1. 80x120: min(60/80, 56/120) = 0.4667 gives 37.3 x 56 → 37x56; 10x10 gives 56x56; 1x10000 gives
// a width of 0.0056, raised to 1.
TEST(GraphicThreadSizeTest, PreviewFitsSixtyByFiftySix) {
  struct Case {
    int columns, rows, width, height;
  };
  const Case cases[] = {
      {120, 80, 60, 40}, {80, 120, 37, 56}, {6000, 4000, 60, 40},
      {60, 56, 60, 56},  {10, 10, 56, 56},  {30, 28, 60, 56},
      {1, 10000, 1, 56}, {10000, 1, 60, 1}, {3, 2, 60, 40},
  };
  for (const Case& c : cases) {
    int width = 0, height = 0;
    CGraphicThread::PreviewSize(c.columns, c.rows, width, height);
    EXPECT_EQ(width, c.width) << c.columns << "x" << c.rows;
    EXPECT_EQ(height, c.height) << c.columns << "x" << c.rows;
  }
}

TEST(GraphicThreadNameTest, PreviewPathComesFromTheFileName) {
  struct Case {
    const char* imagePath;
    std::string previewName;  // below the work folder; empty: no preview path
    const char* extension;
  };
  // The name is cut at its last dot and ';' is dropped; the extension is lowercased; without an
  // extension or a directory there is no preview path; owner 0 gives cancel key "0".
  const Case cases[] = {
      {"/x/a;b.jpg", "ab.preview.bmp", "jpg"},
      {"/x/Photo.JPEG", "Photo.preview.bmp", "jpeg"},
      {"/x/a.b.c.png", "a.b.c.preview.bmp", "png"},
      {"/x/noext", "", ""},
      {"nodir.jpg", "", ""},
  };
  for (const Case& c : cases) {
    CGraphicThread thread(PreviewState::Create(), 0, c.imagePath);
    const std::string expected =
        c.previewName.empty() ? "" : platform::TempFolder() + c.previewName;
    EXPECT_EQ(thread.GetPreviewPath(), expected) << c.imagePath;
    EXPECT_EQ(thread.GetImageExtension(), c.extension) << c.imagePath;
    EXPECT_EQ(thread.GetCancelKey(), "0");
  }
}

TEST_F(GraphicThreadTest, PreviewIsWrittenPublishedAndAnnounced) {
  struct Case {
    const char* name;
    int width, height;
    int previewWidth, previewHeight;
  };
  const Case cases[] = {
      {"wide.jpg", 120, 80, 60, 40},  // the JPEG decoder's size hint path
      {"tall.png", 80, 120, 37, 56}, {"camera.jpg", 2400, 1600, 60, 40},
      {"thin.png", 1, 300, 1, 56},   {"flat.gif", 400, 2, 60, 1},
  };
  // Each picture makes exactly one post to the owner, leaves no worker behind and leaves one
  // preview file, so the previous file has been removed.
  for (const Case& c : cases) {
    const std::string path = MakeImage(c.name, c.width, c.height);
    const size_t before = recorder_.Messages().size();
    Preview(path);

    const auto messages = recorder_.Messages();
    ASSERT_EQ(messages.size(), before + 1) << c.name;
    EXPECT_EQ(messages.back().window, owner_);
    EXPECT_EQ(messages.back().message, platform::kMsgPreviewReady);
    EXPECT_EQ(messages.back().wParam, platform::kPreviewReadyParam);

    // Base name: everything before the last dot, e.g. "wide" from "wide.jpg".
    const std::string base = std::string(c.name).substr(0, std::string(c.name).rfind('.'));
    EXPECT_EQ(state_->GetPreviewPath(), PreviewName(base)) << c.name;
    imaging::CDIB dib;
    ASSERT_EQ(state_->LoadPreview(dib), 1) << c.name;
    EXPECT_EQ(dib.GetWidth(), c.previewWidth) << c.name;
    EXPECT_EQ(dib.GetHeight(), c.previewHeight) << c.name;
    EXPECT_EQ(state_->ThreadCount(), 0u);
    // Each new preview replaces the previous file.
    EXPECT_EQ(PreviewFiles(), std::vector<std::string>{base + ".preview.bmp"}) << c.name;
  }
}

TEST_F(GraphicThreadTest, ACameraTurnedPhotoIsPreviewedUpright) {
  // 80x120 upright with a green top-left corner, stored as the camera turned it.
  for (const int orientation : {1, 2, 3, 4, 6, 8}) {
    SCOPED_TRACE(::testing::Message() << "orientation " << orientation);
    Preview(testimages::WriteCameraJpeg(folder_, "turned" + std::to_string(orientation) + ".jpg",
                                        80, 120, orientation));
    Magick::Image preview(state_->GetPreviewPath());
    ASSERT_EQ(preview.columns(), 37u);
    ASSERT_EQ(preview.rows(), 56u);
    const auto green = [&](int x, int y) {
      const Magick::ColorRGB colour = preview.pixelColor(x, y);
      return colour.green() > 0.6 && colour.red() < 0.4 && colour.blue() < 0.4;
    };
    EXPECT_TRUE(green(2, 2));
    EXPECT_FALSE(green(34, 2));
    EXPECT_FALSE(green(2, 53));
    EXPECT_FALSE(green(34, 53));
  }
}

// Once the lock is released only the third request publishes: one post, one file and a 37x56
// preview of the 200x300 picture.
TEST_F(GraphicThreadTest, ThreeQuickRequestsKeepOnlyTheThird) {
  const std::string first = MakeImage("first.jpg", 300, 200);
  const std::string second = MakeImage("second.png", 300, 200);
  const std::string third = MakeImage("third.jpg", 200, 300);
  {
    // Holding the lock keeps every worker from publishing until all three have been asked for.
    auto guard = state_->Lock();
    ASSERT_TRUE(state_->StartPreview(owner_, first));
    ASSERT_TRUE(state_->StartPreview(owner_, second));
    ASSERT_TRUE(state_->StartPreview(owner_, third));
    EXPECT_EQ(state_->ThreadCount(), 1u);  // the first two were stopped and taken off
  }
  ASSERT_TRUE(state_->WaitUntilIdle(kHang));

  const auto messages = recorder_.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(state_->GetPreviewPath(), PreviewName("third"));
  EXPECT_EQ(PreviewFiles(), std::vector<std::string>{"third.preview.bmp"});
  imaging::CDIB dib;
  ASSERT_EQ(state_->LoadPreview(dib), 1);
  EXPECT_EQ(dib.GetWidth(), 37);
  EXPECT_EQ(dib.GetHeight(), 56);
}

// Each case first publishes a good preview, then asks for a path that yields none; the worker
// still posts once, clears the published path and deletes the earlier file.
TEST_F(GraphicThreadTest, AFileWithoutAPreviewWithdrawsTheCurrentOne) {
  struct Case {
    const char* what;
    std::function<std::string()> make;  // answers the path to preview
  };
  const Case cases[] = {
      {"a text file the library cannot read",
       [this] {
         const std::string text = folder_ + "/notes.txt";
         EXPECT_TRUE(testsupport::WriteFile(text, "just some words, not a picture\n"));
         return text;
       }},
      {"a picture whose name has no extension, so no preview name",
       [this] {
         Magick::Image image(Magick::Geometry(30, 20), Magick::Color("green"));
         image.write("PNG:" + folder_ + "/picture");
         return folder_ + "/picture";
       }},
  };
  for (const Case& c : cases) {
    Preview(MakeImage("photo.jpg", 120, 80));
    ASSERT_EQ(state_->GetPreviewPath(), PreviewName("photo")) << c.what;
    const size_t before = recorder_.Messages().size();

    Preview(c.make());

    const auto messages = recorder_.Messages();
    ASSERT_EQ(messages.size(), before + 1) << c.what;  // the repaint without a picture
    EXPECT_EQ(messages.back().wParam, platform::kPreviewReadyParam) << c.what;
    EXPECT_EQ(state_->GetPreviewPath(), "") << c.what;
    EXPECT_TRUE(PreviewFiles().empty()) << c.what;
    imaging::CDIB dib;
    EXPECT_EQ(state_->LoadPreview(dib), 0) << c.what;
    // The 16 is the default CDIB width.
    EXPECT_EQ(dib.GetWidth(), 16) << c.what;  // untouched
  }
}

// The text request is stopped when the next one starts, so its failure does not withdraw the newer
// preview.
TEST_F(GraphicThreadTest, ASupersededFailureLeavesTheNewerPreviewAlone) {
  Preview(MakeImage("photo.jpg", 120, 80));
  const std::string text = folder_ + "/notes.txt";
  ASSERT_TRUE(testsupport::WriteFile(text, "not a picture\n"));
  const std::string next = MakeImage("next.png", 80, 120);
  {
    auto guard = state_->Lock();
    ASSERT_TRUE(state_->StartPreview(owner_, text));
    ASSERT_TRUE(state_->StartPreview(owner_, next));
  }
  ASSERT_TRUE(state_->WaitUntilIdle(kHang));

  // Only the newer request speaks: the failed one was stopped and withdraws nothing.
  EXPECT_EQ(recorder_.Messages().size(), 2u);
  EXPECT_EQ(state_->GetPreviewPath(), PreviewName("next"));
  EXPECT_EQ(PreviewFiles(), std::vector<std::string>{"next.preview.bmp"});
  imaging::CDIB dib;
  ASSERT_EQ(state_->LoadPreview(dib), 1);
  EXPECT_EQ(dib.GetWidth(), 37);
}

TEST_F(GraphicThreadTest, AnimationShowsItsFirstFramePagesAreFlattened) {
  struct Case {
    const char* name;
    const char* expectedColor;
  };
  // First frame red, second frame blue over all of it.
  const Case cases[] = {{"anim.gif", "red"}, {"pages.tiff", "blue"}};
  for (const Case& c : cases) {
    std::list<Magick::Image> frames;
    frames.emplace_back(Magick::Geometry(40, 30), Magick::Color("red"));
    frames.emplace_back(Magick::Geometry(40, 30), Magick::Color("blue"));
    const std::string path = folder_ + "/" + c.name;
    // The final true writes all frames into one file.
    Magick::writeImages(frames.begin(), frames.end(), path, true);
    Preview(path);

    imaging::CDIB dib;
    ASSERT_EQ(state_->LoadPreview(dib), 1) << c.name;
    ASSERT_EQ(dib.GetWidth(), 60);
    // The first stored pixel, as 0xAARRGGBB through the colour table when the rows are indexed.
    const uint8_t* pixel = dib.Bits().data();
    uint32_t color = 0;
    const int bits = dib.GetBitCount();
    if (bits <= 8) {
      // In indexed rows the first pixel's index sits in the top bits of the first byte, e.g. at 1
      // bit it is byte >> 7.
      color = dib.ColorAt(pixel[0] >> (8 - bits));
    } else {
      ASSERT_GE(dib.GetBitCount(), 24) << c.name;
      // 24- and 32-bit rows store blue, green, red.
      color = (uint32_t{pixel[2]} << 16) | (uint32_t{pixel[1]} << 8) | pixel[0];
    }
    const bool red = ((color >> 16) & 0xFF) > 200 && (color & 0xFF) < 50;
    EXPECT_EQ(red, std::string(c.expectedColor) == "red") << c.name;
  }
}

TEST_F(GraphicThreadTest, ClosedControlEndsTheWorkSilently) {
  const std::string path = MakeImage("photo.jpg", 120, 80);
  {
    auto guard = state_->Lock();
    ASSERT_TRUE(state_->StartPreview(owner_, path));
    // Setting the flag while the lock is held means the worker sees it before it can publish.
    platform::SetCancelFlag(platform::FormatCancelKey(owner_), 1);  // the page went away
  }
  ASSERT_TRUE(state_->WaitUntilIdle(kHang));
  EXPECT_TRUE(recorder_.Messages().empty());
  EXPECT_EQ(state_->GetPreviewPath(), "");
  EXPECT_TRUE(PreviewFiles().empty());
}

TEST_F(GraphicThreadTest, WithdrawnRequestWritesNothing) {
  const std::string path = MakeImage("photo.jpg", 120, 80);
  {
    auto guard = state_->Lock();
    ASSERT_TRUE(state_->StartPreview(owner_, path));
    // Clearing the requested path under the lock makes the worker end without writing a file or
    // posting.
    state_->SetRequestedPath("");  // the pane no longer wants it
  }
  ASSERT_TRUE(state_->WaitUntilIdle(kHang));
  EXPECT_TRUE(recorder_.Messages().empty());
  EXPECT_TRUE(PreviewFiles().empty());
  EXPECT_EQ(state_->ThreadCount(), 0u);
}

TEST_F(GraphicThreadTest, ShutdownStopsWorkersAndDeletesTheCurrentPreview) {
  Preview(MakeImage("photo.jpg", 120, 80));
  ASSERT_TRUE(std::filesystem::exists(PreviewName("photo")));
  const std::string later = MakeImage("later.jpg", 120, 80);
  {
    auto guard = state_->Lock();
    ASSERT_TRUE(state_->StartPreview(owner_, later));
    // Stops the second worker without waiting for it; the post count below shows it never
    // published.
    state_->StopPreviewThreads(false);
  }
  // Shutdown also deletes the photo preview that was already published.
  EXPECT_TRUE(state_->Shutdown());
  EXPECT_FALSE(std::filesystem::exists(PreviewName("photo")));
  EXPECT_TRUE(PreviewFiles().empty());
  EXPECT_EQ(state_->GetPreviewPath(), "");
  EXPECT_EQ(state_->ThreadCount(), 0u);
  EXPECT_EQ(recorder_.Messages().size(), 1u);
}

TEST_F(GraphicThreadTest, WorkerWithoutOwnerPostsNothing) {
  const std::string path = MakeImage("photo.png", 120, 80);
  // Owner 0: the preview is still written and published, but no window is told.
  ASSERT_TRUE(state_->StartPreview(0, path));
  ASSERT_TRUE(state_->WaitUntilIdle(kHang));
  EXPECT_TRUE(recorder_.Messages().empty());
  EXPECT_EQ(state_->GetPreviewPath(), PreviewName("photo"));
}

}  // namespace
