// The file sink, whose own thread writes each full buffer: the descriptor
// gets every byte in order, whatever the sizes of the writes, and a failed
// write fails the sink with the system's words.
#include "host/output/fd_sink.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace sepfmt::host {
namespace {

constexpr std::size_t Buffer = FdSink::BufferSize;

struct WriteCase {
  const char *name;
  std::vector<std::size_t> sizes;  // of the writes, in turn
};

class FdSinkWrites : public testing::TestWithParam<WriteCase> {};

TEST_P(FdSinkWrites, EveryByteInOrder) {
  const std::string path = testing::TempDir() + "/sepfmt_fd_sink_" + GetParam().name;
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  std::string expected;
  {
    FdSink sink(fd, path);
    for (const std::size_t size : GetParam().sizes) {
      std::string piece(size, '\0');
      for (std::size_t i = 0; i < size; ++i)
        piece[i] = static_cast<char>('a' + (expected.size() + i) % 26);
      ASSERT_EQ(sink.write(piece.data(), piece.size()), size);
      expected += piece;
    }
    sink.flush();
    EXPECT_EQ(sink.bytesTaken(), expected.size());
  }
  close(fd);
  std::ostringstream written;
  written << std::ifstream(path, std::ios::binary).rdbuf();
  EXPECT_EQ(written.str(), expected);
  unlink(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(
    FdSink, FdSinkWrites,
    testing::Values(WriteCase{"nothing", {}}, WriteCase{"one_byte", {1}},
                    WriteCase{"a_buffer_exactly", {Buffer}},
                    WriteCase{"lines_over_many_buffers", std::vector<std::size_t>(20000, 93)},
                    WriteCase{"pieces_larger_than_both_buffers",
                              {7, 3 * Buffer + 5, 1, Buffer - 1}},
                    WriteCase{"around_the_buffer_edge", {Buffer - 1, 1, 1, Buffer, Buffer + 1}}),
    [](const testing::TestParamInfo<WriteCase> &info) { return std::string(info.param.name); });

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

}  // namespace
}  // namespace sepfmt::host
