// The destination of every writer in the benchmark: one buffer, allocated
// once and reused by each run, so no run pays for growing it.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

namespace sepfmt::bench {

class OutputBuffer {
 public:
  explicit OutputBuffer(std::size_t capacity)
      : storage_(new char[capacity]),
        begin_(storage_.get()),
        at_(storage_.get()),
        end_(storage_.get() + capacity) {}

  void clear() { at_ = begin_; }
  // False, and nothing stored, when the bytes do not fit. Pieces of one or
  // two bytes (separators, quotes, line ends) are stored in place, as any
  // buffered writer does, without a call of memcpy.
  bool append(const void *data, std::size_t length) {
    if (length > static_cast<std::size_t>(end_ - at_)) return false;
    const char *from = static_cast<const char *>(data);
    char *to = at_;
    at_ += length;
    switch (length) {
      case 0:
        break;
      case 1:
        to[0] = from[0];
        break;
      case 2:
        to[0] = from[0];
        to[1] = from[1];
        break;
      default:
        std::memcpy(to, from, length);
    }
    return true;
  }
  // Room for a writer that fills the buffer itself.
  char *data() { return begin_; }
  std::size_t capacity() const { return static_cast<std::size_t>(end_ - begin_); }
  void setUsed(std::size_t used) { at_ = begin_ + used; }

  std::size_t size() const { return static_cast<std::size_t>(at_ - begin_); }
  std::string_view view() const { return {begin_, size()}; }

 private:
  std::unique_ptr<char[]> storage_;
  char *begin_;
  char *at_;
  char *end_;
};

}  // namespace sepfmt::bench
