#include "bench/HostFolderBench.h"

#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace bench {
namespace {

// Runs of the host; the figure is the median, since other work on the machine lengthens some.
constexpr int kRuns = 3;

std::string HostProgram() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return (error ? std::filesystem::path(".") : self.parent_path()).string() + "/upload-host";
}

// What one run of the host gave.
struct HostRun {
  int status = -1;
  std::string output;
  long peakKb = 0;
  double cpuSeconds = 0.0;  // user and system time of the whole host
};

double Seconds(const timeval& time) {
  return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

HostRun RunHost(const std::string& script, const std::string& settings) {
  HostRun run;
  std::fflush(nullptr);
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) return run;
  const std::string program = HostProgram();
  const pid_t pid = ::fork();
  if (pid < 0) return run;
  if (pid == 0) {
    ::dup2(pipeEnds[1], STDOUT_FILENO);
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The host registers the module and keeps user settings: in a folder of the bench's own.
    ::setenv("XDG_CONFIG_HOME", settings.c_str(), 1);
    ::setenv("XDG_DATA_HOME", settings.c_str(), 1);
    ::execl(program.c_str(), program.c_str(), "--script", script.c_str(), "--size", "600x450",
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(pipeEnds[1]);
  char buffer[4096];
  ssize_t got = 0;
  while ((got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0) {
    run.output.append(buffer, static_cast<size_t>(got));
  }
  ::close(pipeEnds[0]);
  int status = 0;
  struct rusage usage {};
  if (::wait4(pid, &status, 0, &usage) < 0) return run;
  run.peakKb = usage.ru_maxrss;
  run.cpuSeconds = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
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
    cpuSeconds.push_back(full.cpuSeconds - empty.cpuSeconds);
    peakKb = std::max(peakKb, full.peakKb);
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
