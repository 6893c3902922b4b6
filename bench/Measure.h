#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace bench {

// The middle of the measured values (0 for none): other work on the machine lengthens some runs.
inline double Median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// User plus system processor seconds of a usage report.
inline double CpuSeconds(const struct rusage& usage) {
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The folder of the running benchmark program, where the programs it starts are built beside it.
inline std::string ProgramFolder() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string(".") : self.parent_path().string();
}

// What a program run by RunProgram used: its peak resident size in KB and its processor time.
struct ProgramUsage {
  long peakKb = 0;
  double cpuSeconds = 0.0;
};

// Runs a program (looked up on PATH) with the given arguments and extra environment entries
// ("NAME=value") in a forked child and waits for it. With `output` set, its standard output goes
// to that file and its errors are dropped; otherwise it writes where the benchmark does. Answers
// its exit status (-1 when it could not run or was killed) and fills `usage`.
inline int RunProgram(const std::vector<std::string>& args,
                      const std::vector<std::string>& environment, const std::string& output,
                      ProgramUsage* usage = nullptr) {
  std::fflush(stdout);
  std::fflush(stderr);
  // A real fork rather than a spawn: a spawned child shares this process's memory until it
  // starts the program, and would inherit this process's peak as its own.
  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    if (!output.empty()) {
      const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
      if (out >= 0) ::dup2(out, STDOUT_FILENO);
      const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
      if (null >= 0) ::dup2(null, STDERR_FILENO);
    }
    for (const auto& entry : environment) ::putenv(const_cast<char*>(entry.c_str()));
    std::vector<char*> argv;
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  struct rusage used {};
  if (::wait4(pid, &status, 0, &used) != pid || !WIFEXITED(status)) return -1;
  if (usage != nullptr) {
    usage->peakKb = used.ru_maxrss;
    usage->cpuSeconds = CpuSeconds(used);
  }
  return WEXITSTATUS(status);
}

}  // namespace bench
