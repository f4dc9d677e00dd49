/*
 * Writes the table row by row, leaving the quoting of each field to libcsv and adding the commas
 * and line ends here. Both functions stop at the first piece that cannot be written.
 */
#include "bench/libcsv_writers.h"

#include <csv.h>

#include <cstdio>
#include <cstring>

namespace sepfmt::bench {

std::size_t writeLibcsvFile(const SyntheticTable &table, const std::string &path) {
  std::FILE *file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return 0;
  bool ok = true;
  for (std::size_t row = 0; row < table.rowCount() && ok; ++row) {
    for (std::size_t column = 0; column < ColumnCount && ok; ++column) {
      if (column != 0) ok = std::fputc(',', file) != EOF;
      const char *text = table.text(row, column);
      ok = ok && csv_fwrite(file, text, std::strlen(text)) == 0;
    }
    ok = ok && std::fputs("\r\n", file) != EOF;
  }
  // Asked while the file is still open. A failed ftell gives -1, which the last return turns into
  // 0.
  const long size = ok ? std::ftell(file) : 0;
  if (std::fclose(file) != 0) return 0;
  return size > 0 ? static_cast<std::size_t>(size) : 0;
}

bool writeLibcsvMemory(const SyntheticTable &table, OutputBuffer &output) {
  char *const begin = output.data();
  char *at = begin;
  char *const end = begin + output.capacity();
  for (std::size_t row = 0; row < table.rowCount(); ++row) {
    for (std::size_t column = 0; column < ColumnCount; ++column) {
      if (column != 0) {
        if (at == end) return false;
        *at++ = ',';
      }
      const char *text = table.text(row, column);
      const std::size_t room = static_cast<std::size_t>(end - at);
      // csv_write answers the length the field needs, written or not.
      const std::size_t needed = csv_write(at, room, text, std::strlen(text));
      // A plain five-letter word needs 7 bytes with its quotes, so with 6 left the run ends here.
      if (needed > room) return false;
      at += needed;
    }
    if (end - at < 2) return false;
    *at++ = '\r';
    *at++ = '\n';
  }
  // Set only after the last row, so a false return leaves the buffer's used size as it was.
  output.setUsed(static_cast<std::size_t>(at - begin));
  return true;
}

}  // namespace sepfmt::bench
