// The destination of every writer in the benchmark: one buffer, allocated
// once and reused by each run, so no run pays for growing it.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>
#include <vector>

namespace sepfmt::bench {

class OutputBuffer {
 public:
  explicit OutputBuffer(std::size_t capacity) : bytes_(capacity) {}

  void clear() { used_ = 0; }
  // False, and nothing stored, when the bytes do not fit.
  bool append(const void *data, std::size_t length) {
    if (length > bytes_.size() - used_) return false;
    std::memcpy(bytes_.data() + used_, data, length);
    used_ += length;
    return true;
  }
  // Room for a writer that fills the buffer itself.
  char *data() { return bytes_.data(); }
  std::size_t capacity() const { return bytes_.size(); }
  void setUsed(std::size_t used) { used_ = used; }

  std::size_t size() const { return used_; }
  std::string_view view() const { return {bytes_.data(), used_}; }

 private:
  std::vector<char> bytes_;
  std::size_t used_ = 0;
};

}  // namespace sepfmt::bench
