/*
 * Sets SEPFMT_CODEPAGE before querying the code page and expects Shift-JIS, including its lead
 * bytes, from the environment alone.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/code_page.h"

namespace sepfmt::platform {
namespace {

TEST(CodePageEnvironment, SelectsShiftJisWhenAskedFor) {
  ::setenv("SEPFMT_CODEPAGE", "932", 1);
  EXPECT_EQ(currentCodePage(), CodePageJapanese);
  EXPECT_TRUE(IsDBCSLeadByte(0x81));
}

}  // namespace
}  // namespace sepfmt::platform
