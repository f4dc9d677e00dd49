// One connection to a PostgreSQL server through libpq, set up so that every
// value's text is the one the report reads and nothing is ever written,
// with the server's words made safe for a message (never a password).
#pragma once

#include <libpq-fe.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/host_error.h"
#include "host/report/report_model.h"
#include "host/sources/connection_secrets.h"
#include "host/sources/database_value.h"

namespace sepfmt::host {

struct ClearResult {
  void operator()(PGresult *result) const { PQclear(result); }
};
using PostgresResult = std::unique_ptr<PGresult, ClearResult>;

// Whether `name` is a snapshot's name as the server makes them
// ("00000003-0000001B-1"): hexadecimal digits and dashes, nothing that
// could end a quoted text.
bool isSnapshotName(std::string_view name);

// What the type number of a result column says its values are.
DatabaseType databaseTypeOf(Oid type);
// A whole number the server hands over as a column of an integer type.
bool isIntegerType(Oid type);

class PostgresSession {
 public:
  // Connects with the report's connection text (empty: libpq's
  // environment). Throws HostError(ErrorKind::DatabaseOpen) for a server
  // that cannot be reached or refuses the login.
  explicit PostgresSession(const ReportModel &report);
  PostgresSession(const PostgresSession &) = delete;
  PostgresSession &operator=(const PostgresSession &) = delete;

  PGconn *get() const { return connection_.get(); }
  // "<report>: PostgreSQL", the start of every message.
  const std::string &where() const { return where_; }

  // libpq's last words on the connection, made safe.
  std::string lastError() const;
  // libpq's or the server's words without their final line feed, and never a password.
  std::string trimmed(const char *words) const;
  // The server's words on `result` (libpq's when there is none).
  std::string wordsOn(const PGresult *result) const;

  // Runs `sql` (bound to `parameters`, as text) and answers its result;
  // throws HostError(kind) "<where>: <what>: <words>" unless its status is
  // `expected`.
  PostgresResult run(const std::string &sql, const std::vector<std::string> &parameters,
                     ExecStatusType expected, ErrorKind kind, const std::string &what) const;
  // The same for a statement prepared under `name`.
  PostgresResult runPrepared(const std::string &name, const std::vector<std::string> &parameters,
                             ExecStatusType expected, ErrorKind kind,
                             const std::string &what) const;

  // Prepares `sql` as the statement `name`; throws
  // HostError(ErrorKind::DatabaseQuery) "<where>: <what>: <words>".
  void checkedPrepare(const std::string &name, const std::string &sql,
                      const std::string &what) const;

  // `name` as an SQL identifier, quoted by libpq.
  std::string identifier(const std::string &name) const;
  // `text` as an SQL string literal, quoted by libpq.
  std::string literal(const std::string &text) const;

 private:
  struct FinishConnection {
    void operator()(PGconn *connection) const { PQfinish(connection); }
  };
  PostgresResult checked(PGresult *result, ExecStatusType expected, ErrorKind kind,
                         const std::string &what) const;

  const ConnectionSecrets secrets_;
  const std::string where_;
  std::unique_ptr<PGconn, FinishConnection> connection_;
};

}  // namespace sepfmt::host
