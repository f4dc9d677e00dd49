#include "bench/design_steps.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "bench/direct_writer.h"
#include "bench/lean_job_services.h"

namespace sepfmt::bench {
namespace {

// The pieces of a line whose lengths are known without measuring.
constexpr std::string_view LineStart = "";
constexpr std::string_view Separator = ",";
constexpr std::string_view Quote = "\"";
constexpr std::string_view LineEnd = "\r\n";

bool isText(std::uint16_t kind) {
  return kind == RPX_KIND_TEXT || kind == RPX_KIND_MEMO;
}
bool isNumber(std::uint16_t kind) {
  return kind <= RPX_KIND_NUMBER_LAST;
}

// One writeOutput call for one piece, its written count checked.
bool put(const JobServices &services, const char *text, std::size_t length) {
  std::uint16_t written = 0;
  return services.writeOutput(services.hostContext, static_cast<std::uint32_t>(length), &written,
                              text) == StatusOk &&
         written == length;
}
bool put(const JobServices &services, std::string_view piece) {
  return put(services, piece.data(), piece.size());
}

// Copies `length` bytes of `text` and its NUL to `to`, without the commas;
// the length of the copy.
std::size_t copyWithoutCommas(char *to, const char *text, std::size_t length) {
  char *kept = to;
  for (std::size_t i = 0; i < length; ++i) {
    *kept = text[i];
    kept += text[i] != ',';
  }
  *kept = '\0';
  return static_cast<std::size_t>(kept - to);
}

// One line of the table as pieces. A value is measured once, as the direct
// writer measures it. Without `joinValues` a number is copied without its
// commas into a local buffer (a piece must be comma-free when it is handed
// over) and every other value is written from the table; with it, every
// value that is not a text is first copied into a block of its own from
// malloc, commas dropped from numbers there, and the block released after
// its write.
bool writePieceLines(const SyntheticTable &table, const JobServices &services, OutputBuffer &output,
                     bool joinValues) {
  output.clear();
  char number[64];
  for (std::size_t row = 0; row < table.rowCount(); ++row) {
    std::string_view separator = LineStart;
    for (std::size_t column = 0; column < ColumnCount; ++column) {
      const char *text = table.text(row, column);
      const std::size_t length = std::strlen(text);
      const std::uint16_t kind = Columns[column].kind;
      if (!put(services, separator)) return false;
      separator = Separator;
      if (isText(kind)) {
        if (!put(services, Quote) || !put(services, text, length) || !put(services, Quote)) {
          return false;
        }
        continue;
      }
      if (!joinValues) {
        if (!isNumber(kind)) {
          if (!put(services, text, length)) return false;
          continue;
        }
        if (length >= sizeof number) return false;
        if (!put(services, number, copyWithoutCommas(number, text, length))) return false;
        continue;
      }
      char *joined = static_cast<char *>(std::malloc(length + 1));
      if (joined == nullptr) return false;
      std::size_t joinedLength = length;
      if (isNumber(kind)) {
        joinedLength = copyWithoutCommas(joined, text, length);
      } else {
        std::memcpy(joined, text, length + 1);
      }
      const bool written = put(services, joined, joinedLength);
      std::free(joined);
      if (!written) return false;
    }
    if (!put(services, LineEnd)) return false;
  }
  return true;
}

}  // namespace

bool writeLines(const SyntheticTable &table, const JobServices &services, OutputBuffer &output) {
  output.clear();
  char line[4096];
  for (std::size_t row = 0; row < table.rowCount(); ++row) {
    const std::size_t length = writeDirectLine(table, row, line, sizeof line);
    if (length == 0 || !put(services, line, length)) return false;
  }
  return true;
}

bool writeJoinedFloor(const SyntheticTable &table, const JobServices &services,
                      OutputBuffer &output) {
  constexpr int SectionsPerRecord = 3;  // header, detail, footer
  output.clear();
  FieldItem fields[ColumnCount]{};
  for (std::size_t column = 0; column < ColumnCount; ++column) {
    setFieldColumn(fields[column], column);
  }
  char buffer[4096];
  std::size_t used = 0;
  for (std::size_t row = 0; row < table.rowCount(); ++row) {
    for (int section = 0; section < SectionsPerRecord; ++section) {
      services.beginSection(services.hostContext, nullptr, 0);
      if (section == 1) {
        for (const FieldItem &field : fields) {
          const FormattedText *text = nullptr;
          std::uint16_t extra = 0;
          if (services.getReportText(services.hostContext, &field, &text, &extra) != StatusOk ||
              text == nullptr) {
            return false;
          }
        }
      }
      services.endSection(services.hostContext);
    }
    std::size_t length = writeDirectLine(table, row, buffer + used, sizeof buffer - used);
    if (length == 0) {
      if (!put(services, buffer, used)) return false;
      used = 0;
      length = writeDirectLine(table, row, buffer, sizeof buffer);
      if (length == 0) return false;
    }
    used += length;
  }
  return used == 0 || put(services, buffer, used);
}

bool writePieces(const SyntheticTable &table, const JobServices &services, OutputBuffer &output) {
  return writePieceLines(table, services, output, false);
}

bool writePiecesWithHeap(const SyntheticTable &table, const JobServices &services,
                         OutputBuffer &output) {
  return writePieceLines(table, services, output, true);
}

}  // namespace sepfmt::bench
