// A profile changed while an export runs: every chunk of a parallel export
// starts a job of its own, and the plug-in reads its profile at every job
// start. The export reads the profile once, before the first record, so
// every line has the settings the profile had when the export began.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <thread>

#include "build_paths.h"
#include "command_runner.h"

namespace sepfmt::test {
namespace {

const std::string DatedReport =
    R"({"columns": [{"name": "day", "kind": "date"}, {"name": "amount", "kind": "number"}],
    "sections": [{"kind": "header"}, {"kind": "detail", "fields": [{"column": "day"}, {"column": "amount"}]},
                 {"kind": "footer"}],
    "data": {"csv": "data.csv"}})";

std::string records(int from, int to) {
  std::string data;
  for (int i = from; i <= to; ++i)
    data += "2024-01-" + std::to_string(10 + i % 20) + "," + std::to_string(i % 1000) + ".5\n";
  return data;
}

std::string presetPath(const std::string &name) {
  return std::string(buildPaths::testData) + "/../host/export/regional/" + name + ".ini";
}

TEST(ParallelProfile, AProfileChangedDuringTheExportChangesNoLine) {
  const std::string dir = makeTempDir();
  const std::string profile = dir + "/win.ini";
  writeFile(dir + "/report.json", DatedReport);
  constexpr int Half = 20000;
  // The export of the profile as it was at the start, from a whole file.
  writeFile(profile, readFile(presetPath("iso")));
  writeFile(dir + "/data.csv", "day,amount\n" + records(1, 2 * Half));
  const std::vector<std::string> arguments = {"--profile", profile, "--chunk-records", "16",
                                              dir + "/report.json"};
  std::vector<std::string> oneJob = {"--jobs", "1"};
  oneJob.insert(oneJob.end(), arguments.begin(), arguments.end());
  const CommandResult expected = runExport(oneJob);
  ASSERT_EQ(expected.exitCode, 0) << expected.err;
  ASSERT_NE(expected.out.find("2024-01-10"), std::string::npos);

  // The data comes through a pipe: the second half is cut into chunks, and
  // their jobs start, only after the profile has changed.
  std::remove((dir + "/data.csv").c_str());
  ASSERT_EQ(mkfifo((dir + "/data.csv").c_str(), 0600), 0);
  writeFile(dir + "/de.ini", readFile(presetPath("de")));
  for (const std::string jobs : {"2", "8"}) {
    SCOPED_TRACE("--jobs " + jobs);
    writeFile(profile, readFile(presetPath("iso")));
    std::vector<std::string> parallel = {"--jobs", jobs};
    parallel.insert(parallel.end(), arguments.begin(), arguments.end());
    CommandResult result;
    std::thread exporting([&] { result = runExport(parallel); });
    {
      // Opened once the command reads its data, after it took the profile.
      std::ofstream data(dir + "/data.csv", std::ios::binary);
      data << "day,amount\n" << records(1, Half) << std::flush;
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      EXPECT_EQ(std::rename((dir + "/de.ini").c_str(), profile.c_str()), 0);
      data << records(Half + 1, 2 * Half);
    }
    exporting.join();
    writeFile(dir + "/de.ini", readFile(profile));
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out.size(), expected.out.size());
    EXPECT_TRUE(result.out == expected.out) << "every line has the settings of the start";
    EXPECT_EQ(result.out.find("10.01.2024"), std::string::npos) << "no line has the new ones";
  }
}

}  // namespace
}  // namespace sepfmt::test
