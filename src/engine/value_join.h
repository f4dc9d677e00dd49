// A value's parts as one text. The parts of a FormattedText are measured
// once and copied in their joined order; joinParts is where the comma rule
// is applied to them, for every place a value is joined to: the line
// buffer, the stack or a block of the module heap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/comma_rule.h"
#include "engine/field_writer.h"
#include "engine/line_texts.h"
#include "platform/heap.h"
#include "sepfmt/rpx.h"

namespace sepfmt::engine {

// Most hosts answer a value with its main text alone.
inline bool isLoneText(const FormattedText *value) {
  return value == nullptr || (value->part1 == nullptr && value->part2 == nullptr &&
                              value->part4 == nullptr && value->part5 == nullptr);
}

// The main text of a value; a host that answered 0 without one gave an empty value.
inline ValueText mainTextOf(const FormattedText *value) {
  if (value == nullptr || value->text == nullptr) return {EmptyText, 0, true};
  return {value->text, std::strlen(value->text)};
}

// The parts of a value in their joined order, each measured once; a lone
// main text is its one part.
struct ValueParts {
  static constexpr std::size_t Most = 5;

  explicit ValueParts(const FormattedText *value) {
    if (isLoneText(value)) {
      const ValueText main = mainTextOf(value);
      add(main.text, main.length);
      return;
    }
    for (const char *part : {value->part1, value->part2, value->text, value->part4, value->part5}) {
      if (part != nullptr) add(part, std::strlen(part));
    }
  }
  void add(const char *part, std::size_t length) {
    texts[count] = part;
    lengths[count] = length;
    total += length;
    ++count;
  }

  // The first `count` of each are set.
  const char *texts[Most];
  std::size_t lengths[Most];
  std::size_t count = 0;
  std::size_t total = 0;
};

// Copies the parts to `to` (room for parts.total bytes and CommaRoom more),
// the rule applied; the length of the copy.
inline std::size_t joinParts(char *to, const ValueParts &parts, CommaRule rule) {
  std::size_t used = 0;
  for (std::size_t i = 0; i < parts.count; ++i) {
    copyBytes(to + used, parts.texts[i], parts.lengths[i]);
    used += parts.lengths[i];
  }
  return applyCommaRule(to, used, rule).length;
}

// The parts joined into a block of the module heap with its NUL; null when
// the heap refuses it.
char *joinOnHeap(const ValueParts &parts, CommaRule rule, std::size_t &length);

// A value the host answered as parts, joined when the writer takes it:
// where it is written, in joined writes, when it fits there; else its main
// text when it comes alone and the rule drops no comma of it, or the parts
// joined on the stack when they are short and in a block of the module
// heap otherwise (StatusNoMemory when there is none).
class JoinedValue {
 public:
  static constexpr std::size_t StackRoom = CopiedValueMost;

  JoinedValue(const FormattedText *value, CommaRule rule) : value_(value), rule_(rule) {}
  ~JoinedValue() { platform::heapFree(heapBlock_); }
  JoinedValue(const JoinedValue &) = delete;
  JoinedValue &operator=(const JoinedValue &) = delete;

  // A lone main text, the common answer, is measured and copied here; a
  // value of several parts goes through ValueParts. `to` lies in the line
  // buffer, whose slack is the comma rule's room.
  [[gnu::always_inline]] bool copyInto(char *to, std::size_t room, std::size_t &length) const {
    if (!isLoneText(value_)) return copyPartsInto(to, room, length);
    const ValueText main = mainTextOf(value_);
    if (main.length > room || main.length > StackRoom) return false;
    length = copyByCommaRule(to, main.text, main.length, rule_).length;
    return true;
  }
  std::uint16_t obtain();
  const ValueText &text() const { return text_; }

 private:
  bool copyPartsInto(char *to, std::size_t room, std::size_t &length) const;

  const FormattedText *value_;
  CommaRule rule_;
  bool obtained_ = false;
  ValueText text_{EmptyText, 0};
  char *heapBlock_ = nullptr;
  char onStack_[StackRoom + CommaRoom];
};

// The host's answer as the joined forms take it: written in place when it
// is a lone main text that fits, else joined (JoinedValue) by putField's
// other paths.
class HostValue {
 public:
  HostValue(const FormattedText *value, CommaRule rule) : value_(value), rule_(rule) {}
  bool atHand(ValueText &text) const {
    if (value_ == nullptr || value_->text == nullptr || !isLoneText(value_)) return false;
    text = {value_->text, std::strlen(value_->text)};
    return true;
  }
  CommaRule commaRule() const { return rule_; }
  template <typename Write>
  std::uint16_t withHeld(Write write) const {
    JoinedValue joined(value_, rule_);
    return write(joined);
  }

 private:
  const FormattedText *value_;
  CommaRule rule_;
};

// The plain pieces' value: its parts joined into a block of the module heap
// of its own, whatever its length, once the separator is written.
class HeapJoinedValue {
 public:
  HeapJoinedValue(const FormattedText *value, CommaRule rule) : parts_(value), rule_(rule) {}
  ~HeapJoinedValue() { platform::heapFree(block_); }
  HeapJoinedValue(const HeapJoinedValue &) = delete;
  HeapJoinedValue &operator=(const HeapJoinedValue &) = delete;

  static bool copyInto(char * /*to*/, std::size_t /*room*/, std::size_t & /*length*/) {
    return false;
  }
  std::uint16_t obtain() {
    std::size_t length = 0;
    block_ = joinOnHeap(parts_, rule_, length);
    if (block_ == nullptr) return StatusNoMemory;
    text_ = {block_, length};
    return StatusOk;
  }
  const ValueText &text() const { return text_; }

 private:
  ValueParts parts_;
  CommaRule rule_;
  ValueText text_{EmptyText, 0};
  char *block_ = nullptr;
};

}  // namespace sepfmt::engine
