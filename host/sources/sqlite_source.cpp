#include "host/sources/sqlite_source.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cctype>
#include <optional>

#include "host/core/host_error.h"
#include "host/sources/database_value.h"
#include "host/sources/result_columns.h"

namespace sepfmt::host {

namespace {

// Read only: an export never changes its data. One thread at a time uses
// the connection (the reader's, while the export runs), so SQLite takes no
// lock of its own around every call.
constexpr int OpenFlags = SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX;

// How long a read waits for a writer's lock before it gives up.
constexpr int BusyTimeoutMilliseconds = 5000;

// Codes that say the file cannot serve as a database at all, rather than
// that the query is wrong.
bool isFileFault(int code) {
  switch (code & 0xff) {
    case SQLITE_CANTOPEN:
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_IOERR:
    case SQLITE_PERM:
    case SQLITE_AUTH:
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return true;
    default:
      return false;
  }
}

struct CloseDatabase {
  void operator()(sqlite3 *database) const { sqlite3_close_v2(database); }
};
struct FinalizeStatement {
  void operator()(sqlite3_stmt *statement) const { sqlite3_finalize(statement); }
};

class SqliteSource : public RecordSource {
 public:
  explicit SqliteSource(const ReportModel &report) : report_(report), path_(report.data.path) {
    // A name that does not start with "/" gets "./", so that it is never
    // taken for a "file:" URI.
    const std::string fileName = path_.starts_with('/') ? path_ : "./" + path_;
    // A pipe or a device would hold the open until a writer came.
    struct stat info {};
    if (stat(fileName.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
      fail(ErrorKind::DatabaseOpen,
           path_ + ": cannot open the SQLite database: not a regular file");
    sqlite3 *database = nullptr;
    const int opened = sqlite3_open_v2(fileName.c_str(), &database, OpenFlags, nullptr);
    database_.reset(database);
    if (opened != SQLITE_OK)
      fail(ErrorKind::DatabaseOpen, path_ + ": cannot open the SQLite database: " + lastError());
    sqlite3_busy_timeout(database_.get(), BusyTimeoutMilliseconds);

    const std::string &query = report.data.query;
    const char *tail = nullptr;
    sqlite3_stmt *statement = nullptr;
    const int prepared = sqlite3_prepare_v2(database_.get(), query.data(),
                                            static_cast<int>(query.size()), &statement, &tail);
    statement_.reset(statement);
    if (prepared != SQLITE_OK) {
      if (isFileFault(prepared))
        fail(ErrorKind::DatabaseOpen, path_ + ": cannot read the SQLite database: " + lastError());
      fail(ErrorKind::DatabaseQuery, path_ + ": SQLite refused the query: " + lastError());
    }
    if (statement_ == nullptr)
      fail(ErrorKind::DatabaseQuery, path_ + ": the query holds no statement");
    if (!onlyCommentsIn(tail, query.data() + query.size()))
      fail(ErrorKind::DatabaseQuery,
           path_ + ": the query holds more than one statement; a report runs one");
    // Refused before its first step: a statement that writes (VACUUM INTO
    // makes a file even over a read-only connection) or returns no rows.
    if (sqlite3_stmt_readonly(statement_.get()) == 0)
      fail(ErrorKind::DatabaseQuery, path_ + ": the query writes, and a report only reads: " +
                                         sqlite3_errstr(SQLITE_READONLY));
    if (sqlite3_column_count(statement_.get()) == 0)
      fail(ErrorKind::DatabaseQuery, path_ + ": the query returns no rows");

    for (int i = 0; i < sqlite3_column_count(statement_.get()); ++i) {
      const char *name = sqlite3_column_name(statement_.get(), i);
      if (name == nullptr) fail(ErrorKind::DatabaseQuery, path_ + ": " + lastError());
      names_.emplace_back(name);
    }
    positions_ = matchResultColumns(report, names_, path_);
  }

  // By the declared type of a table's column; an expression's, which has
  // none, by its value in the first row.
  std::vector<ResultColumn> resultColumns() override {
    std::vector<ResultColumn> columns;
    bool stepped = false;
    for (int i = 0; i < static_cast<int>(names_.size()); ++i) {
      const char *declared = sqlite3_column_decltype(statement_.get(), i);
      std::optional<DatabaseType> type = declared ? declaredType(declared) : std::nullopt;
      if (!type) {
        if (!stepped) stepped = sqlite3_step(statement_.get()) == SQLITE_ROW;
        type = stepped ? valueAt(i).type : DatabaseType::Text;
        if (type == DatabaseType::Null || type == DatabaseType::Binary) type = DatabaseType::Text;
      }
      columns.push_back({names_[static_cast<std::size_t>(i)], *type});
    }
    return columns;
  }

  bool next(Record &record) override {
    if (done_) return false;
    const int stepped = sqlite3_step(statement_.get());
    if (stepped == SQLITE_DONE) {
      done_ = true;
      return false;
    }
    if (stepped != SQLITE_ROW) {
      // Before the first row, a fault that is not the file's is the
      // query's: it writes to the read-only database, say.
      if (rows_ == 0 && !isFileFault(stepped))
        fail(ErrorKind::DatabaseQuery, path_ + ": SQLite refused the query: " + lastError());
      fail(ErrorKind::DatabaseRead,
           path_ + ": row " + std::to_string(rows_ + 1) + ": SQLite failed: " + lastError());
    }
    ++rows_;
    record.resize(report_.columns.size());
    for (std::size_t c = 0; c < report_.columns.size(); ++c) {
      const Column &column = report_.columns[c];
      readDatabaseValue(record[c], column.kind, valueAt(static_cast<int>(positions_[c])),
                        RowPlace{path_, rows_, column.name});
    }
    return true;
  }

  // The number of rows is not known before the last.
  double progress() const override { return done_ ? 1.0 : -1.0; }

 private:
  DatabaseValue valueAt(int column) {
    // The column's value, read through once: every sqlite3_column_ call
    // would look it up again.
    sqlite3_value *const value = sqlite3_column_value(statement_.get(), column);
    switch (sqlite3_value_type(value)) {
      case SQLITE_INTEGER:
        return {DatabaseType::Integer, {}, true, sqlite3_value_int64(value)};
      case SQLITE_FLOAT:
        return {DatabaseType::Float, shortestText(sqlite3_value_double(value), number_)};
      case SQLITE_TEXT: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(value));
        const int bytes = sqlite3_value_bytes(value);
        return {DatabaseType::Text, std::string_view(text, static_cast<std::size_t>(bytes))};
      }
      case SQLITE_BLOB:
        return {DatabaseType::Binary, {}};
      default:
        return {DatabaseType::Null, {}};
    }
  }

  // SQLite's rules of type affinity, with DATE for dates; nullopt for a
  // type that says nothing of the values (BLOB, or none).
  static std::optional<DatabaseType> declaredType(std::string declared) {
    for (char &c : declared) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const auto has = [&declared](const char *part) {
      return declared.find(part) != std::string::npos;
    };
    if (has("INT")) return DatabaseType::Integer;
    if (has("CHAR") || has("CLOB") || has("TEXT")) return DatabaseType::Text;
    if (declared.empty() || has("BLOB")) return std::nullopt;
    if (has("REAL") || has("FLOA") || has("DOUB")) return DatabaseType::Float;
    if (declared == "DATE") return DatabaseType::Date;
    if (has("DATE") || has("TIME")) return DatabaseType::Text;
    return DatabaseType::Exact;
  }

  // True when the text from `from` to `end` holds no further statement.
  bool onlyCommentsIn(const char *from, const char *end) {
    while (from != nullptr && from < end) {
      sqlite3_stmt *more = nullptr;
      const char *rest = nullptr;
      const int prepared =
          sqlite3_prepare_v2(database_.get(), from, static_cast<int>(end - from), &more, &rest);
      sqlite3_finalize(more);
      if (prepared != SQLITE_OK || more != nullptr) return false;
      if (rest == from) break;
      from = rest;
    }
    return true;
  }

  std::string lastError() const {
    return database_ ? sqlite3_errmsg(database_.get()) : "out of memory";
  }

  const ReportModel &report_;
  const std::string path_;
  std::unique_ptr<sqlite3, CloseDatabase> database_;
  std::unique_ptr<sqlite3_stmt, FinalizeStatement> statement_;  // finalized before the close
  std::vector<std::string> names_;                              // the result's columns
  std::vector<std::size_t> positions_;  // per report column: its column in the result
  unsigned long long rows_ = 0;
  bool done_ = false;
  char number_[32];  // the text of a floating value of the current column
};

}  // namespace

std::unique_ptr<RecordSource> openSqliteSource(const ReportModel &report) {
  return std::make_unique<SqliteSource>(report);
}

}  // namespace sepfmt::host
