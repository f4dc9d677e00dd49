/*
 * Finds group boundaries by comparing the key columns of neighbouring records, and finds keys that
 * come back by remembering those that began a group. Both count levels from the innermost, so a
 * count n means the last n entries of the group list.
 */
#include "host/driver/group_keys.h"

#include <functional>

namespace sepfmt::host {

std::uint16_t groupsEndedBetween(const std::vector<GroupModel> &groups, const Record &current,
                                 const Record *next) {
  const auto levels = static_cast<std::uint16_t>(groups.size());
  if (next == nullptr) return levels;
  for (std::uint16_t level = 0; level < levels; ++level) {
    for (const std::size_t column : groups[level].keyColumns) {
      // Of 3 levels, a first difference at index 1 ends 3 - 1 = 2, whatever the keys of the deeper
      // level are.
      if (compareValues(current[column], (*next)[column]) != 0) return levels - level;
    }
  }
  return 0;
}

GroupOrderCheck::GroupOrderCheck(const std::vector<GroupModel> &groups)
    : groups_(groups), begun_(groups.size()) {}

std::uint16_t GroupOrderCheck::check(const Record &record, std::uint16_t groupsStarting) {
  if (groupsStarting == 0) return 0;
  // With 3 levels and 1 starting this is index 2. The count must not exceed the number of levels,
  // or the subtraction wraps.
  const std::size_t first = groups_.size() - groupsStarting;  // 0-based level
  // Below the outermost level that begins, the group above is new: no key
  // of its groups was seen yet.
  for (std::size_t level = first + 1; level < groups_.size(); ++level) begun_[level].clear();
  std::uint16_t repeated = 0;
  for (std::size_t level = first; level < groups_.size(); ++level) {
    std::uint64_t fingerprint = 0;
    for (const std::size_t column : groups_[level].keyColumns)
      fingerprint = fingerprint * 0x9E3779B97F4A7C15u +
                    std::hash<std::string>{}(canonicalText(record[column]));
    // The loop goes on after a repeat, so that deeper keys are remembered too; the outermost
    // repeat is the one returned.
    if (!begun_[level].insert(fingerprint).second && repeated == 0)
      repeated = static_cast<std::uint16_t>(level + 1);
  }
  return repeated;
}

}  // namespace sepfmt::host
