// How the writers hand a job's bytes to the host. By default every piece of
// a line (line start, separator, quote, value, line end) is one writeOutput
// call of its own. A host that asks for joined writes gets the pieces joined
// in a buffer of the instance and handed over in few calls: when the buffer
// is full, and before every entry point of the job returns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "sepfmt/rpx.h"

namespace sepfmt::engine {

// The most bytes one writeOutput call can confirm with its 16-bit count.
inline constexpr std::size_t MaxWriteLength = 0xFFFF;
// Room of the line buffer, and so the most bytes of one joined hand-over:
// many lines per call in a grid, and a buffer that stays in the nearest cache.
inline constexpr std::size_t LineBufferSize = 4 * 1024;
static_assert(LineBufferSize <= MaxWriteLength);
// Bytes past the line buffer's room that the writers may read and write
// past a value they copy: whole-word tests, the comma rule's room.
inline constexpr std::size_t LineBufferSlack = 32;

// Copies bytes between places that do not overlap. Most values are short:
// up to 32 bytes go by two overlapping loads and stores of the widest size
// that fits, without a library call.
[[gnu::always_inline]] inline void copyBytes(char *to, const char *from, std::size_t length) {
  const auto pair = [&](auto word) {
    std::memcpy(&word, from, sizeof word);
    decltype(word) last;
    std::memcpy(&last, from + length - sizeof word, sizeof word);
    std::memcpy(to, &word, sizeof word);
    std::memcpy(to + length - sizeof word, &last, sizeof word);
  };
  struct Sixteen {
    char bytes[16];
  };
  if (length >= 8) {
    if (length <= 16) {
      pair(std::uint64_t{});
    } else if (length <= 32) {
      pair(Sixteen{});
    } else {
      std::memcpy(to, from, length);
    }
  } else if (length >= 4) {
    pair(std::uint32_t{});
  } else if (length >= 2) {
    pair(std::uint16_t{});
  } else if (length == 1) {
    *to = *from;
  }
}

// Moves bytes between places that may overlap: copyBytes reads every byte
// of up to 32 before it stores one.
inline void moveBytes(char *to, const char *from, std::size_t length) {
  if (length <= 32) {
    copyBytes(to, from, length);
  } else {
    std::memmove(to, from, length);
  }
}

class JobOutput {
 public:
  // Piece by piece: one writeOutput call per piece, its written count
  // checked. Taken once for the pieces of a field, so the callback is
  // looked up once for them.
  class Pieces {
   public:
    explicit Pieces(const JobOutput &output) : write_(output.write_), context_(output.context_) {}

    // A piece of more than MaxWriteLength bytes could not be confirmed
    // written: StatusShortWrite, nothing of it handed over.
    std::uint16_t put(const char *data, std::size_t length) const {
      if (length > MaxWriteLength) return StatusShortWrite;
      if (write_ == nullptr) return StatusNullPointer;
      std::uint16_t written = 0;
      const std::uint16_t status =
          write_(context_, static_cast<std::uint32_t>(length), &written, data);
      if (status != StatusOk) return status;
      return written == length ? StatusOk : StatusShortWrite;
    }

   private:
    RpxWriteOutput write_;
    void *context_;
  };

  JobOutput() = default;
  JobOutput(const JobOutput &) = delete;
  JobOutput &operator=(const JobOutput &) = delete;
  ~JobOutput();

  // A new job's write callback and context; pieces go out one by one.
  void bind(const JobServices *job);
  // Joins the pieces when the job's record is large enough to hold the
  // request, asks for it and has a write callback. The buffer is allocated by the instance's first
  // such job and kept until the instance goes; when the heap refuses it, the
  // answer is StatusNoMemory and the pieces go out one by one.
  std::uint16_t joinIfAsked(const JobServices *job);
  bool joined() const { return joined_; }

  // One piece: one writeOutput call, or appended to the buffer. A piece of
  // more than MaxWriteLength bytes answers StatusShortWrite, nothing of it
  // handed over.
  std::uint16_t put(const char *data, std::size_t length) {
    if (!joined_) return Pieces(*this).put(data, length);
    if (length > room()) return appendLong(data, length);
    copyBytes(end(), data, length);
    used_ += length;
    return StatusOk;
  }
  // Joined writes only: the free room at the end of the buffer, filled in
  // place and then claimed by advance.
  std::size_t room() const { return LineBufferSize - used_; }
  char *end() { return buffer_ + used_; }
  void advance(std::size_t length) { used_ += length; }

  // At the end of an entry point: hands over what the buffer holds. A
  // failure of the entry point stays its result; otherwise the hand-over's
  // status is.
  std::uint16_t handOver(std::uint16_t status) {
    if (used_ == 0) return status;
    const std::uint16_t handed = flush();
    return status != StatusOk ? status : handed;
  }

 private:
  // Hands over the buffer; its bytes are gone whatever the host answers.
  std::uint16_t flush();
  // A piece larger than the room left: filled up and handed over in turn.
  [[gnu::noinline]] std::uint16_t appendLong(const char *data, std::size_t length);

  RpxWriteOutput write_ = nullptr;
  void *context_ = nullptr;
  char *buffer_ = nullptr;
  std::size_t used_ = 0;
  bool joined_ = false;
};

}  // namespace sepfmt::engine
