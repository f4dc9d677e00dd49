// A sink that converts the export from UTF-8 to another encoding with iconv
// and passes it on. A character the encoding cannot represent stops the
// export with its position; it is never dropped or replaced.
#pragma once

#include <iconv.h>

#include <optional>
#include <string>

#include "host/output/output_sink.h"

namespace sepfmt::host {

inline constexpr const char Utf8ByteOrderMark[] = "\xEF\xBB\xBF";  // U+FEFF

// The byte-order mark (U+FEFF) in `encoding`: its bytes; empty when
// iconv writes a mark of its own for the encoding (UTF-16, UTF-32); nullopt
// when the encoding has none. Throws HostError(ErrorKind::Usage) for an
// encoding iconv does not know.
std::optional<std::string> byteOrderMarkIn(const std::string &encoding);

class EncodingSink : public OutputSink {
 public:
  // Throws HostError(ErrorKind::Usage) for an encoding iconv does not know.
  EncodingSink(const std::string &encoding, OutputSink &next);
  ~EncodingSink() override;
  EncodingSink(const EncodingSink &) = delete;
  EncodingSink &operator=(const EncodingSink &) = delete;

  void flush() override;

 private:
  std::size_t take(const char *data, std::size_t size) override;
  // Converts pending_ as far as it goes; false on a failure.
  bool convert();
  void advancePosition(const char *data, std::size_t size);
  void reportUnconvertible(const char *at, std::size_t left);
  bool pass(const char *data, std::size_t size);

  std::string encoding_;
  OutputSink &next_;
  iconv_t converter_;
  std::string pending_;  // UTF-8 bytes not yet converted (an incomplete character)
  // Position in the UTF-8 text, for messages.
  unsigned long long offset_ = 0;
  unsigned long long line_ = 1;
  unsigned long long column_ = 1;
};

}  // namespace sepfmt::host
