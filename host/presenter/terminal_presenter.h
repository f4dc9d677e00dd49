// The plug-in's options dialogs in a terminal. The presenter shows the
// caption and every control of the template the plug-in asks for, in the
// texts of the plug-in's selected resource module: labels without their
// "&" but with the mnemonic as the key that picks the control, edit fields
// with their limits, check boxes, and the push buttons. The user types a
// control's key: an edit field then asks for its new text, a check box
// toggles, a button ends the dialog. An empty line is the default button;
// the end of input is Cancel.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "sepfmt/rpx.h"

namespace sepfmt::host {

class TerminalPresenter {
 public:
  // Talks through `in` and `out`; with `owned` it closes them when done.
  TerminalPresenter(std::FILE *in, std::FILE *out, bool owned = false);
  ~TerminalPresenter();
  TerminalPresenter(const TerminalPresenter &) = delete;
  TerminalPresenter &operator=(const TerminalPresenter &) = delete;

  // A presenter on the controlling terminal (/dev/tty); null without one.
  static std::unique_ptr<TerminalPresenter> onControllingTerminal();

  // The RpxDialogPresenter to register, with the presenter as context.
  static std::int16_t present(void *context, RpxDialogView *view);

  // Shows the dialog until a button is chosen; answers its id.
  std::int16_t show(RpxDialogView &view);

 private:
  bool readLine(std::string &line);
  // Asks for the new text of an edit field; false at the end of input.
  bool editText(RpxDialogControl &control, const std::string &label);

  std::FILE *in_;
  std::FILE *out_;
  bool owned_;
};

}  // namespace sepfmt::host
