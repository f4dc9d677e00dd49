// A query read in ranges of its key: the first connection opens a
// read-only REPEATABLE READ transaction and exports its snapshot; every
// connection that reads a range imports it, so that all of them see the
// same rows. The ranges are even slices of the keys from the smallest to
// the largest; since the key is unique, a range of n keys holds at most n
// rows. Each range's rows come in the query's own order and their keys are
// checked to ascend, so the ranges put together are the rows of the whole
// query, or the export fails.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <condition_variable>
#include <limits>
#include <mutex>

#include "host/sources/postgres_rows.h"
#include "host/sources/postgres_session.h"
#include "host/sources/postgres_source.h"

namespace sepfmt::host {

namespace {

// The statements each connection prepares, by name.
constexpr const char *RangeStatement = "sepfmt_range";    // the rows with keys from $1 to $2
constexpr const char *CountStatement = "sepfmt_count";    // how many keys are below $1
constexpr const char *AboveStatement = "sepfmt_above";    // whether a key is above $1
constexpr const char *LeastStatement = "sepfmt_least";    // the smallest key
constexpr const char *NullKeyStatement = "sepfmt_nulls";  // whether a key is null

// The query itself, named: the transaction's statements would replace the
// unnamed one.
constexpr const char *WholeStatement = "sepfmt_query";

constexpr const char *ReadOnlySnapshot = "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY";

long long wholeNumber(const PostgresSession &session, const PGresult *result, const char *what) {
  const char *const text = PQgetvalue(result, 0, 0);
  const char *const end = text + PQgetlength(result, 0, 0);
  long long number = 0;
  const auto [stop, error] = std::from_chars(text, end, number);
  if (error != std::errc() || stop != end)
    fail(ErrorKind::DatabaseRead,
         session.where() + ": " + what + " is no whole number: " + std::string(text, end));
  return number;
}

// The query, as the inside of another: without the semicolons and blanks
// that may end it, and on a line of its own, so that a comment at its end
// ends there.
std::string innerQuery(std::string query) {
  while (!query.empty() &&
         (query.back() == ';' || std::isspace(static_cast<unsigned char>(query.back()))))
    query.pop_back();
  return "(" + query + "\n) AS q";
}

// The keys from the smallest to the largest in even slices of about
// `rangeRows` keys, at most MaxKeyRanges of them.
struct KeySlices {
  // ceil((span + 1) / n) is span / n + 1, which never overflows.
  KeySlices(unsigned long long span, std::size_t rangeRows) {
    const unsigned long long asked =
        std::min<unsigned long long>(span / std::max<std::size_t>(rangeRows, 1) + 1, MaxKeyRanges);
    width = span / asked + 1;
    count = static_cast<std::size_t>(span / width + 1);
  }
  std::size_t count = 1;
  unsigned long long width = 1;  // keys per slice; the last may have fewer
};

class PostgresKeyRanges : public RecordRanges {
 public:
  PostgresKeyRanges(const ReportModel &report, std::unique_ptr<PostgresSession> first,
                    std::string snapshot, long long least, unsigned long long span,
                    const KeySlices &slices)
      : report_(report),
        first_(std::move(first)),
        snapshot_(std::move(snapshot)),
        least_(least),
        span_(span),
        count_(slices.count),
        width_(slices.width) {}

  std::size_t count() const override { return count_; }

  std::unique_ptr<RecordSource> range(std::size_t index, unsigned long long rowsBefore) override {
    std::unique_ptr<PostgresSession> session = borrow();
    try {
      return std::make_unique<PostgresRows>(
          report_, std::move(session), RangeStatement,
          std::vector<std::string>{std::to_string(from(index)), std::to_string(to(index))},
          rowsBefore, [this](std::unique_ptr<PostgresSession> done) { giveBack(std::move(done)); });
    } catch (...) {
      giveBack(nullptr);
      throw;
    }
  }

  unsigned long long recordsBefore(std::size_t index) override {
    std::unique_ptr<PostgresSession> session = borrow();
    try {
      const PostgresResult counted =
          session->runPrepared(CountStatement, {std::to_string(from(index))}, PGRES_TUPLES_OK,
                               ErrorKind::DatabaseRead, "cannot count the rows");
      const long long rows = wholeNumber(*session, counted.get(), "the count of rows");
      giveBack(std::move(session));
      return static_cast<unsigned long long>(rows);
    } catch (...) {
      giveBack(nullptr);
      throw;
    }
  }

 private:
  // The smallest and largest key of a range.
  long long from(std::size_t index) const {
    return static_cast<long long>(static_cast<unsigned long long>(least_) + width_ * index);
  }
  long long to(std::size_t index) const {
    const unsigned long long last = index + 1 == count_ ? span_ : width_ * (index + 1) - 1;
    return static_cast<long long>(static_cast<unsigned long long>(least_) +
                                  static_cast<unsigned long long>(last));
  }

  // A connection in the snapshot: one that read a range before, or a new
  // one. Once the server takes no more connections (its max_connections,
  // the user's connection limit), the ranges wait for those it took.
  std::unique_ptr<PostgresSession> borrow() {
    std::unique_lock lock(mutex_);
    for (;;) {
      if (std::unique_ptr<PostgresSession> session = takeIdle()) return session;
      if (!serverFull_ || lent_ == 0) break;
      returned_.wait(lock);
    }
    ++lent_;
    lock.unlock();
    try {
      return connect();
    } catch (const HostError &error) {
      lock.lock();
      --lent_;
      if (error.kind() != ErrorKind::DatabaseOpen || lent_ == 0) throw;
      serverFull_ = true;
    }
    for (;;) {
      if (std::unique_ptr<PostgresSession> session = takeIdle()) return session;
      if (lent_ == 0)
        fail(ErrorKind::DatabaseOpen,
             first_->where() + ": cannot connect for a range, and no connection is left");
      returned_.wait(lock);
    }
  }

  // Under mutex_: an idle connection, lent; null when there is none.
  std::unique_ptr<PostgresSession> takeIdle() {
    if (idle_.empty()) return nullptr;
    std::unique_ptr<PostgresSession> session = std::move(idle_.back());
    idle_.pop_back();
    ++lent_;
    return session;
  }

  std::unique_ptr<PostgresSession> connect() const {
    auto session = std::make_unique<PostgresSession>(report_);
    const std::string query = innerQuery(report_.data.query);
    const std::string key = "q." + session->identifier(report_.data.key);
    session->checkedPrepare(
        RangeStatement,
        "SELECT * FROM " + query + " WHERE " + key + " >= $1::bigint AND " + key + " <= $2::bigint",
        "the server refused the query in ranges of its \"key\"");
    session->checkedPrepare(CountStatement,
                            "SELECT count(*) FROM " + query + " WHERE " + key + " < $1::bigint",
                            "the server refused the query in ranges of its \"key\"");
    session->run(ReadOnlySnapshot, {}, PGRES_COMMAND_OK, ErrorKind::DatabaseOpen,
                 "cannot start a read-only transaction");
    // The name is the server's own, checked, and quoted as a text all the same.
    session->run("SET TRANSACTION SNAPSHOT " + session->literal(snapshot_), {}, PGRES_COMMAND_OK,
                 ErrorKind::DatabaseOpen, "cannot read in the snapshot of the first connection");
    return session;
  }

  // A lent connection back: its rows all read, or null when it was closed.
  void giveBack(std::unique_ptr<PostgresSession> session) {
    const std::lock_guard lock(mutex_);
    --lent_;
    if (session) idle_.push_back(std::move(session));
    returned_.notify_all();
  }

  const ReportModel &report_;
  // Holds the snapshot's transaction open while ranges are read.
  const std::unique_ptr<PostgresSession> first_;
  const std::string snapshot_;
  const long long least_;
  const unsigned long long span_;  // the largest key less the smallest
  const std::size_t count_;
  const unsigned long long width_;  // keys per range
  std::mutex mutex_;
  std::condition_variable returned_;  // a lent connection came back
  std::vector<std::unique_ptr<PostgresSession>> idle_;
  std::size_t lent_ = 0;     // connections lent, or being made
  bool serverFull_ = false;  // a new connection failed: the ranges make do with those made
};

// Whether a key is above `key`.
bool anyKeyAbove(const PostgresSession &session, long long key) {
  const PostgresResult found =
      session.runPrepared(AboveStatement, {std::to_string(key)}, PGRES_TUPLES_OK,
                          ErrorKind::DatabaseRead, "cannot find the largest \"key\"");
  return PQntuples(found.get()) > 0;
}

// The largest key, found from the smallest by doubling steps and then
// halving them, each a question the server answers from the key's index
// where it has one.
long long largestKey(const PostgresSession &session, long long least) {
  if (!anyKeyAbove(session, least)) return least;
  constexpr long long Largest = std::numeric_limits<long long>::max();
  long long below = least;  // a key is above it
  unsigned long long step = 1;
  long long notBelow = 0;  // no key is above it
  for (;;) {
    const bool last = static_cast<unsigned long long>(Largest - below) <= step;
    const long long probe = last ? Largest : below + static_cast<long long>(step);
    if (last || !anyKeyAbove(session, probe)) {
      notBelow = probe;
      break;
    }
    below = probe;
    step *= 2;
  }
  while (notBelow - below > 1) {
    const long long middle = below + (notBelow - below) / 2;
    (anyKeyAbove(session, middle) ? below : notBelow) = middle;
  }
  return notBelow;
}

PostgresReading readWhole(const ReportModel &report, std::unique_ptr<PostgresSession> session) {
  PostgresReading reading;
  reading.whole = std::make_unique<PostgresRows>(report, std::move(session), WholeStatement,
                                                 std::vector<std::string>{});
  return reading;
}

}  // namespace

PostgresReading openPostgresReading(const ReportModel &report, std::size_t rangeRows,
                                    std::size_t leastRanges) {
  auto session = std::make_unique<PostgresSession>(report);
  const PostgresResult described = prepareReadingQuery(*session, WholeStatement, report.data.query);
  if (report.data.key.empty()) return readWhole(report, std::move(session));
  // Only a key of an integer type is cut into ranges: its order is the
  // numbers', whatever the collation.
  if (!isIntegerType(PQftype(described.get(), keyField(report, *session, described.get()))))
    return readWhole(report, std::move(session));

  // Prepared before the transaction, so that a query that cannot stand
  // inside another is read whole.
  const std::string query = innerQuery(report.data.query);
  const std::string key = "q." + session->identifier(report.data.key);
  const std::vector<std::pair<const char *, std::string>> probes = {
      {AboveStatement, "SELECT 1 FROM " + query + " WHERE " + key + " > $1::bigint LIMIT 1"},
      {LeastStatement, "SELECT " + key + " FROM " + query + " WHERE " + key +
                           " IS NOT NULL ORDER BY " + key + " LIMIT 1"},
      {NullKeyStatement, "SELECT 1 FROM " + query + " WHERE " + key + " IS NULL LIMIT 1"}};
  for (const auto &[name, sql] : probes) {
    const PostgresResult prepared(PQprepare(session->get(), name, sql.c_str(), 0, nullptr));
    if (PQresultStatus(prepared.get()) != PGRES_COMMAND_OK)
      return readWhole(report, std::move(session));
  }

  session->run(ReadOnlySnapshot, {}, PGRES_COMMAND_OK, ErrorKind::DatabaseOpen,
               "cannot start a read-only transaction");
  const PostgresResult nullKey = session->runPrepared(
      NullKeyStatement, {}, PGRES_TUPLES_OK, ErrorKind::DatabaseRead, "cannot read the \"key\"");
  if (PQntuples(nullKey.get()) > 0)
    fail(ErrorKind::DatabaseRead, session->where() + ": the \"key\" \"" + report.data.key +
                                      "\" is null in a row; a key has a value in every row");
  const PostgresResult least = session->runPrepared(
      LeastStatement, {}, PGRES_TUPLES_OK, ErrorKind::DatabaseRead, "cannot read the \"key\"");
  if (PQntuples(least.get()) == 0) return readWhole(report, std::move(session));  // no rows
  const long long smallest = wholeNumber(*session, least.get(), "the smallest \"key\"");
  // Too few keys for the ranges asked, found with one question.
  const unsigned long long fewest =
      (std::max<std::size_t>(leastRanges, 2) - 1) * std::max<std::size_t>(rangeRows, 1);
  constexpr long long Largest = std::numeric_limits<long long>::max();
  if (fewest > static_cast<unsigned long long>(Largest - smallest) ||
      !anyKeyAbove(*session, smallest + static_cast<long long>(fewest) - 1))
    return readWhole(report, std::move(session));
  const long long largest = largestKey(*session, smallest);
  const auto span =
      static_cast<unsigned long long>(largest) - static_cast<unsigned long long>(smallest);
  const KeySlices slices(span, rangeRows);
  if (slices.count < std::max<std::size_t>(leastRanges, 2))
    return readWhole(report, std::move(session));

  const PostgresResult exported(PQexec(session->get(), "SELECT pg_export_snapshot()"));
  if (PQresultStatus(exported.get()) != PGRES_TUPLES_OK || PQntuples(exported.get()) != 1) {
    // A server that cannot share its snapshot: one connection reads it all.
    const PostgresResult ended(PQexec(session->get(), "ROLLBACK"));
    return readWhole(report, std::move(session));
  }
  const std::string snapshot = PQgetvalue(exported.get(), 0, 0);
  if (!isSnapshotName(snapshot))
    fail(ErrorKind::DatabaseRead,
         session->where() + ": the server named its snapshot in an unknown way");
  PostgresReading reading;
  reading.ranges = std::make_unique<PostgresKeyRanges>(report, std::move(session), snapshot,
                                                       smallest, span, slices);
  return reading;
}

}  // namespace sepfmt::host
