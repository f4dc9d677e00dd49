// A dialog presenter for tests: it answers each dialog from a script (type
// into edit fields, set check boxes, press a button) and keeps what every
// dialog showed, as the plug-in's dialog manager presented it.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "sepfmt/rpx.h"

namespace sepfmt::test {

// One answer to one dialog.
struct DialogAnswer {
  std::string templateName;                                 // the dialog this answer is meant for
  std::vector<std::pair<std::int16_t, std::string>> typed;  // edit id, new text
  std::vector<std::pair<std::int16_t, std::uint16_t>> ticked;  // check box id, state
  std::int16_t pressed = RPX_IDOK;                             // RPX_IDOK, RPX_IDCANCEL or -1
};

// A control as the presenter saw it before the answer was applied.
struct ShownControl {
  std::int16_t id;
  std::uint16_t type;
  std::uint16_t limit;
  std::uint16_t checked;
  std::int16_t x, y, width, height;
  std::string text;
};

struct ShownDialog {
  std::string templateName;
  std::string caption;
  std::string fontName;
  std::uint16_t fontSize;
  std::int16_t x, y, width, height;
  std::uintptr_t parentWindow;
  std::vector<ShownControl> controls;

  // The control with that id; fails the test when there is none.
  const ShownControl &control(std::int16_t id) const;
};

class ScriptedPresenter {
 public:
  explicit ScriptedPresenter(std::vector<DialogAnswer> script = {})
      : script_(script.begin(), script.end()) {}

  // The entry point's arguments that register this presenter.
  static std::int16_t present(void *context, RpxDialogView *view);

  const std::vector<ShownDialog> &shown() const { return shown_; }
  // Answers not used yet.
  std::size_t unanswered() const { return script_.size(); }

 private:
  std::int16_t answer(RpxDialogView &view);

  std::deque<DialogAnswer> script_;
  std::vector<ShownDialog> shown_;
};

}  // namespace sepfmt::test
