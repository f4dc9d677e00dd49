// Texts to and from an ODBC driver: the wide functions and SQL_C_WCHAR
// take UTF-16 (unixODBC's SQLWCHAR), which every Unicode driver converts
// exactly, whatever the driver's own character set; the host's texts are
// UTF-8.
#pragma once

#include <sql.h>

#include <string>
#include <string_view>

namespace sepfmt::host {

using WideText = std::basic_string<SQLWCHAR>;

// `text` as UTF-16; a byte that is not UTF-8 becomes U+FFFD.
WideText toWide(std::string_view text);

// `units` UTF-16 code units appended to `out` as UTF-8; false (with `out`
// as far as it got) at a lone surrogate.
bool appendUtf8(const SQLWCHAR *units, std::size_t count, std::string &out);

// A driver's words (a message, a column name) as UTF-8, a lone surrogate
// as U+FFFD.
std::string fromWide(const SQLWCHAR *units, std::size_t count);

}  // namespace sepfmt::host
