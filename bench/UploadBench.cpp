// Speed and memory of the server transfer against the reference upload service, with curl on
// the same file in the same run for comparison. Prints `name: value unit` lines.
//
// The service runs as its own program (upload-service next to this one) on a free loopback
// port, storing into a temporary folder; every transfer runs in a forked child, so its peak
// resident size can be read from wait4 and nothing of one run lingers into the next.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/Measure.h"
#include "bench/ProductBench.h"
#include "bench/TransferBench.h"
#include "imaging/ImageLibrary.h"
#include "platform/ControlValues.h"
#include "transfer/HeadlessTransfer.h"
#include "transfer/UploadTransfer.h"
#include "uploadlist/UploadList.h"

namespace {

using bench::CpuSeconds;
using bench::Median;
using bench::ProgramFolder;

namespace fs = std::filesystem;

// Runs per figure; the medians are reported. `--runs N` asks for more on a noisy machine.
int runs = 3;
// `--verbose` prints every run's figures to stderr.
bool verbose = false;
constexpr uint64_t kMiB = 1024 * 1024;
constexpr uint64_t kLargeSize = 512 * kMiB;
constexpr uint64_t kHalfSize = 256 * kMiB;
constexpr int kSmallFiles = 2000;
constexpr size_t kSmallFileSize = 1024;
constexpr const char* kUploadPath = "transfer/upload/380";

bool failed = false;

void Fail(const std::string& text) {
  std::fprintf(stderr, "bench-upload: %s\n", text.c_str());
  failed = true;
}

// Real bytes from a xorshift generator, so the file is neither sparse nor compressible.
bool MakeRandomFile(const std::string& path, uint64_t size, uint64_t seed) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  std::vector<uint64_t> block((std::min<uint64_t>(size, kMiB) + 7) / sizeof(uint64_t));
  uint64_t state = seed | 1;
  for (uint64_t written = 0; out && written < size;) {
    for (auto& word : block) {
      state ^= state << 13;
      state ^= state >> 7;
      state ^= state << 17;
      word = state;
    }
    const uint64_t take = std::min<uint64_t>(size - written, block.size() * sizeof(uint64_t));
    out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(take));
    written += take;
  }
  out.close();
  return static_cast<bool>(out);
}

// The upload-service program as a child process, its output going to a log file.
class ServiceProcess {
 public:
  ~ServiceProcess() { Stop(); }

  bool Start(const std::string& program, const std::string& root, const std::string& logFile,
             const std::vector<std::string>& extra = {}) {
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
      const int log = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
      if (log >= 0) {
        ::dup2(log, STDOUT_FILENO);
        ::dup2(log, STDERR_FILENO);
      }
      // Port 0: the service picks a free port and names it in its first line.
      std::vector<std::string> args = {
          program, "--port", "0", "--bind", "127.0.0.1", "--root", root, "--keep-alive", "5"};
      args.insert(args.end(), extra.begin(), extra.end());
      std::vector<char*> argv;
      for (auto& arg : args) argv.push_back(arg.data());
      argv.push_back(nullptr);
      ::execv(program.c_str(), argv.data());
      _exit(127);
    }
    pid_ = pid;
    const std::string marker = "listening on http://127.0.0.1:";
    for (int waited = 0; waited < 1000; ++waited) {
      std::ifstream in(logFile);
      std::string line;
      while (std::getline(in, line)) {
        const size_t at = line.find(marker);
        if (at != std::string::npos) {
          port_ = std::atoi(line.c_str() + at + marker.size());
          return port_ > 0;
        }
      }
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  // The service waits for open connections on the first signal; a second one ends it at once.
  void Stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    for (int waited = 0; waited < 1000; ++waited) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

  int Port() const { return port_; }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

// The service's count of connections that carried service traffic (GET /stats), or -1.
long ServiceConnections(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string reply;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    const std::string request =
        "GET /stats HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
        static_cast<ssize_t>(request.size())) {
      char buffer[4096];
      ssize_t got = 0;
      while ((got = ::recv(fd, buffer, sizeof buffer, 0)) > 0) reply.append(buffer, got);
    }
  }
  ::close(fd);
  const size_t at = reply.find("connections=");
  return at == std::string::npos ? -1 : std::atol(reply.c_str() + at + 12);
}

// What a transfer child reports back through its pipe.
struct ChildReport {
  int result = 0;
  int errorCode = 0;
  double seconds = 0.0;
  char propRefresh[32] = {};
  char errorText[160] = {};
};

struct ChildOutcome {
  bool ok = false;
  ChildReport report;
  long peakKb = 0;
  double cpuSeconds = 0.0;  // user and system time of the child
};

// Runs `work` in a forked child; answers what it reported and the child's peak resident size.
ChildOutcome RunInChild(const std::function<ChildReport()>& work) {
  ChildOutcome outcome;
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) return outcome;
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t pid = fork();
  if (pid < 0) {
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    return outcome;
  }
  if (pid == 0) {
    ::close(pipeEnds[0]);
    const ChildReport report = work();
    const bool written =
        ::write(pipeEnds[1], &report, sizeof report) == static_cast<ssize_t>(sizeof report);
    _exit(written ? 0 : 1);
  }
  ::close(pipeEnds[1]);
  ssize_t got = 0;
  size_t have = 0;
  auto* bytes = reinterpret_cast<char*>(&outcome.report);
  while (have < sizeof outcome.report &&
         (got = ::read(pipeEnds[0], bytes + have, sizeof outcome.report - have)) > 0) {
    have += static_cast<size_t>(got);
  }
  ::close(pipeEnds[0]);
  int status = 0;
  struct rusage usage {};
  if (::wait4(pid, &status, 0, &usage) == pid) {
    outcome.peakKb = usage.ru_maxrss;
    outcome.cpuSeconds = CpuSeconds(usage);
  }
  outcome.ok = have == sizeof outcome.report && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return outcome;
}

// One run of the transfer as a panel of the given control type drives it, check on, over the
// given files (each added by itself).
ChildReport TransferRun(const std::string& server, int16_t controlType,
                        const std::vector<std::string>& paths) {
  ChildReport report;
  imaging::InitializeImageLibrary("");
  transfer::HeadlessControl control;
  control.server = server;
  control.useCheck = 1;
  control.controlType = controlType;
  transfer::NullTransferOwner owner(control);
  uploadlist::UploadList list;
  list.SetControlType(controlType);
  list.SetMaxImageSize(4096);
  list.SetDirectoryMode(3);
  for (const auto& path : paths) list.Add(control.Window(), path, true);

  std::string errorText;
  {
    transfer::UploadTransfer transfer(owner);
    transfer.SetVariant(controlType);
    transfer.SetCancelKey();
    const auto start = std::chrono::steady_clock::now();
    const bool dropZone = platform::ControlTypeOf(controlType) == platform::ControlType::DropZone;
    report.result = dropZone ? transfer.UploadPerFile(list, errorText, report.errorCode)
                             : transfer.Upload(list, errorText, report.errorCode);
    report.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  std::snprintf(report.propRefresh, sizeof report.propRefresh, "%s", control.propRefresh.c_str());
  std::snprintf(report.errorText, sizeof report.errorText, "%s", errorText.c_str());
  return report;
}

ChildOutcome CurlRun(const std::string& url, const std::string& path) {
  ChildOutcome outcome;
  ChildReport& report = outcome.report;
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    const std::string form = "f0=@" + path;
    ::execlp("curl", "curl", "-s", "-o", "/dev/null", "-F", form.c_str(), url.c_str(),
             static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  if (pid > 0 && ::wait4(pid, &status, 0, &usage) == pid) outcome.cpuSeconds = CpuSeconds(usage);
  report.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  report.result = pid > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 1 : 0;
  report.errorCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  outcome.ok = report.result == 1;
  return outcome;
}

// Removes what the service stored (its session folders), keeping its folder of incoming files.
// Then writes back what is still dirty, so the next run does not pay for this one's disk writes.
void ClearStored(const fs::path& root) {
  std::error_code ec;
  for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().filename() != ".incoming") fs::remove_all(it->path(), ec);
  }
  ::sync();
}

// The size of the one file stored under `name` anywhere below the root (-1 when none).
int64_t StoredSize(const fs::path& root, const std::string& name) {
  std::error_code ec;
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file() && it->path().filename() == name) {
      return static_cast<int64_t>(it->file_size());
    }
  }
  return -1;
}

size_t StoredFileCount(const fs::path& root) {
  size_t count = 0;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file() && it->path().parent_path().filename() != ".incoming") ++count;
  }
  return count;
}

// A transfer child that delivered: it answered 1 and set PropRefresh to "error=0".
bool TransferDelivered(const ChildOutcome& outcome) {
  return outcome.ok && outcome.report.result == 1 &&
         std::string(outcome.report.propRefresh) == "error=0";
}

// Checks that a run succeeded and stored the whole file, then removes the stored copy.
bool Stored(const char* who, bool succeeded, const ChildOutcome& outcome, const fs::path& root,
            const std::string& name, uint64_t size) {
  bool ok = succeeded;
  if (!ok) {
    Fail(std::string(who) + " run failed: result " + std::to_string(outcome.report.result) +
         ", code " + std::to_string(outcome.report.errorCode) + ", " + outcome.report.propRefresh +
         " " + outcome.report.errorText);
  }
  const int64_t stored = StoredSize(root, name);
  if (stored != static_cast<int64_t>(size)) {
    Fail(std::string(who) + " stored " + std::to_string(stored) + " of " + std::to_string(size) +
         " bytes");
    ok = false;
  }
  ClearStored(root);
  if (verbose) {
    std::fprintf(stderr, "%s: %.3f s wall, %.3f s cpu, %ld KB peak\n", who, outcome.report.seconds,
                 outcome.cpuSeconds, outcome.peakKb);
  }
  return ok;
}

double MegabytesPerSecond(uint64_t bytes, double seconds) {
  return seconds > 0.0 ? static_cast<double>(bytes) / 1e6 / seconds : 0.0;
}

void SmallFiles(ServiceProcess& service, const fs::path& folder, const fs::path& root);

}  // namespace

int main(int argc, char** argv) {
  // `--only large,product,small,slow,check` runs some of the parts; `--check-files N` sizes the
  // check; `--product-mib N` sizes the product-path upload (256), where a larger file keeps the
  // start of each run from dominating the figure.
  std::string only;
  int checkFiles = 20000;
  uint64_t productSize = kHalfSize;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::string(argv[i]) == "--runs")
      runs = std::max(1, std::atoi(argv[++i]));
    else if (std::string(argv[i]) == "--only")
      only = argv[++i];
    else if (std::string(argv[i]) == "--check-files")
      checkFiles = std::max(2, std::atoi(argv[++i]));
    else if (std::string(argv[i]) == "--product-mib")
      productSize = static_cast<uint64_t>(std::max(1, std::atoi(argv[++i]))) * kMiB;
  }
  auto wanted = [&only](const char* part) {
    return only.empty() ||
           ("," + only + ",").find(std::string(",") + part + ",") != std::string::npos;
  };
  for (int i = 1; i < argc; ++i) verbose = verbose || std::string(argv[i]) == "--verbose";
  const char* tmp = std::getenv("TMPDIR");
  std::string base = (tmp && *tmp) ? tmp : "/tmp";
  std::string pattern = base + "/bench-upload.XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!::mkdtemp(buffer.data())) {
    std::fprintf(stderr, "bench-upload: cannot make a folder under %s\n", base.c_str());
    return 1;
  }
  const fs::path folder = buffer.data();
  const fs::path root = folder / "root";
  const std::string large = (folder / "upload-512.dat").string();
  const std::string half = (folder / "upload-256.dat").string();
  std::error_code ec;

  ServiceProcess service;
  const bool made = !wanted("large") || (MakeRandomFile(large, kLargeSize, 0x9e3779b97f4a7c15ull) &&
                                         MakeRandomFile(half, kHalfSize, 0x2545f4914f6cdd1dull));
  // The test files' own write-back must not fall into the first timed run.
  ::sync();
  if (!made) {
    Fail("cannot write the test files in " + folder.string());
  } else if (!service.Start(ProgramFolder() + "/upload-service", root.string(),
                            (folder / "service.log").string())) {
    Fail("cannot start " + ProgramFolder() + "/upload-service");
  } else {
    const std::string server = service.Url();
    const std::string uploadUrl = server + kUploadPath;

    // Large file: ours and curl's, taking turns, so drift in the machine's load hits both.
    std::vector<double> ours, theirs, oursCpu, theirsCpu, peakLarge, peakHalf;
    for (int run = 0; run < runs && wanted("large"); ++run) {
      const ChildOutcome mine = RunInChild([&] { return TransferRun(server, 0, {large}); });
      if (Stored("transfer", TransferDelivered(mine), mine, root, "upload-512.dat", kLargeSize)) {
        ours.push_back(MegabytesPerSecond(kLargeSize, mine.report.seconds));
        oursCpu.push_back(mine.cpuSeconds);
        peakLarge.push_back(static_cast<double>(mine.peakKb));
      }
      const ChildOutcome curl = CurlRun(uploadUrl, large);
      if (Stored("curl", curl.ok, curl, root, "upload-512.dat", kLargeSize)) {
        theirs.push_back(MegabytesPerSecond(kLargeSize, curl.report.seconds));
        theirsCpu.push_back(curl.cpuSeconds);
      }
    }
    for (int run = 0; run < runs && wanted("large"); ++run) {
      const ChildOutcome mine = RunInChild([&] { return TransferRun(server, 0, {half}); });
      if (Stored("transfer", TransferDelivered(mine), mine, root, "upload-256.dat", kHalfSize)) {
        peakHalf.push_back(static_cast<double>(mine.peakKb));
      }
    }
    fs::remove(large, ec);
    fs::remove(half, ec);

    if (!ours.empty() && !theirs.empty()) {
      const double oursMBs = Median(ours);
      const double curlMBs = Median(theirs);
      std::printf("upload_ratio: %.3f\n", curlMBs > 0.0 ? oursMBs / curlMBs : 0.0);
      std::printf("upload_mb_per_second: %.1f MB/s\n", oursMBs);
      std::printf("curl_upload_mb_per_second: %.1f MB/s\n", curlMBs);
      // The sending process's own processor time: what the client costs, whatever the load.
      std::printf("upload_client_cpu_seconds: %.3f s\n", Median(oursCpu));
      std::printf("curl_client_cpu_seconds: %.3f s\n", Median(theirsCpu));
    }
    if (!peakLarge.empty() && !peakHalf.empty()) {
      std::printf("upload_rss_growth_mb: %.2f MB\n",
                  (Median(peakLarge) - Median(peakHalf)) / 1024.0);
      std::printf("upload_peak_rss_512_mb: %.1f MB\n", Median(peakLarge) / 1024.0);
    }
    std::fflush(stdout);

    if (wanted("product")) {
      // The control in the host, its progress box on screen, against curl on a sink of its own.
      const std::string product = (folder / "upload-product.dat").string();
      imaging::InitializeImageLibrary("");
      if (!MakeRandomFile(product, productSize, 0x5851f42d4c957f2dull)) {
        Fail("cannot write " + product);
      } else {
        ::sync();
        if (!bench::ProductPathUpload(ProgramFolder() + "/upload-host", folder.string(), product,
                                      productSize, runs, verbose)) {
          Fail("product path upload failed");
        }
      }
      fs::remove(product, ec);
    }
    if (wanted("small")) SmallFiles(service, folder, root);
    // The remaining parts run in this process; the list asks the image library about files.
    if (wanted("slow") || wanted("check")) imaging::InitializeImageLibrary("");
    if (wanted("slow") && !bench::SlowReaderRate(folder.string())) Fail("slow reader run failed");
    std::fflush(stdout);
    if (wanted("check")) {
      // A second service whose quota lets about half of the check's one-byte files pass.
      ServiceProcess quotaService;
      if (!quotaService.Start(ProgramFolder() + "/upload-service", (folder / "quota").string(),
                              (folder / "quota.log").string(),
                              {"--quota", std::to_string(checkFiles / 2)})) {
        Fail("cannot start the service with a quota");
      } else if (!bench::CheckManyFiles(folder.string(), quotaService.Url(), checkFiles)) {
        Fail("check of many files failed");
      }
    }
  }
  service.Stop();
  fs::remove_all(folder, ec);
  return failed ? 1 : 0;
}

namespace {

// Many small files, each in its own request, after one check of the whole batch.
void SmallFiles(ServiceProcess& service, const fs::path& folder, const fs::path& root) {
  std::error_code ec;
  const std::string server = service.Url();
  const fs::path smallFolder = folder / "small";
  fs::create_directories(smallFolder, ec);
  std::vector<std::string> smallFiles;
  for (int i = 0; i < kSmallFiles; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "klein-%04d.dat", i);
    smallFiles.push_back((smallFolder / name).string());
    if (!MakeRandomFile(smallFiles.back(), kSmallFileSize, 0x1234u + static_cast<unsigned>(i))) {
      Fail("cannot write " + smallFiles.back());
      break;
    }
  }
  const long before = ServiceConnections(service.Port());
  const ChildOutcome batch = RunInChild([&] { return TransferRun(server, 2, smallFiles); });
  const long after = ServiceConnections(service.Port());
  const size_t stored = StoredFileCount(root);
  if (!TransferDelivered(batch) || stored != static_cast<size_t>(kSmallFiles)) {
    Fail("small files run failed: result " + std::to_string(batch.report.result) + ", " +
         batch.report.propRefresh + " " + batch.report.errorText + ", stored " +
         std::to_string(stored));
  } else {
    std::printf("small_files_per_second: %.0f files/s\n", kSmallFiles / batch.report.seconds);
  }
  if (before >= 0 && after >= 0) {
    std::printf("small_files_connections: %ld connections\n", after - before);
  } else {
    Fail("cannot read the service's connection count");
  }
  ClearStored(root);
}

}  // namespace
