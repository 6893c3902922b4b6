// upload-service: the reference upload service the control talks to by default.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "service/ServiceOptions.h"
#include "service/UploadService.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  service::ServiceOptions options;
  std::string error;
  bool help = false;
  if (!service::ParseServiceOptions(args, options, error, help)) {
    if (help) {
      std::cout << service::ServiceUsage();
      return 0;
    }
    std::cerr << "upload-service: " << error << "\n" << service::ServiceUsage();
    return 2;
  }

  // The server's threads must not take the stop signals; the main thread waits for them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  service::UploadService server(options, [](const std::string& line) {
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
  });
  if (!server.Start(error)) {
    std::cerr << "upload-service: " << error << "\n";
    return 1;
  }
  std::printf("upload-service listening on %s://%s:%d/ root=%s skins=%s\n",
              server.IsSecure() ? "https" : "http", options.bind.c_str(), server.Port(),
              options.root.c_str(), options.skins.empty() ? "-" : options.skins.c_str());
  std::fflush(stdout);

  int signal = 0;
  sigwait(&stopSignals, &signal);
  std::printf("upload-service stopping (signal %d)\n", signal);
  std::fflush(stdout);
  // Stop waits for open connections; a second signal ends the process at once.
  std::thread([stopSignals] {
    int again = 0;
    sigwait(&stopSignals, &again);
    std::_Exit(1);
  }).detach();
  server.Stop();
  return 0;
}
