// The one writer of a field's bytes: the pending separator, then the value
// in the shape decided for it (the quote text, the formula guard, the text
// with its quotes doubled, the quote text again). The sink decides only when
// the bytes reach the host: a writeOutput call per piece, the job's line
// buffer, or the buffer's free room filled in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/field_shape.h"
#include "engine/job_output.h"
#include "engine/job_settings.h"

namespace sepfmt::engine {

// The free room of the line buffer, filled in place; the caller has made
// sure that the field fits.
class InPlaceSink {
 public:
  explicit InPlaceSink(char *to) : to_(to) {}
  [[gnu::always_inline]] std::uint16_t put(const char *data, std::size_t length) {
    copyBytes(to_, data, length);
    to_ += length;
    return StatusOk;
  }
  char *end() const { return to_; }

 private:
  char *to_;
};

// The text with every quote inside it doubled: each run up to and with a
// quote, then the quote once more.
template <typename Sink>
[[gnu::noinline]] std::uint16_t putDoubled(Sink &sink, const JobSettings &settings,
                                           const char *text, std::size_t length) {
  const char quote = settings.quote[0];
  std::size_t runStart = 0;
  for (std::size_t at = 0; at < length; at += characterWidth(settings, text + at, length - at)) {
    if (text[at] != quote) continue;
    std::uint16_t status = sink.put(text + runStart, at + 1 - runStart);
    if (status == StatusOk) status = sink.put(settings.quote.data(), 1);
    if (status != StatusOk) return status;
    runStart = at + 1;
  }
  return sink.put(text + runStart, length - runStart);
}

// The text, with every quote inside it doubled when `doubled` is set.
template <typename Sink>
[[gnu::always_inline]] inline std::uint16_t putText(Sink &sink, const JobSettings &settings,
                                                    bool doubled, const char *text,
                                                    std::size_t length) {
  if (!doubled) return sink.put(text, length);
  return putDoubled(sink, settings, text, length);
}

// The value alone, in its shape.
template <typename Sink>
[[gnu::always_inline]] inline std::uint16_t putValue(Sink &sink, const JobSettings &settings,
                                                     FieldShape shape, const char *text,
                                                     std::size_t length) {
  if (!shape.enclosed) return sink.put(text, length);
  const std::string_view quote = settings.quote;
  std::uint16_t status = sink.put(quote.data(), quote.size());
  if (status == StatusOk && shape.guarded) {
    status = putText(sink, settings, shape.doubled, &FormulaGuard, 1);
  }
  if (status == StatusOk) status = putText(sink, settings, shape.doubled, text, length);
  if (status != StatusOk) return status;
  return sink.put(quote.data(), quote.size());
}

// The most bytes the value can take in its shape.
inline std::size_t longestValue(const JobSettings &settings, FieldShape shape, std::size_t length) {
  if (!shape.enclosed) return length;
  const std::size_t guard = shape.guarded ? 2 : 0;
  return 2 * settings.quote.size() + guard + (shape.doubled ? 2 * length : length);
}

// The pending separator and the value, in whichever form the output takes.
inline std::uint16_t putField(JobOutput &output, const JobSettings &settings,
                              std::string_view pending, FieldShape shape, const char *text,
                              std::size_t length) {
  if (!output.joined()) {
    JobOutput::Pieces pieces(output);
    const std::uint16_t status = pieces.put(pending.data(), pending.size());
    if (status != StatusOk) return status;
    return putValue(pieces, settings, shape, text, length);
  }
  if (pending.size() + longestValue(settings, shape, length) <= output.room()) {
    InPlaceSink sink(output.end());
    sink.put(pending.data(), pending.size());
    putValue(sink, settings, shape, text, length);
    output.advance(static_cast<std::size_t>(sink.end() - output.end()));
    return StatusOk;
  }
  const std::uint16_t status = output.put(pending.data(), pending.size());
  if (status != StatusOk) return status;
  return putValue(output, settings, shape, text, length);
}

}  // namespace sepfmt::engine
