#include "engine/reader_form.h"

#include <cstring>

#include "engine/job_output.h"
#include "platform/code_page.h"
#include "platform/heap.h"

namespace sepfmt::engine {
namespace {

constexpr char FormulaGuard[] = "'";

// A spreadsheet runs a cell that begins with one of these as a formula.
bool beginsFormula(const char *text, std::size_t length) {
  if (length == 0) return false;
  switch (text[0]) {
    case '=':
    case '+':
    case '-':
    case '@':
    case '\t':
    case '\r':
      return true;
    default:
      return false;
  }
}

// Separators and quotes are most often one byte, compared without a call.
inline bool beginsWith(const char *text, std::size_t length, const char *piece,
                       std::size_t pieceLength) {
  if (pieceLength == 1) return length != 0 && text[0] == piece[0];
  return pieceLength != 0 && pieceLength <= length && text[0] == piece[0] &&
         std::memcmp(text, piece, pieceLength) == 0;
}

// Bytes to the next character: two for a double-byte character of the code
// page, so that a trail byte is never taken for a separator or a quote.
std::size_t characterWidth(const ExportFormat &format, const char *at, std::size_t left) {
  return format.textByCharacter && left > 1 &&
                 platform::IsDBCSLeadByte(static_cast<std::uint8_t>(*at))
             ? 2
             : 1;
}

// A value that holds a CR, a LF, the separator text or the quote text
// cannot stand bare between two separators.
bool needsEnclosing(const ExportFormat &format, const char *text, std::size_t length) {
  for (std::size_t at = 0; at < length; at += characterWidth(format, text + at, length - at)) {
    const char byte = text[at];
    if (byte == '\r' || byte == '\n' ||
        beginsWith(text + at, length - at, format.separator, format.separatorLength) ||
        beginsWith(text + at, length - at, format.quote, format.quoteLength)) {
      return true;
    }
  }
  return false;
}

// The text with every quote text in it doubled: each run up to and with a
// quote text, then that quote text once more.
std::uint16_t putDoubled(ExportFormat &format, const char *text, std::size_t length) {
  std::size_t runStart = 0;
  for (std::size_t at = 0; at < length;) {
    if (!beginsWith(text + at, length - at, format.quote, format.quoteLength)) {
      at += characterWidth(format, text + at, length - at);
      continue;
    }
    at += format.quoteLength;
    std::uint16_t status = format.output.put(text + runStart, at - runStart);
    if (status == StatusOk) status = format.output.put(format.quote, format.quoteLength);
    if (status != StatusOk) return status;
    runStart = at;
  }
  return format.output.put(text + runStart, length - runStart);
}

// Sixteen bytes at a time, by the compiler's vector types: each byte of a
// comparison is all ones where the bytes are equal.
// Both are kept in registers: a block is made from and read as two words
// without a trip through memory.
using Bytes16 = std::uint8_t __attribute__((vector_size(16)));
using Words2 = std::uint64_t __attribute__((vector_size(16)));

inline Bytes16 splat(std::uint8_t byte) {
  return Bytes16{} + byte;
}

inline bool anySet(Bytes16 bytes) {
  const auto words = reinterpret_cast<Words2>(bytes);
  return (words[0] | words[1]) != 0;
}

// What a value holds that decides its written form: the quote's first byte,
// and any byte that may mean the value must be enclosed (a CR, a LF, the
// first byte of the separator or of the quote).
struct FoundBytes {
  bool quote = false;
  bool framing = false;
};

// One pass over the text, sixteen bytes at a time: the last block overlaps
// the one before it, and a text shorter than sixteen bytes is taken in
// overlapping halves, the block's other bytes NUL (which no byte looked for
// is). Every byte is looked at, none outside the text is read.
template <bool Framing>
inline FoundBytes findBytes(const char *text, std::size_t length, std::uint8_t quoteByte,
                            std::uint8_t separatorByte) {
  const Bytes16 quote = splat(quoteByte);
  const Bytes16 separator = splat(separatorByte);
  const Bytes16 cr = splat('\r');
  const Bytes16 lf = splat('\n');
  Bytes16 quotes{};
  Bytes16 framing{};
  const auto add = [&](Bytes16 block) {
    const Bytes16 isQuote = block == quote;
    quotes |= isQuote;
    if (Framing) framing |= isQuote | (block == separator) | (block == cr) | (block == lf);
  };
  const auto load = [text](std::size_t at, auto word) {
    std::memcpy(&word, text + at, sizeof word);
    return static_cast<std::uint64_t>(word);
  };
  const auto fromHalves = [](std::uint64_t low, std::uint64_t high) {
    return reinterpret_cast<Bytes16>(Words2{low, high});
  };
  if (length >= 16) {
    std::size_t at = 0;
    for (; at + 16 <= length; at += 16) {
      Bytes16 block;
      std::memcpy(&block, text + at, sizeof block);
      add(block);
    }
    if (at != length) {
      Bytes16 block;
      std::memcpy(&block, text + length - 16, sizeof block);
      add(block);
    }
  } else if (length >= 8) {
    add(fromHalves(load(0, std::uint64_t{}), load(length - 8, std::uint64_t{})));
  } else if (length >= 4) {
    add(fromHalves(load(0, std::uint32_t{}) | load(length - 4, std::uint32_t{}) << 32, 0));
  } else if (length >= 2) {
    add(fromHalves(load(0, std::uint16_t{}) | load(length - 2, std::uint16_t{}) << 16, 0));
  } else if (length == 1) {
    add(fromHalves(load(0, std::uint8_t{}), 0));
  }
  // A quote is one of the framing bytes: without those, there is none.
  if (!Framing) return {anySet(quotes), false};
  const bool framed = anySet(framing);
  return {framed && anySet(quotes), framed};
}

// A separator or quote of several bytes whose first byte was found: whether
// the value holds a CR, a LF, the whole separator or the whole quote.
[[gnu::noinline]] bool needsEnclosingExactly(const ExportFormat &format, const char *text,
                                             std::size_t length) {
  for (std::size_t at = 0; at < length; ++at) {
    const char byte = text[at];
    if (byte == '\r' || byte == '\n' ||
        beginsWith(text + at, length - at, format.separator, format.separatorLength) ||
        beginsWith(text + at, length - at, format.quote, format.quoteLength)) {
      return true;
    }
  }
  return false;
}

// The text copied to `to` with every quote text doubled, for a text that
// holds the quote's first byte; the end of the copy. A quote of one byte is
// doubled while copying byte by byte.
[[gnu::noinline]] char *copyDoubled(char *to, const char *text, std::size_t length,
                                    const char *quote, std::size_t quoteLength) {
  if (quoteLength == 1) {
    for (std::size_t at = 0; at < length; ++at) {
      const char byte = text[at];
      *to++ = byte;
      if (byte == quote[0]) *to++ = quote[0];
    }
    return to;
  }
  const char *const end = text + length;
  const char *run = text;
  for (const char *at = text; at < end;) {
    const void *found = std::memchr(at, quote[0], static_cast<std::size_t>(end - at));
    if (found == nullptr) break;
    at = static_cast<const char *>(found);
    if (!beginsWith(at, static_cast<std::size_t>(end - at), quote, quoteLength)) {
      ++at;
      continue;
    }
    at += quoteLength;
    std::memcpy(to, run, static_cast<std::size_t>(at - run));
    to += at - run;
    std::memcpy(to, quote, quoteLength);
    to += quoteLength;
    run = at;
  }
  copyBytes(to, run, static_cast<std::size_t>(end - run));
  return to + (end - run);
}

// What the text holds that decides its form, under standard quoting.
inline FoundBytes foundIn(const ExportFormat &format, bool textKind, const char *text,
                          std::size_t length) {
  const auto quoteByte =
      static_cast<std::uint8_t>(format.quoteLength != 0 ? format.quote[0] : '\n');
  const auto separatorByte =
      static_cast<std::uint8_t>(format.separatorLength != 0 ? format.separator[0] : '\n');
  return textKind ? findBytes<false>(text, length, quoteByte, separatorByte)
                  : findBytes<true>(text, length, quoteByte, separatorByte);
}

// Joined writes, in place: the field from `to` on, enclosed or not, its
// quote texts doubled when it holds any; the end of the field.
inline char *writeInPlace(const ExportFormat &format, char *to, bool enclosed, bool guarded,
                          bool doubled, const char *text, std::size_t length) {
  const std::size_t quoteLength = format.quoteLength;
  copyFraming(to, format.pendingSeparator, format.pendingSeparatorLength);
  to += format.pendingSeparatorLength;
  if (!enclosed) {
    copyBytes(to, text, length);
    return to + length;
  }
  copyFraming(to, format.quote, quoteLength);
  to += quoteLength;
  if (guarded) *to++ = FormulaGuard[0];
  if (doubled) {
    to = copyDoubled(to, text, length, format.quote, quoteLength);
  } else {
    copyBytes(to, text, length);
    to += length;
  }
  copyFraming(to, format.quote, quoteLength);
  return to + quoteLength;
}

// In place, for a value that holds a quote text to double, or the first
// byte of a separator or quote of several bytes.
[[gnu::noinline]] std::uint16_t putInPlaceExactly(ExportFormat &format, bool textKind, bool guarded,
                                                  FoundBytes found, const char *text,
                                                  std::size_t length) {
  const bool enclosed =
      textKind || guarded ||
      (found.framing && ((format.separatorLength <= 1 && format.quoteLength <= 1) ||
                         needsEnclosingExactly(format, text, length)));
  char *const start = format.output.end();
  char *const end = writeInPlace(format, start, enclosed, guarded,
                                 found.quote && format.quoteLength != 0, text, length);
  format.output.advance(static_cast<std::size_t>(end - start));
  return StatusOk;
}

// Piece by piece, or a field longer than the buffer's room.
[[gnu::noinline]] std::uint16_t putInPieces(ExportFormat &format, bool textKind, bool standard,
                                            bool guarded, const char *text, std::size_t length) {
  const bool enclosed = textKind || guarded || (standard && needsEnclosing(format, text, length));
  JobOutput &output = format.output;
  std::uint16_t status = output.put(format.pendingSeparator, format.pendingSeparatorLength);
  if (status != StatusOk) return status;
  if (!enclosed) return output.put(text, length);

  status = output.put(format.quote, format.quoteLength);
  if (status == StatusOk && guarded) status = output.put(FormulaGuard, sizeof FormulaGuard - 1);
  if (status != StatusOk) return status;
  status = standard ? putDoubled(format, text, length) : output.put(text, length);
  if (status != StatusOk) return status;
  return output.put(format.quote, format.quoteLength);
}

}  // namespace

std::uint16_t putReaderForm(ExportFormat &format, std::uint16_t kind, const char *text,
                            std::size_t length) {
  const bool standard = (format.readerForms & RPX_OPTION_STANDARD_QUOTING) != 0;
  const bool guarded = (format.readerForms & RPX_OPTION_FORMULA_GUARD) != 0 &&
                       isGuardedKind(kind) && beginsFormula(text, length);
  const bool textKind = isTextKind(kind);
  // Joined writes under a code page of single bytes, when the buffer has
  // room for the longest form the field can take (doubling at most doubles
  // the text): the whole field in place.
  JobOutput &output = format.output;
  const std::size_t longest =
      format.pendingSeparatorLength + 2 * format.quoteLength + 1 + 2 * length;
  if (output.joined() && !format.textByCharacter && longest <= output.room()) {
    const FoundBytes found = standard ? foundIn(format, textKind, text, length) : FoundBytes{};
    const bool multiByte = format.separatorLength > 1 || format.quoteLength > 1;
    if ((found.quote && format.quoteLength != 0) || (found.framing && multiByte)) {
      return putInPlaceExactly(format, textKind, guarded, found, text, length);
    }
    char *const start = output.end();
    char *const end = writeInPlace(format, start, textKind || guarded || found.framing, guarded,
                                   false, text, length);
    output.advance(static_cast<std::size_t>(end - start));
    return StatusOk;
  }
  return putInPieces(format, textKind, standard, guarded, text, length);
}

JoinedValue::JoinedValue(ExportFormat &format, const FormattedText *value) {
  const bool lone = value == nullptr || (value->part1 == nullptr && value->part2 == nullptr &&
                                         value->part4 == nullptr && value->part5 == nullptr);
  if (lone) {
    text = value != nullptr && value->text != nullptr ? value->text : "";
    length = std::strlen(text);
    return;
  }
  std::size_t used = 0;
  for (const char *part : {value->part1, value->part2, value->text, value->part4, value->part5}) {
    if (part == nullptr) continue;
    const std::size_t partLength = std::strlen(part);
    if (partLength > StackRoom - used) {
      status = format.joinFormattedText(value, false, &onHeap_, &length);
      text = onHeap_;
      return;
    }
    std::memcpy(onStack_ + used, part, partLength);
    used += partLength;
  }
  text = onStack_;
  length = used;
}

JoinedValue::~JoinedValue() {
  platform::heapFree(onHeap_);
}

}  // namespace sepfmt::engine
