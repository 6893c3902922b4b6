#pragma once

#include <QString>
#include <QStringList>
#include <map>
#include <string>

namespace hosttest {

// What a run of upload-host left: its exit code (-1 when it crashed or did not end) and output.
struct HostRun {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// The folder of the built programs (UPLOAD_BIN_DIR, else the build's own).
std::string BinDir();

// Runs upload-host offscreen with `args`, its registry store under `configHome` and the extra
// environment; waits for its end (at most two minutes, then it is killed and the test fails).
HostRun RunHost(const std::string& configHome, const QStringList& args,
                const std::map<QString, QString>& extraEnvironment = {});

}  // namespace hosttest
