// The values of one report record that the plug-in may ask the host to
// format. A reference is the value's place plus one, so 0 is never valid
// and a stray reference is recognised instead of followed.
#pragma once

#include <cstdint>
#include <vector>

#include "host/report/value.h"

namespace sepfmt::host {

class ValueStore {
 public:
  std::uintptr_t add(Value value) {
    values_.push_back(std::move(value));
    return values_.size();
  }
  // Null for a reference this store did not hand out.
  const Value *find(std::uintptr_t reference) const {
    return reference == 0 || reference > values_.size() ? nullptr : &values_[reference - 1];
  }
  void clear() { values_.clear(); }

 private:
  std::vector<Value> values_;
};

}  // namespace sepfmt::host
