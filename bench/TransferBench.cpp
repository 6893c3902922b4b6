// The transfer's figures beside raw upload speed: the rate measured against a slow reader, and
// the time a check of many files takes. Prints `name: value unit` lines.
#include "bench/TransferBench.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/Loopback.h"
#include "platform/ProcessValues.h"
#include "transfer/HeadlessTransfer.h"
#include "transfer/UploadTransfer.h"
#include "uploadlist/UploadEntry.h"
#include "uploadlist/UploadList.h"

namespace bench {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// At this pace the 3 MiB upload takes about 15.7 s (3145728 / 200000).
constexpr double kSlowReaderPace = 200000.0;  // bytes per second
constexpr size_t kSlowUploadSize = size_t{3} * 1024 * 1024;

double Seconds(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// A loopback HTTP server that reads every request at a fixed pace (in small reads, sleeping
// between them as a slow line would) and answers each with a check verdict that lets the upload
// go on. One connection at a time.
class SlowReader {
 public:
  // When ListenOnLoopback leaves port_ at 0, no serving thread is started and Usable answers
  // false.
  SlowReader() {
    listen_ = ListenOnLoopback(4, port_);
    if (port_ == 0) return;
    thread_ = std::thread([this] { Serve(); });
  }
  // The flag is set before the join; Serve and ServeConnection recheck it at least every 50 ms,
  // which lets the thread end.
  ~SlowReader() {
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
    ::close(listen_);
  }
  bool Usable() const { return port_ > 0; }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

 private:
  // Serves connections strictly one after another: the next accept waits until ServeConnection
  // returns.
  void Serve() {
    while (!stopping_) {
      pollfd wait{listen_, POLLIN, 0};
      if (::poll(&wait, 1, 50) <= 0) continue;
      const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      ServeConnection(fd);
      ::close(fd);
    }
  }

  void ServeConnection(int fd) {
    std::string buffer;
    const auto start = Clock::now();
    uint64_t read = 0;
    char chunk[4096];
    while (!stopping_) {
      const size_t headerEnd = buffer.find("\r\n\r\n");
      if (headerEnd != std::string::npos) {
        // The search is case-sensitive; the 16 skipped characters are "Content-Length: ". A
        // request without the header counts as having no body.
        const size_t at = buffer.find("Content-Length: ");
        const uint64_t length =
            at == std::string::npos ? 0 : std::strtoull(buffer.c_str() + at + 16, nullptr, 10);
        // Once the head and the whole body are buffered, the request is dropped from the buffer
        // and answered with the verdict. The loop then goes on with the same connection for the
        // next request.
        if (buffer.size() >= headerEnd + 4 + length) {
          buffer.erase(0, headerEnd + 4 + length);
          const std::string answer =
              "HTTP/1.1 200 OK\r\nContent-Length: 19\r\n\r\nCHECK_RESULT 0;ok\r\n";
          if (::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL) < 0) return;
          continue;
        }
      }
      // Keep to the pace: read only what the time since the start allows.
      const double allowed = Seconds(start) * kSlowReaderPace;
      // A 4096-byte read happens only when the bytes read so far plus 4096 fit the allowance. For
      // example, at 0.5 s the allowance is 100000, and with 98304 read the sum is 102400, so the
      // loop sleeps 2 ms.
      if (static_cast<double>(read) + sizeof chunk > allowed) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        continue;
      }
      pollfd wait{fd, POLLIN, 0};
      // The 50 ms poll timeout lets the loop recheck stopping_ and the pace.
      if (::poll(&wait, 1, 50) <= 0) continue;
      const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
      // A closed or failed peer ends the connection.
      if (got <= 0) return;
      read += static_cast<uint64_t>(got);
      buffer.append(chunk, static_cast<size_t>(got));
    }
  }

  int listen_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

// The transfer of a panel, with its reply handling open to the benchmark.
class OpenTransfer : public transfer::UploadTransfer {
 public:
  using UploadTransfer::HandleCheckReply;
  using UploadTransfer::UploadTransfer;
};

std::unique_ptr<uploadlist::UploadList> MakeList(transfer::HeadlessControl& control,
                                                 const std::vector<std::string>& paths) {
  auto list = std::make_unique<uploadlist::UploadList>();
  list->SetControlType(control.controlType);
  list->SetMaxImageSize(4096);
  list->SetDirectoryMode(3);
  for (const auto& path : paths) list->Add(control.Window(), path, true);
  return list;
}

}  // namespace

bool SlowReaderRate(const std::string& folder) {
  SlowReader server;
  const std::string path = folder + "/slow-3.dat";
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::string bytes(kSlowUploadSize, '\0');
    // Fills the file with a varying byte pattern rather than zeros.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 131 + i / 977);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  if (!server.Usable()) {
    std::fprintf(stderr, "bench-upload: cannot start the slow reader\n");
    return false;
  }
  transfer::HeadlessControl control;
  control.server = server.Url();
  control.useCheck = 1;
  transfer::NullTransferOwner owner(control);
  const auto list = MakeList(control, {path});
  // Sets a known starting rate before the run. The same value is set again afterwards, so later
  // parts do not inherit the rate this run measured.
  platform::SetBps(56600.0f);
  std::string errorText;
  int errorCode = 0;
  int result = 0;
  const auto start = Clock::now();
  {
    transfer::UploadTransfer transfer(owner);
    transfer.SetVariant(0);
    transfer.SetCancelKey();
    // The transfer is destroyed at the end of this block, inside the timed span; a result of 1
    // means success.
    result = transfer.Upload(*list, errorText, errorCode);
  }
  const double seconds = Seconds(start);
  fs::remove(path);
  if (result != 1) {
    std::fprintf(stderr, "bench-upload: slow reader run failed: %d %s\n", errorCode,
                 errorText.c_str());
    return false;
  }
  // The profile keeps the rate truncated to an integer.
  const auto bps = static_cast<uint32_t>(platform::Bps());
  std::printf("slow_reader_bps: %u B/s\n", bps);
  std::printf("slow_reader_bps_ratio: %.3f\n", bps / kSlowReaderPace);
  std::printf("slow_reader_seconds: %.1f s\n", seconds);
  platform::SetBps(56600.0f);
  return true;
}

bool CheckManyFiles(const std::string& folder, const std::string& serviceUrl, int files) {
  const fs::path dir = fs::path(folder) / "check";
  std::error_code ec;
  fs::create_directories(dir, ec);
  std::vector<std::string> paths;
  for (int i = 0; i < files; ++i) {
    char name[32];
    // These names must match the names written into the reply lines below.
    std::snprintf(name, sizeof name, "datei-%05d.dat", i);
    paths.push_back((dir / name).string());
    std::ofstream(paths.back(), std::ios::binary) << 'x';
  }
  transfer::HeadlessControl control;
  control.server = serviceUrl;
  control.useCheck = 1;
  control.sid = "bench-check";
  transfer::NullTransferOwner owner(control);
  bool ok = true;

  // The reply handling alone: every second file refused.
  {
    const auto list = MakeList(control, paths);
    std::string reply = "SID=bench\r\nVERSION=1.0\r\n";
    // Odd indices are refused with code 3 and even ones pass with 0. For example, 5 files refuse
    // indices 1 and 3 and leave 3, which is 5 - 5/2, the count checked below.
    for (int i = 0; i < files; ++i) {
      char line[96];
      std::snprintf(line, sizeof line, "CHECK_FILE_RESULT datei-%05d.dat;%d;%s\r\n", i,
                    i % 2 ? 3 : 0, i % 2 ? "Nicht genügend Speicherplatz" : "OK");
      reply += line;
    }
    reply += "CHECK_RESULT 1;teilweise\r\n";
    OpenTransfer transfer(owner);
    transfer.SetVariant(0);
    transfer.SetCancelKey();
    std::string errorText;
    const auto start = Clock::now();
    // Only the parsing of a canned 200 reply is timed; no network is involved.
    const bool handled = transfer.HandleCheckReply(200, reply, *list, errorText);
    const double seconds = Seconds(start);
    if (!handled || list->GetCount() != static_cast<size_t>(files - files / 2)) {
      std::fprintf(stderr, "bench-upload: check reply handling failed (%u files left)\n",
                   list->GetCount());
      ok = false;
    } else {
      std::printf("check_reply_%d_files_seconds: %.3f s\n", files, seconds);
    }
  }

  // The whole check exchange with the service, whose quota lets about half the files pass.
  {
    // A fresh list is needed because the reply handling above removed the refused entries from the
    // first one.
    const auto list = MakeList(control, paths);
    transfer::UploadTransfer transfer(owner);
    transfer.SetVariant(0);
    transfer.SetCancelKey();
    std::string errorText;
    const auto start = Clock::now();
    // Check runs only when Connect succeeded.
    const bool checked = transfer.Connect() && transfer.Check(*list, errorText);
    const double seconds = Seconds(start);
    // The quota only lets about half pass, so the run fails only when nothing or everything was
    // refused.
    if (!checked || list->GetCount() == 0 || list->GetCount() == static_cast<size_t>(files)) {
      std::fprintf(stderr, "bench-upload: check of %d files failed (%u left) %s\n", files,
                   list->GetCount(), errorText.c_str());
      ok = false;
    } else {
      std::printf("check_%d_files_seconds: %.3f s\n", files, seconds);
      std::printf("check_%d_files_refused: %zu files\n", files,
                  static_cast<size_t>(files) - static_cast<size_t>(list->GetCount()));
    }
  }
  // The error_code form leaves a failed removal unreported.
  fs::remove_all(dir, ec);
  return ok;
}

}  // namespace bench
