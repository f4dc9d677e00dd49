/*
 * Builds a throwaway MariaDB server in a fresh folder under /tmp and runs SQL on it through the
 * command-line client. The constructor makes the folder, then start() installs the data, launches
 * the server, forks a watcher and polls with execute() until a query succeeds; only then are the
 * database, the user and the ODBC files made. The installer, the server and the client run through
 * spawn(), each with a log that error messages quote. stop() cleans up for the destructor and for
 * a failed constructor alike.
 */
#include "mariadb_server.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace sepfmt::test {

namespace {

// The Debian drivers, by the names the tests give them, and their
// libraries (found on unixODBC's own search path, as in Debian's
// /etc/odbcinst.ini).
constexpr const char *OdbcDrivers =
    "[MariaDB]\nDriver=libmaodbc.so\n"
    "[PostgreSQL]\nDriver=psqlodbcw.so\n"
    "[SQLite3]\nDriver=libsqlite3odbc.so\n";
constexpr auto StartWait = std::chrono::seconds(60);

std::string readText(const std::string &path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Starts `argv` with its output to `log`; its process id.
pid_t spawn(const std::vector<std::string> &argv, const std::string &log) {
  // The pointers lead into argv's own strings, so argv must outlive the exec. The child leaves
  // through _exit and so skips the test process's exit handlers: 126 means the redirection failed,
  // 127 that the program could not be run.
  std::vector<char *> args;
  for (const std::string &arg : argv) args.push_back(const_cast<char *>(arg.c_str()));
  args.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const int input = open("/dev/null", O_RDONLY);
    const int output = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (input < 0 || output < 0) _exit(126);
    dup2(input, STDIN_FILENO);
    dup2(output, STDOUT_FILENO);
    dup2(output, STDERR_FILENO);
    execvp(args[0], args.data());
    _exit(127);
  }
  return pid;
}

// The exit code, or 128 plus the signal's number when a signal ended the process: SIGKILL, 9,
// gives 137.
int waitFor(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string userName() {
  const passwd *user = getpwuid(geteuid());
  if (user == nullptr) throw std::runtime_error("this process's user has no name");
  return user->pw_name;
}

}  // namespace

MariadbServer::MariadbServer() {
  std::string pattern = "/tmp/sepfmt-mdb-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  folder_ = pattern;
  // No destructor runs for an object whose constructor threw, so the cleanup has to be called
  // here.
  try {
    start();
  } catch (...) {
    stop();
    throw;
  }
}

MariadbServer::~MariadbServer() {
  stop();
}

void MariadbServer::start() {
  const std::string data = folder_ + "/data";
  const std::string user = userName();
  const std::string log = folder_ + "/install.log";
  // A temporary folder of its own: servers side by side in one /tmp would
  // meet in their temporary tables' names.
  const std::string temporary = folder_ + "/tmp";
  std::filesystem::create_directory(temporary);
  if (waitFor(spawn({"mariadb-install-db", "--no-defaults", "--datadir=" + data, "--user=" + user,
                     "--auth-root-authentication-method=socket", "--auth-root-socket-user=" + user,
                     "--skip-test-db", "--tmpdir=" + temporary},
                    log)) != 0)
    throw std::runtime_error(
        "mariadb-install-db failed (scripts/install-deps.sh installs "
        "mariadb-server):\n" +
        readText(log));
  server_ = spawn({"mariadbd", "--no-defaults", "--datadir=" + data, "--socket=" + socket(),
                   "--skip-networking", "--user=" + user, "--pid-file=" + folder_ + "/server.pid",
                   "--character-set-server=utf8mb4", "--innodb-flush-log-at-trx-commit=0",
                   "--secure-file-priv=" + folder_, "--tmpdir=" + temporary},
                  folder_ + "/server.log");

  // A watcher in a session of its own waits for the end of this process
  // (its pipe closes, however the process ends), then kills the server and
  // removes the folder.
  int ends[2];
  // O_CLOEXEC matters: the watcher inherits the write end too, and its cat would never see the end
  // of input if that copy stayed open past the exec. The dup2 below gives it a standard input that
  // does stay open.
  if (pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  const pid_t watcher = fork();
  if (watcher == 0) {
    setsid();
    dup2(ends[0], STDIN_FILENO);
    const std::string pid = std::to_string(server_);
    execl("/bin/sh", "sh", "-c", "cat >/dev/null; kill -9 \"$1\" 2>/dev/null; rm -rf \"$2\"",
          "watcher", pid.c_str(), folder_.c_str(), static_cast<char *>(nullptr));
    _exit(127);
  }
  close(ends[0]);
  watcherPipe_ = ends[1];

  const auto deadline = std::chrono::steady_clock::now() + StartWait;
  for (;;) {
    try {
      execute("SELECT 1");
      break;
    } catch (const std::runtime_error &) {
      int status = 0;
      // A server that has exited is reaped by this waitpid, so server_ becomes -1 to keep stop()
      // from waiting for it again. One still running at the deadline is killed by the watcher once
      // stop() closes the pipe.
      if (waitpid(server_, &status, WNOHANG) == server_ ||
          std::chrono::steady_clock::now() > deadline) {
        server_ = -1;
        throw std::runtime_error("mariadbd did not start:\n" + readText(folder_ + "/server.log"));
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  execute(std::string("CREATE DATABASE ") + Database + " CHARACTER SET utf8mb4; CREATE USER " +
          PasswordUser + "@localhost IDENTIFIED BY '" + Password + "'; GRANT SELECT ON " +
          Database + ".* TO " + PasswordUser + "@localhost");

  std::ofstream(folder_ + "/odbcinst.ini") << OdbcDrivers;
  std::ofstream(folder_ + "/odbc.ini") << "[shop]\nDriver=MariaDB\nSocket=" << socket()
                                       << "\nDatabase=" << Database << "\nUser=root\n";
}

// The server must end before its folder is removed, and the pipe closes last because that sets the
// watcher off. The error code keeps remove_all from throwing inside the destructor.
void MariadbServer::stop() {
  if (server_ > 0) {
    kill(server_, SIGTERM);
    waitFor(server_);
    server_ = -1;
  }
  std::error_code error;
  std::filesystem::remove_all(folder_, error);
  if (watcherPipe_ >= 0) close(watcherPipe_);
  watcherPipe_ = -1;
}

std::string MariadbServer::connection() const {
  return "Driver=MariaDB;Socket=" + socket() + ";Database=" + Database + ";User=root";
}

std::vector<std::string> MariadbServer::odbcEnvironment() const {
  return {"ODBCSYSINI=" + folder_, "ODBCINI=" + folder_ + "/odbc.ini"};
}

std::string MariadbServer::execute(const std::string &sql) const {
  const std::string log = folder_ + "/client.log";
  // The client fails when told to use a database that does not exist, so the name is left out
  // until CREATE DATABASE has made its folder. That lets start() use this method for its first
  // queries.
  const std::string database =
      std::filesystem::exists(folder_ + "/data/" + Database) ? Database : "";
  std::vector<std::string> argv{"mariadb",
                                "--no-defaults",
                                "--default-character-set=utf8mb4",
                                "--socket=" + socket(),
                                "--user=root",
                                "--batch",
                                "--skip-column-names",
                                "--execute=" + sql};
  if (!database.empty()) argv.push_back(database);
  const int status = waitFor(spawn(argv, log));
  std::string output = readText(log);
  if (status != 0) throw std::runtime_error("mariadb failed: " + output);
  return output;
}

MariadbServer &sharedMariadb() {
  static MariadbServer server;
  return server;
}

}  // namespace sepfmt::test
