// Database values into report values of each kind: exact numbers from their
// text, dates, truth values and texts, and the refusal of a value that does
// not fit its column, with its row and column.
#include "host/sources/database_value.h"

#include <gtest/gtest.h>

#include "host/core/host_error.h"

namespace sepfmt::host {
namespace {

// A value as a short text: "null", "decimal 1.5", "true", "date 2024-03-05" ...
std::string describe(const Value &value) {
  // Tests each alternative in turn and puts its name before most values, so the decimal 12.5 and
  // the text "12.5" give different descriptions. Null and the truth values stand without a prefix.
  if (isNull(value)) return "null";
  if (const auto *number = std::get_if<Decimal>(&value)) return "decimal " + number->toString();
  if (const auto *truth = std::get_if<bool>(&value)) return *truth ? "true" : "false";
  // Pads to two digits, so 5 becomes "05" and a date reads 2024-03-05; the year is written
  // unpadded.
  auto two = [](int n) { return (n < 10 ? "0" : "") + std::to_string(n); };
  auto dateText = [&](const Date &d) {
    return std::to_string(d.year) + "-" + two(d.month) + "-" + two(d.day);
  };
  auto timeText = [&](const TimeOfDay &t) {
    return two(t.hour) + ":" + two(t.minute) + ":" + two(t.second);
  };
  if (const auto *date = std::get_if<Date>(&value)) return "date " + dateText(*date);
  if (const auto *time = std::get_if<TimeOfDay>(&value)) return "time " + timeText(*time);
  if (const auto *both = std::get_if<DateTime>(&value))
    return "datetime " + dateText(both->date) + " " + timeText(both->time);
  // Only a text is left here. std::get would throw for an alternative not handled above, so a new
  // one in Value needs its own branch.
  return "text " + std::get<std::string>(value);
}

// One database value, the kind of the column it goes to, and the outcome. A row that expects a
// refusal starts its text with "refused: ", which the test uses to choose its branch.
struct ValueCase {
  const char *name;
  ValueKind kind;
  DatabaseValue value;
  const char *expected;  // describe() of the value, or the end of the refusal's message
};

// GoogleTest finds this by argument-dependent lookup and names the row in its failure messages.
void PrintTo(const ValueCase &c, std::ostream *os) {
  *os << c.name;
}

// An integer handed over as a number, with an empty text. The row uint32_below_zero gives its
// integer as the text "-1" instead, so both forms are read.
DatabaseValue whole(std::int64_t number) {
  return {DatabaseType::Integer, {}, true, number};
}

class DatabaseValues : public testing::TestWithParam<ValueCase> {};

TEST_P(DatabaseValues, BecomeTheColumnsKindOrAreRefused) {
  const ValueCase &c = GetParam();
  // Starts with a text on purpose: the read must replace what the value held. In the null rows a
  // leftover would be described as "text kept storage" instead of "null".
  Value value = std::string("kept storage");
  // All three parts return in the message of a refusal: source, row number and column name.
  const RowPlace place{"shop.db", 7, "amount"};
  const std::string expected = c.expected;
  if (expected.starts_with("refused: ")) {
    try {
      readDatabaseValue(value, c.kind, c.value, place);
      // Reached only when nothing was thrown; FAIL records the failure and leaves the test.
      FAIL() << "taken as " << describe(value);
    } catch (const HostError &error) {
      EXPECT_EQ(error.kind(), ErrorKind::Report);
      // The whole message is compared, not searched. substr(9) drops the nine characters of
      // "refused: ", and the place goes before the rest.
      EXPECT_EQ(std::string(error.what()),
                "shop.db: row 7, column \"amount\": " + expected.substr(9));
    }
  } else {
    readDatabaseValue(value, c.kind, c.value, place);
    EXPECT_EQ(describe(value), expected);
  }
}

// A value is taken only if nothing of it is lost. "3.00" fits an int32 column as 3, but 2.5 is
// refused, not rounded; 127 fits int8 and 128 does not. A date widens to a timestamp at midnight,
// while a timestamp is not cut to a date, nor 30.25 seconds to 30. A default DatabaseValue is null
// in the kinds tried, but an empty text is refused as a number. INT64_MAX and the long numeric
// have more digits than a double can hold, so a detour through one would change them.
INSTANTIATE_TEST_SUITE_P(
    Kinds, DatabaseValues,
    testing::Values(
        ValueCase{"null_is_nothing_in_any_kind", KindCurrency, {}, "null"},
        ValueCase{"null_text_is_nothing", KindString, {}, "null"},
        ValueCase{"int8_at_its_top", KindInt8, whole(127), "decimal 127"},
        ValueCase{"int8_past_its_top", KindInt8, whole(128),
                  "refused: a whole number \"128\" does not fit a int8 column"},
        ValueCase{"uint32_below_zero",
                  KindUInt32,
                  {DatabaseType::Integer, "-1"},
                  "refused: a whole number \"-1\" does not fit a uint32 column"},
        ValueCase{"whole_decimal_in_int32", KindInt32, {DatabaseType::Exact, "3.00"}, "decimal 3"},
        ValueCase{"fraction_in_int32",
                  KindInt32,
                  {DatabaseType::Exact, "2.5"},
                  "refused: a decimal \"2.5\" does not fit a int32 column"},
        ValueCase{"numeric_past_a_double",
                  KindNumber,
                  {DatabaseType::Exact, "123456789012345678901234.123456789"},
                  "decimal 123456789012345678901234.123456789"},
        ValueCase{"biggest_int8_exactly", KindNumber, whole(INT64_MAX),
                  "decimal 9223372036854775807"},
        ValueCase{
            "float_by_its_shortest_text", KindNumber, {DatabaseType::Float, "0.1"}, "decimal 0.1"},
        ValueCase{"float_with_an_exponent",
                  KindCurrency,
                  {DatabaseType::Float, "1e+20"},
                  "decimal 100000000000000000000"},
        ValueCase{"float_not_a_number",
                  KindNumber,
                  {DatabaseType::Float, "NaN"},
                  "refused: a floating value \"NaN\" does not fit a number column"},
        ValueCase{"float_past_the_decimals_kept",
                  KindNumber,
                  {DatabaseType::Float, "1e-30"},
                  "refused: a floating value \"1e-30\" does not fit a number column"},
        ValueCase{
            "number_from_a_text", KindCurrency, {DatabaseType::Text, "12.50"}, "decimal 12.5"},
        ValueCase{"empty_text_is_no_number",
                  KindCurrency,
                  {DatabaseType::Text, ""},
                  "refused: a text \"\" does not fit a currency column"},
        ValueCase{"truth_value_is_no_number",
                  KindNumber,
                  {DatabaseType::Boolean, "t"},
                  "refused: a truth value \"t\" does not fit a number column"},
        ValueCase{"date_is_no_number",
                  KindInt16,
                  {DatabaseType::Date, "2024-03-05"},
                  "refused: a date \"2024-03-05\" does not fit a int16 column"},
        ValueCase{"truth_value", KindBoolean, {DatabaseType::Boolean, "f"}, "false"},
        ValueCase{"one_as_a_truth_value", KindBoolean, whole(1), "true"},
        ValueCase{"two_as_a_truth_value", KindBoolean, whole(2),
                  "refused: a whole number \"2\" does not fit a boolean column"},
        ValueCase{"text_as_a_truth_value", KindBoolean, {DatabaseType::Text, "yes"}, "true"},
        ValueCase{"date", KindDate, {DatabaseType::Date, "2024-02-29"}, "date 2024-02-29"},
        ValueCase{
            "date_from_a_text", KindDate, {DatabaseType::Text, "2024-12-31"}, "date 2024-12-31"},
        ValueCase{"timestamp_is_not_cut_to_a_date",
                  KindDate,
                  {DatabaseType::Timestamp, "2024-03-05 13:45:30"},
                  "refused: a timestamp \"2024-03-05 13:45:30\" does not fit a date column"},
        ValueCase{"no_such_date",
                  KindDate,
                  {DatabaseType::Text, "2023-02-29"},
                  "refused: a text \"2023-02-29\" does not fit a date column"},
        ValueCase{"timestamp",
                  KindDateTime,
                  {DatabaseType::Timestamp, "2024-03-05 13:45:30"},
                  "datetime 2024-03-05 13:45:30"},
        ValueCase{"date_as_a_timestamp_at_midnight",
                  KindDateTime,
                  {DatabaseType::Date, "2024-03-05"},
                  "datetime 2024-03-05 00:00:00"},
        ValueCase{"timestamp_with_a_fraction_of_a_second",
                  KindDateTime,
                  {DatabaseType::Timestamp, "2024-03-05 13:45:30.25"},
                  "refused: a timestamp \"2024-03-05 13:45:30.25\" does not fit a datetime column"},
        ValueCase{"time", KindTime, {DatabaseType::Time, "13:45:30"}, "time 13:45:30"},
        ValueCase{"whole_number_as_a_text", KindString, whole(-42), "text -42"},
        ValueCase{"truth_value_as_a_text", KindMemo, {DatabaseType::Boolean, "t"}, "text true"},
        ValueCase{"text_as_it_is",
                  KindString,
                  {DatabaseType::Text, "a \"quoted\", text"},
                  "text a \"quoted\", text"},
        ValueCase{"date_in_a_kind_without_a_name",
                  14,
                  {DatabaseType::Date, "2024-03-05"},
                  "text 2024-03-05"},
        ValueCase{"binary_is_no_text",
                  KindString,
                  {DatabaseType::Binary, {}},
                  "refused: a binary value does not fit a string column"}));

TEST(ShortestText, ReadsBackAsTheSameDouble) {
  // Every call writes with the same buffer, so each result is compared before the next call.
  char buffer[32];
  EXPECT_EQ(shortestText(0.1, buffer), "0.1");
  // Sixteen threes are needed to read back as this double, while 0.1 needs a single digit; the
  // length follows the value, not a fixed precision.
  EXPECT_EQ(shortestText(1.0 / 3.0, buffer), "0.3333333333333333");
  // A small number takes the exponent form, with at least two exponent digits: -2.5e-7 gives
  // "e-07". Texts of this form, such as "1e+20", are what the Float rows above feed to the reader.
  EXPECT_EQ(shortestText(-2.5e-7, buffer), "-2.5e-07");
}

}  // namespace
}  // namespace sepfmt::host
