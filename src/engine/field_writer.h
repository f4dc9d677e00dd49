// Where a field's bytes are decided and written: the shape of a value
// (shapeOf: bare or enclosed in the quote text, with the formula guard, with
// its quotes doubled, leaving its line empty) and putField, the one writer of
// a field's bytes (the pending separator, then the value in that shape), for
// every form. A job's form (FieldForm, fixed at its start) lets the compiler
// leave out of putField what the job never does. The output decides only
// when the bytes reach the host: a writeOutput call per piece, or the job's
// line buffer, whose free room a value that fits is written into in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "engine/byte_search.h"
#include "engine/comma_rule.h"
#include "engine/job_output.h"
#include "engine/job_settings.h"
#include "engine/value_kinds.h"

namespace sepfmt::engine {

// Written in front of a value that a spreadsheet would run as a formula.
inline constexpr char FormulaGuard = '\'';

// Where the value comes from: a field, whose number kinds follow the comma
// rule, or a grid cell, written as formatted.
enum class ValuePath : std::uint8_t { Field, Cell };

// What the job's settings, a value's kind and its path decide of its shape,
// before its text is known; fixed for a field for the whole job.
struct ShapeRule {
  bool textKind = false;           // a text: always enclosed, and a NULL when it has no text
  bool guardable = false;          // the formula guard looks at its first byte
  bool separatorEncloses = false;  // usual form: a field's number holding the separator
  bool emptyField = false;         // the empty grid cell of the usual form: the separator alone
};

inline ShapeRule shapeRuleOf(const JobSettings &settings, std::uint16_t kind, ValuePath path) {
  ShapeRule rule;
  rule.textKind = isTextKind(kind);
  // The formula guard looks at the texts, kind 8 and kinds from 12 up.
  rule.guardable = settings.formulaGuard && !isNumericKind(kind) && !isDateKind(kind);
  rule.separatorEncloses =
      !settings.standardQuoting && path == ValuePath::Field && isNumericKind(kind);
  return rule;
}

// The empty grid cell: the separator alone; under standard quoting an empty
// value, which may begin a line.
inline ShapeRule emptyFieldRule(const JobSettings &settings) {
  ShapeRule rule = shapeRuleOf(settings, RPX_KIND_OTHER, ValuePath::Cell);
  rule.emptyField = !settings.standardQuoting;
  return rule;
}

// What a job's field writes are, fixed at its start. General decides every
// choice from the settings at each field. The joined forms are the joined
// writes without the formula guard, of the usual form and of standard
// quoting where bytes are characters and a quote is set; the pieces form is
// the usual form piece by piece, without the guard. In them putField is
// compiled without the choices that the form rules out.
enum class FieldForm : std::uint8_t { General, JoinedUsual, JoinedStandard, PiecesUsual };

inline FieldForm fieldFormOf(const JobSettings &settings, bool joined) {
  if (!joined) return settings.readerForm() ? FieldForm::General : FieldForm::PiecesUsual;
  if (settings.formulaGuard) return FieldForm::General;
  if (!settings.standardQuoting) return FieldForm::JoinedUsual;
  if (settings.textByCharacter || settings.quote.empty()) return FieldForm::General;
  return FieldForm::JoinedStandard;
}

struct FieldShape {
  bool enclosed = false;
  bool guarded = false;
  bool doubled = false;
  // Under standard quoting: the value is empty, bare and first on a line that
  // has nothing before it, so the line still reads as empty.
  bool leavesLineEmpty = false;
};

// A value as the writer takes it: its text, and whether the host gave no
// text at all (a NULL under standard quoting, written bare).
struct ValueText {
  const char *text;
  std::size_t length;
  bool absent = false;
};

// The line as the writers leave it: the text in front of the next field
// (the line start, or the separator once a field is written) and whether
// one empty value, written bare, is all the line holds so far.
struct LineState {
  std::string_view lineStart;
  std::string_view pending;
  bool emptySoFar = false;

  void start() {
    pending = lineStart;
    emptySoFar = false;
  }
  bool atEmptyStart() const { return lineStart.empty() && pending.data() == lineStart.data(); }
};

// Standard quoting: what the bytes of a value make of it.
FieldShape standardShapeOf(const JobSettings &settings, bool textKind, bool guarded,
                           const char *text, std::size_t length);
// Whether the text holds the separator of several bytes.
bool holdsLongSeparator(const JobSettings &settings, const char *text, std::size_t length);
// Bytes to the next character: two for a double-byte character of the code
// page when the settings step by character.
std::size_t characterWidth(const JobSettings &settings, const char *at, std::size_t left);

// A spreadsheet runs a cell that begins with one of these as a formula.
inline bool beginsFormula(const char *text, std::size_t length) {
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

// Whether the text holds the separator (not empty).
inline bool holdsSeparator(const JobSettings &settings, const char *text, std::size_t length) {
  if (settings.separator.size() == 1) return holdsByte(text, length, settings.separator[0]);
  return holdsLongSeparator(settings, text, length);
}

// The usual form, the guard aside: a text is enclosed, and a number that
// keeps a comma may hold the separator; enclosed, it stays one value.
inline bool enclosedInUsualForm(const JobSettings &settings, ShapeRule rule, const char *text,
                                std::size_t length) {
  return rule.textKind || (rule.separatorEncloses && holdsSeparator(settings, text, length));
}

// The roles of a value's bytes, one look-up per byte, where bytes are
// characters.
inline std::uint8_t rolesOfBytes(const JobSettings &settings, const char *text,
                                 std::size_t length) {
  std::uint8_t roles = 0;
  for (std::size_t at = 0; at < length; ++at) {
    roles |= settings.byteRoles[static_cast<unsigned char>(text[at])];
  }
  return roles;
}

// The comma rule's room past a copy is part of the line buffer's slack.
static_assert(CommaRoom <= LineBufferSlack);

// Whether the `length` bytes at `at`, in the line buffer's free room, hold
// `byte`: a text of up to 32 bytes by tests of 16 bytes, which may read
// into the buffer's slack.
[[gnu::always_inline]] inline bool holdsByteInRoom(const char *at, std::size_t length, char byte) {
  if (length <= 32) {
    const std::uint64_t found =
        sixteenBytesEqual(at, byte) | std::uint64_t{sixteenBytesEqual(at + 16, byte)} << 16;
    return (found & firstBytes(length)) != 0;
  }
  return holdsByte(at, length, byte);
}

// Whether the `length` bytes at `at`, in the line buffer's free room, hold
// the quote: where the framing is of single bytes, a text of up to 16
// bytes by one compare with the quote's row.
template <bool ByteFraming>
[[gnu::always_inline]] inline bool holdsQuoteInRoom(const JobSettings &settings, const char *at,
                                                    std::size_t length) {
  if (ByteFraming && length <= 16) {
    return (sixteenBytesEqualToRow(at, settings.enclosingBytes.rows[0]) & firstBytes(length)) != 0;
  }
  return holdsByteInRoom(at, length, settings.quote[0]);
}

// Moves the `length` bytes at `at`, in the line buffer's free room, up by
// `by` bytes (at most 16): up to 16 bytes by one load and store of 16,
// which may reach into the buffer's slack.
[[gnu::always_inline]] inline void moveUpInRoom(char *at, std::size_t length, std::size_t by) {
  static_assert(LineBufferSlack >= 16);
  if (length <= 16) {
    char bytes[16];
    std::memcpy(bytes, at, sizeof bytes);
    std::memcpy(at + by, bytes, sizeof bytes);
    return;
  }
  moveBytes(at + by, at, length);
}

// rolesOfBytes of the `length` bytes at `at`, in the line buffer's free
// room: a short value by tests of 16 bytes where the separator and the
// quote are one byte each.
[[gnu::always_inline]] inline std::uint8_t rolesInRoom(const JobSettings &settings, const char *at,
                                                       std::size_t length) {
  if (!settings.byteFraming || length > 16) {
    return rolesOfBytes(settings, at, length);
  }
  const std::uint64_t copied = firstBytes(length);
  std::uint32_t quotes = 0;
  if ((sixteenBytesAmong(at, settings.enclosingBytes, quotes) & copied) == 0) return 0;
  return JobSettings::Encloses | ((quotes & copied) != 0 ? JobSettings::QuoteByte : 0);
}

// Standard quoting where bytes are characters and a quote is set, without
// the formula guard: what standardShapeOf decides, by one search of the
// quote in a text and one look-up per byte of any other value.
[[gnu::always_inline]] inline FieldShape standardShapeInBytes(const JobSettings &settings,
                                                              bool textKind, const char *text,
                                                              std::size_t length) {
  FieldShape shape;
  if (textKind) {
    shape.enclosed = true;
    shape.doubled = holdsByte(text, length, settings.quote[0]);
    return shape;
  }
  const std::uint8_t roles = rolesOfBytes(settings, text, length);
  shape.enclosed = (roles & JobSettings::Encloses) != 0;
  shape.doubled = (roles & JobSettings::QuoteByte) != 0;
  return shape;
}

// Every shape rule: the one decision of how a value is written after the
// pending separator of `line`, in the job's form.
template <FieldForm Form = FieldForm::General>
[[gnu::always_inline]] inline FieldShape shapeOf(const JobSettings &settings, ShapeRule rule,
                                                 const ValueText &value, const LineState &line) {
  constexpr bool General = Form == FieldForm::General;
  FieldShape shape;
  if (Form == FieldForm::JoinedStandard || (General && settings.standardQuoting)) {
    // A text the host answered without one is a NULL: bare, unlike "".
    if (!(rule.textKind && value.absent)) {
      if constexpr (General) {
        const bool guarded = rule.guardable && beginsFormula(value.text, value.length);
        shape = standardShapeOf(settings, rule.textKind, guarded, value.text, value.length);
      } else {
        shape = standardShapeInBytes(settings, rule.textKind, value.text, value.length);
      }
    }
    // An empty value alone at a line's start is enclosed at the line end,
    // if nothing follows it on the line (putLineEnd).
    shape.leavesLineEmpty = value.length == 0 && !shape.enclosed && line.atEmptyStart();
    return shape;
  }
  shape.guarded = General && rule.guardable && beginsFormula(value.text, value.length);
  shape.enclosed = shape.guarded || enclosedInUsualForm(settings, rule, value.text, value.length);
  return shape;
}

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

// A value already at hand. The writer takes values through three calls:
// obtain (made after the pending separator when pieces go out one by one,
// before anything otherwise; it may fail), text, and copyInto (joined
// writes: copies a value that fits `room` where it is to go; false when
// it does not fit, with nothing claimed).
class ReadyValue {
 public:
  explicit ReadyValue(ValueText value) : value_(value) {}
  // The text, when there is one, for a write in place; no comma is dropped.
  bool atHand(ValueText &text) const {
    text = value_;
    return !value_.absent;
  }
  static CommaRule commaRule() { return CommaRule::KeepAll; }
  // The value as the writer's other paths take it: this one.
  template <typename Write>
  std::uint16_t withHeld(Write write) {
    return write(*this);
  }
  static std::uint16_t obtain() { return StatusOk; }
  const ValueText &text() const { return value_; }
  static bool copyInto(char * /*to*/, std::size_t /*room*/, std::size_t & /*length*/) {
    return false;
  }

 private:
  ValueText value_;
};

// The most bytes of a value that is shaped from its copy in the line buffer
// and copied again when it turns out to be enclosed.
inline constexpr std::size_t CopiedValueMost = 128;

// A framing piece (the line start, a separator, a quote) into the buffer's
// free room; most are one byte.
[[gnu::always_inline]] inline char *putFraming(char *to, std::string_view piece) {
  if (piece.size() == 1) {
    *to = piece[0];
    return to + 1;
  }
  copyBytes(to, piece.data(), piece.size());
  return to + piece.size();
}

// Joined writes, through the buffer: the pending separator and a value in
// its shape, handed over as the buffer fills.
[[gnu::noinline]] inline std::uint16_t putJoinedLong(JobOutput &output, const JobSettings &settings,
                                                     std::string_view pending, FieldShape shape,
                                                     const ValueText &text) {
  const std::uint16_t status = output.put(pending.data(), pending.size());
  if (status != StatusOk) return status;
  return putValue(output, settings, shape, text.text, text.length);
}

// Joined writes: the pending separator and a value in its shape, in the
// buffer's free room when its longest form fits, else through the buffer.
[[gnu::always_inline]] inline std::uint16_t putJoined(JobOutput &output,
                                                      const JobSettings &settings,
                                                      std::string_view pending, FieldShape shape,
                                                      const ValueText &text) {
  if (pending.size() + longestValue(settings, shape, text.length) > output.room()) {
    return putJoinedLong(output, settings, pending, shape, text);
  }
  char *to = putFraming(output.end(), pending);
  if (!shape.enclosed) {
    copyBytes(to, text.text, text.length);
    to += text.length;
  } else if (!shape.doubled) {
    to = putFraming(to, settings.quote);
    if (shape.guarded) *to++ = FormulaGuard;
    copyBytes(to, text.text, text.length);
    to = putFraming(to + text.length, settings.quote);
  } else {
    InPlaceSink sink(to);
    putValue(sink, settings, shape, text.text, text.length);
    to = sink.end();
  }
  output.advance(static_cast<std::size_t>(to - output.end()));
  return StatusOk;
}

// A value copied bare just past the pending separator's place, enclosed
// after all: moved up by the opening quote (and guard) where it lies, or
// written from a copy of its own when its quotes are doubled or its longest
// form does not fit.
[[gnu::always_inline]] inline std::uint16_t encloseCopied(JobOutput &output,
                                                          const JobSettings &settings,
                                                          std::string_view pending,
                                                          FieldShape shape, std::size_t copied) {
  char *const at = output.end() + pending.size();
  if (shape.doubled || pending.size() + longestValue(settings, shape, copied) > output.room()) {
    char copy[CopiedValueMost];
    copyBytes(copy, at, copied);
    return putJoined(output, settings, pending, shape, ValueText{copy, copied});
  }
  const std::size_t lead = settings.quote.size() + (shape.guarded ? 1 : 0);
  moveBytes(at + lead, at, copied);
  char *to = putFraming(output.end(), pending);
  to = putFraming(to, settings.quote);
  if (shape.guarded) *to++ = FormulaGuard;
  to = putFraming(to + copied, settings.quote);
  output.advance(static_cast<std::size_t>(to - output.end()));
  return StatusOk;
}

// Piece by piece: the pending separator, then the value obtained and
// written in its shape, each piece a writeOutput call.
template <FieldForm Form, typename Value>
[[gnu::always_inline]] inline std::uint16_t putFieldInPieces(JobOutput &output,
                                                             const JobSettings &settings,
                                                             LineState &line, ShapeRule rule,
                                                             Value &value, FieldShape &shape) {
  const JobOutput::Pieces pieces(output);
  std::uint16_t status = pieces.put(line.pending.data(), line.pending.size());
  if (status == StatusOk) status = value.obtain();
  if (status != StatusOk) return status;
  const ValueText &text = value.text();
  shape = shapeOf<Form>(settings, rule, text, line);
  if (rule.emptyField) return StatusOk;
  return putValue(pieces, settings, shape, text.text, text.length);
}

// putField's paths for a value it does not write in place: shaped first,
// then written piece by piece, or copied where it goes bare and shaped from
// that copy, or written through the buffer in its shape.
template <FieldForm Form, typename Value>
[[gnu::always_inline]] inline std::uint16_t putShapedField(JobOutput &output,
                                                           const JobSettings &settings,
                                                           LineState &line, ShapeRule rule,
                                                           Value &value) {
  const std::string_view pending = line.pending;
  std::uint16_t status = StatusOk;
  FieldShape shape;
  std::size_t copied = 0;
  if (Form == FieldForm::PiecesUsual || (Form == FieldForm::General && !output.joined())) {
    status = putFieldInPieces<Form>(output, settings, line, rule, value, shape);
  } else if (!rule.textKind && pending.size() <= output.room() &&
             value.copyInto(output.end() + pending.size(), output.room() - pending.size(),
                            copied)) {
    // Copied where it goes bare, and shaped from that copy.
    shape = shapeOf<Form>(settings, rule, ValueText{output.end() + pending.size(), copied}, line);
    if (!shape.enclosed) {
      putFraming(output.end(), pending);
      output.advance(pending.size() + copied);
    } else {
      status = encloseCopied(output, settings, pending, shape, copied);
    }
  } else {
    status = value.obtain();
    if (status != StatusOk) return status;
    const ValueText &text = value.text();
    shape = shapeOf<Form>(settings, rule, text, line);
    status = putJoined(output, settings, pending, shape, text);
  }
  if (status != StatusOk) return status;
  line.emptySoFar = shape.leavesLineEmpty;
  line.pending = settings.separator;
  return StatusOk;
}

// The same, out of line in the joined forms, where it is the rare path; the
// value as it is held for them (withHeld) is made here.
template <FieldForm Form, typename Value>
[[gnu::noinline]] std::uint16_t putFieldOutOfLine(JobOutput &output, const JobSettings &settings,
                                                  LineState &line, ShapeRule rule, Value value) {
  return value.withHeld(
      [&](auto &held) { return putShapedField<Form>(output, settings, line, rule, held); });
}

// The line as a loop of field writes holds it, apart from the instance so
// that it can stay in registers across the host's calls: the end of the
// line buffer's bytes, the buffer's limit and the text pending in front of
// the next field. Taken from the output and the line state, and put back
// before anything else writes to them.
struct HeldLine {
  static constexpr bool ByteFraming = false;
  char *end;
  char *limit;
  std::string_view pending;

  static HeldLine of(JobOutput &output, const LineState &line, const JobSettings & /*settings*/) {
    return {output.end(), output.end() + output.room(), line.pending};
  }
  std::size_t room() const { return static_cast<std::size_t>(limit - end); }
  std::size_t pendingSize() const { return pending.size(); }
  void putPending(char *at) const { putFraming(at, pending); }
  static std::size_t quoteSize(const JobSettings &settings) { return settings.quote.size(); }
  static char *putQuote(char *to, const JobSettings &settings) {
    return putFraming(to, settings.quote);
  }
  void pendSeparator(const JobSettings &settings) { pending = settings.separator; }
  // LineState::atEmptyStart of the line as held.
  bool atEmptyStart(const LineState &line) const {
    return line.lineStart.empty() && pending.data() == line.lineStart.data();
  }
  void putBack(JobOutput &output, LineState &line, const JobSettings & /*settings*/) const {
    output.advance(static_cast<std::size_t>(end - output.end()));
    line.pending = pending;
  }
};

// The same where the framing is of single bytes (JobSettings::byteFraming):
// the separator and the quote of one byte each and no line start text, so
// the pending text is the separator or nothing.
struct HeldByteLine {
  static constexpr bool ByteFraming = true;
  char *end;
  char *limit;
  bool separatorPending;
  char separator;
  char quote;

  static HeldByteLine of(JobOutput &output, const LineState &line, const JobSettings &settings) {
    return {output.end(), output.end() + output.room(), !line.pending.empty(),
            settings.separator[0], settings.quote[0]};
  }
  std::size_t room() const { return static_cast<std::size_t>(limit - end); }
  std::size_t pendingSize() const { return separatorPending ? 1 : 0; }
  // Stored whether it is pending or not: a value written after it takes
  // its place when it is not.
  void putPending(char *at) const { *at = separator; }
  static std::size_t quoteSize(const JobSettings & /*settings*/) { return 1; }
  char *putQuote(char *to, const JobSettings & /*settings*/) const {
    *to = quote;
    return to + 1;
  }
  void pendSeparator(const JobSettings & /*settings*/) { separatorPending = true; }
  bool atEmptyStart(const LineState & /*line*/) const { return !separatorPending; }
  void putBack(JobOutput &output, LineState &line, const JobSettings &settings) const {
    output.advance(static_cast<std::size_t>(end - output.end()));
    line.pending = separatorPending ? settings.separator : line.lineStart;
  }
};

// Whether the `length` bytes at `at`, in the line buffer's free room, hold
// the separator.
[[gnu::always_inline]] inline bool holdsSeparatorInRoom(const JobSettings &settings, const char *at,
                                                        std::size_t length) {
  if (settings.separator.size() == 1) return holdsByteInRoom(at, length, settings.separator[0]);
  return holdsLongSeparator(settings, at, length);
}

// A value that is not a text, copied bare to `to` in the line buffer's free
// room, with the comma rule applied in the copy; the length of the copy,
// and in `enclosed` whether the usual form encloses it (a number that holds
// the separator).
template <typename Value>
[[gnu::always_inline]] inline std::size_t copyBare(char *to, const JobSettings &settings,
                                                   ShapeRule rule, const Value &value,
                                                   const ValueText &text, bool &enclosed) {
  const CommaRule commaRule = value.commaRule();
  const CommaRuleResult copied = copyByCommaRule(to, text.text, text.length, commaRule);
  // Where the rule judged the commas and the separator is one, a comma it
  // kept is the separator held.
  enclosed =
      rule.separatorEncloses && (commaRule == CommaRule::DropThousands && settings.separatorIsComma
                                     ? copied.keptComma
                                     : holdsSeparatorInRoom(settings, to, copied.length));
  return copied.length;
}

// The one writer of a field's bytes: the pending separator and the value,
// in whichever form the output takes; on success the separator is pending
// for the next field. In joined writes a value that fits goes into the
// buffer's free room in place: a value that can copy itself (copyInto) is
// copied where it goes bare and shaped from that copy, any other is shaped
// and written framed; a value that does not fit goes through the buffer.
// In the joined forms the line is written as `held` holds it; the paths
// that write through the buffer are `outOfLine`, which puts the held line
// back, writes the field by putFieldOutOfLine and takes the line again. It
// is the caller's, so that a loop of fields passes no more than it holds.
template <FieldForm Form, typename Held, typename Value, typename OutOfLine>
[[gnu::always_inline]] inline std::uint16_t putField(Held &held, const JobSettings &settings,
                                                     LineState &line, ShapeRule rule, Value &value,
                                                     OutOfLine outOfLine) {
  static_assert(Form == FieldForm::JoinedUsual || Form == FieldForm::JoinedStandard,
                "only the joined forms hold a line");
  // A value at hand whose longest form fits the free room: the pending
  // separator, then a text between two quotes, or any other value copied
  // bare with the comma rule applied in the copy and enclosed where it
  // lies when its bytes ask for it. Left to the paths below: a value that
  // does not fit, one whose quotes are doubled, and an empty value that
  // may leave its line empty.
  constexpr bool Standard = Form == FieldForm::JoinedStandard;
  const std::size_t quoteSize = held.quoteSize(settings);
  ValueText text;
  if (value.atHand(text) && held.pendingSize() + text.length + 2 * quoteSize <= held.room()) {
    char *const start = held.end;
    held.putPending(start);
    char *to = start + held.pendingSize();
    bool inPlace = true;
    if (rule.textKind) {
      to = held.putQuote(to, settings);
      copyBytes(to, text.text, text.length);
      // Under standard quoting a text that holds the quote is doubled.
      if (Standard && holdsQuoteInRoom<Held::ByteFraming>(settings, to, text.length)) {
        inPlace = false;
      } else {
        to = held.putQuote(to + text.length, settings);
      }
    } else if (Standard && text.length == 0 && held.atEmptyStart(line)) {
      inPlace = false;
    } else {
      bool enclosed = false;
      std::size_t length = 0;
      if constexpr (Standard) {
        length = copyByCommaRule(to, text.text, text.length, value.commaRule()).length;
        const std::uint8_t roles = rolesInRoom(settings, to, length);
        inPlace = (roles & JobSettings::QuoteByte) == 0;
        enclosed = (roles & JobSettings::Encloses) != 0;
      } else {
        length = copyBare(to, settings, rule, value, text, enclosed);
      }
      if (enclosed) {
        moveUpInRoom(to, length, quoteSize);
        to = held.putQuote(to, settings);
        to = held.putQuote(to + length, settings);
      } else {
        to += length;
      }
    }
    if (inPlace) {
      held.end = to;
      held.pendSeparator(settings);
      // Only standard quoting leaves a line empty after a field.
      if constexpr (Standard) line.emptySoFar = false;
      return StatusOk;
    }
  }
  return outOfLine();
}

// The out-of-line paths of a field of the held line: `held` put back, the
// field written through the buffer, and the line taken again.
template <FieldForm Form, typename Held, typename Value>
[[gnu::always_inline]] inline std::uint16_t putHeldOutOfLine(Held &held, JobOutput &output,
                                                             const JobSettings &settings,
                                                             LineState &line, ShapeRule rule,
                                                             Value &value) {
  held.putBack(output, line, settings);
  const std::uint16_t status = putFieldOutOfLine<Form>(output, settings, line, rule, value);
  held = Held::of(output, line, settings);
  return status;
}

// The same for a writer that holds no line of its own; in a joined form
// the line is held for the one field as `Held`.
template <FieldForm Form = FieldForm::General, typename Held = HeldLine, typename Value>
[[gnu::always_inline]] inline std::uint16_t putField(JobOutput &output, const JobSettings &settings,
                                                     LineState &line, ShapeRule rule,
                                                     Value &value) {
  if constexpr (Form == FieldForm::General || Form == FieldForm::PiecesUsual) {
    return putShapedField<Form>(output, settings, line, rule, value);
  } else {
    Held held = Held::of(output, line, settings);
    const std::uint16_t status = putField<Form>(held, settings, line, rule, value, [&] {
      return putHeldOutOfLine<Form>(held, output, settings, line, rule, value);
    });
    held.putBack(output, line, settings);
    return status;
  }
}

// The line end; first the enclosure of an empty value that is all the line
// holds, so that the line does not read as no value at all.
inline std::uint16_t putLineEnd(JobOutput &output, const JobSettings &settings, LineState &line) {
  if (line.emptySoFar) {
    line.emptySoFar = false;
    std::uint16_t status = output.put(settings.quote.data(), settings.quote.size());
    if (status == StatusOk) status = output.put(settings.quote.data(), settings.quote.size());
    if (status != StatusOk) return status;
  }
  return output.put(settings.lineEnd.data(), settings.lineEnd.size());
}

}  // namespace sepfmt::engine
