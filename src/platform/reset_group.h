// Puts a group of module state back to its initial values in one statement.
// The group is made again in place, so a member that points into the group
// (a record at its own text, a table at its own first entries) points into
// this group again afterwards, not into a temporary.
#pragma once

#include <memory>
#include <type_traits>

namespace sepfmt::platform {

template <typename Group>
void resetGroup(Group &group) noexcept {
  static_assert(std::is_trivially_destructible_v<Group> &&
                std::is_nothrow_default_constructible_v<Group>);
  std::construct_at(&group);
}

}  // namespace sepfmt::platform
