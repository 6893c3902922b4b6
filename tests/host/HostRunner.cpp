/*
 * Starts the built upload-host as a child process with a chosen config home, an offscreen Qt
 * platform and extra variables, then collects its exit code and both output streams. The extra
 * variables are inserted last, so they override the system ones.
 */
#include "tests/host/HostRunner.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <cstdlib>

namespace hosttest {

std::string BinDir() {
  const char* bin = std::getenv("UPLOAD_BIN_DIR");
  // An unset or empty UPLOAD_BIN_DIR falls back to the build's default folder.
  return bin && *bin ? bin : UPLOAD_DEFAULT_BIN_DIR;
}

HostRun RunHost(const std::string& configHome, const QStringList& args,
                const std::map<QString, QString>& extraEnvironment) {
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("XDG_CONFIG_HOME", QString::fromStdString(configHome));
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  for (const auto& [name, value] : extraEnvironment) environment.insert(name, value);
  process.setProcessEnvironment(environment);
  process.start(QString::fromStdString(BinDir() + "/upload-host"), args);
  HostRun run;
  // Allows 30 s to start and 120 s to finish; on timeout the child is killed and reaped, the
  // failure is non-fatal, and the returned run keeps exit code -1 and empty output.
  if (!process.waitForStarted(30000) || !process.waitForFinished(120000)) {
    process.kill();
    process.waitForFinished();
    ADD_FAILURE() << "upload-host did not run to its end";
    return run;
  }
  run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  run.out = process.readAllStandardOutput().toStdString();
  run.err = process.readAllStandardError().toStdString();
  return run;
}

}  // namespace hosttest
