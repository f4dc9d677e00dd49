#include "platform/formatted_output.h"

#include <cstdarg>
#include <cstdint>

namespace sepfmt::platform {
namespace {

// The platform's wsprintf writes at most this many bytes, NUL included.
constexpr int OutputLimit = 1024;

// Appends to the buffer without ever passing the output limit.
class BoundedWriter {
 public:
  explicit BoundedWriter(char *buffer) : buffer_(buffer) {}

  void put(char c) {
    if (length_ < OutputLimit - 1) buffer_[length_++] = c;
  }
  void repeat(char c, int count) {
    for (int i = 0; i < count; ++i) put(c);
  }
  int finish() {
    buffer_[length_] = '\0';
    return length_;
  }

 private:
  char *buffer_;
  int length_ = 0;
};

struct Conversion {
  bool leftAlign = false;
  bool zeroPad = false;
  int width = 0;
};

// Writes `body` of `length` bytes padded to the field width; `sign` (or 0)
// goes before zero padding.
void writeField(BoundedWriter &out, const Conversion &spec, char sign, const char *body,
                int length) {
  const int used = length + (sign != '\0' ? 1 : 0);
  const int padding = spec.width > used ? spec.width - used : 0;
  if (!spec.leftAlign && !spec.zeroPad) out.repeat(' ', padding);
  if (sign != '\0') out.put(sign);
  if (!spec.leftAlign && spec.zeroPad) out.repeat('0', padding);
  for (int i = 0; i < length; ++i) out.put(body[i]);
  if (spec.leftAlign) out.repeat(' ', padding);
}

void writeDecimal(BoundedWriter &out, const Conversion &spec, std::int16_t value) {
  char digits[8];
  int count = 0;
  // Widen first so that -32768 has a positive magnitude.
  std::int32_t magnitude = value < 0 ? -static_cast<std::int32_t>(value) : value;
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  char body[8];
  for (int i = 0; i < count; ++i) body[i] = digits[count - 1 - i];
  writeField(out, spec, value < 0 ? '-' : '\0', body, count);
}

void writeText(BoundedWriter &out, const Conversion &spec, const char *text) {
  if (text == nullptr) text = "(null)";
  int length = 0;
  while (text[length] != '\0' && length < OutputLimit) ++length;
  writeField(out, spec, '\0', text, length);
}

}  // namespace

// Understands "%d" (16-bit), "%s", "%%", the '-' and '0' flags and a field
// width; any other conversion is copied as it stands. Like the platform's, it
// writes at most OutputLimit bytes with the NUL, so a field width or a text of
// any length cannot run past that; the buffer must hold what the format needs.
int wsprintf(char *buffer, const char *format, ...) {
  BoundedWriter out(buffer);
  std::va_list args;
  va_start(args, format);
  for (const char *p = format; *p != '\0'; ++p) {
    if (*p != '%') {
      out.put(*p);
      continue;
    }
    const char *start = p++;
    Conversion spec;
    for (; *p == '-' || *p == '0'; ++p) {
      if (*p == '-') {
        spec.leftAlign = true;
      } else {
        spec.zeroPad = true;
      }
    }
    for (; *p >= '0' && *p <= '9'; ++p) {
      if (spec.width < OutputLimit) spec.width = spec.width * 10 + (*p - '0');
    }
    if (*p == 'd' || *p == 'i') {
      writeDecimal(out, spec, static_cast<std::int16_t>(va_arg(args, int)));
    } else if (*p == 's') {
      writeText(out, spec, va_arg(args, const char *));
    } else if (*p == '%') {
      out.put('%');
    } else {
      for (const char *q = start; q < p; ++q) out.put(*q);
      if (*p == '\0') break;
      out.put(*p);
    }
  }
  va_end(args);
  return out.finish();
}

}  // namespace sepfmt::platform
