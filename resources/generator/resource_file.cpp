/*
 * Reads a resource text file line by line into a ResourceFile, turning its UTF-8 texts into
 * Windows-1252 bytes. parseResourceFile strips the line ending and the byte order mark and gives
 * the line to a fresh LineParser, which cuts out the key and the text; storeText then files the
 * pair under a number or a dialog key. checkDialogsComplete has to wait for the last line, as a
 * dialog's texts may be spread over the file. The first fault ends the parse with a
 * ResourceFileError, so no partial result is returned.
 */
#include "resource_file.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "windows1252.h"

namespace sepfmt::resgen {
namespace {

constexpr const char *Utf8ByteOrderMark = "\xEF\xBB\xBF";

class LineParser {
 public:
  LineParser(const std::string &fileName, int lineNumber, const std::string &line)
      : fileName_(fileName), lineNumber_(lineNumber), line_(line) {}

  // Never returns, so callers need no value after it; the default branch of escape() relies on
  // this.
  [[noreturn]] void fail(const std::string &message) const {
    throw ResourceFileError(fileName_ + ":" + std::to_string(lineNumber_) + ": " + message);
  }

  void skipBlanks() {
    while (position_ < line_.size() && (line_[position_] == ' ' || line_[position_] == '\t')) {
      ++position_;
    }
  }

  bool atEnd() const { return position_ >= line_.size(); }

  std::string key() {
    const std::size_t start = position_;
    // The cast matters where char is signed: a byte above 0x7F would be negative, which isalnum
    // does not allow.
    while (!atEnd() && (std::isalnum(static_cast<unsigned char>(line_[position_])) ||
                        line_[position_] == '.' || line_[position_] == '_')) {
      ++position_;
    }
    if (position_ == start) fail("expected a text number or a dialog text name");
    return line_.substr(start, position_ - start);
  }

  void expect(char wanted, const char *what) {
    skipBlanks();
    if (atEnd() || line_[position_] != wanted) fail(std::string("expected ") + what);
    ++position_;
  }

  // The quoted text after the "=", converted to Windows-1252.
  std::string quotedText() {
    expect('"', "a text in double quotes");
    std::string text;
    for (;;) {
      if (atEnd()) fail("the text has no closing quote");
      const char c = line_[position_];
      if (c == '"') break;
      if (c == '\\') {
        text += escape();
      } else {
        text += character();
      }
    }
    ++position_;
    skipBlanks();
    if (!atEnd()) fail("unexpected characters after the text");
    // Tested on the finished text, since the 0 can come from \x00 as well as from a raw byte in
    // the file.
    if (text.find('\0') != std::string::npos) fail("a text cannot hold the byte 0");
    return text;
  }

 private:
  char escape() {
    ++position_;
    if (atEnd()) fail("the text ends in a lone backslash");
    const char c = line_[position_++];
    switch (c) {
      case 't':
        return '\t';
      case 'n':
        return '\n';
      case 'r':
        return '\r';
      case '"':
        return '"';
      case '\\':
        return '\\';
      case 'x': {
        if (position_ + 2 > line_.size() ||
            !std::isxdigit(static_cast<unsigned char>(line_[position_])) ||
            !std::isxdigit(static_cast<unsigned char>(line_[position_ + 1]))) {
          fail("\\x needs two hexadecimal digits");
        }
        // Exactly two digits are taken: \xE9 gives the byte 0xE9, and in \x41B the B is an
        // ordinary character. The byte goes into the text without the UTF-8 conversion.
        const int value = std::stoi(line_.substr(position_, 2), nullptr, 16);
        position_ += 2;
        return static_cast<char>(value);
      }
      default:
        fail(std::string("unknown escape \\") + c);
    }
  }

  // One UTF-8 character, as its Windows-1252 byte.
  char character() {
    const auto lead = static_cast<unsigned char>(line_[position_]);
    int length = 1;
    char32_t value = lead;
    if (lead >= 0xF0 && lead < 0xF8) {
      length = 4;
      value = lead & 0x07;
    } else if (lead >= 0xE0) {
      length = 3;
      value = lead & 0x0F;
    } else if (lead >= 0xC2) {
      length = 2;
      value = lead & 0x1F;
    } else if (lead >= 0x80) {
      fail("the file is not valid UTF-8");
    }
    // Leads from 0xF8 up fell into the three-byte branch above and are refused here. The length
    // test keeps the loop below from reading past the end of a line cut off inside a character.
    if (lead >= 0xF8 || position_ + length > line_.size()) fail("the file is not valid UTF-8");
    for (int i = 1; i < length; ++i) {
      const auto next = static_cast<unsigned char>(line_[position_ + i]);
      if ((next & 0xC0) != 0x80) fail("the file is not valid UTF-8");
      // Each continuation byte adds six bits. For the bytes E2 82 AC the value goes from 2 to 0x82
      // to 0x20AC, the euro sign, which becomes the byte 0x80.
      value = (value << 6) | (next & 0x3F);
    }
    position_ += length;
    const auto byte = toWindows1252(value);
    if (!byte) fail("a character that Windows-1252 cannot hold (use \\xHH for a raw byte)");
    return static_cast<char>(*byte);
  }

  // Held by reference, as is the line, so a parser must not outlive either string;
  // parseResourceFile makes a new one for each line.
  const std::string &fileName_;
  int lineNumber_;
  const std::string &line_;
  std::size_t position_ = 0;
};

std::set<std::string> knownDialogKeys() {
  std::set<std::string> keys;
  for (const DialogLayout &dialog : dialogLayouts()) {
    for (const std::string &key : textKeysOf(dialog)) keys.insert(key);
  }
  return keys;
}

bool isTextNumber(const std::string &key) {
  return std::all_of(key.begin(), key.end(),
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

void storeText(ResourceFile &file, const LineParser &parser, const std::string &key,
               std::string text) {
  static const std::set<std::string> dialogKeys = knownDialogKeys();
  if (isTextNumber(key)) {
    // The size is tested first, so stoul sees at most five digits and cannot overflow.
    if (key.size() > 5 || std::stoul(key) > 0xFFFF) parser.fail("text number above 65535");
    const auto number = static_cast<std::uint16_t>(std::stoul(key));
    // The map is keyed by the number, not its spelling, so 7 and 007 count as the same text.
    // emplace leaves the first one in place and reports the clash.
    if (!file.strings.emplace(number, std::move(text)).second) {
      parser.fail("text " + key + " is given twice");
    }
    return;
  }
  if (dialogKeys.count(key) == 0) parser.fail("unknown dialog text " + key);
  if (!file.dialogTexts.emplace(key, std::move(text)).second) {
    parser.fail(key + " is given twice");
  }
}

void checkDialogsComplete(const ResourceFile &file, const std::string &fileName) {
  for (const DialogLayout &dialog : dialogLayouts()) {
    const std::vector<std::string> keys = textKeysOf(dialog);
    const auto given = std::count_if(keys.begin(), keys.end(), [&](const std::string &key) {
      return file.dialogTexts.count(key) != 0;
    });
    // None given means the module goes without this dialog, all given means it has it; anything
    // between is a fault, reported by the first missing key.
    if (given == 0 || given == static_cast<long>(keys.size())) continue;
    for (const std::string &key : keys) {
      if (file.dialogTexts.count(key) == 0) {
        throw ResourceFileError(fileName + ": " + key + " is missing (a dialog's texts go " +
                                "together)");
      }
    }
  }
}

}  // namespace

ResourceFile parseResourceFile(std::istream &input, const std::string &fileName) {
  ResourceFile file;
  std::string line;
  int lineNumber = 0;
  while (std::getline(input, line)) {
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Must go before the parser sees the line: key() would stop at the mark's first byte and
    // refuse the line.
    if (lineNumber == 1 && line.rfind(Utf8ByteOrderMark, 0) == 0) line.erase(0, 3);
    LineParser parser(fileName, lineNumber, line);
    parser.skipBlanks();
    // atEnd() is asked first, so find_first_not_of finds a character here and cannot give npos.
    if (parser.atEnd() || line[line.find_first_not_of(" \t")] == '#') continue;
    const std::string key = parser.key();
    parser.expect('=', "\"=\" after the key");
    storeText(file, parser, key, parser.quotedText());
  }
  checkDialogsComplete(file, fileName);
  return file;
}

bool givesDialog(const ResourceFile &file, const DialogLayout &dialog) {
  // The caption can stand for the whole dialog because parseResourceFile lets through only files
  // that give all of a dialog's texts or none.
  return file.dialogTexts.count(dialog.captionKey) != 0;
}

}  // namespace sepfmt::resgen
