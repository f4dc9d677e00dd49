// The output file: replaced with its mode and through its links, and no
// temporary file left when a signal ends the export.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "build_paths.h"
#include "command_runner.h"

extern char **environ;

namespace sepfmt::test {
namespace {

const std::string Report = R"({"columns": [{"name": "name"}],
    "sections": [{"kind": "header"}, {"kind": "detail", "fields": [{"column": "name"}]}, {"kind": "footer"}],
    "data": {"csv": "data.csv"}})";

std::vector<std::string> exportTo(const std::string &dir, const std::string &output) {
  return {"--profile", dataPath("plain.ini"), "-o", output, dir + "/report.json"};
}

TEST(OutputFile, KeepsItsModeAndItsLinks) {
  const std::string dir = makeTempDir();
  writeFile(dir + "/report.json", Report);
  writeFile(dir + "/data.csv", "name\na\n");
  // A private file stays private.
  writeFile(dir + "/private.csv", "old\r\n");
  chmod((dir + "/private.csv").c_str(), 0600);
  ASSERT_EQ(runExport(exportTo(dir, dir + "/private.csv")).exitCode, 0);
  struct stat info {};
  ASSERT_EQ(stat((dir + "/private.csv").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  EXPECT_EQ(readFile(dir + "/private.csv"), "\"a\"\r\n");
  // A link stays a link; the file it names gets the export, in its folder.
  mkdir((dir + "/real").c_str(), 0755);
  writeFile(dir + "/real/out.csv", "old\r\n");
  ASSERT_EQ(symlink("real/out.csv", (dir + "/link.csv").c_str()), 0);
  const CommandResult result = runExport(exportTo(dir, dir + "/link.csv"));
  ASSERT_EQ(result.exitCode, 0) << result.err;
  ASSERT_EQ(lstat((dir + "/link.csv").c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  EXPECT_EQ(readFile(dir + "/real/out.csv"), "\"a\"\r\n");
  EXPECT_EQ(listDir(dir + "/real"), std::vector<std::string>{"out.csv"});
  // A link to a file that is not there yet makes that file.
  ASSERT_EQ(symlink("real/new.csv", (dir + "/dangling.csv").c_str()), 0);
  ASSERT_EQ(runExport(exportTo(dir, dir + "/dangling.csv")).exitCode, 0);
  EXPECT_EQ(readFile(dir + "/real/new.csv"), "\"a\"\r\n");
}

// A link that leads back to itself names no file to replace: refused, the
// link left as it was.
TEST(OutputFile, ALinkLoopIsRefused) {
  const std::string dir = makeTempDir();
  writeFile(dir + "/report.json", Report);
  writeFile(dir + "/data.csv", "name\na\n");
  ASSERT_EQ(symlink("b", (dir + "/a").c_str()), 0);
  ASSERT_EQ(symlink("a", (dir + "/b").c_str()), 0);
  const CommandResult result = runExport(exportTo(dir, dir + "/a"));
  EXPECT_EQ(result.exitCode, 5) << result.err;
  EXPECT_NE(
      result.err.find("cannot write the output " + dir + "/a: Too many levels of symbolic links"),
      std::string::npos)
      << result.err;
  struct stat info {};
  ASSERT_EQ(lstat((dir + "/a").c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  EXPECT_EQ(listDir(dir).size(), 4u) << "no file made beside the links";
}

// Every name a folder may hold works as the output, the longest too.
TEST(OutputFile, TheLongestNamesWork) {
  const std::string dir = makeTempDir();
  writeFile(dir + "/report.json", Report);
  writeFile(dir + "/data.csv", "name\na\n");
  for (const std::size_t length : {std::size_t{247}, std::size_t{248}, std::size_t{255}}) {
    const std::string name = std::string(length - 4, 'n') + ".csv";
    const CommandResult result = runExport(exportTo(dir, dir + "/" + name));
    EXPECT_EQ(result.exitCode, 0) << length << ": " << result.err;
    EXPECT_EQ(readFile(dir + "/" + name), "\"a\"\r\n") << length;
    std::remove((dir + "/" + name).c_str());
    EXPECT_EQ(listDir(dir).size(), 2u) << length << ": only the report and the data are left";
  }
}

// The command reading its data from a pipe that the test feeds, so that
// it waits in the middle of its export.
class PipedExport {
 public:
  // `options` go before the others.
  explicit PipedExport(const std::string &dir, const std::vector<std::string> &options = {})
      : dir_(dir) {
    writeFile(dir + "/report.json", Report);
    mkfifo((dir + "/data.csv").c_str(), 0600);
    std::vector<std::string> arguments = options;
    for (std::string &argument : exportTo(dir, dir + "/out.csv")) arguments.push_back(argument);
    const char *wrapper = std::getenv("SEPFMT_TEST_EXPORT_WRAPPER");
    if (wrapper != nullptr && *wrapper != '\0')
      arguments.insert(arguments.begin(), buildPaths::exportCommand);
    const std::string program =
        wrapper != nullptr && *wrapper != '\0' ? std::string(wrapper) : buildPaths::exportCommand;
    std::vector<char *> argv{const_cast<char *>(program.c_str())};
    for (std::string &argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    const int spawned =
        posix_spawn(&pid_, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {  // no command will open the pipe: feed() fails instead of waiting
      pid_ = -1;
      return;
    }
    feed_ = open((dir + "/data.csv").c_str(), O_WRONLY);  // waits for the command to open it
  }
  ~PipedExport() {
    if (feed_ >= 0) close(feed_);
    if (pid_ > 0 && !ended_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  void feed(const std::string &bytes) {
    ASSERT_EQ(write(feed_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Whether the temporary file appeared beside the output within a while,
  // looked for every 100 microseconds, so that a signal sent next lands while
  // the export's threads start.
  bool temporaryFileAppears() const {
    for (int i = 0; i < 300000; ++i) {
      if (!temporaryFiles().empty()) return true;
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return false;
  }
  std::vector<std::string> temporaryFiles() const {
    std::vector<std::string> names;
    for (const std::string &name : listDir(dir_))
      if (name.rfind(".out.csv.", 0) == 0) names.push_back(name);
    return names;
  }
  // The exit status as a shell shows it: 128 + n for the signal n.
  int endWith(int signal) {
    kill(pid_, signal);
    int status = 0;
    waitpid(pid_, &status, 0);
    ended_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

 private:
  std::string dir_;
  pid_t pid_ = -1;
  int feed_ = -1;
  bool ended_ = false;
};

struct SignalCase {
  const char *name;
  int signal;
};

void PrintTo(const SignalCase &c, std::ostream *os) {
  *os << c.name;
}

class InterruptedExport : public testing::TestWithParam<SignalCase> {};

// Signals that valgrind, when the command runs under it, keeps to itself
// (SIGSTKFLT, SIGRTMAX: the command never sees them) or fails on: SIGSYS,
// and the signals of a faulting instruction (SIGILL, SIGTRAP, SIGFPE,
// SIGSEGV, SIGBUS) sent by another process while the command holds them
// blocked, where valgrind's own scheduler or heap asserts now and then (a
// program that only blocks SIGILL around mkstemp does the same under it).
bool valgrindTakes(int signal) {
  const char *wrapper = std::getenv("SEPFMT_TEST_EXPORT_WRAPPER");
  if (wrapper == nullptr || *wrapper == '\0') return false;
  for (const int taken : {SIGSTKFLT, SIGRTMAX, SIGSYS, SIGILL, SIGTRAP, SIGFPE, SIGSEGV, SIGBUS})
    if (signal == taken) return true;
  return false;
}

TEST_P(InterruptedExport, RemovesItsTemporaryFileAndEndsBySignal) {
  if (valgrindTakes(GetParam().signal)) GTEST_SKIP() << "the wrapper takes this signal itself";
  // No core file for the signals that would write one.
  const rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  const std::string dir = makeTempDir();
  PipedExport job(dir);
  job.feed("name\na\nb\n");
  ASSERT_TRUE(job.temporaryFileAppears());
  EXPECT_EQ(job.endWith(GetParam().signal), 128 + GetParam().signal);
  EXPECT_EQ(job.temporaryFiles(), std::vector<std::string>{});
  EXPECT_EQ(listDir(dir).size(), 2u) << "only the report and the pipe are left";
}

// On several threads: the workers take no signal, so it reaches the
// thread that removes the temporary file, while the threads start and
// chunks are exported, and once every thread waits for the pipe's next
// record (the thread that takes signals then waits for its turn to read).
class InterruptedParallelExport : public testing::TestWithParam<int> {};

TEST_P(InterruptedParallelExport, RemovesItsTemporaryFileAndEndsBySignal) {
  const rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  const std::string dir = makeTempDir();
  PipedExport job(dir, {"--jobs", "4", "--chunk-records", "1"});
  job.feed("name\na\nb\nc\nd\ne\n");
  ASSERT_TRUE(job.temporaryFileAppears());
  std::this_thread::sleep_for(std::chrono::milliseconds(GetParam()));
  EXPECT_EQ(job.endWith(SIGINT), 128 + SIGINT);
  EXPECT_EQ(job.temporaryFiles(), std::vector<std::string>{});
  EXPECT_EQ(listDir(dir).size(), 2u) << "only the report and the pipe are left";
}

// Milliseconds from the temporary file's appearance to the signal.
INSTANTIATE_TEST_SUITE_P(Moments, InterruptedParallelExport, testing::Values(0, 300),
                         [](const testing::TestParamInfo<int> &info) {
                           return info.param == 0 ? std::string("AtOnce")
                                                  : std::string("WhileWaitingForInput");
                         });

// Every signal whose default action ends the process (SIGKILL cannot be
// caught). AddressSanitizer reports SIGSEGV, SIGBUS and SIGFPE itself and
// exits, so those rows hold where it does not run.
std::vector<SignalCase> endingSignals() {
  std::vector<SignalCase> cases = {
      {"SIGINT", SIGINT},       {"SIGTERM", SIGTERM},   {"SIGHUP", SIGHUP},
      {"SIGQUIT", SIGQUIT},     {"SIGPIPE", SIGPIPE},   {"SIGXFSZ", SIGXFSZ},
      {"SIGUSR1", SIGUSR1},     {"SIGUSR2", SIGUSR2},   {"SIGALRM", SIGALRM},
      {"SIGVTALRM", SIGVTALRM}, {"SIGPROF", SIGPROF},   {"SIGABRT", SIGABRT},
      {"SIGILL", SIGILL},       {"SIGTRAP", SIGTRAP},   {"SIGSYS", SIGSYS},
      {"SIGXCPU", SIGXCPU},     {"SIGIO", SIGIO},       {"SIGPWR", SIGPWR},
      {"SIGSTKFLT", SIGSTKFLT}, {"SIGRTMIN", SIGRTMIN}, {"SIGRTMAX", SIGRTMAX},
  };
#if !defined(__SANITIZE_ADDRESS__)
  cases.insert(cases.end(), {{"SIGSEGV", SIGSEGV}, {"SIGBUS", SIGBUS}, {"SIGFPE", SIGFPE}});
#endif
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Signals, InterruptedExport, testing::ValuesIn(endingSignals()),
                         [](const testing::TestParamInfo<SignalCase> &info) {
                           return std::string(info.param.name);
                         });

// The command with `arguments` (under the test wrapper when there is one),
// its standard output on `out`, its files kept to `fileSizeLimit` bytes,
// and SIGPIPE and SIGXFSZ at their default action; the exit status as a
// shell shows it.
int runExportLimited(std::vector<std::string> arguments, int out, rlim_t fileSizeLimit) {
  const char *wrapper = std::getenv("SEPFMT_TEST_EXPORT_WRAPPER");
  const bool wrapped = wrapper != nullptr && *wrapper != '\0';
  if (wrapped) arguments.insert(arguments.begin(), buildPaths::exportCommand);
  const std::string program = wrapped ? std::string(wrapper) : buildPaths::exportCommand;
  std::vector<char *> argv{const_cast<char *>(program.c_str())};
  for (std::string &argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const rlimit limit{fileSizeLimit, fileSizeLimit};
    setrlimit(RLIMIT_FSIZE, &limit);
    signal(SIGPIPE, SIG_DFL);
    signal(SIGXFSZ, SIG_DFL);
    dup2(out, STDOUT_FILENO);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The signals that the export's own writes raise, on the thread that
// writes the output, end it by the signal as they would on any thread: a
// pipe nobody reads, and a file past the size limit, whose temporary file
// goes with it.
TEST(SignalOfAWrite, EndsTheExportByIt) {
  const rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  const std::string dir = makeTempDir();
  writeFile(dir + "/report.json", Report);
  std::string data = "name\n";
  for (int i = 0; i < 1000; ++i) data += "a\n";
  writeFile(dir + "/data.csv", data);
  int unread[2];
  ASSERT_EQ(pipe(unread), 0);
  close(unread[0]);
  EXPECT_EQ(runExportLimited(exportTo(dir, "-"), unread[1], RLIM_INFINITY), 128 + SIGPIPE);
  close(unread[1]);
  const int null = open("/dev/null", O_WRONLY);
  EXPECT_EQ(runExportLimited(exportTo(dir, dir + "/out.csv"), null, 1000), 128 + SIGXFSZ);
  close(null);
  EXPECT_EQ(listDir(dir).size(), 2u) << "only the report and the data are left";
}

// A full disk and a bad record: the one the export meets first decides
// the message and the exit code, though the output is written behind the
// export on a thread of its own. Each line here takes 44 bytes, so the
// first buffer of output fills at about record 1,490.
struct FirstFailureCase {
  const char *name;
  int badRecord;  // the record whose text is not UTF-8
  int exitCode;
  const char *message;
};

class FullDiskAndBadRecord : public testing::TestWithParam<FirstFailureCase> {};

TEST_P(FullDiskAndBadRecord, TheFirstFailureIsReported) {
  const std::string dir = makeTempDir();
  writeFile(dir + "/report.json", Report);
  std::string data = "name\n";
  for (int i = 0; i < 6000; ++i)
    data += (i == GetParam().badRecord ? "\xFF" : "") + std::string(40, 'a') + "\n";
  writeFile(dir + "/data.csv", data);
  const CommandResult result = runExport(exportTo(dir, "/dev/full"));
  EXPECT_EQ(result.exitCode, GetParam().exitCode) << result.err;
  EXPECT_NE(result.err.find(GetParam().message), std::string::npos) << result.err;
}

INSTANTIATE_TEST_SUITE_P(Output, FullDiskAndBadRecord,
                         testing::Values(
                             // Before the first buffer goes out: nothing has been written yet.
                             FirstFailureCase{"bad_record_first", 500, 3, "is not UTF-8"},
                             // After it, before the next: the write failed first.
                             FirstFailureCase{"full_disk_first", 2000, 5,
                                              "No space left on device"}),
                         [](const testing::TestParamInfo<FirstFailureCase> &info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace sepfmt::test
