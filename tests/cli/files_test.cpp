// No two files of a run are one file: an export never writes over what it
// reads, nor one of its writes over another. The names are compared by the
// files they lead to, however they are spelled, and the run is refused
// before anything is read or written.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <map>

#include "build_paths.h"
#include "command_runner.h"

namespace sepfmt::test {
namespace {

// The folder every case starts from: a report whose records come from
// data.csv, a profile, an options file, a stand-in plug-in with a language
// module beside it, and an SQLite report over a database file.
const std::map<std::string, std::string> StartingFiles = {
    {"report.json", R"({"columns": [{"name": "name"}],
        "sections": [{"kind": "header"}, {"kind": "detail", "fields": [{"column": "name"}]}, {"kind": "footer"}],
        "data": {"csv": "data.csv"}})"},
    {"data.csv", "name\na\nb\n"},
    {"g.ini", "[Intl]\nsShortDate=yyyy-MM-dd\n"},
    {"x.options", R"({"sepfmtOptions": 1, "formatId": 0, "block": "060000000000"})"},
    {"p.so", "not a module"},
    {"sepfmtdeu.so", "not a module either"},
    {"shop.json", R"({"columns": [{"name": "name"}],
        "sections": [{"kind": "header"}, {"kind": "detail", "fields": [{"column": "name"}]}, {"kind": "footer"}],
        "data": {"sqlite": "shop.db", "query": "SELECT name FROM t"}})"},
    {"shop.db", "not a database"},
};

// Every regular file of the folder with its content, and every link with
// its target.
std::map<std::string, std::string> snapshot(const std::string &dir) {
  std::map<std::string, std::string> files;
  for (const std::string &name : listDir(dir)) {
    const std::string path = dir + "/" + name;
    struct stat info {};
    lstat(path.c_str(), &info);
    if (S_ISLNK(info.st_mode)) {
      char target[4096] = {};
      const ssize_t length = readlink(path.c_str(), target, sizeof target - 1);
      files[name] = "-> " + std::string(target, length > 0 ? static_cast<std::size_t>(length) : 0);
    } else {
      files[name] = readFile(path);
    }
  }
  return files;
}

// The command run in `dir`, so that relative names are relative to it.
CommandResult runExportIn(const std::string &dir, const std::vector<std::string> &arguments,
                          const std::vector<std::string> &environment = {}) {
  std::vector<std::string> shell = {"-c", "cd \"$1\" && shift && exec \"$@\"", "sh", dir};
  if (exportIsWrapped()) shell.emplace_back(std::getenv("SEPFMT_TEST_EXPORT_WRAPPER"));
  shell.emplace_back(buildPaths::exportCommand);
  shell.insert(shell.end(), arguments.begin(), arguments.end());
  return runCommand("/bin/sh", shell, environment);
}

struct SharedFileCase {
  const char *name;
  std::vector<std::string> arguments;  // "DIR" at the start of one stands for the folder
  const char *message;                 // "DIR" in it stands for the folder
  // Links made before the run: name, target; a target "=NAME" makes a hard link.
  std::vector<std::pair<std::string, std::string>> links = {};
  std::vector<std::string> environment = {};
};

void PrintTo(const SharedFileCase &c, std::ostream *os) {
  *os << c.name;
}

class SharedFile : public testing::TestWithParam<SharedFileCase> {};

TEST_P(SharedFile, IsRefusedBeforeAnythingIsTouched) {
  const SharedFileCase &c = GetParam();
  const std::string dir = makeTempDir();
  for (const auto &[name, content] : StartingFiles) writeFile(dir + "/" + name, content);
  for (const auto &[name, target] : c.links) {
    if (target.rfind('=', 0) == 0)
      ASSERT_EQ(link((dir + "/" + target.substr(1)).c_str(), (dir + "/" + name).c_str()), 0);
    else
      ASSERT_EQ(symlink(target.c_str(), (dir + "/" + name).c_str()), 0);
  }
  const std::map<std::string, std::string> before = snapshot(dir);
  std::vector<std::string> arguments;
  for (const std::string &argument : c.arguments)
    arguments.push_back(argument.rfind("DIR", 0) == 0 ? dir + argument.substr(3) : argument);
  std::vector<std::string> environment = c.environment;
  for (std::string &entry : environment) {
    const std::size_t at = entry.find("=DIR");
    if (at != std::string::npos) entry.replace(at + 1, 3, dir);
  }
  const CommandResult result = runExportIn(dir, arguments, environment);
  EXPECT_EQ(result.exitCode, 2) << result.err;
  std::string message = c.message;
  for (std::size_t at = message.find("DIR"); at != std::string::npos; at = message.find("DIR", at))
    message.replace(at, 3, dir);
  EXPECT_NE(result.err.find(message), std::string::npos) << result.err;
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(snapshot(dir), before) << "the refused run changed or made a file";
}

INSTANTIATE_TEST_SUITE_P(
    Files, SharedFile,
    testing::Values(
        // What the export reads, named as its output.
        SharedFileCase{"output_is_the_data_file",
                       {"-o", "data.csv", "report.json"},
                       "-o data.csv and the report's data file data.csv: they name the same file; "
                       "the export would overwrite what it reads"},
        SharedFileCase{"output_is_the_report",
                       {"-o", "report.json", "report.json"},
                       "-o report.json and the report report.json: they name the same file"},
        SharedFileCase{"output_is_the_profile",
                       {"--profile", "g.ini", "-o", "g.ini", "report.json"},
                       "-o g.ini and --profile g.ini: they name the same file"},
        SharedFileCase{
            "output_is_the_profile_of_the_environment",
            {"-o", "DIR/g.ini", "report.json"},
            "/g.ini and the profile DIR/g.ini ($SEPFMT_PROFILE): they name the same file",
            {},
            {"SEPFMT_PROFILE=DIR/g.ini"}},
        SharedFileCase{"output_is_the_options_file",
                       {"--options", "x.options", "-o", "./x.options", "report.json"},
                       "-o ./x.options and --options x.options: they name the same file"},
        SharedFileCase{"output_is_the_plug_in",
                       {"--plugin", "p.so", "-o", "p.so", "report.json"},
                       "-o p.so and --plugin p.so: they name the same file"},
        SharedFileCase{"output_is_a_language_module",
                       {"--plugin", "DIR/p.so", "-o", "sepfmtdeu.so", "report.json"},
                       "-o sepfmtdeu.so and the language module DIR/sepfmtdeu.so: they name the "
                       "same file"},
        SharedFileCase{"output_is_the_sqlite_database",
                       {"-o", "shop.db", "shop.json"},
                       "-o shop.db and the report's SQLite database"},
        SharedFileCase{"output_is_the_data_connection",
                       {"--data-connection", "shop.db", "-o", "DIR/shop.db", "shop.json"},
                       "/shop.db and --data-connection shop.db: they name the same file"},
        SharedFileCase{"saved_options_are_the_report",
                       {"--save-options", "report.json", "report.json"},
                       "--save-options report.json and the report report.json"},
        // Other spellings and links of one file.
        SharedFileCase{"an_absolute_spelling",
                       {"-o", "DIR/data.csv", "report.json"},
                       "/data.csv and the report's data file data.csv: they name the same file"},
        SharedFileCase{"a_symbolic_link_to_the_data",
                       {"-o", "link.csv", "report.json"},
                       "-o link.csv and the report's data file data.csv",
                       {{"link.csv", "data.csv"}}},
        SharedFileCase{"a_hard_link_to_the_data",
                       {"-o", "hard.csv", "report.json"},
                       "-o hard.csv and the report's data file data.csv",
                       {{"hard.csv", "=data.csv"}}},
        SharedFileCase{"a_link_through_a_linked_folder",
                       {"-o", "sub/data.csv", "report.json"},
                       "-o sub/data.csv and the report's data file data.csv",
                       {{"sub", "."}}},
        // Two files the export writes, neither there yet.
        SharedFileCase{"saved_options_are_the_output",
                       {"--save-options", "./out.csv", "-o", "out.csv", "report.json"},
                       "-o out.csv and --save-options ./out.csv: they name the same file; each "
                       "would overwrite the other"},
        SharedFileCase{"saved_options_are_the_output_spelled_absolute",
                       {"--save-options", "DIR/out.csv", "-o", "out.csv", "report.json"},
                       "-o out.csv and --save-options DIR/out.csv: they name the same file"},
        SharedFileCase{"saved_options_through_a_link_to_the_output",
                       {"--save-options", "link.csv", "-o", "out.csv", "report.json"},
                       "-o out.csv and --save-options link.csv: they name the same file",
                       {{"link.csv", "out.csv"}}},
        SharedFileCase{"saved_options_are_the_options_file",
                       {"--options", "x.options", "--save-options", "x.options", "report.json"},
                       "--save-options x.options and --options x.options: they name the same "
                       "file"},
        // Two files the export reads.
        SharedFileCase{"profile_is_the_report",
                       {"--profile", "report.json", "report.json"},
                       "the report report.json and --profile report.json: they name the same "
                       "file; one file cannot be both"}),
    [](const testing::TestParamInfo<SharedFileCase> &info) {
      return std::string(info.param.name);
    });

// Standard output that is a file the export reads (`>> data.csv`) would
// grow the data as it is read.
TEST(SharedFile, StandardOutputIsNotAnInput) {
  const std::string dir = makeTempDir();
  for (const auto &[name, content] : StartingFiles) writeFile(dir + "/" + name, content);
  const std::map<std::string, std::string> before = snapshot(dir);
  for (const char *output : {"-", "/dev/stdout"}) {
    std::vector<std::string> shell = {"-c", "cd \"$1\" && shift && exec \"$@\" >> data.csv", "sh",
                                      dir};
    if (exportIsWrapped()) shell.emplace_back(std::getenv("SEPFMT_TEST_EXPORT_WRAPPER"));
    shell.insert(shell.end(), {buildPaths::exportCommand, "-o", output, "report.json"});
    const CommandResult result = runCommand("/bin/sh", shell);
    EXPECT_EQ(result.exitCode, 2) << result.err;
    EXPECT_NE(result.err.find(std::string(output) == "-"
                                  ? "standard output and the report's data file data.csv"
                                  : "-o /dev/stdout and the report's data file data.csv"),
              std::string::npos)
        << result.err;
    EXPECT_EQ(snapshot(dir), before);
  }
}

// Devices are no files an export replaces: /dev/null named for both of its
// writes is no clash, and the export runs.
TEST(SharedFile, DevicesAreNotCompared) {
  const std::string dir = makeTempDir();
  for (const auto &[name, content] : StartingFiles) writeFile(dir + "/" + name, content);
  const CommandResult result = runExportIn(
      dir, {"--profile", "g.ini", "-o", "/dev/null", "--save-options", "/dev/null", "report.json"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err, "");
}

}  // namespace
}  // namespace sepfmt::test
