/*
 * Answers dialogs from a queue, one answer per dialog in order. Each call first copies what the
 * view shows, then takes the front answer, writes its text and check states into the view's own
 * controls and returns the button. Mismatches are non-fatal test failures, so the call still
 * returns to the plug-in.
 */
#include "scripted_presenter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace sepfmt::test {

const ShownControl &ShownDialog::control(std::int16_t id) const {
  for (const ShownControl &shown : controls) {
    if (shown.id == id) return shown;
  }
  ADD_FAILURE() << templateName << " shows no control " << id;
  // Static, so the reference returned after the failure stays valid for the caller.
  static const ShownControl none{};
  return none;
}

std::int16_t ScriptedPresenter::present(void *context, RpxDialogView *view) {
  return static_cast<ScriptedPresenter *>(context)->answer(*view);
}

std::int16_t ScriptedPresenter::answer(RpxDialogView &view) {
  ShownDialog shown{view.templateName,
                    view.caption,
                    view.fontName,
                    view.fontSize,
                    view.x,
                    view.y,
                    view.width,
                    view.height,
                    view.parentWindow,
                    {}};
  for (std::uint16_t i = 0; i < view.controlCount; ++i) {
    const RpxDialogControl &control = view.controls[i];
    shown.controls.push_back({control.id, control.type, control.limit, control.checked, control.x,
                              control.y, control.width, control.height, control.text});
  }
  // Kept before the script is consulted, so a dialog without an answer is recorded too.
  shown_.push_back(shown);

  if (script_.empty()) {
    ADD_FAILURE() << "no answer scripted for " << view.templateName;
    return -1;
  }
  // A copy, because pop_front destroys the element; a wrong template name still uses the answer
  // up.
  const DialogAnswer next = script_.front();
  script_.pop_front();
  EXPECT_EQ(next.templateName, view.templateName);
  for (std::uint16_t i = 0; i < view.controlCount; ++i) {
    RpxDialogControl &control = view.controls[i];
    for (const auto &[id, text] : next.typed) {
      // Typed whole, as far as the buffer holds: the limit is the plug-in's to keep.
      if (id == control.id && control.textCapacity > 0) {
        // One byte is held back for the NUL: a capacity of 4 takes "abc" from "abcdef".
        const std::size_t count = std::min<std::size_t>(text.size(), control.textCapacity - 1u);
        std::memcpy(control.text, text.data(), count);
        control.text[count] = '\0';
      }
    }
    for (const auto &[id, state] : next.ticked) {
      if (id == control.id) control.checked = state;
    }
  }
  return next.pressed;
}

}  // namespace sepfmt::test
