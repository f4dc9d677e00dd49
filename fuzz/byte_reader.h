// Reads a fuzz input front to back. Past the end every read yields zeros, so
// any input, the empty one included, decodes to something complete, and a
// seed can be written by hand byte by byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace sepfmt::fuzz {

class ByteReader {
 public:
  ByteReader(const std::uint8_t *data, std::size_t size) : data_(data), size_(size) {}

  std::uint8_t u8() { return position_ < size_ ? data_[position_++] : 0; }
  std::uint16_t u16() {
    const std::uint16_t low = u8();
    return static_cast<std::uint16_t>(low | (u8() << 8));
  }
  std::uint32_t u32() {
    const std::uint32_t low = u16();
    return low | (std::uint32_t{u16()} << 16);
  }
  bool flag() { return (u8() & 1) != 0; }
  // A value below `bound` (bound > 0).
  std::uint32_t below(std::uint32_t bound) { return u8() % bound; }

  // `length` raw bytes (fewer when the input ends first).
  std::string bytes(std::size_t length) {
    const std::size_t available = size_ - position_;
    const std::size_t taken = length < available ? length : available;
    std::string out(reinterpret_cast<const char *>(data_ + position_), taken);
    position_ += taken;
    return out;
  }
  // Everything not read yet.
  std::string rest() { return bytes(size_ - position_); }

  bool atEnd() const { return position_ >= size_; }

 private:
  const std::uint8_t *data_;
  std::size_t size_;
  std::size_t position_ = 0;
};

}  // namespace sepfmt::fuzz
