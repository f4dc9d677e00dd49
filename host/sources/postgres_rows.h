// The rows of a statement on a PostgreSQL connection as report records,
// received a row at a time (single-row mode), so that memory stays flat
// however many rows it yields. With a key (the report's "key"), each row's
// key is checked to be above the row before's, so that rows not in the
// key's order, or a key that is not unique, fail the export instead of
// being exported in some other order.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/sources/postgres_session.h"
#include "host/sources/record_source.h"

namespace sepfmt::host {

// The statement a report's query is prepared as: the session's unnamed one.
inline constexpr const char *QueryStatement = "";

// Prepares `query` as the statement `name` and answers its description.
// The server refuses a text of several statements, and one that returns
// no rows (a COPY ... TO a server file, a DO block, a SET) is refused
// here, so that it never runs. Throws HostError(ErrorKind::DatabaseQuery).
PostgresResult prepareReadingQuery(const PostgresSession &session, const std::string &name,
                                   const std::string &query);

// The field of a result described by `described` that the report's key
// names; throws HostError(ErrorKind::Report) when it names none, or two.
int keyField(const ReportModel &report, const PostgresSession &session, const PGresult *described);

// Hands a session whose rows were all read back to whoever lent it, or
// null for one closed with rows unread.
using SessionReturn = std::function<void(std::unique_ptr<PostgresSession>)>;

class PostgresRows : public RecordSource {
 public:
  // Sends the prepared statement `name` with `parameters` on `session` and
  // reads its first result. Row numbers in messages count from
  // `rowsBefore` + 1. When the report names a key of an integer type, its
  // values are checked. `giveBack`, when set, takes the session after the
  // last row, or null: a session left with rows unread is closed.
  PostgresRows(const ReportModel &report, std::unique_ptr<PostgresSession> session,
               const std::string &name, const std::vector<std::string> &parameters,
               unsigned long long rowsBefore = 0, SessionReturn giveBack = {});
  ~PostgresRows() override;
  PostgresRows(const PostgresRows &) = delete;
  PostgresRows &operator=(const PostgresRows &) = delete;

  bool next(Record &record) override;
  // The number of rows is not known before the last.
  double progress() const override { return done_ ? 1.0 : -1.0; }
  std::vector<ResultColumn> resultColumns() override { return described_; }

 private:
  // The next result into row_: a row, or the end of the rows.
  void receive();
  void checkKey(const PGresult *row);

  const ReportModel &report_;
  std::unique_ptr<PostgresSession> session_;
  SessionReturn giveBack_;
  PostgresResult row_;                   // the result received and not yet read
  std::vector<std::size_t> positions_;   // per report column: its field in a row
  std::vector<DatabaseType> types_;      // per report column: its field's type
  std::vector<ResultColumn> described_;  // every field of the result
  int keyField_ = -1;                    // the checked key's field; -1: none
  bool haveKey_ = false;                 // lastKey_ holds the row before's
  long long lastKey_ = 0;
  unsigned long long rowsBefore_ = 0;
  unsigned long long rows_ = 0;
  bool done_ = false;
};

}  // namespace sepfmt::host
