// The file sink, whose own thread writes each full buffer (compressed, if
// asked): the descriptor gets every byte in order, whatever the sizes of
// the writes, and a failed write or compression fails the sink with its
// words.
#include "host/output/fd_sink.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <tuple>

#include "command_runner.h"
#include "host/output/compression.h"
#include "host/output/zstd_compressor.h"

namespace sepfmt::host {
namespace {

constexpr std::size_t Buffer = FdSink::BufferSize;

struct WriteCase {
  const char *name;
  std::vector<std::size_t> sizes;  // of the writes, in turn
  bool whole = false;              // written by writeWhole(), not write()
};

struct CompressionCase {
  const char *name;
  Compression compression;
  const char *decompress;  // the command that gives the bytes back from the file $0
};

constexpr CompressionCase Compressions[] = {
    {"plain", Compression::None, "exec cat \"$0\""},
    {"gzip", Compression::Gzip, "exec gzip -dc \"$0\""},
    {"zstd", Compression::Zstd, "exec zstd -qdc \"$0\""},
};

void PrintTo(const WriteCase &c, std::ostream *os) {
  *os << c.name;
}

void PrintTo(const CompressionCase &c, std::ostream *os) {
  *os << c.name;
}

std::string decompressed(const CompressionCase &compression, const std::string &path) {
  const test::CommandResult result =
      test::runCommand("/bin/sh", {"-c", compression.decompress, path});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  return result.out;
}

class FdSinkWrites : public testing::TestWithParam<std::tuple<WriteCase, CompressionCase>> {};

TEST_P(FdSinkWrites, EveryByteInOrder) {
  const auto &[writes, compression] = GetParam();
  // The process id keeps the builds that run their tests side by side apart.
  const std::string path = testing::TempDir() + "/sepfmt_fd_sink_" + writes.name + "_" +
                           compression.name + "_" + std::to_string(getpid());
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  std::string expected;
  {
    FdSink sink(fd, path, false, makeCompressor(compression.compression));
    for (const std::size_t size : writes.sizes) {
      std::string piece(size, '\0');
      for (std::size_t i = 0; i < size; ++i)
        piece[i] = static_cast<char>('a' + (expected.size() + i) % 26);
      ASSERT_EQ(writes.whole ? sink.writeWhole(piece.data(), piece.size())
                             : sink.write(piece.data(), piece.size()),
                size);
      expected += piece;
    }
    sink.flush();
    sink.flush();  // as a converting sink before it and the target's commit both do
    EXPECT_EQ(sink.bytesTaken(), expected.size());
  }
  close(fd);
  EXPECT_EQ(decompressed(compression, path), expected);
  unlink(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(
    FdSink, FdSinkWrites,
    testing::Combine(
        testing::Values(
            WriteCase{"nothing", {}}, WriteCase{"one_byte", {1}},
            WriteCase{"a_buffer_exactly", {Buffer}},
            WriteCase{"lines_over_many_buffers", std::vector<std::size_t>(20000, 93)},
            WriteCase{"pieces_larger_than_both_buffers", {7, 3 * Buffer + 5, 1, Buffer - 1}},
            WriteCase{"around_the_buffer_edge", {Buffer - 1, 1, 1, Buffer, Buffer + 1}},
            // Whole blocks, as a parallel export's ranges come,
            // between buffered lines.
            WriteCase{"blocks_between_lines",
                      {93, 93, 5 * Buffer, 4 * Buffer + 3, 93, Buffer - 93, 2 * Buffer, 1}},
            // The same written from the caller's bytes, and small ones
            // buffered as write() buffers them.
            WriteCase{"whole_blocks_between_lines",
                      {93, 93, 5 * Buffer, 4 * Buffer + 3, 93, Buffer - 93, 2 * Buffer, 1},
                      true},
            WriteCase{"whole_around_the_buffer_edge",
                      {Buffer - 1, Buffer, 1, Buffer + 1, Buffer - 1, 2, Buffer},
                      true}),
        testing::ValuesIn(Compressions)),
    [](const testing::TestParamInfo<std::tuple<WriteCase, CompressionCase>> &info) {
      return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

// A compressed stream has its end once: bytes after it are refused, not
// lost in a stream that readers stop before.
TEST(FdSink, TakesNothingAfterTheCompressedEnd) {
  const int fd = open("/dev/null", O_WRONLY);
  ASSERT_GE(fd, 0);
  {
    FdSink sink(fd, "/dev/null", false, makeCompressor(Compression::Zstd));
    ASSERT_EQ(sink.write("a", 1), 1u);
    sink.flush();
    EXPECT_EQ(sink.write("b", 1), 0u);
    ASSERT_TRUE(sink.failure().has_value());
    EXPECT_EQ(sink.failure()->kind(), ErrorKind::Output);
  }
  close(fd);
}

// A compressor that fails at its second block, as a library out of memory would.
class FailingCompressor : public Compressor {
 public:
  std::optional<std::string> compress(std::string_view input, bool,
                                      std::vector<char> &output) override {
    if (++blocks_ == 2) return "planted failure";
    output.assign(input.begin(), input.end());
    return std::nullopt;
  }

 private:
  int blocks_ = 0;
};

// The compressor's failure fails the sink as a failed write does: later
// writes or the flush throw it, as an output error that names the output.
TEST(FdSink, AFailedCompressionFailsTheSink) {
  const int fd = open("/dev/null", O_WRONLY);
  ASSERT_GE(fd, 0);
  {
    FdSink sink(fd, "out.csv.gz", false, std::make_unique<FailingCompressor>());
    const std::string block(Buffer, 'x');
    for (int i = 0; i < 4; ++i) sink.write(block.data(), block.size());
    EXPECT_THROW(sink.flush(), HostError);
    ASSERT_TRUE(sink.failure().has_value());
    EXPECT_EQ(sink.failure()->kind(), ErrorKind::Output);
    EXPECT_STREQ(sink.failure()->what(),
                 "cannot compress the output to out.csv.gz: planted failure");
  }
  close(fd);
}

// A full device: the failure comes at a later write or at the flush, with
// the system's words, and the sink takes nothing after it.
TEST(FdSink, AFailedWriteFailsTheSink) {
  const int fd = open("/dev/full", O_WRONLY);
  ASSERT_GE(fd, 0);
  {
    FdSink sink(fd, "/dev/full");
    const std::string line(100, 'x');
    bool refused = false;
    for (int i = 0; i < 10000 && !refused; ++i) refused = sink.write(line.data(), line.size()) == 0;
    EXPECT_TRUE(refused);
    ASSERT_TRUE(sink.failure().has_value());
    EXPECT_STREQ(sink.failure()->what(), "cannot write to /dev/full: No space left on device");
    EXPECT_EQ(sink.write(line.data(), line.size()), 0u);
    EXPECT_THROW(sink.flush(), HostError);
  }
  close(fd);
}

TEST(FdSink, AFailedWholeWriteFailsTheSink) {
  const int fd = open("/dev/full", O_WRONLY);
  ASSERT_GE(fd, 0);
  {
    FdSink sink(fd, "/dev/full");
    const std::string block(2 * Buffer, 'x');
    EXPECT_EQ(sink.write("head", 4), 4u);  // buffered, and written first
    EXPECT_EQ(sink.writeWhole(block.data(), block.size()), 0u);
    ASSERT_TRUE(sink.failure().has_value());
    EXPECT_STREQ(sink.failure()->what(), "cannot write to /dev/full: No space left on device");
    EXPECT_EQ(sink.writeWhole(block.data(), block.size()), 0u);
    EXPECT_THROW(sink.flush(), HostError);
  }
  close(fd);
}

// Under any limit on the address space, zstd takes one worker thread, as
// each more reserves a stack, a malloc arena and its buffers; without one,
// more. (Where a limit's export fails depends on where the arenas land, so
// the rule is held here rather than at a limit's edge.)
TEST(ZstdCompressor, TakesOneWorkerUnderAnAddressSpaceLimit) {
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_AS, &saved), 0);
  if (saved.rlim_cur != RLIM_INFINITY || saved.rlim_max != RLIM_INFINITY)
    GTEST_SKIP() << "the tests run under an address space limit";
  if (ZstdCompressor().workers() == 0) GTEST_SKIP() << "libzstd is built without threads";
  EXPECT_EQ(ZstdCompressor().workers(), ZstdCompressor::Workers);
  rlimit limited = saved;
  limited.rlim_cur = RLIM_INFINITY - 1;  // a limit, and one that leaves the sanitizers room
  ASSERT_EQ(setrlimit(RLIMIT_AS, &limited), 0);
  const int workers = ZstdCompressor().workers();
  ASSERT_EQ(setrlimit(RLIMIT_AS, &saved), 0);
  EXPECT_EQ(workers, ZstdCompressor::WorkersWithinALimit);
}

}  // namespace
}  // namespace sepfmt::host
