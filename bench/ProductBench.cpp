// The upload through the product path: the control in upload-host with its progress box on
// screen, against the headless transfer and curl, all sending to a discarding sink.
#include "bench/ProductBench.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/Loopback.h"
#include "bench/Measure.h"
#include "platform/ControlValues.h"
#include "transfer/HeadlessTransfer.h"
#include "transfer/UploadTransfer.h"
#include "uploadlist/UploadList.h"

namespace bench {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// A loopback HTTP/1.1 server that reads every request body as fast as it comes and drops it,
// answering each request "OK" (after "100 Continue" when the client waits for it). Connections
// are kept alive; each has a thread of its own.
class DiscardingSink {
 public:
  DiscardingSink() {
    listen_ = ListenOnLoopback(16, port_);
    if (port_ == 0) return;
    acceptor_ = std::thread([this] { Accept(); });
  }
  ~DiscardingSink() {
    stopping_ = true;
    if (acceptor_.joinable()) acceptor_.join();
    std::vector<std::thread> workers;
    {
      const std::lock_guard<std::mutex> hold(lock_);
      for (int fd : open_) ::shutdown(fd, SHUT_RDWR);
      workers.swap(workers_);
    }
    for (auto& worker : workers) worker.join();
    ::close(listen_);
  }
  bool Usable() const { return port_ > 0; }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
  // Body bytes of complete requests, and the number of those requests.
  uint64_t BodyBytes() const { return bodyBytes_.load(); }
  uint64_t Requests() const { return requests_.load(); }

 private:
  void Accept() {
    while (!stopping_) {
      pollfd wait{listen_, POLLIN, 0};
      if (::poll(&wait, 1, 50) <= 0) continue;
      const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      const std::lock_guard<std::mutex> hold(lock_);
      open_.push_back(fd);
      workers_.emplace_back([this, fd] {
        Serve(fd);
        const std::lock_guard<std::mutex> again(lock_);
        open_.erase(std::find(open_.begin(), open_.end(), fd));
        ::close(fd);
      });
    }
  }

  static bool SendAll(int fd, const std::string& text) {
    return ::send(fd, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
  }

  void Serve(int fd) {
    std::vector<char> chunk(256 * 1024);
    std::string head;
    while (!stopping_) {
      // The request head, read until its empty line; what follows it is body.
      size_t end = std::string::npos;
      while ((end = head.find("\r\n\r\n")) == std::string::npos) {
        const ssize_t got = ::recv(fd, chunk.data(), chunk.size(), 0);
        if (got <= 0) return;
        head.append(chunk.data(), static_cast<size_t>(got));
      }
      const std::string headers = Lower(head.substr(0, end));
      uint64_t length = 0;
      const size_t at = headers.find("\r\ncontent-length:");
      if (at != std::string::npos) length = std::strtoull(headers.c_str() + at + 17, nullptr, 10);
      if (headers.find("\r\nexpect: 100-continue") != std::string::npos &&
          !SendAll(fd, "HTTP/1.1 100 Continue\r\n\r\n")) {
        return;
      }
      uint64_t body = std::min<uint64_t>(head.size() - end - 4, length);
      std::string rest = head.substr(end + 4 + body);
      while (body < length) {
        const size_t want = static_cast<size_t>(std::min<uint64_t>(chunk.size(), length - body));
        const ssize_t got = ::recv(fd, chunk.data(), want, 0);
        if (got <= 0) return;
        body += static_cast<uint64_t>(got);
      }
      bodyBytes_ += body;
      ++requests_;
      head = rest;
      if (!SendAll(
              fd,
              "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 4\r\n\r\nOK\r\n")) {
        return;
      }
    }
  }

  int listen_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<uint64_t> bodyBytes_{0};
  std::atomic<uint64_t> requests_{0};
  std::thread acceptor_;
  std::mutex lock_;
  std::vector<int> open_;
  std::vector<std::thread> workers_;
};

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Escapes a path for a script string literal.
std::string ScriptString(const std::string& text) {
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

// One upload by the control in upload-host: the page adds the file, uploads it and prints how
// long Upload took and what PropRefresh then reads. Answers the seconds, or a negative value.
// With `upload` false the page only adds the file and waits: what the host costs without the
// upload. `cpuSeconds` receives the host's processor time.
double HostRun(const std::string& hostProgram, const fs::path& folder, const std::string& server,
               const std::string& file, bool upload, double& cpuSeconds, bool verbose) {
  const fs::path script = folder / "page.js";
  {
    std::ofstream page(script);
    // The page is shown and painted before the upload starts, as a user sees it before pressing
    // the button; the process's first paint (fonts and all) is not part of the upload.
    page << "upload.Add(" << ScriptString(file) << ");\n"
         << "host.wait(500);\n"
         << "var start = Date.now();\n"
         << (upload ? "upload.Upload();\n" : "") << "var ms = Date.now() - start;\n"
         << "host.print('upload_ms ' + ms);\n"
         << "host.print('refresh ' + (" << (upload ? "upload.PropRefresh" : "'error=0'") << "));\n"
         << "host.exit(0);\n";
  }
  const fs::path home = folder / "host-home";
  fs::create_directories(home / "config");
  fs::create_directories(home / "data");
  fs::create_directories(home / "tmp");
  const std::string output = (folder / "host.out").string();
  // The host's own settings and work folder stay inside the bench's folder; the conversion
  // stage has nothing to convert, so only the upload is measured.
  ProgramUsage usage;
  const int status =
      RunProgram({hostProgram, "--script", script.string(), "--size", "600x450", "--param",
                  "Server=" + server, "--param", "UseCheck=0"},
                 {"QT_QPA_PLATFORM=offscreen", "XDG_CONFIG_HOME=" + (home / "config").string(),
                  "XDG_DATA_HOME=" + (home / "data").string(), "TMPDIR=" + (home / "tmp").string()},
                 output, &usage);
  cpuSeconds = usage.cpuSeconds;
  const std::string printed = ReadAll(output);
  if (verbose) std::fprintf(stderr, "upload-host: exit %d, %s", status, printed.c_str());
  const size_t at = printed.find("upload_ms ");
  if (status != 0 || at == std::string::npos ||
      printed.find("refresh error=0") == std::string::npos) {
    std::fprintf(stderr, "bench-upload: the host's upload failed (exit %d): %s\n", status,
                 printed.c_str());
    return -1.0;
  }
  return std::atof(printed.c_str() + at + 10) / 1000.0;
}

double CurlRun(const std::string& url, const std::string& file, double& cpuSeconds) {
  const auto start = Clock::now();
  ProgramUsage usage;
  const int status = RunProgram({"curl", "-s", "-f", "-o", "/dev/null", "-F", "f0=@" + file, url},
                                {}, "/dev/null", &usage);
  cpuSeconds = usage.cpuSeconds;
  return status == 0 ? Seconds(start) : -1.0;
}

// The processor time of the calling thread (the sink's threads are not counted).
double ThreadCpuSeconds() {
  struct rusage usage {};
  ::getrusage(RUSAGE_THREAD, &usage);
  return CpuSeconds(usage);
}

// The transfer as the control's progress panel drives it, with no panel on screen.
double HeadlessRun(const std::string& server, const std::string& file, double& cpuSeconds) {
  transfer::HeadlessControl control;
  control.server = server;
  control.useCheck = 0;
  control.controlType = 0;
  transfer::NullTransferOwner owner(control);
  uploadlist::UploadList list;
  list.SetControlType(0);
  list.SetDirectoryMode(3);
  list.Add(control.Window(), file, true);
  transfer::UploadTransfer transfer(owner);
  transfer.SetVariant(0);
  transfer.SetCancelKey();
  std::string errorText;
  int errorCode = 0;
  const auto start = Clock::now();
  const double cpuStart = ThreadCpuSeconds();
  const int result = transfer.Upload(list, errorText, errorCode);
  const double seconds = Seconds(start);
  cpuSeconds = ThreadCpuSeconds() - cpuStart;
  return result != 0 && control.propRefresh == "error=0" ? seconds : -1.0;
}

}  // namespace

bool ProductPathUpload(const std::string& hostProgram, const std::string& folder,
                       const std::string& file, uint64_t size, int runs, bool verbose) {
  DiscardingSink sink;
  if (!sink.Usable()) {
    std::fprintf(stderr, "bench-upload: cannot open the discarding sink\n");
    return false;
  }
  const std::string server = sink.Url();
  const std::string uploadUrl = server + "transfer/upload/380";
  std::vector<double> host, headless, curl, hostCpu, headlessCpu, curlCpu;
  bool ok = true;
  // Taking turns, so drift in the machine's load hits all three alike.
  for (int run = 0; run < runs; ++run) {
    const uint64_t before = sink.BodyBytes();
    double idleCpu = 0.0;
    double uploadCpu = 0.0;
    const double idle = HostRun(hostProgram, folder, server, file, false, idleCpu, verbose);
    const double hostSeconds = HostRun(hostProgram, folder, server, file, true, uploadCpu, verbose);
    if (idle >= 0.0 && hostSeconds >= 0.0 && sink.BodyBytes() - before > size) {
      host.push_back(hostSeconds);
      hostCpu.push_back(uploadCpu - idleCpu);
    } else {
      ok = false;
    }
    double cpu = 0.0;
    const double headlessSeconds = HeadlessRun(server, file, cpu);
    if (headlessSeconds >= 0.0) {
      headless.push_back(headlessSeconds);
      headlessCpu.push_back(cpu);
    } else {
      ok = false;
    }
    const double curlSeconds = CurlRun(uploadUrl, file, cpu);
    if (curlSeconds >= 0.0) {
      curl.push_back(curlSeconds);
      curlCpu.push_back(cpu);
    } else {
      ok = false;
    }
    if (verbose) {
      std::fprintf(stderr,
                   "product run %d: host %.3f s (cpu %.3f s beyond an idle host), headless %.3f s "
                   "(cpu %.3f s), curl %.3f s (cpu %.3f s)\n",
                   run, hostSeconds, hostCpu.empty() ? 0.0 : hostCpu.back(), headlessSeconds,
                   headlessCpu.empty() ? 0.0 : headlessCpu.back(), curlSeconds, cpu);
    }
  }
  if (host.empty() || curl.empty() || headless.empty()) return false;
  const double mb = static_cast<double>(size) / 1e6;
  const double hostMedian = Median(host);
  const double curlMedian = Median(curl);
  const double headlessMedian = Median(headless);
  std::printf("product_upload_seconds: %.3f s\n", hostMedian);
  std::printf("product_upload_mb_per_second: %.1f MB/s\n", mb / hostMedian);
  std::printf("headless_sink_upload_seconds: %.3f s\n", headlessMedian);
  std::printf("curl_sink_upload_seconds: %.3f s\n", curlMedian);
  // Speed ratios to curl on the same sink: 1 is curl's speed, higher is faster.
  std::printf("product_upload_ratio: %.3f\n", curlMedian / hostMedian);
  std::printf("headless_sink_upload_ratio: %.3f\n", curlMedian / headlessMedian);
  // What the sending process spends on the upload, whatever the machine's load: the host's
  // processor time beyond that of a host that shows the same page without uploading.
  std::printf("product_upload_cpu_seconds: %.3f s\n", Median(hostCpu));
  std::printf("headless_sink_upload_cpu_seconds: %.3f s\n", Median(headlessCpu));
  std::printf("curl_sink_upload_cpu_seconds: %.3f s\n", Median(curlCpu));
  std::fflush(stdout);
  return ok;
}

}  // namespace bench
