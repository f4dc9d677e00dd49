// The floor of the end-to-end export: the bench table's CSV data file to
// the bytes sepfmt-export writes of it (texts quoted, numbers with two
// decimals, CR LF line ends), by a program that does nothing else. Each
// thread takes one byte range of the file (cut at a line start), parses
// its lines, formats them into a buffer of its own in one pass, and writes
// the buffer when the ranges before it are written.
//
//   sepfmt_floor_export DATA_FILE OUT_FILE [THREADS]
//
// Without THREADS, one per core it may run on. The data file has a header
// line, and no value holds a comma, a quote or a line break (see
// bench/synthetic_table.cpp); a line it cannot read ends it with exit 1.
#include <fcntl.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

[[noreturn]] void fail(const char *what) {
  std::fprintf(stderr, "sepfmt_floor_export: %s\n", what);
  std::exit(1);
}

void putText(std::string &out, std::string_view text) {
  out += '"';
  for (const char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

void putInteger(std::string &out, std::string_view text) {
  std::int64_t value = 0;
  if (std::from_chars(text.data(), text.data() + text.size(), value).ptr !=
      text.data() + text.size())
    fail("not a whole number");
  char digits[24];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

// A decimal, rounded half away from zero to two places.
void putCents(std::string &out, std::string_view text) {
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) text.remove_prefix(1);
  std::int64_t cents = 0;
  std::size_t at = 0;
  for (; at < text.size() && text[at] != '.'; ++at) {
    if (text[at] < '0' || text[at] > '9') fail("not a number");
    cents = cents * 10 + (text[at] - '0');
  }
  int places = 0;
  bool roundUp = false;
  for (++at; at < text.size(); ++at, ++places) {
    if (text[at] < '0' || text[at] > '9') fail("not a number");
    if (places < 2) cents = cents * 10 + (text[at] - '0');
    if (places == 2) roundUp = text[at] >= '5';
  }
  for (; places < 2; ++places) cents *= 10;
  if (roundUp) ++cents;
  if (negative && cents != 0) out += '-';
  char digits[24];
  char *end = std::to_chars(digits, digits + sizeof digits, cents / 100).ptr;
  *end++ = '.';
  *end++ = static_cast<char>('0' + cents % 100 / 10);
  *end++ = static_cast<char>('0' + cents % 10);
  out.append(digits, end);
}

// yyyy-MM-dd, checked and written again.
void putDate(std::string &out, std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') fail("not a date");
  int year = 0, month = 0, day = 0;
  std::from_chars(text.data(), text.data() + 4, year);
  std::from_chars(text.data() + 5, text.data() + 7, month);
  std::from_chars(text.data() + 8, text.data() + 10, day);
  if (month < 1 || month > 12 || day < 1 || day > 31) fail("not a date");
  char digits[10] = {static_cast<char>('0' + year / 1000),
                     static_cast<char>('0' + year / 100 % 10),
                     static_cast<char>('0' + year / 10 % 10),
                     static_cast<char>('0' + year % 10),
                     '-',
                     static_cast<char>('0' + month / 10),
                     static_cast<char>('0' + month % 10),
                     '-',
                     static_cast<char>('0' + day / 10),
                     static_cast<char>('0' + day % 10)};
  out.append(digits, sizeof digits);
}

void exportLine(std::string &out, std::string_view line) {
  std::string_view fields[8];
  std::size_t count = 0;
  for (std::size_t start = 0;;) {
    const std::size_t comma = line.find(',', start);
    if (count == 8) fail("a line with more than 8 fields");
    fields[count++] = line.substr(start, comma - start);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  if (count != 8) fail("a line with fewer than 8 fields");
  putText(out, fields[0]);
  out += ',';
  putText(out, fields[1]);
  out += ',';
  putText(out, fields[2]);
  out += ',';
  putInteger(out, fields[3]);
  out += ',';
  putCents(out, fields[4]);
  out += ',';
  putCents(out, fields[5]);
  out += ',';
  putDate(out, fields[6]);
  out += ',';
  out += fields[7];
  out += "\r\n";
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 3) fail("usage: sepfmt_floor_export DATA_FILE OUT_FILE [THREADS]");
  unsigned threads = 0;
  if (argc > 3) threads = static_cast<unsigned>(std::atoi(argv[3]));
  if (threads == 0) {
    cpu_set_t cores;
    threads = sched_getaffinity(0, sizeof cores, &cores) == 0 ? CPU_COUNT(&cores) : 1;
  }
  const int in = open(argv[1], O_RDONLY);
  if (in < 0) fail("cannot open the data file");
  struct stat info {};
  fstat(in, &info);
  const auto size = static_cast<std::size_t>(info.st_size);
  const char *data =
      size == 0 ? ""
                : static_cast<const char *>(mmap(nullptr, size, PROT_READ, MAP_PRIVATE, in, 0));
  if (data == MAP_FAILED) fail("cannot map the data file");
  const int out = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (out < 0) fail("cannot open the output file");
  const char *header = static_cast<const char *>(std::memchr(data, '\n', size));
  const std::size_t first = header == nullptr ? size : static_cast<std::size_t>(header - data) + 1;

  // A range starts at the first line start at or after its share.
  const auto lineStart = [&](std::size_t at) {
    if (at <= first) return first;
    if (at >= size) return size;
    const void *feed = std::memchr(data + at - 1, '\n', size - at + 1);
    return feed == nullptr ? size
                           : static_cast<std::size_t>(static_cast<const char *>(feed) - data) + 1;
  };
  std::mutex mutex;
  std::condition_variable turn;
  unsigned written = 0;
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      const std::size_t from = lineStart(first + (size - first) * t / threads);
      const std::size_t to = lineStart(first + (size - first) * (t + 1) / threads);
      std::string buffer;
      buffer.reserve((to - from) * 5 / 4 + 64);
      for (std::size_t at = from; at < to;) {
        const void *feed = std::memchr(data + at, '\n', to - at);
        const std::size_t end =
            feed == nullptr ? to : static_cast<std::size_t>(static_cast<const char *>(feed) - data);
        exportLine(buffer, std::string_view(data + at, end - at));
        at = end + 1;
      }
      std::unique_lock lock(mutex);
      turn.wait(lock, [&] { return written == t; });
      for (std::size_t done = 0; done < buffer.size();) {
        const ssize_t n = write(out, buffer.data() + done, buffer.size() - done);
        if (n <= 0) fail("cannot write the output file");
        done += static_cast<std::size_t>(n);
      }
      ++written;
      turn.notify_all();
    });
  }
  for (std::thread &worker : workers) worker.join();
  if (close(out) != 0) fail("cannot write the output file");
  return 0;
}
