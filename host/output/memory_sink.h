// A sink that keeps the bytes in memory, in a buffer that grows as needed
// and keeps its storage when cleared, so that a reused sink stops
// allocating once it has held its largest output.
#pragma once

#include <memory>
#include <string_view>

#include "host/output/output_sink.h"

namespace sepfmt::host {

class MemorySink : public OutputSink {
 public:
  MemorySink() { grow(InitialSize); }

  void flush() override {}
  std::string_view contents() const {
    return {storage_.get(), static_cast<std::size_t>(bufferNext() - storage_.get())};
  }
  // Drops the bytes taken so far; the buffer stays.
  void clear() {
    setBuffer(storage_.get(), storage_.get() + capacity_);
    taken_ = 0;
  }

 private:
  static constexpr std::size_t InitialSize = 64 * 1024;

  std::size_t take(const char *data, std::size_t size) override {
    grow(contents().size() + size + 1);  // write() keeps one byte of room free
    return write(data, size);
  }
  void grow(std::size_t needed) {
    if (needed <= capacity_) return;
    std::size_t capacity = capacity_ == 0 ? InitialSize : capacity_;
    while (capacity < needed) capacity *= 2;
    const std::size_t used = storage_ ? contents().size() : 0;
    auto storage = std::make_unique<char[]>(capacity);
    if (used != 0) std::memcpy(storage.get(), storage_.get(), used);
    storage_ = std::move(storage);
    capacity_ = capacity;
    setBuffer(storage_.get() + used, storage_.get() + capacity_);
  }

  std::unique_ptr<char[]> storage_;
  std::size_t capacity_ = 0;
};

}  // namespace sepfmt::host
