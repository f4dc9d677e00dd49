// The fixed layout of the two options dialogs. A module's text file supplies
// only their texts (caption, labels, button texts); everything else is here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sepfmt::resgen {

struct ControlLayout {
  const char *controlClass;  // C expression of a ResourceControl... value
  std::int16_t id;
  const char *textKey;  // key of the control's text in the file; null: empty text
  const char *style;    // C expression of ResourceStyle... bits
  std::int16_t x, y, width, height;
};

struct DialogLayout {
  const char *name;  // template name, also the prefix of its text keys
  const char *captionKey;
  const char *style;  // C expression of ResourceDialog... bits
  const char *fontName;
  std::uint16_t fontSize;
  std::int16_t x, y, width, height;
  std::vector<ControlLayout> controls;  // template order, which is the tab order
};

const std::vector<DialogLayout> &dialogLayouts();

// Every text key of a dialog: the caption first, then the controls' in order.
std::vector<std::string> textKeysOf(const DialogLayout &dialog);

}  // namespace sepfmt::resgen
