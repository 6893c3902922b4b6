// The reference service's request handling: the bytes arrive on a connection as a client would
// send them (one or more requests, heads and bodies of any shape) and are served by the service
// itself, head bounds, parser, check and upload handlers and ranges included. Nothing may crash,
// hang or write outside the upload root.
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "service/UploadService.h"

namespace {

// The service with its upload root and skin folder in a temporary folder, removed at exit.
struct FuzzedService {
  FuzzedService() {
    base = std::filesystem::temp_directory_path() /
           ("upload-service-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(base / "skins");
    std::ofstream(base / "skins" / "1.bmp", std::ios::binary) << std::string(3000, 'b');
    service::ServiceOptions options;
    options.port = 0;
    options.root = (base / "uploads").string();
    options.skins = (base / "skins").string();
    options.quota = 1 << 20;
    options.deniedExtensions = {"exe"};
    service = std::make_unique<service::UploadService>(options, nullptr);
    std::string error;
    if (!service->Start(error)) std::abort();
  }
  ~FuzzedService() {
    service.reset();
    std::error_code ec;
    std::filesystem::remove_all(base, ec);
  }
  std::filesystem::path base;
  std::unique_ptr<service::UploadService> service;
};

service::UploadService& Service() {
  static FuzzedService instance;
  return *instance.service;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  service::UploadService& service = Service();
  int pair[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) std::abort();
  // Room for the whole input and the replies, so one thread can play both sides.
  const int room = 4 * 1024 * 1024;
  for (const int fd : pair) {
    ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &room, sizeof room);
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &room, sizeof room);
  }
  std::size_t sent = 0;
  while (sent < size) {
    const ssize_t n = ::send(pair[0], data + sent, size - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<std::size_t>(n);
  }
  ::shutdown(pair[0], SHUT_WR);
  service.ServeConnection(pair[1]);
  ::close(pair[0]);
  return 0;
}
