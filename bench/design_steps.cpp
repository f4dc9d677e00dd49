#include "bench/design_steps.h"

#include <cstdlib>
#include <cstring>

namespace sepfmt::bench {
namespace {

bool isText(std::uint16_t kind) {
  return kind == RPX_KIND_TEXT || kind == RPX_KIND_MEMO;
}
bool isNumber(std::uint16_t kind) {
  return kind <= RPX_KIND_NUMBER_LAST;
}

bool put(const JobServices &services, const char *text) {
  const std::size_t length = std::strlen(text);
  std::uint16_t written = 0;
  return services.writeOutput(services.hostContext, static_cast<std::uint32_t>(length), &written,
                              text) == StatusOk &&
         written == length;
}

void dropCommas(char *text) {
  char *kept = text;
  for (const char *read = text; *read != '\0'; ++read) {
    if (*read != ',') *kept++ = *read;
  }
  *kept = '\0';
}

// One line of the table as pieces; `joinValues` copies each value that is
// not a text into a block of its own first.
bool writeLines(const SyntheticTable &table, const JobServices &services, OutputBuffer &output,
                bool joinValues) {
  output.clear();
  char number[64];
  for (std::size_t row = 0; row < table.rowCount(); ++row) {
    const char *separator = "";
    for (std::size_t column = 0; column < ColumnCount; ++column) {
      const char *text = table.text(row, column);
      const std::uint16_t kind = Columns[column].kind;
      if (!put(services, separator)) return false;
      separator = ",";
      if (isText(kind)) {
        if (!put(services, "\"") || !put(services, text) || !put(services, "\"")) return false;
        continue;
      }
      if (!joinValues) {
        const std::size_t length = std::strlen(text);
        if (length >= sizeof number) return false;
        std::memcpy(number, text, length + 1);
        if (isNumber(kind)) dropCommas(number);
        if (!put(services, number)) return false;
        continue;
      }
      const std::size_t length = std::strlen(text);
      char *joined = static_cast<char *>(std::malloc(length + 1));
      if (joined == nullptr) return false;
      std::memcpy(joined, text, length + 1);
      if (isNumber(kind)) dropCommas(joined);
      const bool written = put(services, joined);
      std::free(joined);
      if (!written) return false;
    }
    if (!put(services, "\r\n")) return false;
  }
  return true;
}

}  // namespace

bool writePieces(const SyntheticTable &table, const JobServices &services, OutputBuffer &output) {
  return writeLines(table, services, output, false);
}

bool writePiecesWithHeap(const SyntheticTable &table, const JobServices &services,
                         OutputBuffer &output) {
  return writeLines(table, services, output, true);
}

}  // namespace sepfmt::bench
