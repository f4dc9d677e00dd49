// The values of one report record that the plug-in may ask the host to
// format. A reference is the value's place plus one, so 0 is never valid
// and a stray reference is recognised instead of followed.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "host/values/value.h"

namespace sepfmt::host {

class ValueStore {
 public:
  // A copy of the value.
  std::uintptr_t add(Value value) {
    copies_.push_back(std::move(value));
    return addStable(copies_.back());
  }
  // The value itself, which stays as it is until the store is cleared (a
  // value of the current record, a constant).
  std::uintptr_t addStable(const Value &value) {
    values_.push_back(&value);
    return values_.size();
  }
  // Null for a reference this store did not hand out.
  const Value *find(std::uintptr_t reference) const {
    return reference == 0 || reference > values_.size() ? nullptr : values_[reference - 1];
  }
  void clear() {
    values_.clear();
    copies_.clear();
  }

 private:
  std::vector<const Value *> values_;
  std::deque<Value> copies_;  // a deque keeps every copy in place as it grows
};

}  // namespace sepfmt::host
