#include "bench/HostFolderBench.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/Measure.h"

namespace bench {
namespace {

// Runs of the host; the figure is the median, since other work on the machine lengthens some.
constexpr int kRuns = 3;

// What one run of the host gave.
struct HostRun {
  int status = -1;
  std::string output;
  ProgramUsage usage;  // of the whole host
};

HostRun RunHost(const std::string& script, const std::string& settings) {
  HostRun run;
  const std::string output = settings + "/host.out";
  // The host registers the module and keeps user settings: in a folder of the bench's own.
  run.status = RunProgram(
      {ProgramFolder() + "/upload-host", "--script", script, "--size", "600x450"},
      {"QT_QPA_PLATFORM=offscreen", "XDG_CONFIG_HOME=" + settings, "XDG_DATA_HOME=" + settings},
      output, &run.usage);
  std::ifstream in(output, std::ios::binary);
  run.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return run;
}

// The page script: add `folder`, then print the milliseconds to the list's first paint.
// wait(200) lets the control's start-up settle; the wait(1) after the Add lets the host
// deliver the window's pending update, which paints the transfer list.
void WriteScript(const std::string& script, const std::string& folder) {
  std::ofstream out(script);
  out << "upload.RecursiveUpload = 1;\n"
         "host.wait(200);\n"
         "var start = Date.now();\n"
         "upload.Add(\""
      << folder
      << "\");\n"
         "host.wait(1);\n"
         "host.print('first_paint_ms ' + (Date.now() - start));\n"
         "host.exit(0);\n";
}

}  // namespace

int RunHostFolderBench(const std::string& folder, int entries) {
  const std::string script = folder + ".host-bench.js";
  const std::string emptyScript = folder + ".host-bench-empty.js";
  const std::string emptyFolder = folder + ".empty";
  const std::string settings = folder + ".host-settings";
  std::filesystem::create_directory(settings);
  std::filesystem::create_directory(emptyFolder);
  WriteScript(script, folder);
  WriteScript(emptyScript, emptyFolder);
  auto cleanUp = [&] {
    for (const std::string& path : {script, emptyScript, emptyFolder, settings}) {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  };

  std::vector<double> seconds, cpuSeconds;
  long peakKb = 0;
  for (int round = 0; round < kRuns; ++round) {
    // The same host adding an empty folder is the baseline its start-up costs are taken from.
    const HostRun empty = RunHost(emptyScript, settings);
    const HostRun full = RunHost(script, settings);
    const size_t at = full.output.find("first_paint_ms ");
    if (empty.status != 0 || full.status != 0 || at == std::string::npos) {
      std::fprintf(stderr, "host folder bench: the host ended with %d\n", full.status);
      cleanUp();
      return 1;
    }
    seconds.push_back(std::atof(full.output.c_str() + at + 15) / 1000.0);
    cpuSeconds.push_back(full.usage.cpuSeconds - empty.usage.cpuSeconds);
    peakKb = std::max(peakKb, full.usage.peakKb);
  }
  cleanUp();
  std::printf("host_folder_add_to_first_paint_seconds: %.3f s (%d files, median of %d)\n",
              Median(seconds), entries, kRuns);
  // CPU time beside the wall time, as for the list alone: the host's whole CPU time less that of
  // a host adding an empty folder.
  std::printf("host_folder_add_cpu_seconds: %.3f s\n", Median(cpuSeconds));
  std::printf("host_folder_add_peak_rss: %.1f MB\n", static_cast<double>(peakKb) / 1024.0);
  return 0;
}

}  // namespace bench
