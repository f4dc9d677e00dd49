// Runs the built sepfmt-export as a user would and collects what it did:
// its exit code and everything it wrote to standard output and error.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace sepfmt::test {

struct CommandResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// `environment` entries ("NAME=value") are added to the test's own.
CommandResult runCommand(const std::string &program, const std::vector<std::string> &arguments,
                         const std::vector<std::string> &environment = {});
// sepfmt-export, or the program SEPFMT_TEST_EXPORT_WRAPPER names, given the
// command's path and then `arguments`.
CommandResult runExport(const std::vector<std::string> &arguments,
                        const std::vector<std::string> &environment = {});
// Whether runExport runs the command under SEPFMT_TEST_EXPORT_WRAPPER.
bool exportIsWrapped();

std::string readFile(const std::string &path);
void writeFile(const std::string &path, const std::string &content);
// A fresh, empty directory for one test.
std::string makeTempDir();
// The names in a directory (no . and ..).
std::vector<std::string> listDir(const std::string &path);

std::string examplePath(const std::string &name);
std::string dataPath(const std::string &name);
std::string expectedPath(const std::string &name);

}  // namespace sepfmt::test
