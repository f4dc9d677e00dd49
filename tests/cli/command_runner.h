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

// AddressSanitizer and ThreadSanitizer reserve their shadow memory as
// address space, far more than a limit on it that a plain build runs in.
// GCC names them by macros, Clang by feature tests.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define SEPFMT_SHADOW_MEMORY_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define SEPFMT_SHADOW_MEMORY_SANITIZER 1
#endif
#endif
#if defined(SEPFMT_SHADOW_MEMORY_SANITIZER)
inline constexpr bool ShadowMemorySanitizer = true;
#else
inline constexpr bool ShadowMemorySanitizer = false;
#endif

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
