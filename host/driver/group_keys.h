// Group boundaries from the key columns. Levels are nested: level 1 is the
// outermost, and when a level's group ends, every deeper level's ends too.
#pragma once

#include <cstdint>

#include "host/report/record_source.h"

namespace sepfmt::host {

// The number of innermost levels whose group ends between `current` and
// `next`: all levels from the first one whose key differs; every level when
// `next` is null (the last record).
std::uint16_t groupsEndedBetween(const std::vector<GroupModel> &groups, const Record &current,
                                 const Record *next);

}  // namespace sepfmt::host
