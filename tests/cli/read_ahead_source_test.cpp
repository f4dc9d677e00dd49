// Records read on a thread of their own: the caller sees the records and
// the failure that reading the source itself would give, in that order,
// and the reader never runs further ahead than its queue.
#include "host/sources/read_ahead_source.h"

#include <gtest/gtest.h>

#include <atomic>
#include <new>

#include "host/core/host_error.h"

namespace sepfmt::host {
namespace {

constexpr std::size_t QueueRecords = ReadAheadBatches * ReadAheadBatchRecords;
constexpr std::size_t Endless = static_cast<std::size_t>(-1);

enum class Failure { None, Report, Memory };

// Records "0", "1", ... up to `count`, or a failure in place of record
// `failAt`; `read` counts the records handed out.
class NumberedSource : public RecordSource {
 public:
  NumberedSource(std::size_t count, std::size_t failAt, Failure failure,
                 std::atomic<std::size_t> &read)
      : count_(count), failAt_(failAt), failure_(failure), read_(read) {}

  bool next(Record &record) override {
    const std::size_t index = read_.load();
    if (index == failAt_ && failure_ == Failure::Report)
      fail(ErrorKind::Report, "data.csv: line " + std::to_string(index + 2) + ": bad");
    if (index == failAt_ && failure_ == Failure::Memory) throw std::bad_alloc();
    if (index == count_) return false;
    record.assign(1, std::to_string(index));
    read_.store(index + 1);
    return true;
  }
  double progress() const override {
    if (count_ == Endless) return -1.0;
    return count_ == 0 ? 1.0 : static_cast<double>(read_.load()) / static_cast<double>(count_);
  }

 private:
  std::size_t count_;
  std::size_t failAt_;
  Failure failure_;
  std::atomic<std::size_t> &read_;
};

struct ReadCase {
  const char *name;
  std::size_t count;   // records before the end
  std::size_t failAt;  // the record whose read fails, or Endless
  Failure failure;
};

class ReadAhead : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadAhead, SameRecordsThenTheSameEndOrFailure) {
  const ReadCase &c = GetParam();
  std::atomic<std::size_t> read = 0;
  ReadAheadSource source(std::make_unique<NumberedSource>(c.count, c.failAt, c.failure, read));
  Record record;
  std::size_t taken = 0;
  const std::size_t expected = c.failure == Failure::None ? c.count : c.failAt;
  try {
    while (source.next(record)) {
      ASSERT_EQ(record, Record{std::to_string(taken)}) << "record " << taken;
      ++taken;
    }
    EXPECT_EQ(c.failure, Failure::None);
    EXPECT_EQ(source.progress(), 1.0);
    EXPECT_FALSE(source.next(record));  // the end stays the end
  } catch (const HostError &error) {
    EXPECT_EQ(c.failure, Failure::Report);
    EXPECT_EQ(error.kind(), ErrorKind::Report);
    EXPECT_STREQ(error.what(),
                 ("data.csv: line " + std::to_string(c.failAt + 2) + ": bad").c_str());
    EXPECT_THROW(source.next(record), HostError);  // and so does the failure
  } catch (const std::bad_alloc &) {
    EXPECT_EQ(c.failure, Failure::Memory);
  }
  EXPECT_EQ(taken, expected);
}

INSTANTIATE_TEST_SUITE_P(
    ReadAheadSource, ReadAhead,
    testing::Values(
        ReadCase{"no_records", 0, Endless, Failure::None},
        ReadCase{"one_record", 1, Endless, Failure::None},
        ReadCase{"one_batch_exactly", ReadAheadBatchRecords, Endless, Failure::None},
        // More than the queue holds, so every batch is filled again.
        ReadCase{"the_queue_three_times", 3 * QueueRecords + 7, Endless, Failure::None},
        ReadCase{"failure_first", 10, 0, Failure::Report},
        ReadCase{"failure_inside_a_batch", 1000, 300, Failure::Report},
        ReadCase{"failure_at_a_batch_start", 1000, ReadAheadBatchRecords, Failure::Report},
        ReadCase{"failure_past_the_queue", Endless, 2 * QueueRecords + 5, Failure::Report},
        ReadCase{"memory_runs_out", Endless, 700, Failure::Memory}),
    [](const testing::TestParamInfo<ReadCase> &info) { return std::string(info.param.name); });

// A caller that stops early: the reader stops too, and took no more records
// than the queue holds.
TEST(ReadAheadSource, ACallerThatStopsLeavesTheRestUnread) {
  std::atomic<std::size_t> read = 0;
  {
    ReadAheadSource source(std::make_unique<NumberedSource>(Endless, Endless, Failure::None, read));
    Record record;
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(source.next(record));
  }
  EXPECT_GE(read.load(), 3u);
  EXPECT_LE(read.load(), QueueRecords);
}

}  // namespace
}  // namespace sepfmt::host
