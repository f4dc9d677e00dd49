// A module's resources as a translator writes them: one text per line,
//
//   1000 = "Comma-separated values (CSV)"
//   CharSepOptions.caption = "Character-Separated Values"
//
// keyed by a text number or by a dialog text's name. The file is UTF-8; the
// texts are stored in Windows-1252. In a text, \t \n \r \" \\ stand for
// themselves and \xHH for one raw byte. Blank lines and lines starting with
// "#" are ignored. A dialog's texts are given all together or not at all.
#pragma once

#include <cstdint>
#include <istream>
#include <map>
#include <stdexcept>
#include <string>

#include "dialog_layouts.h"

namespace sepfmt::resgen {

struct ResourceFile {
  std::map<std::uint16_t, std::string> strings;    // text number: its bytes
  std::map<std::string, std::string> dialogTexts;  // "Template.item": its bytes
};

// A fault in the file, its message naming the file and line.
class ResourceFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

ResourceFile parseResourceFile(std::istream &input, const std::string &fileName);

// Whether the file gives the dialog's texts (and so the module carries the dialog).
bool givesDialog(const ResourceFile &file, const DialogLayout &dialog);

}  // namespace sepfmt::resgen
