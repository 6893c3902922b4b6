#pragma once

#include <string>
#include <vector>

namespace testsupport {

// The process's sandbox folder, made fresh by the test main before any test runs; it holds
// config/, data/, tmp/ and runtime/, which XDG_CONFIG_HOME, XDG_DATA_HOME, TMPDIR and
// XDG_RUNTIME_DIR point at.
const std::string& SandboxFolder();

// Makes the sandbox and points the environment at it. Called once by the test mains.
void SetUpSandbox();
// Removes the sandbox (unless UPLOAD_KEEP_SANDBOX is set).
void TearDownSandbox();

// A fresh, empty folder inside the sandbox for one test.
std::string MakeTempFolder(const std::string& hint = "case");

// Writes `bytes` into `path`, creating it; answers false on failure.
bool WriteFile(const std::string& path, const std::string& bytes);
// The whole content of a file (empty when it cannot be read).
std::string ReadFile(const std::string& path);
// Every regular file below `folder`, relative to it, sorted (empty when it cannot be read).
std::vector<std::string> FilesBelow(const std::string& folder);

}  // namespace testsupport
