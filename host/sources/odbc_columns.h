// The result columns a report reads over ODBC, bound for fetching rows in
// blocks: each SQL type is fetched in the C form that keeps its value
// exact, and the block holds as many rows as fit a fixed number of bytes,
// so that memory stays flat however wide the columns are.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include <cstddef>
#include <string>
#include <vector>

#include "host/sources/database_value.h"

namespace sepfmt::host {

// How many bytes of bound buffers a block of rows takes at most (a row
// wider than that makes a block of one row), and how many rows at most.
inline constexpr std::size_t OdbcBlockBytes = 4 * 1024 * 1024;
inline constexpr std::size_t OdbcMaxBlockRows = 1024;

// What SQLDescribeCol (and SQL_DESC_UNSIGNED) says of a result column.
struct OdbcColumnType {
  std::string name;
  SQLSMALLINT sqlType = 0;
  SQLULEN size = 0;  // characters of a text, digits of a number
  SQLSMALLINT decimalDigits = 0;
  bool isUnsigned = false;
};

// "SQL_VARBINARY", or "SQL type -152" for a code without a name here.
std::string sqlTypeName(SQLSMALLINT sqlType);

// One bound result column: its buffers for a block of rows.
class OdbcBoundColumn {
 public:
  // False when `type` has no form a report value can hold (binary,
  // interval, ...).
  static bool canHold(const OdbcColumnType &type);
  // Texts come as UTF-16 (SQL_C_WCHAR), or as UTF-8 (SQL_C_CHAR) when
  // `textsInUtf8`: the driver's character set is UTF-8 and it hands over
  // every byte, where its UTF-16 would end a text at a NUL.
  OdbcBoundColumn(SQLUSMALLINT position, const OdbcColumnType &type, bool textsInUtf8);

  // Bytes per row, its length word included.
  std::size_t rowBytes() const { return width_ + sizeof(SQLLEN); }
  // Makes room for `rows` and binds the buffers to the statement.
  SQLRETURN bind(SQLHSTMT statement, std::size_t rows);

  // The value in row `row` of the block, its text in `scratch` where it
  // needs one. Throws HostError(ErrorKind::Report) naming `place` for a
  // text that is not UTF-16, and HostError(ErrorKind::DatabaseRead) for one
  // the driver cut.
  DatabaseValue value(std::size_t row, std::string &scratch, const RowPlace &place) const;

 private:
  enum class Form {
    Whole,
    WholeText,
    Exact,
    Double,
    Single,
    Bit,
    Date,
    Time,
    Timestamp,
    Text,
    Utf8Text
  };

  SQLUSMALLINT position_;
  SQLSMALLINT cType_ = SQL_C_CHAR;
  Form form_ = Form::Text;
  DatabaseType type_ = DatabaseType::Text;  // of a value held as text
  std::size_t width_ = 0;                   // bytes per row
  bool widthIsCap_ = false;                 // a longer value is too long for a report
  std::vector<unsigned char> data_;
  std::vector<SQLLEN> lengths_;
};

}  // namespace sepfmt::host
