// Tables of independent rows as parameterised tests: each row is a struct
// whose `name` (letters, digits and underscores) names its test, so every
// row reports on its own under that name.
//
//   struct WidthCase {
//     const char *name;
//     int input;
//     int expected;
//     friend void PrintTo(const WidthCase &c, std::ostream *os) { *os << c.name; }
//   };
//   class Width : public testing::TestWithParam<WidthCase> {};
//   TEST_P(Width, IsWhatTheRowSays) { ... GetParam() ... }
//   INSTANTIATE_TEST_SUITE_P(Rows, Width, testing::ValuesIn(widthCases), sepfmt::RowName());
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace sepfmt {

struct RowName {
  template <typename Row>
  std::string operator()(const ::testing::TestParamInfo<Row> &info) const {
    return info.param.name;
  }
};

}  // namespace sepfmt
