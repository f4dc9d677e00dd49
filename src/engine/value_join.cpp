#include "engine/value_join.h"

#include "platform/heap.h"

namespace sepfmt::engine {

char *joinOnHeap(const ValueParts &parts, CommaRule rule, std::size_t &length) {
  length = 0;
  char *joined = static_cast<char *>(platform::heapAlloc(parts.total + 1));
  if (joined == nullptr) return nullptr;
  length = joinParts(joined, parts, rule);
  joined[length] = '\0';
  return joined;
}

std::uint16_t JoinedValue::obtain() {
  if (obtained_) return StatusOk;
  obtained_ = true;
  if (parts_.count == 1 && !dropsAComma(parts_.texts[0], parts_.lengths[0], rule_)) {
    text_ = {parts_.texts[0], parts_.lengths[0]};
    return StatusOk;
  }
  if (parts_.total > StackRoom) {
    std::size_t length = 0;
    heapBlock_ = joinOnHeap(parts_, rule_, length);
    if (heapBlock_ == nullptr) return StatusNoMemory;
    text_ = {heapBlock_, length};
    return StatusOk;
  }
  text_ = {onStack_, joinParts(onStack_, parts_, rule_)};
  return StatusOk;
}

}  // namespace sepfmt::engine
