/*
 * Chooses how a result column travels from the driver into memory and turns each fetched cell into
 * a DatabaseValue. The constructor fixes a form, a C type and a width per row from the described
 * SQL type; bind() sizes the block's buffers by that width and hands them to the driver; after a
 * fetch, value() decodes a row by the same form. The three choices therefore have to change
 * together. A caller asks canHold() first, since the constructor refuses nothing and binds a type
 * it does not know as text.
 */
#include "host/sources/odbc_columns.h"

#include <sqlext.h>

#include <charconv>
#include <cstdio>
#include <cstring>

#include "host/core/host_error.h"
#include "host/core/limits.h"
#include "host/sources/odbc_text.h"

namespace sepfmt::host {

namespace {

// The most digits of a DECIMAL's text that a block holds (a report's
// numbers hold far fewer; a text column may hold the rest).
constexpr SQLULEN MaxExactDigits = 1024;
// A sign, a point, a leading 0 and the NUL beside the digits.
constexpr std::size_t ExactExtraBytes = 4;
// The text of a whole number of 64 bits without a sign, with its NUL.
constexpr std::size_t WholeTextBytes = 24;
// UTF-16 units of a text: twice its characters at most (a character
// outside the first plane takes two).
constexpr std::size_t UnitsPerCharacter = 2;
// UTF-8 bytes of a text: four a character at most.
constexpr std::size_t BytesPerCharacter = 4;

struct TypeName {
  SQLSMALLINT type;
  const char *name;
};
// Wider than what canHold() accepts: binary and interval types are listed too, so that they have a
// name even though no column of them is bound.
constexpr TypeName TypeNames[] = {
    {SQL_CHAR, "SQL_CHAR"},
    {SQL_VARCHAR, "SQL_VARCHAR"},
    {SQL_LONGVARCHAR, "SQL_LONGVARCHAR"},
    {SQL_WCHAR, "SQL_WCHAR"},
    {SQL_WVARCHAR, "SQL_WVARCHAR"},
    {SQL_WLONGVARCHAR, "SQL_WLONGVARCHAR"},
    {SQL_DECIMAL, "SQL_DECIMAL"},
    {SQL_NUMERIC, "SQL_NUMERIC"},
    {SQL_SMALLINT, "SQL_SMALLINT"},
    {SQL_INTEGER, "SQL_INTEGER"},
    {SQL_REAL, "SQL_REAL"},
    {SQL_FLOAT, "SQL_FLOAT"},
    {SQL_DOUBLE, "SQL_DOUBLE"},
    {SQL_BIT, "SQL_BIT"},
    {SQL_TINYINT, "SQL_TINYINT"},
    {SQL_BIGINT, "SQL_BIGINT"},
    {SQL_BINARY, "SQL_BINARY"},
    {SQL_VARBINARY, "SQL_VARBINARY"},
    {SQL_LONGVARBINARY, "SQL_LONGVARBINARY"},
    {SQL_TYPE_DATE, "SQL_TYPE_DATE"},
    {SQL_TYPE_TIME, "SQL_TYPE_TIME"},
    {SQL_TYPE_TIMESTAMP, "SQL_TYPE_TIMESTAMP"},
    {SQL_GUID, "SQL_GUID"},
    {SQL_INTERVAL_YEAR, "SQL_INTERVAL_YEAR"},
    {SQL_INTERVAL_MONTH, "SQL_INTERVAL_MONTH"},
    {SQL_INTERVAL_DAY, "SQL_INTERVAL_DAY"},
    {SQL_INTERVAL_HOUR, "SQL_INTERVAL_HOUR"},
    {SQL_INTERVAL_MINUTE, "SQL_INTERVAL_MINUTE"},
    {SQL_INTERVAL_SECOND, "SQL_INTERVAL_SECOND"},
    {SQL_INTERVAL_YEAR_TO_MONTH, "SQL_INTERVAL_YEAR_TO_MONTH"},
    {SQL_INTERVAL_DAY_TO_HOUR, "SQL_INTERVAL_DAY_TO_HOUR"},
    {SQL_INTERVAL_DAY_TO_MINUTE, "SQL_INTERVAL_DAY_TO_MINUTE"},
    {SQL_INTERVAL_DAY_TO_SECOND, "SQL_INTERVAL_DAY_TO_SECOND"},
    {SQL_INTERVAL_HOUR_TO_MINUTE, "SQL_INTERVAL_HOUR_TO_MINUTE"},
    {SQL_INTERVAL_HOUR_TO_SECOND, "SQL_INTERVAL_HOUR_TO_SECOND"},
    {SQL_INTERVAL_MINUTE_TO_SECOND, "SQL_INTERVAL_MINUTE_TO_SECOND"},
};

// SQL_GUID counts as text because it is fetched as its characters, through the default branch of
// the constructor.
bool isTextType(SQLSMALLINT type) {
  switch (type) {
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_LONGVARCHAR:
    case SQL_WCHAR:
    case SQL_WVARCHAR:
    case SQL_WLONGVARCHAR:
    case SQL_GUID:
      return true;
    default:
      return false;
  }
}

// The described size of these types is not used for the buffer; they get the full MaxValueBytes.
bool isLongType(SQLSMALLINT type) {
  return type == SQL_LONGVARCHAR || type == SQL_WLONGVARCHAR;
}

// Copies the bytes out instead of reading through a cast pointer, so that neither alignment nor
// aliasing rules matter.
template <typename Number>
Number numberAt(const unsigned char *at) {
  Number number{};
  std::memcpy(&number, at, sizeof number);
  return number;
}

}  // namespace

std::string sqlTypeName(SQLSMALLINT sqlType) {
  for (const TypeName &known : TypeNames) {
    if (known.type == sqlType) return known.name;
  }
  return "SQL type " + std::to_string(sqlType);
}

// Keep in step with the constructor's switch: a type accepted here without a case there is fetched
// as text.
bool OdbcBoundColumn::canHold(const OdbcColumnType &type) {
  switch (type.sqlType) {
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT:
    case SQL_DECIMAL:
    case SQL_NUMERIC:
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_BIT:
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME:
    case SQL_TYPE_TIMESTAMP:
      return true;
    default:
      return isTextType(type.sqlType);
  }
}

OdbcBoundColumn::OdbcBoundColumn(SQLUSMALLINT position, const OdbcColumnType &type,
                                 bool textsInUtf8)
    : position_(position) {
  switch (type.sqlType) {
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT:
      // An unsigned BIGINT can pass the largest signed one: its digits.
      if (type.sqlType == SQL_BIGINT && type.isUnsigned) {
        // The largest value, 18446744073709551615, has 20 digits and is past SQLBIGINT's
        // 9223372036854775807, so it would not survive the signed form.
        form_ = Form::WholeText, cType_ = SQL_C_CHAR, type_ = DatabaseType::Integer;
        width_ = WholeTextBytes;
      } else {
        form_ = Form::Whole, cType_ = SQL_C_SBIGINT, width_ = sizeof(SQLBIGINT);
      }
      break;
    case SQL_DECIMAL:
    case SQL_NUMERIC:
      form_ = Form::Exact, cType_ = SQL_C_CHAR, type_ = DatabaseType::Exact;
      // DECIMAL(10,2) gets 10 + 4 = 14 bytes. A size of 0 or above 1024 gets 1028, and a number
      // longer than its buffer is refused in value() rather than shortened.
      width_ = (type.size == 0 || type.size > MaxExactDigits ? MaxExactDigits : type.size) +
               ExactExtraBytes;
      break;
    case SQL_REAL:
      // SQL_REAL stays a float to the end, because its shortest text differs from that of the same
      // value widened to double.
      form_ = Form::Single, cType_ = SQL_C_FLOAT, width_ = sizeof(SQLREAL);
      break;
    case SQL_FLOAT:
    case SQL_DOUBLE:
      form_ = Form::Double, cType_ = SQL_C_DOUBLE, width_ = sizeof(SQLDOUBLE);
      break;
    case SQL_BIT:
      form_ = Form::Bit, cType_ = SQL_C_BIT, width_ = sizeof(unsigned char);
      break;
    case SQL_TYPE_DATE:
      form_ = Form::Date, cType_ = SQL_C_TYPE_DATE, width_ = sizeof(SQL_DATE_STRUCT);
      break;
    case SQL_TYPE_TIMESTAMP:
      form_ = Form::Timestamp, cType_ = SQL_C_TYPE_TIMESTAMP, width_ = sizeof(SQL_TIMESTAMP_STRUCT);
      break;
    case SQL_TYPE_TIME:
      // SQL_TIME_STRUCT has no fraction: a time with one comes as its text.
      if (type.decimalDigits == 0) {
        form_ = Form::Time, cType_ = SQL_C_TYPE_TIME, width_ = sizeof(SQL_TIME_STRUCT);
        break;
      }
      // Only the way of fetching changes: the value goes through the text forms below but is still
      // handed on as a Time.
      type_ = DatabaseType::Time;
      [[fallthrough]];
    default: {
      form_ = textsInUtf8 ? Form::Utf8Text : Form::Text;
      cType_ = textsInUtf8 ? SQL_C_CHAR : SQL_C_WCHAR;
      const std::size_t perCharacter = textsInUtf8 ? BytesPerCharacter : UnitsPerCharacter;
      std::size_t units = MaxValueBytes;
      // A VARCHAR(20) takes 20 * 4 = 80 units in UTF-8 and 20 * 2 = 40 in UTF-16. Size 0 is taken
      // as unknown. Dividing the limit, instead of multiplying the size, keeps a huge described
      // size from overflowing.
      if (!isLongType(type.sqlType) && type.size > 0 && type.size <= MaxValueBytes / perCharacter)
        units = type.size * perCharacter;
      // Remembers why the buffer ends where it does, which decides the error value() gives for a
      // cut text.
      widthIsCap_ = units == MaxValueBytes;
      // One more unit for the terminating NUL: 81 bytes for the UTF-8 example, 82 for UTF-16 where
      // SQLWCHAR has two bytes.
      width_ = (units + 1) * (textsInUtf8 ? 1 : sizeof(SQLWCHAR));
      break;
    }
  }
}

// The driver keeps the addresses of both buffers and writes to them at each fetch, so neither
// vector may be resized, nor this object destroyed, while the binding is in use. The column is
// bound column-wise: row n starts at n * width_, and its length is lengths_[n].
SQLRETURN OdbcBoundColumn::bind(SQLHSTMT statement, std::size_t rows) {
  data_.assign(rows * width_, 0);
  lengths_.assign(rows, 0);
  return SQLBindCol(statement, position_, cType_, data_.data(), static_cast<SQLLEN>(width_),
                    lengths_.data());
}

DatabaseValue OdbcBoundColumn::value(std::size_t row, std::string &scratch,
                                     const RowPlace &place) const {
  const SQLLEN length = lengths_[row];
  // Has to come before the cut test: SQL_NULL_DATA is negative and would pass for a cut value.
  if (length == SQL_NULL_DATA) return {DatabaseType::Null, {}};
  const unsigned char *const at = data_.data() + row * width_;
  // A length past the buffer, or none, says the driver cut the value.
  const bool cut = length == SQL_NO_TOTAL || length < 0 ||
                   static_cast<std::size_t>(length) >= width_ - (form_ == Form::Text ? 1 : 0);
  const std::size_t unitBytes = form_ == Form::Text ? sizeof(SQLWCHAR) : 1;
  char text[64];
  // The cut test means something only for the character forms. An SQLBIGINT of length 8 in a width
  // of 8 makes `cut` true as well, so the fixed-size forms return without looking at it.
  switch (form_) {
    case Form::Whole:
      // The one form that hands over a number instead of a text, so scratch stays untouched.
      return {DatabaseType::Integer, {}, true, numberAt<SQLBIGINT>(at)};
    case Form::WholeText:
    case Form::Exact:
      if (cut)
        fail(ErrorKind::DatabaseRead,
             place.text() + ": the number has more digits than " + std::to_string(width_ - 1));
      scratch.assign(reinterpret_cast<const char *>(at), static_cast<std::size_t>(length));
      return {type_, scratch};
    case Form::Double: {
      char number[32];
      scratch.assign(shortestText(numberAt<SQLDOUBLE>(at), number));
      return {DatabaseType::Float, scratch};
    }
    case Form::Single: {
      // The shortest text that reads back as the same float: 0.1f gives 0.1, where going through
      // double would give 0.10000000149011612.
      const std::to_chars_result end =
          std::to_chars(text, text + sizeof text, numberAt<SQLREAL>(at));
      scratch.assign(text, end.ptr);
      return {DatabaseType::Float, scratch};
    }
    case Form::Bit:
      return {DatabaseType::Boolean, *at != 0 ? "t" : "f"};
    case Form::Date: {
      const auto date = numberAt<SQL_DATE_STRUCT>(at);
      // Padded to fixed widths: 5 March 2024 becomes 2024-03-05.
      const int written = std::snprintf(text, sizeof text, "%04d-%02u-%02u", date.year,
                                        unsigned{date.month}, unsigned{date.day});
      scratch.assign(text, static_cast<std::size_t>(written));
      return {DatabaseType::Date, scratch};
    }
    case Form::Time: {
      const auto time = numberAt<SQL_TIME_STRUCT>(at);
      const int written = std::snprintf(text, sizeof text, "%02u:%02u:%02u", unsigned{time.hour},
                                        unsigned{time.minute}, unsigned{time.second});
      scratch.assign(text, static_cast<std::size_t>(written));
      return {DatabaseType::Time, scratch};
    }
    case Form::Timestamp: {
      const auto stamp = numberAt<SQL_TIMESTAMP_STRUCT>(at);
      int written = std::snprintf(text, sizeof text, "%04d-%02u-%02u %02u:%02u:%02u", stamp.year,
                                  unsigned{stamp.month}, unsigned{stamp.day}, unsigned{stamp.hour},
                                  unsigned{stamp.minute}, unsigned{stamp.second});
      // Saved before the fraction is formatted, since that reuses the `text` buffer.
      scratch.assign(text, static_cast<std::size_t>(written));
      if (stamp.fraction != 0) {
        // Nanoseconds, without the zeros at their end.
        written = std::snprintf(text, sizeof text, ".%09u", unsigned{stamp.fraction});
        // A fraction of 120000000 is written .120000000 and ends as .12. The loop stops at a digit
        // other than 0, which exists because the fraction is not 0.
        std::string_view fraction(text, static_cast<std::size_t>(written));
        while (fraction.back() == '0') fraction.remove_suffix(1);
        scratch += fraction;
      }
      return {DatabaseType::Timestamp, scratch};
    }
    case Form::Text:
    case Form::Utf8Text:
      // Both text forms leave the switch to share the cut check below.
      break;
  }
  if (cut) {
    // At the cap the value itself is too long for a report, a Report error. Below it the driver
    // went past the size it described, a DatabaseRead error, and the message gives that size
    // without the NUL: 82 / 2 - 1 = 40 units.
    if (widthIsCap_)
      fail(ErrorKind::Report, place.text() + ": a text of more than " +
                                  std::to_string(MaxValueBytes) +
                                  " bytes, more than the plug-in writes of one value");
    fail(ErrorKind::DatabaseRead, place.text() +
                                      ": the driver handed a text longer than the column's size, " +
                                      std::to_string(width_ / unitBytes - 1) +
                                      (form_ == Form::Text ? " UTF-16 units" : " bytes"));
  }
  // Takes `length` bytes rather than stopping at a NUL, so a NUL inside the text is kept.
  if (form_ == Form::Utf8Text) {
    // Checked as every text is, when the report reads it.
    scratch.assign(reinterpret_cast<const char *>(at), static_cast<std::size_t>(length));
    return {type_, scratch};
  }
  scratch.clear();
  // The driver gives the length in bytes, while appendUtf8 takes UTF-16 units. Scratch is cleared
  // first because the call appends to it.
  if (!appendUtf8(reinterpret_cast<const SQLWCHAR *>(at),
                  static_cast<std::size_t>(length) / sizeof(SQLWCHAR), scratch))
    fail(ErrorKind::Report, place.text() + ": the text is not UTF-16 (a lone surrogate)");
  return {type_, scratch};
}

}  // namespace sepfmt::host
