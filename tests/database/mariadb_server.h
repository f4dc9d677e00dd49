// A MariaDB server of the test's own: a data folder made by
// mariadb-install-db in a fresh temporary folder, reached only through a
// Unix socket there (--skip-networking), and the Debian ODBC drivers
// registered with unixODBC in an odbcinst.ini of that folder (ODBCSYSINI),
// with a data source "shop". The server is stopped and the folder removed
// when the object goes, and by a watcher process should the test process
// die first.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace sepfmt::test {

class MariadbServer {
 public:
  // The database the tests use, and a user who logs in with a password
  // and may only read it. The password holds a ";", which a connection
  // text must put in braces.
  static constexpr const char *Database = "shop";
  static constexpr const char *PasswordUser = "ann";
  static constexpr const char *Password = "Tr0ub;4dor&3-zebra";

  // Throws std::runtime_error with the server's log when it cannot start.
  MariadbServer();
  ~MariadbServer();
  MariadbServer(const MariadbServer &) = delete;
  MariadbServer &operator=(const MariadbServer &) = delete;

  const std::string &folder() const { return folder_; }
  std::string socket() const { return folder_ + "/socket"; }
  // An ODBC connection text for the server's root user (the socket's
  // owner logs in as it without a password).
  std::string connection() const;
  // ODBCSYSINI and ODBCINI for a command that connects through unixODBC.
  std::vector<std::string> odbcEnvironment() const;
  // Runs SQL as root in the database; its output (tab-separated rows, no
  // names). Throws std::runtime_error with the client's words when it fails.
  std::string execute(const std::string &sql) const;

 private:
  void start();
  void stop();

  std::string folder_;
  pid_t server_ = -1;
  int watcherPipe_ = -1;  // closed when this process ends: the watcher then cleans up
};

// The server of this test process, started at its first use.
MariadbServer &sharedMariadb();

}  // namespace sepfmt::test
