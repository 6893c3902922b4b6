// Speed and memory of the image adapter's conversions on a large photo, against the image
// library's own command-line tool on the same file in the same run. Prints `name: value unit`
// lines and `name_ratio: value` comparisons.

#include <Magick++.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/ConversionBench.h"
#include "bench/Measure.h"
#include "bench/ProductPassBench.h"
#include "bench/UploadListBench.h"
#include "imaging/ImageAdapter.h"
#include "imaging/ImageLibrary.h"

namespace {

using bench::Median;

constexpr int kRuns = 5;
constexpr const char* kBox = "800x600";
constexpr int kByteLimit = 20480;
constexpr int kProductPassRuns = 3;

double TimeMs(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

// Runs a program and waits for it; answers its exit status and its peak resident size in KB.
int Run(const std::vector<std::string>& arguments, long* peakKb) {
  bench::ProgramUsage usage;
  const int status = bench::RunProgram(arguments, {}, "", &usage);
  if (peakKb) *peakKb = usage.peakKb;
  return status;
}

// A photo-like JPEG: smooth fractal areas with fine grain, at camera quality.
void MakePhoto(const std::string& path, int width, int height) {
  Magick::Image image;
  image.size(Magick::Geometry(static_cast<unsigned>(width / 4), static_cast<unsigned>(height / 4)));
  image.read("plasma:fractal");
  Magick::Geometry full(static_cast<unsigned>(width), static_cast<unsigned>(height));
  full.aspect(true);
  image.scale(full);
  image.addNoise(Magick::UniformNoise);
  image.quality(90);
  image.write(path);
}

// Box mode as the standard control runs it: "800x600", shrink only, turned into JPEG. The
// adapter keeps its copy until it is destroyed, so the caller can look at it.
int ConvertBox(imaging::ImageAdapter& adapter, const std::string& source,
               const std::string& output) {
  adapter.SetControlType(0);
  adapter.SetSourcePath(source);
  std::string target = output;
  return adapter.Convert(kBox, 1, target, 0, 1, 0, kByteLimit);
}

// Byte-limit mode as the single-image control runs it by default.
int ConvertByteLimit(imaging::ImageAdapter& adapter, const std::string& source,
                     const std::string& output) {
  adapter.SetControlType(1);
  adapter.SetSourcePath(source);
  std::string target = output;
  return adapter.Convert("", 2, target, static_cast<int>(std::filesystem::file_size(source)), 1, 1,
                         kByteLimit);
}

long FileBytes(const std::string& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  return error ? 0 : static_cast<long>(size);
}

}  // namespace

int main(int argc, char** argv) {
  imaging::InitializeImageLibrary("");
  // Child mode: one box conversion, so that the parent can read this process's peak memory.
  if (argc == 4 && std::string(argv[1]) == "--box") {
    imaging::ImageAdapter adapter;
    return ConvertBox(adapter, argv[2], argv[3]) == 1 ? 0 : 1;
  }
  // The folder walk alone, for profiling it without the photo work.
  if (argc == 2 && std::string(argv[1]) == "--folder") return bench::RunUploadListBench();

  const char* temp = std::getenv("TMPDIR");
  std::string folderPattern = std::string(temp && *temp ? temp : "/tmp") + "/bench-imaging-XXXXXX";
  if (!mkdtemp(folderPattern.data())) {
    std::fprintf(stderr, "cannot make a work folder\n");
    return 1;
  }
  const std::string folder = folderPattern;
  const std::string passPhoto = folder + "/photo3000.jpg";
  // The conversion pass through the control alone: bench-imaging --product-pass [RUNS].
  if (argc >= 2 && std::string(argv[1]) == "--product-pass") {
    const int runs = argc >= 3 ? std::max(1, std::atoi(argv[2])) : kProductPassRuns;
    MakePhoto(passPhoto, 3000, 2000);
    const int result = bench::RunProductPassBench(passPhoto, folder, runs);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    imaging::ShutdownImageLibrary();
    return result;
  }
  const std::string photo = folder + "/photo.jpg";
  MakePhoto(photo, 6000, 4000);
  std::printf("photo_bytes: %ld bytes\n", FileBytes(photo));

  std::vector<double> ours;
  std::vector<double> tool;
  imaging::ImageAdapter boxAdapter;
  for (int i = 0; i < kRuns; ++i) {
    // Alternating keeps both sides under the same machine load.
    boxAdapter = imaging::ImageAdapter();
    ours.push_back(TimeMs([&] {
      if (ConvertBox(boxAdapter, photo, folder + "/box.converted.jpg") != 1) {
        std::fprintf(stderr, "box conversion failed\n");
      }
    }));
    tool.push_back(TimeMs([&] {
      if (Run({"gm", "convert", photo, "-scale", kBox, folder + "/gm.jpg"}, nullptr) != 0)
        std::fprintf(stderr, "gm convert failed\n");
    }));
  }
  const double boxMs = Median(ours);
  const double toolMs = Median(tool);
  std::printf("box_convert_ms: %.1f ms\n", boxMs);
  std::printf("gm_scale_ms: %.1f ms\n", toolMs);
  std::printf("box_ratio: %.3f\n", boxMs / toolMs);
  {
    // Same size and the same picture as the tool's full decode.
    Magick::Image converted(boxAdapter.GetOutputPath());
    Magick::Image reference(folder + "/gm.jpg");
    std::printf("box_columns: %u pixels\n", converted.columns());
    std::printf("box_rows: %u pixels\n", converted.rows());
    std::printf("gm_columns: %u pixels\n", reference.columns());
    std::printf("gm_rows: %u pixels\n", reference.rows());
    if (converted.columns() == reference.columns() && converted.rows() == reference.rows()) {
      converted.compare(reference);
      std::printf("box_vs_gm_mean_error: %.4f\n", converted.normalizedMeanError());
    }
  }
  std::fflush(stdout);

  std::vector<double> limited;
  long bytes = 0;
  int result = 0;
  for (int i = 0; i < kRuns; ++i) {
    imaging::ImageAdapter adapter;
    limited.push_back(TimeMs(
        [&] { result = ConvertByteLimit(adapter, photo, folder + "/limit.converted.jpg"); }));
    bytes = FileBytes(adapter.GetOutputPath());
  }
  const double limitMs = Median(limited);
  std::printf("bytelimit_ms: %.1f ms\n", limitMs);
  std::printf("bytelimit_vs_box: %.3f\n", limitMs / boxMs);
  std::printf("bytelimit_bytes: %ld bytes\n", bytes);
  std::printf("bytelimit_result: %d\n", result);

  long peakKb = 0;
  long toolPeakKb = 0;
  const std::string self = std::filesystem::canonical("/proc/self/exe").string();
  if (Run({self, "--box", photo, folder + "/rss.converted.jpg"}, &peakKb) != 0) {
    std::fprintf(stderr, "box conversion in the child failed\n");
  }
  Run({"gm", "convert", photo, "-scale", kBox, folder + "/gm-rss.jpg"}, &toolPeakKb);
  std::printf("box_peak_rss_mb: %.1f MB\n", peakKb / 1024.0);
  std::printf("gm_peak_rss_mb: %.1f MB\n", toolPeakKb / 1024.0);

  // The preview worker and the conversion pass, on the same photo.
  if (bench::RunConversionBench(photo, folder) != 0)
    std::fprintf(stderr, "conversion bench failed\n");
  MakePhoto(passPhoto, 3000, 2000);
  if (bench::RunProductPassBench(passPhoto, folder, kProductPassRuns) != 0)
    std::fprintf(stderr, "product pass bench failed\n");
  if (bench::RunUploadListBench() != 0) std::fprintf(stderr, "upload list bench failed\n");

  boxAdapter = imaging::ImageAdapter();
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  imaging::ShutdownImageLibrary();
  return 0;
}
