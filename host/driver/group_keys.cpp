#include "host/driver/group_keys.h"

namespace sepfmt::host {

std::uint16_t groupsEndedBetween(const std::vector<GroupModel> &groups, const Record &current,
                                 const Record *next) {
  const auto levels = static_cast<std::uint16_t>(groups.size());
  if (next == nullptr) return levels;
  for (std::uint16_t level = 0; level < levels; ++level) {
    for (const std::size_t column : groups[level].keyColumns) {
      if (compareValues(current[column], (*next)[column]) != 0) return levels - level;
    }
  }
  return 0;
}

}  // namespace sepfmt::host
