#include "postgres_cluster.h"

#include <fcntl.h>
#include <grp.h>
#include <libpq-fe.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace sepfmt::test {

namespace {

// The system user the server runs as when the tests run as root.
constexpr const char *ServerUser = "sepfmt-db";
// Taken while the user is looked up or made (the second where the system
// has no /run/lock).
constexpr const char *UserLockFiles[] = {"/run/lock/sepfmt-db-user.lock",
                                         "/tmp/sepfmt-db-user.lock"};
// Where Debian puts each major version's server programs.
constexpr const char *ServerVersionsFolder = "/usr/lib/postgresql";

std::string readText(const std::string &path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The newest version's bin folder, or SEPFMT_POSTGRES_BIN.
std::string serverBinaries() {
  if (const char *chosen = std::getenv("SEPFMT_POSTGRES_BIN")) return chosen;
  std::vector<std::filesystem::path> found;
  std::error_code error;
  for (const auto &entry : std::filesystem::directory_iterator(ServerVersionsFolder, error)) {
    if (std::filesystem::exists(entry.path() / "bin" / "initdb")) found.push_back(entry.path());
  }
  if (found.empty())
    throw std::runtime_error(std::string("no PostgreSQL server in ") + ServerVersionsFolder +
                             "/<version>/bin: scripts/install-deps.sh installs it");
  std::sort(found.begin(), found.end(), [](const auto &a, const auto &b) {
    return std::stoi(a.filename().string()) < std::stoi(b.filename().string());
  });
  return (found.back() / "bin").string();
}

// Runs `argv` and waits; its standard output and error go to `log`.
int runProgram(const std::vector<std::string> &argv, const std::string &log, bool switchUser,
               uid_t uid, gid_t gid) {
  std::vector<char *> args;
  for (const std::string &arg : argv) args.push_back(const_cast<char *>(arg.c_str()));
  args.push_back(nullptr);
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    const int input = open("/dev/null", O_RDONLY);
    const int output = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (input < 0 || output < 0) _exit(126);
    dup2(input, STDIN_FILENO);
    dup2(output, STDOUT_FILENO);
    dup2(output, STDERR_FILENO);
    if (switchUser && (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0))
      _exit(125);
    execv(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The server's user, made when missing. Test processes side by side take
// turns through a lock: useradd run at once by several of them can leave
// none of their users behind.
passwd serverUser() {
  int lock = -1;
  for (const char *file : UserLockFiles) {
    if (lock < 0) lock = open(file, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  }
  if (lock < 0 || flock(lock, LOCK_EX) != 0)
    throw std::runtime_error("cannot lock the making of the system user");
  const passwd *user = getpwnam(ServerUser);
  if (user == nullptr) {
    runProgram({"/usr/sbin/useradd", "--system", "--user-group", "--no-create-home", "--home-dir",
                "/nonexistent", "--shell", "/usr/sbin/nologin", ServerUser},
               "/dev/null", false, 0, 0);
    user = getpwnam(ServerUser);
  }
  const passwd found = user != nullptr ? *user : passwd{};
  close(lock);
  if (user == nullptr)
    throw std::runtime_error(std::string("cannot make the system user ") + ServerUser);
  return found;
}

}  // namespace

PostgresCluster::PostgresCluster() : binaries_(serverBinaries()) {
  std::string pattern = "/tmp/sepfmt-pg-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  folder_ = pattern;
  try {
    start();
  } catch (...) {
    stop();
    throw;
  }
}

PostgresCluster::~PostgresCluster() {
  stop();
}

void PostgresCluster::runServerProgram(const std::string &program,
                                       const std::vector<std::string> &arguments) const {
  std::vector<std::string> argv{binaries_ + "/" + program};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  // The programs' own output; the server writes server.log as its user.
  const std::string log = folder_ + "/programs.log";
  if (runProgram(argv, log, asServerUser_, uid_, gid_) != 0)
    throw std::runtime_error(program + " failed:\n" + readText(log) +
                             readText(folder_ + "/server.log"));
}

void PostgresCluster::start() {
  if (geteuid() == 0) {
    const passwd user = serverUser();
    asServerUser_ = true;
    uid_ = user.pw_uid;
    gid_ = user.pw_gid;
    if (chown(folder_.c_str(), uid_, gid_) != 0) throw std::runtime_error("chown failed");
  }
  chmod(folder_.c_str(), 0700);
  const std::string data = folder_ + "/data";

  // A watcher in a session of its own waits for the end of this process
  // (its pipe closes, however the process ends) and then stops the server
  // and removes the folder. After a clean stop both are gone already.
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  const std::string pgCtl = binaries_ + "/pg_ctl";
  std::vector<std::string> watcher{"/bin/sh",
                                   "-c",
                                   "cat >/dev/null; "
                                   "if [ -n \"$1\" ]; then runuser -u \"$1\" -- \"$2\" stop -D "
                                   "\"$3\" -m immediate; else \"$2\" stop -D \"$3\" -m immediate; "
                                   "fi; rm -rf \"$4\"",
                                   "watcher",
                                   asServerUser_ ? ServerUser : "",
                                   pgCtl,
                                   data,
                                   folder_};
  std::vector<char *> watcherArgs;
  for (const std::string &arg : watcher) watcherArgs.push_back(const_cast<char *>(arg.c_str()));
  watcherArgs.push_back(nullptr);
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    setsid();
    const int quiet = open("/dev/null", O_RDWR);
    dup2(ends[0], STDIN_FILENO);
    dup2(quiet, STDOUT_FILENO);
    dup2(quiet, STDERR_FILENO);
    execv(watcherArgs[0], watcherArgs.data());
    _exit(127);
  }
  close(ends[0]);
  watcherPipe_ = ends[1];

  runServerProgram("initdb", {"--pgdata", data, "--username", Superuser, "--auth", "trust",
                              "--encoding", "UTF8", "--no-locale", "--no-sync"});
  // The socket in the folder and no TCP port; no waits for the disk.
  std::ofstream(data + "/postgresql.conf", std::ios::app)
      << "listen_addresses = ''\n"
      << "unix_socket_directories = '" << folder_ << "'\n"
      << "fsync = off\nsynchronous_commit = off\nfull_page_writes = off\n";
  // One user logs in with a password; every other one is trusted.
  std::ofstream(data + "/pg_hba.conf", std::ios::trunc)
      << "local all " << PasswordUser << " scram-sha-256\n"
      << "local all all trust\n";
  runServerProgram("pg_ctl",
                   {"start", "--pgdata", data, "--log", folder_ + "/server.log", "--wait", "-s"});
  running_ = true;
  execute(std::string("CREATE ROLE ") + PasswordUser + " LOGIN PASSWORD '" + Password + "'");
}

void PostgresCluster::stop() {
  if (running_) {
    running_ = false;
    try {
      runServerProgram("pg_ctl", {"stop", "--pgdata", folder_ + "/data", "-m", "fast", "-s"});
    } catch (const std::exception &) {
      // The watcher stops it when this process ends.
    }
  }
  std::error_code error;
  std::filesystem::remove_all(folder_, error);
  if (watcherPipe_ >= 0) close(watcherPipe_);
  watcherPipe_ = -1;
}

std::string PostgresCluster::connection(const std::string &database) const {
  return "host=" + folder_ + " user=" + Superuser + " dbname=" + database;
}

void PostgresCluster::execute(const std::string &sql, const std::string &database) const {
  const std::unique_ptr<PGconn, void (*)(PGconn *)> connection(
      PQconnectdb(this->connection(database).c_str()), PQfinish);
  if (PQstatus(connection.get()) != CONNECTION_OK)
    throw std::runtime_error(std::string("cannot connect: ") + PQerrorMessage(connection.get()));
  const std::unique_ptr<PGresult, void (*)(PGresult *)> result(
      PQexec(connection.get(), sql.c_str()), PQclear);
  const ExecStatusType status = PQresultStatus(result.get());
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
    throw std::runtime_error(std::string("SQL failed: ") + PQerrorMessage(connection.get()));
}

PostgresCluster &sharedCluster() {
  static PostgresCluster cluster;
  return cluster;
}

}  // namespace sepfmt::test
