#include "host/sources/postgres_source.h"

#include <libpq-fe.h>

#include "host/core/host_error.h"
#include "host/sources/connection_secrets.h"
#include "host/sources/database_value.h"
#include "host/sources/result_columns.h"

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

DatabaseType databaseTypeOf(Oid type) {
  switch (type) {
    case BoolType:
      return DatabaseType::Boolean;
    case ByteaType:
      return DatabaseType::Binary;
    case Int2Type:
    case Int4Type:
    case Int8Type:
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
    default:
      return DatabaseType::Text;  // its text, as the type writes it
  }
}

// The session's settings that make every value's text the one the report
// reads: ISO dates, the shortest exact text of a floating value, and no
// writes, since an export only reads.
constexpr const char *SessionSettings =
    "SET DateStyle = ISO, YMD; SET IntervalStyle = postgres; SET extra_float_digits = 3; "
    "SET default_transaction_read_only = on";

// The statement the query is prepared as: the session's unnamed one.
constexpr const char *UnnamedStatement = "";

struct FinishConnection {
  void operator()(PGconn *connection) const { PQfinish(connection); }
};
struct ClearResult {
  void operator()(PGresult *result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ClearResult>;

class PostgresSource : public RecordSource {
 public:
  explicit PostgresSource(const ReportModel &report)
      : report_(report), secrets_(report.data.connection), where_(report.path + ": PostgreSQL") {
    const std::string &connection = report.data.connection;
    char *parseError = nullptr;
    PQconninfoOption *options = PQconninfoParse(connection.c_str(), &parseError);
    if (options == nullptr) {
      std::string words = parseError != nullptr ? trimmed(parseError) : "out of memory";
      if (parseError != nullptr) PQfreemem(parseError);
      fail(ErrorKind::DatabaseOpen, where_ + ": " + secrets_.malformedMessage(std::move(words)));
    }
    PQconninfoFree(options);

    connection_.reset(PQconnectdb(connection.c_str()));
    if (!connection_ || PQstatus(connection_.get()) != CONNECTION_OK)
      fail(ErrorKind::DatabaseOpen, where_ + ": cannot connect: " + lastError());
    if (PQsetClientEncoding(connection_.get(), "UTF8") != 0)
      fail(ErrorKind::DatabaseOpen, where_ + ": cannot read texts as UTF-8: " + lastError());
    const Result set(PQexec(connection_.get(), SessionSettings));
    if (PQresultStatus(set.get()) != PGRES_COMMAND_OK)
      fail(ErrorKind::DatabaseOpen, where_ + ": cannot set up the session: " + lastError());

    prepareReadingQuery(report.data.query);
    if (PQsendQueryPrepared(connection_.get(), UnnamedStatement, 0, nullptr, nullptr, nullptr, 0) ==
        0)
      fail(ErrorKind::DatabaseQuery, where_ + ": cannot send the query: " + lastError());
    if (PQsetSingleRowMode(connection_.get()) == 0)
      fail(ErrorKind::DatabaseQuery, where_ + ": cannot read the rows one at a time");

    // The first result describes the columns, with the first row or none.
    receive();
    std::vector<std::string> names;
    for (int i = 0; i < PQnfields(row_.get()); ++i) {
      names.emplace_back(PQfname(row_.get(), i));
      described_.push_back({names.back(), databaseTypeOf(PQftype(row_.get(), i))});
    }
    positions_ = matchResultColumns(report, names, where_);
    for (const std::size_t position : positions_)
      types_.push_back(databaseTypeOf(PQftype(row_.get(), static_cast<int>(position))));
  }

  bool next(Record &record) override {
    if (done_) return false;
    if (!row_) receive();
    if (PQresultStatus(row_.get()) != PGRES_SINGLE_TUPLE) {
      // The result after the last row; the connection then has no more.
      done_ = true;
      row_.reset();
      while (PGresult *rest = PQgetResult(connection_.get())) PQclear(rest);
      return false;
    }
    ++rows_;
    PGresult *const row = row_.get();
    record.resize(report_.columns.size());
    for (std::size_t c = 0; c < report_.columns.size(); ++c) {
      const Column &column = report_.columns[c];
      const int field = static_cast<int>(positions_[c]);
      DatabaseValue value{DatabaseType::Null, {}};
      if (PQgetisnull(row, 0, field) == 0)
        value = {types_[c], std::string_view(PQgetvalue(row, 0, field),
                                             static_cast<std::size_t>(PQgetlength(row, 0, field)))};
      readDatabaseValue(record[c], column.kind, value, RowPlace{where_, rows_, column.name});
    }
    row_.reset();
    return true;
  }

  // The number of rows is not known before the last.
  double progress() const override { return done_ ? 1.0 : -1.0; }

  std::vector<ResultColumn> resultColumns() override { return described_; }

 private:
  // The query prepared and described before anything of it runs: the
  // server refuses a text of several statements, and one that returns no
  // rows (a COPY ... TO a server file, a DO block, a SET) is refused here,
  // so that it never runs.
  void prepareReadingQuery(const std::string &query) {
    const Result prepared(
        PQprepare(connection_.get(), UnnamedStatement, query.c_str(), 0, nullptr));
    if (PQresultStatus(prepared.get()) != PGRES_COMMAND_OK) refuseQuery(prepared);
    const Result described(PQdescribePrepared(connection_.get(), UnnamedStatement));
    if (PQresultStatus(described.get()) != PGRES_COMMAND_OK) refuseQuery(described);
    if (PQnfields(described.get()) == 0)
      fail(ErrorKind::DatabaseQuery, where_ + ": the query returns no rows");
  }

  [[noreturn]] void refuseQuery(const Result &result) const {
    const std::string words = result ? trimmed(PQresultErrorMessage(result.get())) : lastError();
    fail(ErrorKind::DatabaseQuery, where_ + ": the server refused the query: " + words);
  }

  // The next result into row_: a row, or the end of the rows. A failure
  // before the first row is the query's; after it, or with the connection
  // gone, it is the server's while reading.
  void receive() {
    row_.reset(PQgetResult(connection_.get()));
    const ExecStatusType status = PQresultStatus(row_.get());
    if (row_ &&
        (status == PGRES_SINGLE_TUPLE || status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK))
      return;
    const std::string words = row_ ? trimmed(PQresultErrorMessage(row_.get())) : lastError();
    if (rows_ == 0 && PQstatus(connection_.get()) == CONNECTION_OK)
      fail(ErrorKind::DatabaseQuery, where_ + ": the server refused the query: " + words);
    fail(ErrorKind::DatabaseRead,
         where_ + ": row " + std::to_string(rows_ + 1) + ": the server failed: " + words);
  }

  std::string lastError() const {
    return connection_ ? trimmed(PQerrorMessage(connection_.get())) : "out of memory";
  }

  // libpq's words without their final line feed, and never a password.
  std::string trimmed(const char *words) const {
    std::string text = secrets_.redacted(words);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
  }

  const ReportModel &report_;
  const ConnectionSecrets secrets_;
  const std::string where_;
  std::unique_ptr<PGconn, FinishConnection> connection_;
  Result row_;                           // the result received and not yet read
  std::vector<std::size_t> positions_;   // per report column: its field in a row
  std::vector<DatabaseType> types_;      // per report column: its field's type
  std::vector<ResultColumn> described_;  // every field of the result
  unsigned long long rows_ = 0;
  bool done_ = false;
};

}  // namespace

std::unique_ptr<RecordSource> openPostgresSource(const ReportModel &report) {
  return std::make_unique<PostgresSource>(report);
}

}  // namespace sepfmt::host
