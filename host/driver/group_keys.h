// Group boundaries from the key columns. Levels are nested: level 1 is the
// outermost, and when a level's group ends, every deeper level's ends too.
#pragma once

#include <cstdint>
#include <unordered_set>
#include <vector>

#include "host/sources/record_source.h"

namespace sepfmt::host {

// The number of innermost levels whose group ends between `current` and
// `next`: all levels from the first one whose key differs; every level when
// `next` is null (the last record).
std::uint16_t groupsEndedBetween(const std::vector<GroupModel> &groups, const Record &current,
                                 const Record *next);

// Finds a group whose key comes back after its group ended within the same
// group of the level above: the records were not in group order, and that
// group's summaries come out split. It keeps a 64-bit fingerprint of every
// key that began a group, per level, until the group above ends.
class GroupOrderCheck {
 public:
  explicit GroupOrderCheck(const std::vector<GroupModel> &groups);

  // `record` begins the groups of the innermost `groupsStarting` levels.
  // Returns the level (1 = outermost) whose key came back, or 0.
  std::uint16_t check(const Record &record, std::uint16_t groupsStarting);

 private:
  const std::vector<GroupModel> &groups_;
  std::vector<std::unordered_set<std::uint64_t>> begun_;  // per level
};

}  // namespace sepfmt::host
