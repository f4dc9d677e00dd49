/*
 * Opens a libpq connection with fixed settings and turns failures of libpq's calls into
 * HostErrors. The constructor checks the connection text, connects, then sets the encoding and the
 * session's settings, so a constructed session is ready for queries. run, runPrepared and
 * checkedPrepare pass their results through checked, which owns them and compares their status;
 * wordsOn picks the message, and trimmed redacts it through secrets_. The type functions map a
 * column's type number to the kind of value its text holds.
 */
#include "host/sources/postgres_session.h"

#include <algorithm>

namespace sepfmt::host {

namespace {

// The type numbers of PostgreSQL's built-in types (its catalog pg_type),
// which never change.
constexpr Oid BoolType = 16;
constexpr Oid ByteaType = 17;
constexpr Oid Int8Type = 20;
constexpr Oid Int2Type = 21;
constexpr Oid Int4Type = 23;
constexpr Oid OidType = 26;
constexpr Oid Float4Type = 700;
constexpr Oid Float8Type = 701;
constexpr Oid DateType = 1082;
constexpr Oid TimeType = 1083;
constexpr Oid TimestampType = 1114;
constexpr Oid NumericType = 1700;

// The session's settings that make every value's text the one the report
// reads: ISO dates, the shortest exact text of a floating value, and no
// writes, since an export only reads.
constexpr const char *SessionSettings =
    "SET DateStyle = ISO, YMD; SET IntervalStyle = postgres; SET extra_float_digits = 3; "
    "SET default_transaction_read_only = on";

}  // namespace

DatabaseType databaseTypeOf(Oid type) {
  switch (type) {
    case BoolType:
      return DatabaseType::Boolean;
    case ByteaType:
      return DatabaseType::Binary;
    case Int2Type:
    case Int4Type:
    case Int8Type:
    // An oid is an unsigned 32-bit number, so it fits the long long that a key is checked as.
    case OidType:
      return DatabaseType::Integer;
    case NumericType:
      return DatabaseType::Exact;
    case Float4Type:
    case Float8Type:
      return DatabaseType::Float;
    case DateType:
      return DatabaseType::Date;
    case TimeType:
      return DatabaseType::Time;
    case TimestampType:
      return DatabaseType::Timestamp;
    // Types not listed, such as uuid or an array, end here.
    default:
      return DatabaseType::Text;  // its text, as the type writes it
  }
}

bool isSnapshotName(std::string_view name) {
  constexpr std::size_t Longest = 64;
  // all_of holds for an empty range, so an empty name needs its own test. Only length and
  // characters are checked; whether the snapshot exists is for the server to say.
  return !name.empty() && name.size() <= Longest &&
         std::all_of(name.begin(), name.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f') ||
                  c == '-';
         });
}

bool isIntegerType(Oid type) {
  // Relies on databaseTypeOf, so a type mapped to Integer there also becomes a key type whose
  // order PostgresRows checks.
  return databaseTypeOf(type) == DatabaseType::Integer;
}

PostgresSession::PostgresSession(const ReportModel &report)
    : secrets_(report.data.connection), where_(report.path + ": PostgreSQL") {
  const std::string &connection = report.data.connection;
  char *parseError = nullptr;
  // Parsed once before connecting so that a malformed text gets its own message through
  // malformedMessage; the options themselves are not used.
  PQconninfoOption *options = PQconninfoParse(connection.c_str(), &parseError);
  if (options == nullptr) {
    // libpq leaves parseError null when it ran out of memory. The words are copied before the
    // buffer is freed.
    std::string words = parseError != nullptr ? trimmed(parseError) : "out of memory";
    if (parseError != nullptr) PQfreemem(parseError);
    fail(ErrorKind::DatabaseOpen, where_ + ": " + secrets_.malformedMessage(std::move(words)));
  }
  PQconninfoFree(options);

  // A failed login still yields a connection object, which holds the error words; null means there
  // was no memory for one. Both have to be tested.
  connection_.reset(PQconnectdb(connection.c_str()));
  if (!connection_ || PQstatus(connection_.get()) != CONNECTION_OK)
    fail(ErrorKind::DatabaseOpen, where_ + ": cannot connect: " + lastError());
  // Returns 0 on success. The server then converts texts to UTF-8 whatever encoding the database
  // uses.
  if (PQsetClientEncoding(connection_.get(), "UTF8") != 0)
    fail(ErrorKind::DatabaseOpen, where_ + ": cannot read texts as UTF-8: " + lastError());
  // PQexec takes several statements in one string, which PQexecParams does not. It stops at the
  // first that fails, so the one status covers all four settings.
  const PostgresResult set(PQexec(connection_.get(), SessionSettings));
  if (PQresultStatus(set.get()) != PGRES_COMMAND_OK)
    fail(ErrorKind::DatabaseOpen, where_ + ": cannot set up the session: " + lastError());
}

std::string PostgresSession::lastError() const {
  return connection_ ? trimmed(PQerrorMessage(connection_.get())) : "out of memory";
}

std::string PostgresSession::trimmed(const char *words) const {
  // Redaction sees the whole text before its end is cut; "refused \n" then becomes "refused", and
  // an empty text stays empty.
  std::string text = secrets_.redacted(words);
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

std::string PostgresSession::wordsOn(const PGresult *result) const {
  // Without a result, libpq's explanation is on the connection instead.
  return result != nullptr ? trimmed(PQresultErrorMessage(result)) : lastError();
}

PostgresResult PostgresSession::checked(PGresult *result, ExecStatusType expected, ErrorKind kind,
                                        const std::string &what) const {
  // Owned before the test, so the result is also freed when fail throws.
  PostgresResult held(result);
  if (!held || PQresultStatus(held.get()) != expected)
    fail(kind, where_ + ": " + what + ": " + wordsOn(held.get()));
  return held;
}

namespace {

// The pointers borrow from `parameters`, which must stay unchanged until the call that uses them
// returns. None is null, so an empty string is sent as an empty text and not as SQL NULL.
std::vector<const char *> valuesOf(const std::vector<std::string> &parameters) {
  std::vector<const char *> values;
  values.reserve(parameters.size());
  for (const std::string &parameter : parameters) values.push_back(parameter.c_str());
  return values;
}

}  // namespace

PostgresResult PostgresSession::run(const std::string &sql,
                                    const std::vector<std::string> &parameters,
                                    ExecStatusType expected, ErrorKind kind,
                                    const std::string &what) const {
  const std::vector<const char *> values = valuesOf(parameters);
  // The null after the count leaves the parameters' types to the server; the final 0 asks for the
  // result as text.
  return checked(PQexecParams(connection_.get(), sql.c_str(), static_cast<int>(values.size()),
                              nullptr, values.data(), nullptr, nullptr, 0),
                 expected, kind, what);
}

PostgresResult PostgresSession::runPrepared(const std::string &name,
                                            const std::vector<std::string> &parameters,
                                            ExecStatusType expected, ErrorKind kind,
                                            const std::string &what) const {
  const std::vector<const char *> values = valuesOf(parameters);
  // A prepared statement belongs to its connection, so `name` must have been prepared on this
  // session.
  return checked(PQexecPrepared(connection_.get(), name.c_str(), static_cast<int>(values.size()),
                                values.data(), nullptr, nullptr, 0),
                 expected, kind, what);
}

void PostgresSession::checkedPrepare(const std::string &name, const std::string &sql,
                                     const std::string &what) const {
  // Only the status matters here, so the result is freed at once.
  checked(PQprepare(connection_.get(), name.c_str(), sql.c_str(), 0, nullptr), PGRES_COMMAND_OK,
          ErrorKind::DatabaseQuery, what);
}

std::string PostgresSession::identifier(const std::string &name) const {
  // Adds the surrounding double quotes and doubles those inside, so a"b becomes "a""b"; the caller
  // adds none. The quoted name keeps its upper and lower case.
  char *quoted = PQescapeIdentifier(connection_.get(), name.data(), name.size());
  if (quoted == nullptr)
    fail(ErrorKind::DatabaseQuery,
         where_ + ": cannot quote the name \"" + name + "\": " + lastError());
  std::string text(quoted);
  PQfreemem(quoted);
  return text;
}

std::string PostgresSession::literal(const std::string &text) const {
  // The single quotes around the text are included: it's becomes 'it''s'. Null comes back, for
  // example, for a text that is not valid in the connection's encoding.
  char *quoted = PQescapeLiteral(connection_.get(), text.data(), text.size());
  if (quoted == nullptr)
    fail(ErrorKind::DatabaseQuery, where_ + ": cannot quote a text: " + lastError());
  std::string made(quoted);
  PQfreemem(quoted);
  return made;
}

}  // namespace sepfmt::host
