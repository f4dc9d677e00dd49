#include "host/sources/odbc_source.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "host/core/host_error.h"
#include "host/sources/database_value.h"
#include "host/sources/odbc_columns.h"
#include "host/sources/odbc_connection_text.h"
#include "host/sources/odbc_text.h"
#include "host/sources/result_columns.h"

namespace sepfmt::host {

namespace {

// The statement that makes a session read-only, by the DBMS name the
// driver reports, where a driver's read-only access mode alone does not
// stop a write.
struct ReadOnlySession {
  std::string_view dbms;
  const char *statement;
};
constexpr ReadOnlySession ReadOnlySessions[] = {
    {"MariaDB", "SET SESSION TRANSACTION READ ONLY"},
    {"MySQL", "SET SESSION TRANSACTION READ ONLY"},
    {"PostgreSQL", "SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY"},
    {"SQLite", "PRAGMA query_only = 1"},
};

// MariaDB's driver: its library's name, and the OPTION flag that has it
// hand over the rows of a forward-only cursor as they come rather than
// keep the whole result first.
constexpr std::string_view MariaDbDriverLibrary = "maodbc";
constexpr unsigned long MariaDbNoCache = 1UL << 20;
constexpr const char *MariaDbCharacterSet = "utf8mb4";

// The driver's words kept for a message: the first records of a failure.
constexpr SQLSMALLINT MaxDiagnostics = 4;
constexpr SQLSMALLINT DiagnosticUnits = 1024;
constexpr SQLSMALLINT NameUnits = 256;

class Handle {
 public:
  Handle(SQLSMALLINT type, SQLHANDLE handle) : type_(type), handle_(handle) {}
  ~Handle() {
    if (handle_ == SQL_NULL_HANDLE) return;
    if (connected_) SQLDisconnect(handle_);
    SQLFreeHandle(type_, handle_);
  }
  Handle(const Handle &) = delete;
  Handle &operator=(const Handle &) = delete;

  // Takes `handle` in place of one it holds, which must be none.
  void reset(SQLHANDLE handle) { handle_ = handle; }
  SQLHANDLE get() const { return handle_; }
  SQLSMALLINT type() const { return type_; }
  void connected() { connected_ = true; }

 private:
  SQLSMALLINT type_;
  SQLHANDLE handle_;
  bool connected_ = false;
};

struct Driver {
  std::string name;
  std::string library;  // its Driver attribute in odbcinst.ini
};

class OdbcSource : public RecordSource {
 public:
  explicit OdbcSource(const ReportModel &report)
      : report_(report),
        where_(report.path + ": ODBC"),
        connection_(report.data.connection, std::getenv(OdbcPasswordVariable), where_),
        environment_(SQL_HANDLE_ENV, allocate(SQL_HANDLE_ENV, SQL_NULL_HANDLE)),
        database_(SQL_HANDLE_DBC, SQL_NULL_HANDLE),
        statement_(SQL_HANDLE_STMT, SQL_NULL_HANDLE) {
    SQLSetEnvAttr(environment_.get(), SQL_ATTR_ODBC_VERSION,
                  reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    const std::vector<Driver> drivers = registeredDrivers();
    std::vector<std::string> names;
    for (const Driver &driver : drivers) names.push_back(driver.name);
    connection_.requireRegisteredDriver(names);
    if (driverLibrary(drivers).find(MariaDbDriverLibrary) != std::string::npos) {
      askMariaDbToStream();
      // UTF-8, whose texts MariaDB's driver hands over whole: its UTF-16
      // ends one at a NUL.
      connection_.set("CHARSET", MariaDbCharacterSet);
      textsInUtf8_ = true;
    }
    connect();
    makeSessionReadOnly();
    prepare(report.data.query);
    execute();
  }

  bool next(Record &record) override {
    if (done_) return false;
    if (cursor_ == fetched_ && !fetchBlock()) {
      done_ = true;
      return false;
    }
    const std::size_t row = cursor_++;
    ++rows_;
    if (statuses_[row] == SQL_ROW_ERROR)
      failReading("the driver failed: " + diagnostics(statement_));
    record.resize(report_.columns.size());
    for (std::size_t c = 0; c < report_.columns.size(); ++c) {
      const Column &column = report_.columns[c];
      const RowPlace place{where_, rows_, column.name};
      readDatabaseValue(record[c], column.kind, bound_[c].value(row, scratch_, place), place);
    }
    return true;
  }

  // The number of rows is not known before the last.
  double progress() const override { return done_ ? 1.0 : -1.0; }

  std::vector<ResultColumn> resultColumns() override { return described_; }

 private:
  SQLHANDLE allocate(SQLSMALLINT type, SQLHANDLE parent) const {
    SQLHANDLE handle = SQL_NULL_HANDLE;
    if (!SQL_SUCCEEDED(SQLAllocHandle(type, parent, &handle)))
      fail(ErrorKind::DatabaseOpen,
           where_ + (type == SQL_HANDLE_ENV
                         ? ": cannot start unixODBC's driver manager"
                         : ": cannot make a handle: " + diagnosticsOf(SQL_HANDLE_ENV, parent)));
    return handle;
  }

  // The drivers in odbcinst.ini, by name, with their libraries.
  std::vector<Driver> registeredDrivers() const {
    std::vector<Driver> drivers;
    SQLCHAR name[NameUnits];
    SQLCHAR attributes[4096];
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT attributesLength = 0;
    for (SQLUSMALLINT direction = SQL_FETCH_FIRST;
         SQL_SUCCEEDED(SQLDrivers(environment_.get(), direction, name, sizeof name, &nameLength,
                                  attributes, sizeof attributes, &attributesLength));
         direction = SQL_FETCH_NEXT) {
      Driver driver{reinterpret_cast<const char *>(name), {}};
      // "Key=value" texts, each ended by a NUL, the last by two.
      for (const char *at = reinterpret_cast<const char *>(attributes); *at != '\0';
           at += std::string_view(at).size() + 1) {
        const std::string_view attribute(at);
        if (attribute.size() > 7 && sameOdbcName(attribute.substr(0, 7), "Driver="))
          driver.library = attribute.substr(7);
      }
      drivers.push_back(std::move(driver));
    }
    return drivers;
  }

  // The library of the connection's driver: named by Driver, or by the
  // data source's entry in odbc.ini; empty when unknown.
  std::string driverLibrary(const std::vector<Driver> &drivers) const {
    std::string driverName;
    if (const std::string *named = connection_.find("DRIVER")) {
      driverName = *named;
    } else if (const std::string *source = connection_.find("DSN")) {
      SQLCHAR dsn[SQL_MAX_DSN_LENGTH + 1];
      SQLCHAR description[NameUnits];
      SQLSMALLINT dsnLength = 0;
      SQLSMALLINT descriptionLength = 0;
      for (SQLUSMALLINT direction = SQL_FETCH_FIRST;
           SQL_SUCCEEDED(SQLDataSources(environment_.get(), direction, dsn, sizeof dsn, &dsnLength,
                                        description, sizeof description, &descriptionLength));
           direction = SQL_FETCH_NEXT) {
        if (sameOdbcName(reinterpret_cast<const char *>(dsn), *source))
          driverName = reinterpret_cast<const char *>(description);
      }
    }
    for (const Driver &driver : drivers) {
      if (sameOdbcName(driver.name, driverName)) return driver.library;
    }
    return {};
  }

  // The OPTION flag that makes MariaDB's driver stream the rows, added to
  // the flags the text gives. A data source's own flags are left as they
  // are unless the text gives some: its OPTION would replace them.
  void askMariaDbToStream() {
    const std::string *option = connection_.find("OPTION");
    if (option == nullptr) {
      if (connection_.find("DSN") == nullptr)
        connection_.set("OPTION", std::to_string(MariaDbNoCache));
      return;
    }
    if (option->empty() || option->find_first_not_of("0123456789") != std::string::npos) return;
    connection_.set("OPTION",
                    std::to_string(std::strtoul(option->c_str(), nullptr, 10) | MariaDbNoCache));
  }

  void connect() {
    database_.reset(allocate(SQL_HANDLE_DBC, environment_.get()));
    // Asked before and after the connection: drivers take it at one or the
    // other. A driver that does not know it is held read-only by the
    // session (makeSessionReadOnly).
    const auto readOnly = reinterpret_cast<SQLPOINTER>(SQL_MODE_READ_ONLY);
    SQLSetConnectAttr(database_.get(), SQL_ATTR_ACCESS_MODE, readOnly, 0);
    WideText text = toWide(connection_.text());
    const SQLRETURN connected = SQLDriverConnectW(database_.get(), nullptr, text.data(), SQL_NTS,
                                                  nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    std::fill(text.begin(), text.end(), SQLWCHAR{0});
    if (!SQL_SUCCEEDED(connected))
      fail(ErrorKind::DatabaseOpen, where_ + ": cannot connect: " + diagnostics(database_));
    database_.connected();
    SQLSetConnectAttr(database_.get(), SQL_ATTR_ACCESS_MODE, readOnly, 0);
  }

  void makeSessionReadOnly() {
    SQLWCHAR name[NameUnits] = {};
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLGetInfoW(database_.get(), SQL_DBMS_NAME, name, sizeof name, &length)))
      return;
    const std::string dbms = fromWide(
        name,
        std::min<std::size_t>(static_cast<std::size_t>(length) / sizeof(SQLWCHAR), NameUnits - 1));
    for (const ReadOnlySession &session : ReadOnlySessions) {
      if (!sameOdbcName(dbms, session.dbms)) continue;
      const Handle setting(SQL_HANDLE_STMT, allocate(SQL_HANDLE_STMT, database_.get()));
      WideText statement = toWide(session.statement);
      if (!SQL_SUCCEEDED(SQLExecDirectW(setting.get(), statement.data(), SQL_NTS)))
        fail(ErrorKind::DatabaseOpen,
             where_ + ": cannot make the session read-only: " + diagnostics(setting));
      return;
    }
  }

  // The query prepared and described before anything of it runs: one that
  // returns no rows (an INSERT, a SELECT ... INTO OUTFILE) never runs.
  void prepare(const std::string &query) {
    statement_.reset(allocate(SQL_HANDLE_STMT, database_.get()));
    WideText text = toWide(query);
    if (!SQL_SUCCEEDED(
            SQLPrepareW(statement_.get(), text.data(), static_cast<SQLINTEGER>(text.size()))))
      refuseQuery();
    SQLSMALLINT count = 0;
    if (!SQL_SUCCEEDED(SQLNumResultCols(statement_.get(), &count))) refuseQuery();
    if (count <= 0) fail(ErrorKind::DatabaseQuery, where_ + ": the query returns no rows");

    std::vector<OdbcColumnType> types;
    std::vector<std::string> names;
    for (SQLUSMALLINT position = 1; position <= static_cast<SQLUSMALLINT>(count); ++position) {
      types.push_back(describe(position));
      names.push_back(types.back().name);
      described_.push_back({types.back().name, valueTypeOf(types.back().sqlType)});
    }
    const std::vector<std::size_t> positions = matchResultColumns(report_, names, where_);

    std::size_t rowBytes = 0;
    for (std::size_t c = 0; c < positions.size(); ++c) {
      const OdbcColumnType &type = types[positions[c]];
      if (!OdbcBoundColumn::canHold(type))
        fail(ErrorKind::Report, where_ + ": the query's column \"" + type.name + "\" is " +
                                    sqlTypeName(type.sqlType) + ", which no report value holds");
      bound_.emplace_back(static_cast<SQLUSMALLINT>(positions[c] + 1), type, textsInUtf8_);
      rowBytes += bound_.back().rowBytes();
    }
    bindBlock(std::clamp<std::size_t>(OdbcBlockBytes / std::max<std::size_t>(rowBytes, 1), 1,
                                      OdbcMaxBlockRows));
  }

  // What a result column's SQL type says its values are.
  static DatabaseType valueTypeOf(SQLSMALLINT sqlType) {
    switch (sqlType) {
      case SQL_TINYINT:
      case SQL_SMALLINT:
      case SQL_INTEGER:
      case SQL_BIGINT:
        return DatabaseType::Integer;
      case SQL_NUMERIC:
      case SQL_DECIMAL:
        return DatabaseType::Exact;
      case SQL_REAL:
      case SQL_FLOAT:
      case SQL_DOUBLE:
        return DatabaseType::Float;
      case SQL_BIT:
        return DatabaseType::Boolean;
      case SQL_TYPE_DATE:
        return DatabaseType::Date;
      default:
        return DatabaseType::Text;
    }
  }

  OdbcColumnType describe(SQLUSMALLINT position) const {
    OdbcColumnType type;
    std::vector<SQLWCHAR> name(NameUnits);
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT nullable = 0;
    for (;;) {
      if (!SQL_SUCCEEDED(SQLDescribeColW(
              statement_.get(), position, name.data(), static_cast<SQLSMALLINT>(name.size()),
              &nameLength, &type.sqlType, &type.size, &type.decimalDigits, &nullable)))
        refuseQuery();
      if (static_cast<std::size_t>(nameLength) < name.size()) break;
      name.resize(static_cast<std::size_t>(nameLength) + 1);
    }
    type.name = fromWide(name.data(), static_cast<std::size_t>(nameLength));
    SQLLEN isUnsigned = SQL_FALSE;
    if (SQL_SUCCEEDED(SQLColAttributeW(statement_.get(), position, SQL_DESC_UNSIGNED, nullptr, 0,
                                       nullptr, &isUnsigned)))
      type.isUnsigned = isUnsigned == SQL_TRUE;
    return type;
  }

  // Column-wise binding of `rows` rows a block, or fewer where the driver
  // takes fewer.
  void bindBlock(std::size_t rows) {
    SQLHANDLE statement = statement_.get();
    SQLSetStmtAttr(statement, SQL_ATTR_ROW_BIND_TYPE, SQL_BIND_BY_COLUMN, 0);
    if (!SQL_SUCCEEDED(SQLSetStmtAttr(statement, SQL_ATTR_ROW_ARRAY_SIZE,
                                      reinterpret_cast<SQLPOINTER>(rows), 0)))
      rows = 1;
    SQLULEN taken = rows;
    if (SQL_SUCCEEDED(SQLGetStmtAttr(statement, SQL_ATTR_ROW_ARRAY_SIZE, &taken, 0, nullptr)) &&
        taken >= 1 && taken < rows)
      rows = taken;
    statuses_.assign(rows, SQL_ROW_SUCCESS);
    if (!SQL_SUCCEEDED(SQLSetStmtAttr(statement, SQL_ATTR_ROW_STATUS_PTR, statuses_.data(), 0)) ||
        !SQL_SUCCEEDED(SQLSetStmtAttr(statement, SQL_ATTR_ROWS_FETCHED_PTR, &fetched_, 0)))
      fail(ErrorKind::DatabaseQuery,
           where_ + ": cannot fetch rows in blocks: " + diagnostics(statement_));
    for (OdbcBoundColumn &column : bound_) {
      if (!SQL_SUCCEEDED(column.bind(statement, rows)))
        fail(ErrorKind::DatabaseQuery,
             where_ + ": cannot bind a column: " + diagnostics(statement_));
    }
  }

  void execute() {
    const SQLRETURN executed = SQLExecute(statement_.get());
    if (!SQL_SUCCEEDED(executed) && executed != SQL_NO_DATA)
      fail(ErrorKind::DatabaseQuery,
           where_ + ": the server refused the query: " + diagnostics(statement_));
  }

  // The next block of rows; false after the last.
  bool fetchBlock() {
    for (;;) {
      cursor_ = 0;
      fetched_ = 0;
      const SQLRETURN fetched = SQLFetch(statement_.get());
      if (fetched == SQL_NO_DATA) return false;
      if (!SQL_SUCCEEDED(fetched)) {
        // Before the first row, a failure is the query's.
        const std::string words = diagnostics(statement_);
        if (rows_ == 0)
          fail(ErrorKind::DatabaseQuery, where_ + ": the server refused the query: " + words);
        failReading("the driver failed: " + words);
      }
      if (fetched_ > 0) return true;
    }
  }

  [[noreturn]] void failReading(const std::string &what) const {
    fail(ErrorKind::DatabaseRead,
         where_ + ": row " + std::to_string(rows_ + (cursor_ == 0 ? 1 : 0)) + ": " + what);
  }

  [[noreturn]] void refuseQuery() const {
    fail(ErrorKind::DatabaseQuery,
         where_ + ": the driver refused the query: " + diagnostics(statement_));
  }

  std::string diagnostics(const Handle &handle) const {
    return diagnosticsOf(handle.type(), handle.get());
  }

  // "SQLSTATE 28000: words; SQLSTATE ...", never a password.
  std::string diagnosticsOf(SQLSMALLINT type, SQLHANDLE handle) const {
    std::string words;
    for (SQLSMALLINT record = 1; record <= MaxDiagnostics; ++record) {
      SQLWCHAR state[6] = {};
      SQLINTEGER native = 0;
      SQLWCHAR text[DiagnosticUnits] = {};
      SQLSMALLINT length = 0;
      if (!SQL_SUCCEEDED(
              SQLGetDiagRecW(type, handle, record, state, &native, text, DiagnosticUnits, &length)))
        break;
      std::string message = fromWide(
          text, std::min<std::size_t>(static_cast<std::size_t>(length), DiagnosticUnits - 1));
      while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
        message.pop_back();
      words += (words.empty() ? "SQLSTATE " : "; SQLSTATE ") + fromWide(state, 5) + ": " + message;
    }
    return words.empty() ? "the driver gives no reason" : connection_.redacted(words);
  }

  const ReportModel &report_;
  const std::string where_;
  OdbcConnectionText connection_;
  Handle environment_;
  Handle database_;                      // freed before the environment
  Handle statement_;                     // freed before the connection
  std::vector<OdbcBoundColumn> bound_;   // per report column: its result column
  std::vector<ResultColumn> described_;  // every column of the result
  std::vector<SQLUSMALLINT> statuses_;   // per row of the block
  SQLULEN fetched_ = 0;                  // rows in the block
  std::size_t cursor_ = 0;               // the block's next row
  std::string scratch_;                  // the text of the value being read
  unsigned long long rows_ = 0;
  bool done_ = false;
  bool textsInUtf8_ = false;  // texts bound as UTF-8 rather than UTF-16
};

}  // namespace

std::unique_ptr<RecordSource> openOdbcSource(const ReportModel &report) {
  return std::make_unique<OdbcSource>(report);
}

}  // namespace sepfmt::host
