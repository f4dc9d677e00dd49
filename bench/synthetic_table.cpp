/*
 * Generates the benchmark's rows from a seeded number sequence and writes them out as the input
 * files of an export. The constructor formats each field as text and appends it to one arena,
 * noting where it starts, so a row and column lead to their text through one offset. The data file
 * takes the same texts through rawText, which strips the grouping commas that would otherwise
 * split a number into several fields.
 */
#include "bench/synthetic_table.h"

#include <cstdio>
#include <stdexcept>

#include "sepfmt/rpx.h"

namespace sepfmt::bench {
namespace {

constexpr std::uint16_t ShortCodeKind = 14;

}  // namespace

// Indexed by column number, so the entries must stand in the order of the constructor's add calls.
// hostKind goes into the report file as it is, which is why the named kinds carry their own quotes
// and 14 stands bare.
const std::array<ColumnInfo, ColumnCount> Columns = {{
    {"name", RPX_KIND_TEXT, "\"string\""},
    {"city", RPX_KIND_TEXT, "\"string\""},
    {"product", RPX_KIND_TEXT, "\"string\""},
    {"quantity", 4, "\"int32\""},
    {"price", RPX_KIND_DECIMAL, "\"number\""},
    {"amount", RPX_KIND_CURRENCY, "\"currency\""},
    {"date", RPX_KIND_DATE, "\"date\""},
    // A kind past the named ones: written as shown, unquoted, as kind 8.
    {"code", ShortCodeKind, "14"},
}};

namespace {

constexpr const char *FirstNames[] = {"Ada",     "Alan", "Grace",    "Edsger",  "Barbara", "Donald",
                                      "Frances", "John", "Margaret", "Niklaus", "Radia",   "Ken",
                                      "Dennis",  "Hedy", "Claude",   "Sophie"};
constexpr const char *LastNames[] = {
    "Lovelace", "Turing", "Hopper",  "Dijkstra", "Liskov",  "Knuth",  "Allen",   "Backus",
    "Hamilton", "Wirth",  "Perlman", "Thompson", "Ritchie", "Lamarr", "Shannon", "Wilson"};
constexpr const char *Cities[] = {"Boston",  "New York", "Denver", "Chicago", "Seattle", "Austin",
                                  "Atlanta", "Portland", "Dallas", "Miami",   "Phoenix", "Omaha"};
constexpr const char *Products[] = {"Widget", "Gadget", "Gizmo", "Sprocket", "Flange", "Doohickey"};
constexpr const char *Colours[] = {"red", "blue", "green", "black", "white", "silver"};

template <typename T, std::size_t N>
constexpr std::size_t countOf(const T (&)[N]) {
  return N;
}

// splitmix64: a fixed sequence from a fixed seed, the same on every machine.
class RowRandom {
 public:
  explicit RowRandom(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // A value from 0 to bound - 1; bound must not be zero.
  std::uint64_t below(std::uint64_t bound) { return next() % bound; }

 private:
  std::uint64_t state_;
};

// Digits of a whole number with a comma between groups of three.
std::string grouped(std::uint64_t value) {
  std::string digits = std::to_string(value);
  std::string out;
  // Length of the first group, 1 to 3. For 1234567 it is 1, giving 1,234,567; for 123456 the
  // remainder 0 becomes 3, since a lead of 0 would put a comma before the first digit.
  const std::size_t lead = digits.size() % 3 == 0 ? 3 : digits.size() % 3;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i >= lead && (i - lead) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

// A fixed-point value of two decimals, grouped or raw.
std::string decimalText(std::int64_t cents, bool group) {
  // The sign is taken off first to keep it out of the grouping and the remainder: -123456789 cents
  // splits into 1234567 and 89 and, grouped, becomes -1,234,567.89.
  const bool negative = cents < 0;
  const std::uint64_t magnitude = static_cast<std::uint64_t>(negative ? -cents : cents);
  char fraction[4];
  std::snprintf(fraction, sizeof fraction, ".%02u", static_cast<unsigned>(magnitude % 100));
  const std::uint64_t whole = magnitude / 100;
  return (negative ? "-" : "") + (group ? grouped(whole) : std::to_string(whole)) + fraction;
}

void removeCommasFrom(std::string &text) {
  std::string kept;
  for (const char c : text) {
    if (c != ',') kept += c;
  }
  text = kept;
}

}  // namespace

SyntheticTable::SyntheticTable(std::size_t rowCount) : rowCount_(rowCount) {
  offsets_.reserve(rowCount * ColumnCount);
  arena_.reserve(rowCount * 96);
  RowRandom random(20240315);
  auto add = [this](const std::string &text) {
    // Offsets are 32 bits wide, so the arena, with the new text and its NUL, may not grow past
    // what they can address.
    if (arena_.size() + text.size() + 1 > UINT32_MAX) throw std::length_error("table too large");
    offsets_.push_back(static_cast<std::uint32_t>(arena_.size()));
    arena_.insert(arena_.end(), text.begin(), text.end());
    arena_.push_back('\0');
  };
  char buffer[64];
  // All fields draw from one sequence, so adding or removing a draw shifts the values after it.
  for (std::size_t row = 0; row < rowCount; ++row) {
    add(std::string(FirstNames[random.below(countOf(FirstNames))]) + " " +
        LastNames[random.below(countOf(LastNames))]);
    add(Cities[random.below(countOf(Cities))]);
    std::snprintf(buffer, sizeof buffer, "%s %04u %s", Products[random.below(countOf(Products))],
                  static_cast<unsigned>(random.below(10000)),
                  Colours[random.below(countOf(Colours))]);
    add(buffer);
    add(grouped(1 + random.below(99999)));
    add(decimalText(static_cast<std::int64_t>(random.below(1000000)), true));
    // Cents from -20000000 to 179999999, so amounts run from -200,000.00 to 1,799,999.99.
    add(decimalText(static_cast<std::int64_t>(random.below(200000000)) - 20000000, true));
    // Days stop at 28, so the date exists in whichever month is drawn.
    std::snprintf(
        buffer, sizeof buffer, "%04u-%02u-%02u", static_cast<unsigned>(2000 + random.below(25)),
        static_cast<unsigned>(1 + random.below(12)), static_cast<unsigned>(1 + random.below(28)));
    add(buffer);
    std::snprintf(buffer, sizeof buffer, "%c%c-%02u", static_cast<char>('A' + random.below(26)),
                  static_cast<char>('A' + random.below(26)),
                  static_cast<unsigned>(random.below(100)));
    add(buffer);
  }
}

std::string SyntheticTable::rawText(std::size_t row, std::size_t column) const {
  std::string value = text(row, column);
  // A price of 1,234.50 becomes 1234.50; kinds above the last number kind keep their text
  // unchanged.
  if (Columns[column].kind <= RPX_KIND_NUMBER_LAST) removeCommasFrom(value);
  return value;
}

void writeDataFile(const SyntheticTable &table, const std::string &path) {
  std::FILE *file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) throw std::runtime_error("cannot write " + path);
  for (std::size_t column = 0; column < ColumnCount; ++column) {
    std::fprintf(file, "%s%s", column == 0 ? "" : ",", Columns[column].name);
  }
  std::fputs("\n", file);
  for (std::size_t row = 0; row < table.rowCount(); ++row) {
    for (std::size_t column = 0; column < ColumnCount; ++column) {
      // No value of the table holds a comma, a quote or a line break.
      std::fprintf(file, "%s%s", column == 0 ? "" : ",", table.rawText(row, column).c_str());
    }
    std::fputs("\n", file);
  }
  // Buffered bytes may be written only at this point, so a full disk can first show up as a failed
  // close.
  if (std::fclose(file) != 0) throw std::runtime_error("cannot write " + path);
}

void writeReportFile(const std::string &path, const std::string &dataFileName) {
  std::FILE *file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) throw std::runtime_error("cannot write " + path);
  std::fputs("{\n  \"columns\": [\n", file);
  for (std::size_t column = 0; column < ColumnCount; ++column) {
    // The comma follows each entry but the last, as JSON allows none before the closing bracket.
    // Names are written without escaping, so they must hold no quote or backslash.
    std::fprintf(file, "    {\"name\": \"%s\", \"kind\": %s}%s\n", Columns[column].name,
                 Columns[column].hostKind, column + 1 < ColumnCount ? "," : "");
  }
  std::fputs(
      "  ],\n  \"sections\": [\n    {\"kind\": \"header\"},\n    {\"kind\": \"detail\", "
      "\"fields\": [",
      file);
  for (std::size_t column = 0; column < ColumnCount; ++column) {
    std::fprintf(file, "%s{\"column\": \"%s\"}", column == 0 ? "" : ", ", Columns[column].name);
  }
  std::fprintf(file, "]},\n    {\"kind\": \"footer\"}\n  ],\n  \"data\": {\"csv\": \"%s\"}\n}\n",
               dataFileName.c_str());
  if (std::fclose(file) != 0) throw std::runtime_error("cannot write " + path);
}

}  // namespace sepfmt::bench
