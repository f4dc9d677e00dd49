/*
 * Lays out table rows as comma-separated lines straight into caller memory, through a cursor that
 * advances over the bytes it writes. writeRow checks for a row's worst case once, so the single
 * puts and copies go unchecked; writeDirect repeats it over the whole table and writeDirectLine
 * does it for one row.
 */
#include "bench/direct_writer.h"

#include <cstring>

#include "sepfmt/rpx.h"

namespace sepfmt::bench {
namespace {

// Room a row may take at most beyond its texts: quotes, separators, line ends.
constexpr std::size_t FramingPerRow = 2 * ColumnCount + ColumnCount + 4;

class Cursor {
 public:
  Cursor(char *begin, std::size_t room) : begin_(begin), at_(begin), end_(begin + room) {}

  bool room(std::size_t length) const { return static_cast<std::size_t>(end_ - at_) >= length; }
  void put(char c) { *at_++ = c; }
  void copy(const char *text, std::size_t length) {
    std::memcpy(at_, text, length);
    at_ += length;
  }
  void copyWithoutCommas(const char *text, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i) {
      *at_ = text[i];
      // A comma is stored but not stepped over, so the next byte replaces it: "1,234" advances
      // four bytes. A trailing comma still lands one past the kept text, so room is needed for the
      // full length.
      at_ += text[i] != ',';
    }
  }
  std::size_t used() const { return static_cast<std::size_t>(at_ - begin_); }

 private:
  char *begin_;
  char *at_;
  char *end_;
};

// One line of the table's row: fields separated by commas, texts quoted,
// numbers without their commas on the field path.
bool writeRow(const SyntheticTable &table, std::size_t row, bool removeCommas, Cursor &out) {
  std::size_t lengths[ColumnCount];
  std::size_t total = FramingPerRow;
  for (std::size_t column = 0; column < ColumnCount; ++column) {
    lengths[column] = std::strlen(table.text(row, column));
    total += lengths[column];
  }
  // Refused before the first byte, so a failed row leaves the target untouched; writeJoinedFloor
  // relies on this to flush its buffer and retry the row.
  if (!out.room(total)) return false;
  for (std::size_t column = 0; column < ColumnCount; ++column) {
    if (column != 0) out.put(',');
    const char *text = table.text(row, column);
    const std::uint16_t kind = Columns[column].kind;
    if (kind == RPX_KIND_TEXT || kind == RPX_KIND_MEMO) {
      out.put('"');
      out.copy(text, lengths[column]);
      out.put('"');
    } else if (removeCommas && kind <= RPX_KIND_NUMBER_LAST) {
      out.copyWithoutCommas(text, lengths[column]);
    } else {
      out.copy(text, lengths[column]);
    }
  }
  out.put('\r');
  out.put('\n');
  return true;
}

}  // namespace

bool writeDirect(const SyntheticTable &table, Variant variant, OutputBuffer &output) {
  Cursor out(output.data(), output.capacity());
  const bool grid = isGrid(variant);
  for (std::size_t row = 0; row < table.rowCount(); ++row) {
    if (!writeRow(table, row, !grid, out)) return false;
    // A grid record ends with one more line end after its rows.
    if (grid && (row + 1) % GridRowsPerRecord == 0) {
      if (!out.room(2)) return false;
      out.put('\r');
      out.put('\n');
    }
  }
  // Reached only on success; after a failure the used size is not updated here.
  output.setUsed(out.used());
  return true;
}

std::size_t writeDirectLine(const SyntheticTable &table, std::size_t row, char *to,
                            std::size_t room) {
  Cursor out(to, room);
  // 0 cannot be a real length, since even a row of empty texts has its line end.
  return writeRow(table, row, true, out) ? out.used() : 0;
}

}  // namespace sepfmt::bench
