// A PostgreSQL server of the test's own: a cluster made by initdb in a fresh
// temporary folder, reached only through a Unix socket in that folder (no
// TCP port), so that test processes side by side never meet. When the test
// runs as root the server runs as an unprivileged system user, since it
// refuses root; the user is made once if it is missing. The server is
// stopped and its folder removed when the object goes, and by a watcher
// process should the test process die first.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace sepfmt::test {

class PostgresCluster {
 public:
  // The superuser of the cluster, and a user who logs in with a password.
  static constexpr const char *Superuser = "sepfmt";
  static constexpr const char *PasswordUser = "secretive";
  static constexpr const char *Password = "Tr0ub4dor&3-zebra";

  // Throws std::runtime_error with the server's log when it cannot start.
  PostgresCluster();
  ~PostgresCluster();
  PostgresCluster(const PostgresCluster &) = delete;
  PostgresCluster &operator=(const PostgresCluster &) = delete;

  // The folder of the socket, libpq's "host".
  const std::string &socketFolder() const { return folder_; }
  // A connection text for `database` as the superuser.
  std::string connection(const std::string &database = "postgres") const;
  // Runs SQL (several statements may follow one another) as the superuser;
  // throws std::runtime_error with the server's words when it fails.
  void execute(const std::string &sql, const std::string &database = "postgres") const;

 private:
  void start();
  void stop();
  // Runs a server program as the server's user, its output to the log.
  void runServerProgram(const std::string &program,
                        const std::vector<std::string> &arguments) const;

  std::string folder_;
  std::string binaries_;
  bool asServerUser_ = false;
  uid_t uid_ = 0;
  gid_t gid_ = 0;
  bool running_ = false;
  int watcherPipe_ = -1;  // closed when this process ends: the watcher then cleans up
};

// The cluster of this test process, started at its first use.
PostgresCluster &sharedCluster();

}  // namespace sepfmt::test
