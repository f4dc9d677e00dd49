/*
 * Converts a UTF-8 stream to another encoding with iconv and hands the result to the next sink.
 * take appends its bytes to pending_, and convert turns as much of that as it can, leaving a
 * character cut off at the end for the next call. Line, column and offset advance with the
 * converted input, so a failure can name the place. The first failure is kept and stops further
 * input; flush throws it, or else writes the converter's closing bytes and flushes the next sink.
 */
#include "host/output/encoding_sink.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace sepfmt::host {

namespace {

// The code point of the UTF-8 sequence at `at`, or -1 when it is none.
long decodeUtf8(const unsigned char *at, std::size_t left) {
  if (left == 0) return -1;
  const unsigned char lead = at[0];
  // The leading one bits of the first byte give the length. A continuation byte, or one from 0xF8
  // up, gives 0 and is refused below.
  int length = lead < 0x80         ? 1
               : (lead >> 5) == 6  ? 2
               : (lead >> 4) == 14 ? 3
               : (lead >> 3) == 30 ? 4
                                   : 0;
  if (length == 0 || static_cast<std::size_t>(length) > left) return -1;
  // The mask drops the length bits. For E2 82 AC, 0x7F >> 3 is 0x0F, which leaves 2; the next two
  // bytes add six bits each: 0x82, then 0x20AC.
  long code = length == 1 ? lead : lead & (0x7F >> length);
  for (int i = 1; i < length; ++i) {
    if ((at[i] & 0xC0) != 0x80) return -1;
    code = (code << 6) | (at[i] & 0x3F);
  }
  return code;
}

std::size_t utf8Length(unsigned char lead) {
  return lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 1;
}

[[noreturn]] void unknownEncoding(const std::string &encoding) {
  fail(ErrorKind::Usage, "unknown encoding \"" + encoding +
                             "\": iconv does not know it (iconv -l lists those it knows)");
}

// A whole text converted from its start, with the converter's closing
// bytes; nullopt when a character has no form in the encoding.
std::optional<std::string> convertWhole(iconv_t converter, std::string_view utf8) {
  // Puts the converter back in its initial state, since the same one is used for several texts and
  // must not carry over a shift or a mark already written.
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  char out[64];
  char *in = const_cast<char *>(utf8.data());
  std::size_t inLeft = utf8.size();
  char *to = out;
  std::size_t outLeft = sizeof out;
  // The second call adds the bytes that return a stateful encoding to its initial state. A result
  // longer than `out` also ends as nullopt.
  if (iconv(converter, &in, &inLeft, &to, &outLeft) == static_cast<std::size_t>(-1) ||
      iconv(converter, nullptr, nullptr, &to, &outLeft) == static_cast<std::size_t>(-1))
    return std::nullopt;
  return std::string(out, to);
}

}  // namespace

std::optional<std::string> byteOrderMarkIn(const std::string &encoding) {
  const iconv_t converter = iconv_open(encoding.c_str(), "UTF-8");
  if (converter == reinterpret_cast<iconv_t>(-1)) unknownEncoding(encoding);
  // A converter that begins every output with a mark of its own writes
  // more for one character than the second one adds.
  const std::optional<std::string> one = convertWhole(converter, "a");
  const std::optional<std::string> two = convertWhole(converter, "aa");
  std::optional<std::string> mark;
  // If "a" gives 4 bytes and "aa" gives 6, the second letter added 2 and the first came with 2
  // more, so the converter writes its own mark and none is to be added. With 2 and 4 bytes there
  // is no surplus, and the mark is converted like any character.
  if (one && two && one->size() > two->size() - one->size()) {
    mark = "";
  } else {
    mark = convertWhole(converter, Utf8ByteOrderMark);
  }
  iconv_close(converter);
  return mark;
}

EncodingSink::EncodingSink(const std::string &encoding, OutputSink &next)
    : encoding_(encoding), next_(next), converter_(iconv_open(encoding.c_str(), "UTF-8")) {
  // When this throws, the destructor does not run, so iconv_close is not called on the invalid
  // handle.
  if (converter_ == reinterpret_cast<iconv_t>(-1)) unknownEncoding(encoding);
}

EncodingSink::~EncodingSink() {
  iconv_close(converter_);
}

// The column counts characters, by skipping UTF-8 continuation bytes, while offset_ counts every
// input byte.
void EncodingSink::advancePosition(const char *data, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    const unsigned char byte = static_cast<unsigned char>(data[i]);
    if (byte == '\n') {
      ++line_;
      column_ = 1;
    } else if ((byte & 0xC0) != 0x80) {
      ++column_;
    }
  }
  offset_ += size;
}

void EncodingSink::reportUnconvertible(const char *at, std::size_t left) {
  // Tells the two causes of EILSEQ apart: bytes that are no UTF-8 sequence, and a character that
  // the target encoding lacks.
  const long code = decodeUtf8(reinterpret_cast<const unsigned char *>(at), left);
  char what[128];
  if (code < 0) {
    std::snprintf(what, sizeof what, "the byte 0x%02X, which is not UTF-8,",
                  static_cast<unsigned char>(at[0]));
  } else {
    const std::string character(at, utf8Length(static_cast<unsigned char>(at[0])));
    std::snprintf(what, sizeof what, "the character U+%04lX (%s)", code, character.c_str());
  }
  setFailure(ErrorKind::Encoding, std::string(what) + " at line " + std::to_string(line_) +
                                      ", column " + std::to_string(column_) + " (byte " +
                                      std::to_string(offset_ + 1) +
                                      " of the output) cannot be written in " + encoding_);
}

bool EncodingSink::pass(const char *data, std::size_t size) {
  // A short write counts as a failure, and the next sink's kind and words become this sink's own.
  if (next_.write(data, size) == size) return true;
  if (next_.failure()) setFailure(next_.failure()->kind(), next_.failure()->what());
  return false;
}

bool EncodingSink::convert() {
  char buffer[4096];
  char *in = pending_.data();
  std::size_t inLeft = pending_.size();
  while (inLeft > 0) {
    char *out = buffer;
    std::size_t outLeft = sizeof buffer;
    const char *start = in;
    const std::size_t result = iconv(converter_, &in, &inLeft, &out, &outLeft);
    // errno is saved at once, because the calls below may change it.
    const int error = result == static_cast<std::size_t>(-1) ? errno : 0;
    // What was converted before an error is counted and passed on first. The position then stands
    // at the offending character when it is reported. After E2BIG, a full buffer, the loop simply
    // goes round again.
    advancePosition(start, static_cast<std::size_t>(in - start));
    if (!pass(buffer, static_cast<std::size_t>(out - buffer))) return false;
    if (error == EILSEQ) {
      reportUnconvertible(in, inLeft);
      return false;
    }
    if (error == EINVAL) break;  // an incomplete character: wait for its rest
    if (error != 0 && error != E2BIG) {
      setFailure(ErrorKind::Encoding,
                 "cannot convert the output to " + encoding_ + ": " + std::strerror(error));
      return false;
    }
  }
  // Keeps just the unconverted tail, the start of a character whose other bytes come with a later
  // call.
  pending_.erase(0, pending_.size() - inLeft);
  return true;
}

std::size_t EncodingSink::take(const char *data, std::size_t size) {
  if (failure_) return 0;
  const std::size_t before = pending_.size();
  const unsigned long long offsetBefore = offset_;
  pending_.append(data, size);
  if (!convert()) {
    // The bytes of this call that were converted before the failure.
    const unsigned long long converted = offset_ - offsetBefore;
    // Bytes held over from earlier calls were already reported as taken, so they are subtracted.
    // With 2 held and 4 converted before the failure, 2 bytes of this call were consumed.
    const unsigned long long consumed = converted > before ? converted - before : 0;
    taken_ += consumed;
    return static_cast<std::size_t>(consumed);
  }
  taken_ += size;
  return size;
}

void EncodingSink::flush() {
  // convert leaves bytes behind without a failure only for an incomplete character, and at the end
  // its rest can no longer come.
  if (!failure_ && !pending_.empty()) {
    setFailure(ErrorKind::Encoding, "the output ends inside a UTF-8 character (byte " +
                                        std::to_string(offset_ + 1) + ")");
  }
  if (!failure_) {
    char buffer[64];
    char *out = buffer;
    std::size_t outLeft = sizeof buffer;
    // A stateful encoding may need closing bytes here; they must reach the next sink before it is
    // flushed.
    iconv(converter_, nullptr, nullptr, &out, &outLeft);
    pass(buffer, static_cast<std::size_t>(out - buffer));
  }
  if (failure_) throw *failure_;
  next_.flush();
}

}  // namespace sepfmt::host
