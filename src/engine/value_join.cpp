#include "engine/value_join.h"

#include "platform/heap.h"

namespace sepfmt::engine {

char *joinOnHeap(const ValueParts &parts, CommaRule rule, std::size_t &length) {
  // The comma rule's room holds the NUL.
  const std::size_t after = rule == CommaRule::KeepAll ? 1 : CommaRoom;
  char *joined = static_cast<char *>(platform::heapAlloc(parts.total + after));
  if (joined == nullptr) return nullptr;
  // A lone part, the common answer, is copied by the rule directly.
  length = parts.count == 1 ? copyByCommaRule(joined, parts.texts[0], parts.total, rule).length
                            : joinParts(joined, parts, rule);
  joined[length] = '\0';
  return joined;
}

bool JoinedValue::copyPartsInto(char *to, std::size_t room, std::size_t &length) const {
  const ValueParts parts(value_);
  if (parts.total > room || parts.total > StackRoom) return false;
  length = joinParts(to, parts, rule_);
  return true;
}

std::uint16_t JoinedValue::obtain() {
  if (obtained_) return StatusOk;
  obtained_ = true;
  const ValueParts parts(value_);
  if (parts.count == 1 && !dropsAComma(parts.texts[0], parts.lengths[0], rule_)) {
    text_ = {parts.texts[0], parts.lengths[0]};
    return StatusOk;
  }
  if (parts.total > StackRoom) {
    std::size_t length = 0;
    heapBlock_ = joinOnHeap(parts, rule_, length);
    if (heapBlock_ == nullptr) return StatusNoMemory;
    text_ = {heapBlock_, length};
    return StatusOk;
  }
  text_ = {onStack_, joinParts(onStack_, parts, rule_)};
  return StatusOk;
}

}  // namespace sepfmt::engine
