// The README's examples of sepfmt-export, run as a user would paste them:
// every line of its export examples succeeds (the dialogs, which need a
// terminal, are left to the dialog tests).
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "build_paths.h"
#include "command_runner.h"

namespace sepfmt::test {
namespace {

// The lines of the README's shell blocks that run the command.
std::vector<std::string> exampleLines() {
  std::istringstream readme(readFile(std::string(buildPaths::examples) + "/../README.md"));
  std::vector<std::string> lines;
  bool inShell = false;
  for (std::string line; std::getline(readme, line);) {
    if (line.rfind("```", 0) == 0) {
      inShell = line == "```sh";
      continue;
    }
    if (inShell && line.find("$X ") != std::string::npos) lines.push_back(line);
  }
  return lines;
}

TEST(Readme, EveryExportExampleRuns) {
  const std::vector<std::string> lines = exampleLines();
  ASSERT_GE(lines.size(), 8u) << "the README's examples were not found";
  const std::string dir = makeTempDir();
  const std::string source = std::string(buildPaths::examples) + "/..";
  const char *wrapper = std::getenv("SEPFMT_TEST_EXPORT_WRAPPER");
  const std::string command =
      (wrapper != nullptr && *wrapper != '\0' ? std::string(wrapper) + " " : "") +
      buildPaths::exportCommand;
  // The options the dialogs would have kept, for the line that replays them.
  const std::string setUp = "cd " + dir + " && ln -sfn " + source + "/examples examples && " +
                            "ln -sfn " + source + "/tests tests && X='" + command +
                            "' && $X --save-options my.options examples/sales.json > /dev/null";
  for (const std::string &line : lines) {
    if (line.find("--dialogs") != std::string::npos) continue;
    if (!SEPFMT_HAVE_SQLITE && line.find("sqlite3 ") != std::string::npos) continue;
    const CommandResult result =
        runCommand("/bin/bash", {"-c", setUp + " && " + line + " > /dev/null"}, {"HOME=" + dir});
    EXPECT_EQ(result.exitCode, 0) << line << "\n" << result.err;
  }
}

}  // namespace
}  // namespace sepfmt::test
