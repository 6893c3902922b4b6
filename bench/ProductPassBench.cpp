// The conversion pass through the product path: the real control and converter box, on screen,
// against the image library's own tool given the same decoder size hint.

#include "bench/ProductPassBench.h"

#include <Magick++.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "bench/Measure.h"
#include "control/UploadCtrl.h"
#include "imaging/SourceReader.h"
#include "panels/ConverterBox.h"
#include "panels/FileCollectorBox.h"
#include "platform/ProcessValues.h"
#include "uploadlist/UploadList.h"

// posix_spawnp is handed this process's environment, so gm inherits whatever has been set with
// setenv by the time it runs, including XDG_CONFIG_HOME.
extern char** environ;

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPhotos = 20;
// Used twice for gm: as the -size hint to its JPEG decoder and as the -scale bound, matching the
// "Max. 640x480" choice the control converts to.
constexpr const char* kBox = "640x480";
// The status box's choice "Max. 640x480".
constexpr int kSizeType640 = 2;

// Starts arguments[0], found through PATH, and waits for it; the answer is true only for a normal
// exit with status 0, and false when the spawn or the wait fails. The argv pointers point into
// `arguments`, which outlives the child's start.
bool RunTool(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) < 0) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// User plus system CPU seconds of this process (RUSAGE_SELF) or of its waited-for children.
double UsedCpuSeconds(int who) {
  struct rusage usage {};
  getrusage(who, &usage);
  return CpuSeconds(usage);
}

}  // namespace

int RunProductPassBench(const std::string& photo, const std::string& folder, int runs) {
  const std::string photos = folder + "/product";
  std::filesystem::create_directories(photos);
  std::vector<std::string> paths;
  for (int i = 0; i < kPhotos; ++i) {
    char name[32];
    // Names run foto00.jpg to foto19.jpg; the two-digit form is what the later Find("foto00.jpg")
    // relies on.
    std::snprintf(name, sizeof name, "/foto%02d.jpg", i);
    paths.push_back(photos + name);
    std::error_code error;
    // overwrite_existing lets a second run in the same folder reuse the copies instead of failing.
    std::filesystem::copy_file(photo, paths.back(),
                               std::filesystem::copy_options::overwrite_existing, error);
    if (error) {
      std::fprintf(stderr, "cannot copy the pass photos: %s\n", error.message().c_str());
      return 1;
    }
  }

  // The control keeps its user settings in the registry store: not in the user's own.
  const std::string config = folder + "/config";
  // The variable has to be set before the QApplication and the control exist, so the control's
  // settings land below `folder` and not in the user's own configuration.
  std::filesystem::create_directories(config);
  ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  // Offscreen is chosen only when neither a display nor an explicit Qt platform is present; it
  // must happen before QApplication is constructed.
  if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr &&
      std::getenv("QT_QPA_PLATFORM") == nullptr) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  // Qt keeps argc and argv for the application's lifetime, so both live on this stack frame beside
  // `application`, with the program name in a writable array.
  int argc = 1;
  char programName[] = "bench-imaging";
  char* argv[] = {programName, nullptr};
  QApplication application(argc, argv);

  platform::SetSizeType(kSizeType640);
  auto control = std::make_unique<control::CUploadCtrl>();
  control->resize(600, 450);
  if (!control->Create()) {
    std::fprintf(stderr, "the control was not created\n");
    return 1;
  }
  control->show();
  // The decoder's counter is global, so the difference around the Add loop is the number of
  // decodes caused by adding; for example, 20 decodes give 1.00 per photo.
  const unsigned long beforeAdd = imaging::SourceDecodeCount();
  for (const auto& path : paths) control->Add(path);
  const unsigned long addDecodes = imaging::SourceDecodeCount() - beforeAdd;
  uploadlist::UploadList& list = control->FileCollectorBox()->List();
  // All 20 photos must have entered the list; otherwise the per-photo figures would be wrong, so
  // the bench stops with 1.
  if (list.GetCount() != static_cast<uint32_t>(kPhotos)) {
    std::fprintf(stderr, "the control's list holds %u photos\n", list.GetCount());
    return 1;
  }
  // Lets the shown control handle its pending events before the first timed pass.
  QApplication::processEvents();

  std::vector<double> product;
  std::vector<double> tool;
  std::vector<double> productCpu;
  std::vector<double> toolCpu;
  unsigned long decodes = 0;
  for (int run = 0; run < runs; ++run) {
    // The upload sequence's conversion stage: reset, show the box, run the pass, back.
    const unsigned long before = imaging::SourceDecodeCount();
    const double cpuStart = UsedCpuSeconds(RUSAGE_SELF);
    const Clock::time_point start = Clock::now();
    control->ConverterBox()->Reset();
    control->SetViewMode(2);
    int kind = 0;
    std::string text;
    const bool converted = control->ConverterBox()->Convert(list, kind, text);
    control->SetViewMode(1);
    product.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    productCpu.push_back(UsedCpuSeconds(RUSAGE_SELF) - cpuStart);
    decodes = imaging::SourceDecodeCount() - before;
    if (!converted) {
      std::fprintf(stderr, "the conversion pass failed\n");
      return 1;
    }

    // RUSAGE_CHILDREN counts only children that have been waited for, which RunTool's waitpid
    // ensures for every gm process.
    const double toolCpuStart = UsedCpuSeconds(RUSAGE_CHILDREN);
    const Clock::time_point toolStart = Clock::now();
    for (int i = 0; i < kPhotos; ++i) {
      const std::string out = photos + "/gm" + std::to_string(i) + ".jpg";
      if (!RunTool({"gm", "convert", "-size", kBox, paths[i], "-scale", kBox, out})) {
        std::fprintf(stderr, "gm convert failed\n");
        return 1;
      }
    }
    tool.push_back(std::chrono::duration<double>(Clock::now() - toolStart).count());
    toolCpu.push_back(UsedCpuSeconds(RUSAGE_CHILDREN) - toolCpuStart);
  }
  {
    // ping reads only the converted copy's header, which is enough to print its dimensions.
    // Nothing is printed when the entry is missing or was not converted.
    uploadlist::UploadEntry* first = list.Find("foto00.jpg");
    if (first != nullptr && first->IsConverted()) {
      Magick::Image copy;
      copy.ping(first->GetConvertedPath());
      std::printf("product_pass_copy: %ux%u pixels\n", copy.columns(), copy.rows());
    }
  }
  // The control is destroyed while the QApplication is still alive.
  control.reset();

  const double productSeconds = Median(product);
  const double toolSeconds = Median(tool);
  std::printf("product_pass_seconds: %.3f s\n", productSeconds);
  std::printf("gm_hint_seconds: %.3f s\n", toolSeconds);
  // A figure above 1 means the product pass is slower; for example, 2.4 s against 1.2 s prints
  // 2.000.
  std::printf("product_pass_vs_gm_hint: %.3f\n", productSeconds / toolSeconds);
  // CPU time is less at the mercy of other processes on a loaded machine than the wall clock.
  std::printf("product_pass_cpu_seconds: %.3f s\n", Median(productCpu));
  std::printf("gm_hint_cpu_seconds: %.3f s\n", Median(toolCpu));
  std::printf("product_pass_vs_gm_hint_cpu: %.3f\n", Median(productCpu) / Median(toolCpu));
  std::printf("product_add_decodes_per_photo: %.2f\n", static_cast<double>(addDecodes) / kPhotos);
  std::printf("product_pass_decodes_per_photo: %.2f\n", static_cast<double>(decodes) / kPhotos);
  std::fflush(stdout);
  return 0;
}

}  // namespace bench
