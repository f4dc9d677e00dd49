// Joined writes: a host that asks for them gets the bytes it would get piece
// by piece, in few calls: where the buffer fills, before every entry point
// returns, and on every failure after the bytes that came before it.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/job_output.h"
#include "engine_fixture.h"
#include "platform/heap.h"
#include "row_name.h"

namespace sepfmt::testing {
namespace {

using engine::LineBufferSize;
using JoinedWrites = EngineTest;
using Fill = std::function<std::vector<std::uint16_t>(ReportBuilder &)>;
using Faults = std::function<void(RecordingJobServices &)>;

constexpr std::uint32_t Joined = RPX_JOB_JOINED_WRITES;
constexpr std::uint32_t Pieces = 0;

struct JobRun {
  std::uint16_t status = StatusOk;
  std::string output;
  std::vector<std::string> writes;
};

// One job over the report the fill builds, in the form the capabilities ask
// for, with the faults set; the status of the first failing entry point.
JobRun runForm(const Fill &fill, std::uint32_t capabilities, const Faults &faults = {},
               std::uint16_t sameFormats = 1) {
  ReportBuilder report;
  const std::vector<std::uint16_t> records = fill(report);
  RecordingJobServices host(report);
  host.askFor(capabilities);
  if (faults) faults(host);
  TestFormat format(report.report());
  format.setSameNumberFormats(sameFormats);
  format.setSameDateFormats(sameFormats);
  JobRun run;
  run.status = runJob(format, host, records);
  run.output = host.output();
  run.writes = host.writes();
  return run;
}

std::vector<std::size_t> lengthsOf(const std::vector<std::string> &writes) {
  std::vector<std::size_t> lengths;
  for (const std::string &write : writes) lengths.push_back(write.size());
  return lengths;
}

// Header and footer without fields, a detail of the given texts of kind 8.
Fill recordOf(std::vector<std::string> texts, std::vector<std::uint16_t> records = {0}) {
  return [texts, records](ReportBuilder &report) {
    report.section(HeaderSection);
    host::MemoryObject &object = report.detail().object();
    report.section(FooterSection);
    for (const std::string &text : texts) object.field(RPX_KIND_OTHER, textOnly(text.c_str()));
    return records;
  };
}

// A grid record of `rows` rows of one text cell, between a header and a
// footer field.
Fill gridOf(std::size_t rows, const std::string &cellText) {
  return [rows, cellText](ReportBuilder &report) {
    report.mode(GridMode);
    report.section(HeaderSection).field(RPX_KIND_OTHER, textOnly("H"));
    host::MemorySection &detail = report.detail();
    const host::MemoryField &cell = detail.field(RPX_KIND_OTHER);
    report.section(FooterSection).field(RPX_KIND_OTHER, textOnly("F"));
    host::MemoryCellList &grid = report.cellList(1);
    for (std::size_t row = 0; row < rows; ++row) grid.row().cell(cell, textOnly(cellText.c_str()));
    return std::vector<std::uint16_t>{0};
  };
}

// The lengths of the hand-overs of `bytes` written at once: full buffers,
// then the rest; `before` and `after` are the hand-overs around them.
std::vector<std::size_t> inFullBuffers(std::size_t bytes, std::vector<std::size_t> before = {},
                                       const std::vector<std::size_t> &after = {}) {
  for (; bytes > LineBufferSize; bytes -= LineBufferSize) before.push_back(LineBufferSize);
  before.push_back(bytes);
  before.insert(before.end(), after.begin(), after.end());
  return before;
}

struct HandOverCase {
  const char *name;
  Fill fill;
  std::vector<std::size_t> lengths;
  friend void PrintTo(const HandOverCase &c, std::ostream *os) { *os << c.name; }
};

std::vector<HandOverCase> handOverCases() {
  const std::string fills(LineBufferSize - 2, 'x');  // with CR LF, exactly the buffer
  const std::string longField(LineBufferSize + 100, 'y');
  return {
      {"a_line_that_exactly_fills_the_buffer", recordOf({fills}), {LineBufferSize}},
      {"one_byte_more_than_the_buffer", recordOf({fills + "x"}), {LineBufferSize, 1}},
      {"a_line_longer_than_one_call", recordOf({longField, longField, longField}),
       inFullBuffers(3 * longField.size() + 2 + 2)},
      {"one_call_per_record_none_at_the_end_of_the_job",
       recordOf({"a", "b"}, {0, 0, 0}),
       {5, 5, 5}},
      {"a_record_that_writes_nothing_makes_no_call", recordOf({}, {0, 0}), {}},
      // The opening field at the job's start, the rows and the record's line
      // end with the record, the closing field at the job's end.
      {"grid_rows", gridOf(3, "abc"), {1, 5 * 3 + 2, 2}},
      {"grid_rows_past_the_buffer", gridOf(LineBufferSize / 3, "abcdefg"),
       inFullBuffers(9 * (LineBufferSize / 3) + 2, {1}, {2})},
  };
}

class HandOvers : public JoinedWrites, public ::testing::WithParamInterface<HandOverCase> {};

TEST_P(HandOvers, FallWhereTheBufferFillsAndWhereEntryPointsReturn) {
  const HandOverCase &c = GetParam();
  const JobRun pieces = runForm(c.fill, Pieces);
  const JobRun joined = runForm(c.fill, Joined);
  ASSERT_EQ(pieces.status, StatusOk);
  ASSERT_EQ(joined.status, StatusOk);
  EXPECT_EQ(joined.output, pieces.output);
  EXPECT_EQ(lengthsOf(joined.writes), c.lengths);
}

INSTANTIATE_TEST_SUITE_P(JoinedWrites, HandOvers, ::testing::ValuesIn(handOverCases()), RowName());

// A copy of a JobServices record that ends where the memory it may read
// ends: the page after it can be neither read nor written, so a read past
// its size stops the test.
class RecordAtPageEnd {
 public:
  RecordAtPageEnd(const JobServices &record, std::uint16_t size)
      : pageSize_(static_cast<std::size_t>(sysconf(_SC_PAGESIZE))) {
    void *pages =
        mmap(nullptr, 2 * pageSize_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED) return;
    pages_ = static_cast<char *>(pages);
    mprotect(pages_ + pageSize_, pageSize_, PROT_NONE);
    char *start = pages_ + pageSize_ - size;
    std::memcpy(start, &record, size);
    record_ = reinterpret_cast<JobServices *>(start);
    record_->size = size;
  }
  ~RecordAtPageEnd() {
    if (pages_ != nullptr) munmap(pages_, 2 * pageSize_);
  }
  RecordAtPageEnd(const RecordAtPageEnd &) = delete;
  RecordAtPageEnd &operator=(const RecordAtPageEnd &) = delete;

  const JobServices *record() const { return record_; }

 private:
  std::size_t pageSize_;
  char *pages_ = nullptr;
  JobServices *record_ = nullptr;
};

constexpr auto OlderSize = static_cast<std::uint16_t>(offsetof(JobServices, capabilities));
static_assert(OlderSize % alignof(JobServices) == 0, "the older record ends aligned");

struct RecordSizeCase {
  const char *name;
  std::uint16_t size;
  std::uint32_t capabilities;
  bool joined;
  friend void PrintTo(const RecordSizeCase &c, std::ostream *os) { *os << c.name; }
};

std::vector<RecordSizeCase> recordSizeCases() {
  return {
      {"a_record_of_the_older_size_never_read_past", OlderSize, Joined, false},
      {"the_bit_asked_for", sizeof(JobServices), Joined, true},
      {"every_bit", sizeof(JobServices), 0xFFFFFFFFu, true},
      {"unknown_bits_alone", sizeof(JobServices), ~Joined, false},
      {"nothing_asked", sizeof(JobServices), 0, false},
  };
}

class RecordSizes : public JoinedWrites, public ::testing::WithParamInterface<RecordSizeCase> {};

TEST_P(RecordSizes, OnlyARecordLargeEnoughAsksAndOnlyItsOwnBitCounts) {
  const RecordSizeCase &c = GetParam();
  ReportBuilder report;
  addRequiredSections(report).field(RPX_KIND_TEXT, textOnly("d"));
  RecordingJobServices host(report);
  host.askFor(c.capabilities);
  const RecordAtPageEnd guarded(*host.services(), c.size);
  ASSERT_NE(guarded.record(), nullptr);
  TestFormat format(report.report());
  ASSERT_EQ(format.startJob(guarded.record()), StatusOk);
  ASSERT_EQ(format.processRecord(0, 0), StatusOk);
  ASSERT_EQ(format.endJob(), StatusOk);
  EXPECT_EQ(host.output(), "h,\"d\",f\r\n");
  const std::vector<std::string> pieces = {"", "h", ",", "\"", "d", "\"", ",", "f", "\r\n"};
  EXPECT_EQ(host.writes(), c.joined ? std::vector<std::string>{host.output()} : pieces);
}

INSTANTIATE_TEST_SUITE_P(JoinedWrites, RecordSizes, ::testing::ValuesIn(recordSizeCases()),
                         RowName());

// The long values, alive for the whole run: the rows point at them.
const std::string longText(70000, 'x');
const std::string manyCommas = [] {
  std::string text;
  for (int i = 0; i < 12000; ++i) text += "1,234 ";  // 60,000 bytes without them
  return text;
}();
const std::string longest(0xFFFF, '9');
const std::string oneTooMany(0x10000, '9');
const std::string half(40000, 'h');
// Parts that a joined value holds on the stack, and one byte more.
const std::string quarter(64, 'q');
const std::string quarterAndOne(65, 'q');

struct JoinedLongValueCase {
  const char *name;
  std::uint16_t kind;
  host::TextParts value;
  std::uint16_t status;
  std::size_t written;  // bytes of the output
  friend void PrintTo(const JoinedLongValueCase &c, std::ostream *os) { *os << c.name; }
};

std::vector<JoinedLongValueCase> joinedLongValueCases() {
  return {
      {"a_text", RPX_KIND_TEXT, textOnly(longText.c_str()), StatusShortWrite, 3},
      {"two_parts",
       RPX_KIND_OTHER,
       {.part1 = half.c_str(), .text = half.c_str()},
       StatusShortWrite,
       2},
      {"a_number_short_enough_without_its_commas", 4, textOnly(manyCommas.c_str()), StatusOk,
       2 + 60000 + 2},
      {"a_number_too_long_even_without_them",
       4,
       {.part1 = manyCommas.c_str(), .text = manyCommas.c_str()},
       StatusShortWrite,
       2},
      {"the_longest_value", RPX_KIND_OTHER, textOnly(longest.c_str()), StatusOk, 2 + 0xFFFF + 2},
      {"parts_of_128_bytes",
       RPX_KIND_OTHER,
       {.part1 = quarter.c_str(), .text = quarter.c_str()},
       StatusOk,
       2 + 128 + 2},
      {"parts_of_129_bytes",
       RPX_KIND_OTHER,
       {.part1 = quarter.c_str(), .text = quarterAndOne.c_str()},
       StatusOk,
       2 + 129 + 2},
      {"a_number_of_129_bytes_losing_a_comma",
       4,
       {.part1 = quarterAndOne.c_str(), .text = ",123"},
       StatusOk,
       2 + 68 + 2},
      {"the_longest_number", 4, textOnly(longest.c_str()), StatusOk, 2 + 0xFFFF + 2},
      {"a_number_one_byte_too_long_without_commas", 4, textOnly(oneTooMany.c_str()),
       StatusShortWrite, 2},
  };
}

class LongValues : public JoinedWrites,
                   public ::testing::WithParamInterface<JoinedLongValueCase> {};

TEST_P(LongValues, AnswerTheSameInBothForms) {
  const JoinedLongValueCase &c = GetParam();
  const Fill fill = [&](ReportBuilder &report) {
    report.section(HeaderSection);
    host::MemoryObject &object = report.detail().object();
    report.section(FooterSection);
    object.field(RPX_KIND_OTHER, textOnly("a"));
    object.field(c.kind, c.value);
    return std::vector<std::uint16_t>{0};
  };
  const JobRun pieces = runForm(fill, Pieces);
  const JobRun joined = runForm(fill, Joined);
  EXPECT_EQ(pieces.status, c.status);
  EXPECT_EQ(joined.status, c.status);
  EXPECT_EQ(pieces.output.size(), c.written);
  EXPECT_EQ(joined.output, pieces.output);
  for (const std::string &write : joined.writes) EXPECT_LT(write.size(), 65536u);
}

INSTANTIATE_TEST_SUITE_P(JoinedWrites, LongValues, ::testing::ValuesIn(joinedLongValueCases()),
                         RowName());

struct FailureCase {
  const char *name;
  Faults pieceFaults;   // the failure in the form piece by piece
  Faults joinedFaults;  // the same failure, and its hand-over's, joined
  std::uint16_t status;
  const char *output;
  bool asPieces;  // the output is the one written piece by piece
  friend void PrintTo(const FailureCase &c, std::ostream *os) { *os << c.name; }
};

std::vector<FailureCase> failureCases() {
  return {
      {"a_bad_record", {}, {}, StatusNullPointer, "\"H\",g,\"t\",1500,o", true},
      {"a_callbacks_status",
       [](RecordingJobServices &host) { host.failCall(Callback::GetReportText, 4, 9); },
       [](RecordingJobServices &host) { host.failCall(Callback::GetReportText, 4, 9); }, 9,
       "\"H\",g,\"t\"", true},
      {"a_failing_hand_over_does_not_hide_the_failure",
       [](RecordingJobServices &host) { host.failCall(Callback::GetReportText, 4, 9); },
       [](RecordingJobServices &host) {
         host.failCall(Callback::GetReportText, 4, 9);
         host.failCall(Callback::WriteOutput, 1, 11);
       },
       9, "", false},
  };
}

class Failures : public JoinedWrites, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(Failures, FindTheBytesBeforeThemHandedOver) {
  const Fill fill = [](ReportBuilder &report) {
    report.groupCount(1);
    report.section(HeaderSection).field(RPX_KIND_TEXT, textOnly("H"));
    report.groupHeader(1).field(RPX_KIND_OTHER, textOnly("g"));
    host::MemorySection &detail = report.detail();
    host::MemoryObject &object = detail.object();
    object.field(RPX_KIND_TEXT, textOnly("t"));
    object.field(3, textOnly("1,500")).formattedText(textOnly("2,500"));
    object.field(RPX_KIND_OTHER, textOnly("o"));
    detail.nullObject();
    report.groupFooter(1).field(RPX_KIND_OTHER, textOnly("G"));
    report.section(FooterSection).field(RPX_KIND_OTHER, textOnly("F"));
    return std::vector<std::uint16_t>{0, 1};
  };
  const FailureCase &c = GetParam();
  const JobRun pieces = runForm(fill, Pieces, c.pieceFaults);
  const JobRun joined = runForm(fill, Joined, c.joinedFaults);
  EXPECT_EQ(pieces.status, c.status);
  EXPECT_EQ(joined.status, c.status);
  EXPECT_EQ(joined.output, c.output);
  if (c.asPieces) {
    EXPECT_EQ(pieces.output, c.output);
  }
  EXPECT_EQ(joined.writes.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(JoinedWrites, Failures, ::testing::ValuesIn(failureCases()), RowName());

struct FailingHandOverCase {
  const char *name;
  Faults faults;
  std::uint16_t status;
  const char *output;
  friend void PrintTo(const FailingHandOverCase &c, std::ostream *os) { *os << c.name; }
};

std::vector<FailingHandOverCase> failingHandOverCases() {
  return {
      {"the_hosts_status",
       [](RecordingJobServices &host) { host.failCall(Callback::WriteOutput, 2, 11); }, 11,
       "a,b\r\n"},
      {"one_byte_short", [](RecordingJobServices &host) { host.offsetWritten(2, -1); },
       StatusShortWrite, "a,b\r\na,b\r"},
      {"one_byte_more", [](RecordingJobServices &host) { host.offsetWritten(1, 1); },
       StatusShortWrite, "a,b\r\n"},
  };
}

class FailingHandOvers : public JoinedWrites,
                         public ::testing::WithParamInterface<FailingHandOverCase> {};

TEST_P(FailingHandOvers, AnswerTheirOwnStatus) {
  const FailingHandOverCase &c = GetParam();
  const JobRun joined = runForm(recordOf({"a", "b"}, {0, 0, 0}), Joined, c.faults);
  EXPECT_EQ(joined.status, c.status);
  EXPECT_EQ(joined.output, c.output);
}

INSTANTIATE_TEST_SUITE_P(JoinedWrites, FailingHandOvers,
                         ::testing::ValuesIn(failingHandOverCases()), RowName());

TEST_F(JoinedWrites, TheBufferIsTheInstancesAndTheFormEachJobsOwn) {
  ReportBuilder report;
  addRequiredSections(report).field(RPX_KIND_OTHER, textOnly("d"));
  RecordingJobServices host(report);
  TestFormat format(report.report());

  // A refused buffer fails the start before anything is written.
  host.askFor(Joined);
  platform::heapFailAt(1);
  EXPECT_EQ(format.startJob(host.services()), StatusNoMemory);
  platform::heapFailAt(0);
  EXPECT_EQ(host.callCount(Callback::WriteOutput), 0u);

  // The first joined job makes the buffer, later ones use it.
  const std::uint32_t before = platform::heapRequestCount();
  ASSERT_EQ(runJob(format, host), StatusOk);
  EXPECT_EQ(platform::heapRequestCount() - before, 1u);
  ASSERT_EQ(runJob(format, host), StatusOk);
  EXPECT_EQ(platform::heapRequestCount() - before, 1u);
  EXPECT_EQ(host.writes(), (std::vector<std::string>{"h,d,f\r\n", "h,d,f\r\n"}));

  // A job that asks for nothing is written piece by piece again.
  host.clear();
  host.askFor(Pieces);
  ASSERT_EQ(runJob(format, host), StatusOk);
  EXPECT_EQ(host.writes(), (std::vector<std::string>{"", "h", ",", "d", ",", "f", "\r\n"}));
}

}  // namespace
}  // namespace sepfmt::testing
