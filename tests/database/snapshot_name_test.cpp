// The name of a shared snapshot goes into SQL only when it is one the
// server could have made: a name that would end the quoted text is refused.
#include <gtest/gtest.h>

#include "host/sources/postgres_session.h"

namespace sepfmt::host {
namespace {

TEST(SnapshotName, OnlyTheServersFormPasses) {
  for (const char *name : {"00000003-0000001B-1", "00000A0C-00000002-1", "abcdef-0"})
    EXPECT_TRUE(isSnapshotName(name)) << name;
  for (const char *name :
       {"", "1'; DROP TABLE t; --", "00000003-0000001B-1'", "0 1", "x", "00000003-0000001B-1;",
        "00000000000000000000000000000000000000000000000000000000000000001"})
    EXPECT_FALSE(isSnapshotName(name)) << name;
}

}  // namespace
}  // namespace sepfmt::host
