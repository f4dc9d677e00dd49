// What a parallel export leaves and needs: the private copies of the
// plug-in are gone after a signal or a closed pipe at any moment; a limit
// on the address space under which one job runs lets the default jobs run
// too, on fewer; a TMPDIR where the copies cannot run gives one line and
// the bytes of one job.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "build_paths.h"
#include "command_runner.h"

extern char **environ;

namespace sepfmt::test {
namespace {

const std::string Report =
    R"({"columns": [{"name": "name"}, {"name": "n", "kind": "number"}],
    "sections": [{"kind": "header"}, {"kind": "detail", "fields": [{"column": "name"}, {"column": "n"}, {"summary": "sum", "column": "n"}]},
                 {"kind": "footer"}],
    "data": {"csv": "data.csv"}})";

std::string data(int records) {
  std::string text = "name,n\n";
  for (int i = 1; i <= records; ++i)
    text += "name " + std::to_string(i) + "," + std::to_string(i % 1000) + ".25\n";
  return text;
}

// A TMPDIR of its own, empty, with a path short enough that the copies of
// the plug-in are made in it: a copy's folder is as long as the plug-in's,
// and takes the first of $TMPDIR and /tmp that leaves room for
// "/sfXXXXXX/c".
std::string shortTmpdir() {
  std::string pattern = "/tmp/sftXXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) return "";
  return pattern;
}

// What the export left in TMPDIR. ThreadSanitizer's runtime makes a file
// there as the command starts ("tsan.rodata.PID") and unlinks it a moment
// later, so a command ended in that moment leaves it: it is not the export's.
std::vector<std::string> leftBy(const std::string &tmpdir) {
  std::vector<std::string> left;
  for (const std::string &name : listDir(tmpdir)) {
#if defined(__SANITIZE_THREAD__)
    if (name.rfind("tsan.rodata.", 0) == 0) continue;
#endif
    left.push_back(name);
  }
  return left;
}

// A folder with the report and its data, and a TMPDIR.
struct Fixture {
  std::string dir = makeTempDir();
  std::string tmp = shortTmpdir();
  std::string report = dir + "/report.json";
  explicit Fixture(int records, const std::string &reportText = Report) {
    writeFile(report, reportText);
    writeFile(dir + "/data.csv", data(records));
    const std::string plugin = buildPaths::plugin;
    const std::size_t pluginFolder = plugin.rfind('/');
    EXPECT_FALSE(tmp.empty());
    EXPECT_LE(tmp.size() + std::string("/sfXXXXXX/c").size(), pluginFolder)
        << "the copies would be made in /tmp";
  }
  ~Fixture() { rmdir(tmp.c_str()); }
  Fixture(const Fixture &) = delete;
  Fixture &operator=(const Fixture &) = delete;
};

// How a run was stopped.
enum class Stop { Term, Interrupt, ClosedPipe };

// Starts the export with standard output into a pipe, stops it after
// `delay` as `stop` says, and answers its wait status.
int interruptedRun(const Fixture &f, Stop stop, std::chrono::microseconds delay) {
  int out[2];
  if (pipe(out) != 0) return -1;
  const std::string program = buildPaths::exportCommand;
  const std::string profile = dataPath("plain.ini");
  const std::string tmp = "TMPDIR=" + f.tmp;
  std::vector<char *> argv = {const_cast<char *>(program.c_str()),
                              const_cast<char *>("--profile"),
                              const_cast<char *>(profile.c_str()),
                              const_cast<char *>("--jobs"),
                              const_cast<char *>("8"),
                              const_cast<char *>(f.report.c_str()),
                              nullptr};
  std::vector<char *> envp;
  for (char **entry = environ; *entry; ++entry)
    if (std::string(*entry).rfind("TMPDIR=", 0) != 0) envp.push_back(*entry);
  envp.push_back(const_cast<char *>(tmp.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // The signals' default actions, whatever the test runner does with them.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (const int signal : {SIGPIPE, SIGTERM, SIGINT}) sigaddset(&defaults, signal);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  pid_t pid = 0;
  const int spawned =
      posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    return -1;
  }
  if (stop == Stop::ClosedPipe) {
    // A reader that goes away: it reads for a while, then closes its end.
    const auto until = std::chrono::steady_clock::now() + delay;
    char buffer[4096];
    fcntl(out[0], F_SETFL, O_NONBLOCK);
    while (std::chrono::steady_clock::now() < until) {
      if (read(out[0], buffer, sizeof buffer) == 0) break;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    close(out[0]);
  } else {
    // A reader that keeps reading until the end, in a thread of its own.
    std::thread reader([fd = out[0]] {
      char buffer[65536];
      while (read(fd, buffer, sizeof buffer) > 0) {
      }
      close(fd);
    });
    std::this_thread::sleep_for(delay);
    kill(pid, stop == Stop::Term ? SIGTERM : SIGINT);
    int status = 0;
    waitpid(pid, &status, 0);
    reader.join();
    return status;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

TEST(ParallelCleanup, InterruptedRunsLeaveNothingInTmpdir) {
  const Fixture f(100000);
  // Random moments, the same on every run of the test: most of them early,
  // where the copies are being made, the others anywhere in the export.
  std::mt19937 random(27);
  std::uniform_int_distribution<int> early(0, 20000);
  std::uniform_int_distribution<int> anywhere(0, 400000);
  int interrupted = 0;
  for (int run = 0; run < 51; ++run) {
    const Stop stop = static_cast<Stop>(run % 3);
    const std::chrono::microseconds delay(run % 2 == 0 ? early(random) : anywhere(random));
    SCOPED_TRACE("run " + std::to_string(run) + ": stopped by " +
                 (stop == Stop::Term        ? "SIGTERM"
                  : stop == Stop::Interrupt ? "SIGINT"
                                            : "a closed pipe") +
                 " after " + std::to_string(delay.count()) + " us");
    const int status = interruptedRun(f, stop, delay);
    ASSERT_NE(status, -1);
    if (WIFSIGNALED(status)) {
      ++interrupted;
      const int expected = stop == Stop::Term        ? SIGTERM
                           : stop == Stop::Interrupt ? SIGINT
                                                     : SIGPIPE;
      EXPECT_EQ(WTERMSIG(status), expected);
    } else {
      // Done before the signal, or the closed pipe reported as a failed write.
      EXPECT_TRUE(WIFEXITED(status));
      if (WEXITSTATUS(status) != 0) ++interrupted;
    }
    EXPECT_EQ(leftBy(f.tmp), std::vector<std::string>{}) << "left in TMPDIR";
  }
  EXPECT_GE(interrupted, 20) << "most runs are stopped before their end";
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool Sanitized = true;  // the sanitizers reserve terabytes of address space
#else
constexpr bool Sanitized = false;
#endif

// The command under a limit of `kib` KiB of address space.
CommandResult underAddressLimit(unsigned kib, const std::vector<std::string> &arguments,
                                const std::vector<std::string> &environment) {
  std::vector<std::string> command = {"--as=" + std::to_string(kib * 1024ULL), "--",
                                      buildPaths::exportCommand};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return runCommand("/usr/bin/prlimit", command, environment);
}

TEST(ParallelCleanup, TheDefaultJobsRunWhereverOneJobRuns) {
  if (Sanitized || exportIsWrapped()) GTEST_SKIP() << "an address space limit needs a plain build";
  const Fixture f(20000);
  const std::vector<std::string> environment = {"TMPDIR=" + f.tmp};
  const std::vector<std::string> arguments = {"--profile", dataPath("plain.ini"), f.report};
  std::vector<std::string> oneJob = {"--jobs", "1"};
  oneJob.insert(oneJob.end(), arguments.begin(), arguments.end());
  const CommandResult unlimited = runExport(oneJob, environment);
  ASSERT_EQ(unlimited.exitCode, 0) << unlimited.err;
  int compared = 0;
  for (const unsigned kib : {60000U, 100000U, 200000U, 300000U, 500000U, 900000U, 1500000U}) {
    SCOPED_TRACE("ulimit -v " + std::to_string(kib));
    const CommandResult sequential = underAddressLimit(kib, oneJob, environment);
    if (sequential.exitCode != 0) continue;
    ++compared;
    for (const std::string jobs : {"", "64"}) {
      std::vector<std::string> asked = arguments;
      if (!jobs.empty()) asked.insert(asked.begin(), {"--jobs", jobs});
      const CommandResult result = underAddressLimit(kib, asked, environment);
      EXPECT_EQ(result.exitCode, 0) << result.err;
      EXPECT_TRUE(result.out == unlimited.out) << "the bytes of one job";
      // At most one line, saying how many jobs fit.
      EXPECT_LE(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
      if (!result.err.empty()) {
        EXPECT_NE(result.err.find("leaves room for"), std::string::npos) << result.err;
      }
      EXPECT_EQ(leftBy(f.tmp), std::vector<std::string>{}) << "left in TMPDIR";
    }
  }
  EXPECT_GT(compared, 3);
}

// A TMPDIR on a file system of its own (in a mount namespace of the
// command's own): where nothing may run, or where no copy fits.
// Fifty fields a record: exporting a chunk takes far longer than cutting
// it, so the first job does not keep up alone and the others are started.
std::string wideReport() {
  std::string fields;
  for (int i = 0; i < 50; ++i) fields += std::string(i == 0 ? "" : ", ") + R"({"column": "n"})";
  std::string report = Report;
  const std::string detail = R"({"column": "name"}, {"column": "n"})";
  report.replace(report.find(detail), detail.size(), fields);
  return report;
}

TEST(ParallelCleanup, ATmpdirWhereCopiesCannotRunGivesOneLine) {
  const Fixture f(5000, wideReport());
  const std::vector<std::string> arguments = {"--profile", dataPath("plain.ini"), "--chunk-records",
                                              "16", f.report};
  std::vector<std::string> oneJob = arguments;
  oneJob.insert(oneJob.begin(), {"--jobs", "1"});
  const CommandResult sequential = runExport(oneJob);
  ASSERT_EQ(sequential.exitCode, 0) << sequential.err;
  for (const std::string mountOptions : {"noexec,size=8m", "size=64k"}) {
    SCOPED_TRACE("TMPDIR on a tmpfs with " + mountOptions);
    std::vector<std::string> command = {
        "--mount", "--propagation",
        "private", "/bin/sh",
        "-c",      "mount -t tmpfs -o " + mountOptions + " tmpfs \"$0\" || exit 99; exec \"$@\"",
        f.tmp,     buildPaths::exportCommand,
        "--jobs",  "4"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const CommandResult result = runCommand("/usr/bin/unshare", command, {"TMPDIR=" + f.tmp});
    if (result.exitCode == 99 || result.err.find("unshare:") != std::string::npos)
      GTEST_SKIP() << "no mount namespace here: " << result.err;
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(result.out == sequential.out) << "the bytes of one job";
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_NE(result.err.find("jobs could not start (cannot"), std::string::npos) << result.err;
  }
}

}  // namespace
}  // namespace sepfmt::test
