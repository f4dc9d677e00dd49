// A database connection text without its password, for a report file that
// names the database: libpq's key=value text and URI, and ODBC's
// KEY=value; text.
#pragma once

#include <string>

namespace sepfmt::host {

// `connection` with the password left out: the password (libpq) and PWD
// (ODBC) keys, and the password of a URI's user ("postgresql://ann:pw@h"
// becomes "postgresql://ann@h"). Every other part stays as written.
std::string withoutPassword(const std::string &connection);

}  // namespace sepfmt::host
