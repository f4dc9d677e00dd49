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
  // False, and nothing stored, when the bytes do not fit.
  bool append(const void *data, std::size_t length) {
    if (!hasRoom(length)) return false;
    store(data, length);
    return true;
  }
  bool hasRoom(std::size_t length) const { return length <= static_cast<std::size_t>(end_ - at_); }
  // Stores bytes that hasRoom allowed. Pieces of one or two bytes
  // (separators, quotes, line ends) are stored in place, as any buffered
  // writer does: the first and the last byte, the same one for a single
  // byte; longer pieces with memcpy.
  void store(const void *data, std::size_t length) {
    const char *from = static_cast<const char *>(data);
    char *to = at_;
    at_ += length;
    if (length > 2) {
      std::memcpy(to, from, length);
    } else if (length != 0) {
      to[0] = from[0];
      to[length - 1] = from[length - 1];
    }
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
