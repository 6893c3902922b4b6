// The reference service under hostile clients, as its own program (upload-service next to this
// one) on a free loopback port: its resident memory while clients stream 800 MB of request
// headers at it, and how long a further client waits for /stats while 64 slow connections (one
// client's and 64 clients' of their own) hold half-sent request heads open.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t kMiB = 1024 * 1024;
// The 800 MiB total is shared by all four streaming threads; it is not a per-thread figure.
constexpr std::uint64_t kHeaderStreamBytes = 800 * kMiB;
constexpr int kHeaderStreamClients = 4;
constexpr int kSlowConnections = 64;
constexpr int kStatsProbes = 9;

// Reads the executable's own path through /proc; when the link cannot be read, the answer is ".".
std::string ProgramFolder() {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string(".") : self.parent_path().string();
}

// Ends the whole program at once with status 1.
[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "bench-service: %s\n", why.c_str());
  std::exit(1);
}

// The service program as a child process; its first line names the port it listens on.
class ServiceProcess {
 public:
  // Does nothing when Start never forked; otherwise it kills the service outright and reaps it.
  ~ServiceProcess() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  // The child sends its stdout and stderr into the log before exec, so the parent can read the
  // port from that file. If exec fails, the child exits with 127.
  bool Start(const std::string& program, const std::string& root, const std::string& logFile) {
    pid_ = fork();
    if (pid_ < 0) return false;
    if (pid_ == 0) {
      const int log = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
      if (log >= 0) {
        ::dup2(log, STDOUT_FILENO);
        ::dup2(log, STDERR_FILENO);
      }
      ::execl(program.c_str(), program.c_str(), "--port", "0", "--bind", "127.0.0.1", "--root",
              root.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    const std::string marker = "listening on http://127.0.0.1:";
    // Rereads the whole log every 10 ms, up to 1000 times (about 10 s). It answers false on
    // timeout and true only when the number after the marker is positive.
    for (int waited = 0; waited < 1000; ++waited) {
      std::ifstream in(logFile);
      std::string line;
      while (std::getline(in, line)) {
        const size_t at = line.find(marker);
        if (at != std::string::npos)
          return (port_ = std::atoi(line.c_str() + at + marker.size())) > 0;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  int Port() const { return port_; }
  // "VmRSS" (now) or "VmHWM" (peak) of the service, in MiB.
  double Memory(const std::string& field) const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    std::string line;
    while (std::getline(status, line)) {
      // /proc status gives these fields in kB, so dividing by 1024 gives MiB; for example, "VmRSS:
      // 20480 kB" gives 20.0. The answer is -1 when the field or the process is not there.
      if (line.rfind(field + ":", 0) == 0) return std::atof(line.c_str() + field.size() + 1) / 1024;
    }
    return -1;
  }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

int Connect(int port, const std::string& from) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in source{};
  source.sin_family = AF_INET;
  ::inet_pton(AF_INET, from.c_str(), &source.sin_addr);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0 ||
      ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Header lines without end on connection after connection, until `total` bytes are out.
void StreamHeaders(int port, std::atomic<std::uint64_t>& sent, std::uint64_t total) {
  // Each line is 1010 bytes, so the block grows to 65 lines (65650 bytes), just past 64 KiB.
  const std::string line = "X-Bomb: " + std::string(1000, 'a') + "\r\n";
  std::string block;
  while (block.size() < 64 * 1024) block += line;
  // No blank line is ever sent, so the head never ends. When the service closes the connection,
  // the thread reconnects. Because `sent` is shared, every thread stops once the total is passed,
  // each overshooting by at most one send.
  while (sent < total) {
    const int fd = Connect(port, "127.0.0.1");
    // A failed connect ends this thread quietly, so the printed total can stay below 800 MiB.
    if (fd < 0) return;
    const std::string start = "GET /stats HTTP/1.1\r\nHost: x\r\n";
    bool open = ::send(fd, start.data(), start.size(), MSG_NOSIGNAL) > 0;
    while (open && sent < total) {
      const ssize_t n = ::send(fd, block.data(), block.size(), MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += static_cast<std::uint64_t>(n);
    }
    ::close(fd);
  }
}

// Milliseconds until /stats is answered for a client from `from`, or -1.
double StatsAnswerMs(int port, const std::string& from) {
  const auto start = std::chrono::steady_clock::now();
  const int fd = Connect(port, from);
  if (fd < 0) return -1;
  // The 60 s receive timeout keeps an unanswering service from hanging the probe. A timed-out recv
  // ends the loop with no 200 line, so the probe answers -1.
  timeval guard{60, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &guard, sizeof guard);
  const std::string request = "GET /stats HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
  ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  std::string reply;
  char buffer[4096];
  ssize_t n;
  while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0) reply.append(buffer, n);
  ::close(fd);
  // Only a reply starting with a 200 status line counts. The time includes the connect.
  if (reply.rfind("HTTP/1.1 200", 0) != 0) return -1;
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

// Sorts a copy and takes the element at size/2, so the vector must not be empty. With 9 probes
// this is the 5th value. The -1 failures sort first, so a few failures can still leave a positive
// median.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main() {
  // The pid in the folder name keeps concurrent runs apart.
  const fs::path base = fs::temp_directory_path() / ("bench-service-" + std::to_string(getpid()));
  fs::create_directories(base);
  ServiceProcess service;
  if (!service.Start(ProgramFolder() + "/upload-service", (base / "root").string(),
                     (base / "service.log").string())) {
    Fail("cannot start " + ProgramFolder() + "/upload-service");
  }
  const int port = service.Port();

  std::printf("service_rss_at_start: %.1f MiB\n", service.Memory("VmRSS"));
  std::atomic<std::uint64_t> sent{0};
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> bombers;
  for (int i = 0; i < kHeaderStreamClients; ++i) {
    bombers.emplace_back(StreamHeaders, port, std::ref(sent), kHeaderStreamBytes);
  }
  for (auto& bomber : bombers) bomber.join();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("service_header_stream: %.0f MiB\n", static_cast<double>(sent) / kMiB);
  std::printf("service_header_stream_time: %.1f s\n", seconds);
  // VmHWM is the peak since the service started, so it covers the whole header stream.
  std::printf("service_rss_peak_under_header_stream: %.1f MiB\n", service.Memory("VmHWM"));
  std::printf("service_rss_after_header_stream: %.1f MiB\n", service.Memory("VmRSS"));

  for (const bool oneClient : {true, false}) {
    std::vector<int> slow;
    for (int i = 0; i < kSlowConnections; ++i) {
      const int fd = Connect(port, oneClient ? "127.0.0.3" : "127.0.1." + std::to_string(i + 1));
      if (fd < 0) Fail("cannot open a slow connection");
      ::send(fd, "GET /stats HTTP/1.1\r\nHost: x\r\n", 31, MSG_NOSIGNAL);
      slow.push_back(fd);
    }
    std::vector<double> times;
    for (int i = 0; i < kStatsProbes; ++i) times.push_back(StatsAnswerMs(port, "127.0.0.2"));
    const bool allAnswered =
        std::none_of(times.begin(), times.end(), [](double t) { return t < 0; });
    std::printf("service_stats_answer_with_64_slow_%s: %.2f ms%s\n",
                oneClient ? "from_one_client" : "from_64_clients", Median(times),
                allAnswered ? "" : " (some not answered)");
    // Closing the slow connections before the next pass keeps the two passes from adding up.
    for (const int fd : slow) ::close(fd);
  }
  fs::remove_all(base);
  return 0;
}
