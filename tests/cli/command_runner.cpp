/*
 * Starts a program in a child process, waits for it and gathers its exit code and output. The
 * output goes through files in a fresh folder, not pipes, so a command that writes much to both
 * streams cannot block on a full pipe while its parent waits. runExport picks the program and
 * runCommand runs it; makeTempDir records each new folder in one process-wide list for removal at
 * exit.
 */
#include "command_runner.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "build_paths.h"

extern char **environ;

namespace sepfmt::test {

std::string readFile(const std::string &path) {
  // A file that cannot be opened reads as empty text. Binary mode keeps the bytes as they are on
  // disk.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

void writeFile(const std::string &path, const std::string &content) {
  // Old content is dropped. The stream closes on return, so a command started next sees the new
  // bytes.
  std::ofstream out(path, std::ios::binary);
  out << content;
}

namespace {

// The folders the tests made, removed with what is in them when the test
// process ends, unless a test failed (then they are kept to look at). Only
// the process that made them removes them, not a child that exits.
class MadeFolders {
 public:
  ~MadeFolders() {
    if (getpid() != maker_ || testing::UnitTest::GetInstance()->failed_test_count() > 0) return;
    for (const std::string &folder : folders_) {
      // With an error code a failed removal does not throw, which in a destructor would end the
      // process.
      std::error_code ignored;
      std::filesystem::remove_all(folder, ignored);
    }
  }
  void add(const std::string &folder) {
    const std::lock_guard<std::mutex> lock(mutex_);
    folders_.push_back(folder);
  }

 private:
  // Taken when the list is first used; a forked child inherits this value, but its own getpid()
  // differs.
  pid_t maker_ = getpid();
  std::mutex mutex_;
  std::vector<std::string> folders_;
};

MadeFolders &madeFolders() {
  static MadeFolders folders;
  return folders;
}

}  // namespace

// Under $TMPDIR when it names a folder, else /tmp.
std::string makeTempDir() {
  // A relative TMPDIR is passed over: "work" gives /tmp/sepfmt-cli-XXXXXX.
  const char *tmp = std::getenv("TMPDIR");
  std::string pattern =
      std::string(tmp != nullptr && *tmp == '/' ? tmp : "/tmp") + "/sepfmt-cli-XXXXXX";
  // mkdtemp replaces the six X in place, so pattern then holds the real name.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  madeFolders().add(pattern);
  return pattern;
}

std::vector<std::string> listDir(const std::string &path) {
  std::vector<std::string> names;
  DIR *dir = opendir(path.c_str());
  // A directory that cannot be opened lists as empty; the names come in readdir's order, unsorted.
  if (dir == nullptr) return names;
  while (const dirent *entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(dir);
  return names;
}

CommandResult runCommand(const std::string &program, const std::vector<std::string> &arguments,
                         const std::vector<std::string> &environment) {
  const std::string dir = makeTempDir();
  const std::string outPath = dir + "/stdout";
  const std::string errPath = dir + "/stderr";

  std::vector<char *> argv;
  // argv and envp only point into the caller's strings, which must stay unchanged until
  // posix_spawn returns.
  argv.push_back(const_cast<char *>(program.c_str()));
  for (const std::string &argument : arguments)
    argv.push_back(const_cast<char *>(argument.c_str()));
  argv.push_back(nullptr);
  std::vector<char *> envp;
  // An entry of `environment` replaces the inherited one of its name: a
  // program reads the first it finds.
  auto overridden = [&environment](const char *entry) {
    for (const std::string &given : environment) {
      // The length takes in the "=": for "A=1" it is 2, so "A=" matches but "AB=2" does not. Each
      // entry needs its "=", since a length of 0 matches everything.
      const std::size_t name = given.find('=') + 1;
      if (std::strncmp(entry, given.c_str(), name) == 0) return true;
    }
    return false;
  };
  for (char **entry = environ; *entry; ++entry)
    if (!overridden(*entry)) envp.push_back(*entry);
  for (const std::string &entry : environment) envp.push_back(const_cast<char *>(entry.c_str()));
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // A session of its own: the command has no controlling terminal, as in CI.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  pid_t pid = 0;
  // Does not search PATH. A non-zero result means nothing ran, and exitCode keeps its -1.
  const int spawned =
      posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), envp.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  CommandResult result;
  if (spawned == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    // As in a shell, death by signal 9 gives 137.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  result.out = readFile(outPath);
  result.err = readFile(errPath);
  unlink(outPath.c_str());
  unlink(errPath.c_str());
  // The name stays in madeFolders; removing a missing folder later is no error.
  rmdir(dir.c_str());
  return result;
}

bool exportIsWrapped() {
  const char *wrapper = std::getenv("SEPFMT_TEST_EXPORT_WRAPPER");
  return wrapper != nullptr && *wrapper != '\0';
}

CommandResult runExport(const std::vector<std::string> &arguments,
                        const std::vector<std::string> &environment) {
  // A wrapper (the memory check's valgrind) runs the command in its place.
  if (!exportIsWrapped()) return runCommand(buildPaths::exportCommand, arguments, environment);
  // The wrapper's value is used whole as a program path, so it cannot carry options.
  std::vector<std::string> wrapped{buildPaths::exportCommand};
  wrapped.insert(wrapped.end(), arguments.begin(), arguments.end());
  return runCommand(std::getenv("SEPFMT_TEST_EXPORT_WRAPPER"), wrapped, environment);
}

std::string examplePath(const std::string &name) {
  return std::string(buildPaths::examples) + "/" + name;
}
std::string dataPath(const std::string &name) {
  return std::string(buildPaths::testData) + "/cli/data/" + name;
}
std::string expectedPath(const std::string &name) {
  return std::string(buildPaths::testData) + "/cli/expected/" + name;
}

}  // namespace sepfmt::test
