/*
 * Runs a prepared query in libpq's single-row mode and turns each row into a report record. The
 * statement must already be prepared on the session that a PostgresRows is built with. The
 * constructor sends it and keeps the first result in row_, which the first next() reads; later
 * calls fetch theirs through receive(). done_ is set once the end of the rows has been read, and
 * decides whether the destructor hands the session back or lets it close.
 */
#include "host/sources/postgres_rows.h"

#include <charconv>

#include "host/sources/result_columns.h"

namespace sepfmt::host {

PostgresResult prepareReadingQuery(const PostgresSession &session, const std::string &name,
                                   const std::string &query) {
  const std::string refused = "the server refused the query";
  session.checkedPrepare(name, query, refused);
  // Preparing reports only success or failure; the columns are known only after asking for a
  // description, which still does not run the query.
  PostgresResult described(PQdescribePrepared(session.get(), name.c_str()));
  if (PQresultStatus(described.get()) != PGRES_COMMAND_OK)
    fail(ErrorKind::DatabaseQuery,
         session.where() + ": " + refused + ": " + session.wordsOn(described.get()));
  if (PQnfields(described.get()) == 0)
    fail(ErrorKind::DatabaseQuery, session.where() + ": the query returns no rows");
  return described;
}

int keyField(const ReportModel &report, const PostgresSession &session, const PGresult *described) {
  const std::string &key = report.data.key;
  int found = -1;
  // The loop goes on after a match so that a second column of the same name is found: with the key
  // "id" over the fields id, name, id, found is 0 and field 2 fails. The comparison is exact,
  // upper and lower case included.
  for (int field = 0; field < PQnfields(described); ++field) {
    if (key != PQfname(described, field)) continue;
    if (found >= 0)
      fail(ErrorKind::Report, session.where() + ": the query has two columns named \"" + key +
                                  "\", the \"key\"; give one of them another name (AS ...)");
    found = field;
  }
  if (found < 0)
    fail(ErrorKind::Report,
         session.where() + ": the \"key\" \"" + key + "\" names no column of the query");
  return found;
}

// If the constructor throws, the destructor does not run: the session is closed and giveBack is
// not called.
PostgresRows::PostgresRows(const ReportModel &report, std::unique_ptr<PostgresSession> session,
                           const std::string &name, const std::vector<std::string> &parameters,
                           unsigned long long rowsBefore, SessionReturn giveBack)
    : report_(report),
      session_(std::move(session)),
      giveBack_(std::move(giveBack)),
      rowsBefore_(rowsBefore) {
  // Taken from session_, because the parameter `session` has been moved from.
  PGconn *const connection = session_->get();
  const std::string &where = session_->where();
  std::vector<const char *> values;
  values.reserve(parameters.size());
  for (const std::string &parameter : parameters) values.push_back(parameter.c_str());
  // The last 0 asks for values as text, the form checkKey parses.
  if (PQsendQueryPrepared(connection, name.c_str(), static_cast<int>(values.size()), values.data(),
                          nullptr, nullptr, 0) == 0)
    fail(ErrorKind::DatabaseQuery, where + ": cannot send the query: " + session_->lastError());
  // Has to come straight after the send and before the first result is fetched; otherwise libpq
  // would collect the whole result in memory.
  if (PQsetSingleRowMode(connection) == 0)
    fail(ErrorKind::DatabaseQuery, where + ": cannot read the rows one at a time");

  // The first result describes the columns, with the first row or none.
  receive();
  std::vector<std::string> names;
  // A query without rows still gets here with a result that names its fields, so its columns are
  // matched too.
  for (int i = 0; i < PQnfields(row_.get()); ++i) {
    names.emplace_back(PQfname(row_.get(), i));
    described_.push_back({names.back(), databaseTypeOf(PQftype(row_.get(), i))});
  }
  positions_ = matchResultColumns(report, names, where);
  for (const std::size_t position : positions_)
    types_.push_back(databaseTypeOf(PQftype(row_.get(), static_cast<int>(position))));
  if (!report.data.key.empty()) {
    const int field = keyField(report, *session_, row_.get());
    // A key of another type leaves keyField_ at -1 and its order unchecked, though keyField has
    // still refused a missing or doubled name.
    if (isIntegerType(PQftype(row_.get(), field))) keyField_ = field;
  }
}

PostgresRows::~PostgresRows() {
  // When rows are left unread, session_ stays here and is closed as the members are destroyed.
  if (giveBack_) giveBack_(done_ ? std::move(session_) : nullptr);
}

bool PostgresRows::next(Record &record) {
  if (done_) return false;
  // row_ is already filled on the first call, by the constructor, and empty after each record.
  if (!row_) receive();
  if (PQresultStatus(row_.get()) != PGRES_SINGLE_TUPLE) {
    // The result after the last row; the connection then has no more.
    row_.reset();
    while (PGresult *rest = PQgetResult(session_->get())) PQclear(rest);
    // Set only after the loop has drained the connection: libpq accepts no new command until
    // PQgetResult has returned null.
    done_ = true;
    return false;
  }
  // Counted before checkKey, so that messages name the current row: with rowsBefore_ at 100, the
  // first row is 101.
  ++rows_;
  PGresult *const row = row_.get();
  if (keyField_ >= 0) checkKey(row);
  record.resize(report_.columns.size());
  const unsigned long long number = rowsBefore_ + rows_;
  for (std::size_t c = 0; c < report_.columns.size(); ++c) {
    const Column &column = report_.columns[c];
    const int field = static_cast<int>(positions_[c]);
    DatabaseValue value{DatabaseType::Null, {}};
    // libpq gives a null field as an empty text, so null has to be asked for separately. The value
    // points into the row's own memory, which is why row_ is released only after the last column.
    if (PQgetisnull(row, 0, field) == 0)
      value = {types_[c], std::string_view(PQgetvalue(row, 0, field),
                                           static_cast<std::size_t>(PQgetlength(row, 0, field)))};
    readDatabaseValue(record[c], column.kind, value,
                      RowPlace{session_->where(), number, column.name});
  }
  row_.reset();
  return true;
}

void PostgresRows::checkKey(const PGresult *row) {
  const std::string place = session_->where() + ": row " + std::to_string(rowsBefore_ + rows_) +
                            ": the \"key\" \"" + report_.data.key + "\" ";
  if (PQgetisnull(row, 0, keyField_) != 0)
    fail(ErrorKind::DatabaseRead, place + "is null; a key has a value in every row");
  const char *const text = PQgetvalue(row, 0, keyField_);
  const char *const end = text + PQgetlength(row, 0, keyField_);
  long long key = 0;
  const auto [stop, error] = std::from_chars(text, end, key);
  // The whole text has to be used up: "42" gives 42, while "4x" stops before the end and fails, as
  // does a number beyond long long.
  if (error != std::errc() || stop != end)
    fail(ErrorKind::DatabaseRead, place + "is no whole number: " + std::string(text, end));
  // haveKey_ keeps the first key from being compared with the initial 0, so keys may start at zero
  // or below. After 5 and 7, another 7 fails because equal keys are refused too.
  if (haveKey_ && key <= lastKey_)
    fail(ErrorKind::DatabaseRead,
         place + "is " + std::to_string(key) + " after " + std::to_string(lastKey_) +
             ": the query's rows are not in the ascending order of a unique key; order them by "
             "it (ORDER BY), or name no \"key\"");
  haveKey_ = true;
  lastKey_ = key;
}

void PostgresRows::receive() {
  // A failure before the first row is the query's; after it, or with the
  // connection gone, it is the server's while reading.
  row_.reset(PQgetResult(session_->get()));
  const ExecStatusType status = PQresultStatus(row_.get());
  if (row_ &&
      (status == PGRES_SINGLE_TUPLE || status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK))
    return;
  const std::string words = session_->wordsOn(row_.get());
  const std::string &where = session_->where();
  if (rows_ == 0 && rowsBefore_ == 0 && PQstatus(session_->get()) == CONNECTION_OK)
    fail(ErrorKind::DatabaseQuery, where + ": the server refused the query: " + words);
  // The row that failed is not in rows_ yet, hence the 1: after 10 rows read, with none before,
  // the message names row 11.
  fail(ErrorKind::DatabaseRead, where + ": row " + std::to_string(rowsBefore_ + rows_ + 1) +
                                    ": the server failed: " + words);
}

}  // namespace sepfmt::host
