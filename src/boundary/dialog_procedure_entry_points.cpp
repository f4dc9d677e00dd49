// The exported dialog procedures. The dialog manager runs a dialog inside
// RPXINITEXPORTFORMAT and calls the procedures itself; a host that calls the
// exported ones while an entry point runs (from its presenter, say) would
// act on the dialog behind the user's back, so that call changes nothing.
#include "boundary/entry_guard.h"
#include "formats/option_dialogs.h"
#include "sepfmt/rpx.h"

namespace {

// A dialog procedure's answer for a message it did not act on.
constexpr uint16_t NotHandled = 0;

}  // namespace

extern "C" RPX_EXPORT uint16_t CHARSEPOPTIONSDLGPROC(uintptr_t dialog, uint16_t message,
                                                     uint16_t wParam, intptr_t lParam) {
  const sepfmt::boundary::EntryGuard guard;
  if (!guard.entered()) return NotHandled;
  return sepfmt::formats::charSepOptionsDialogProcedure(dialog, message, wParam, lParam);
}

extern "C" RPX_EXPORT uint16_t FMTOPTIONSDLGPROC(uintptr_t dialog, uint16_t message,
                                                 uint16_t wParam, intptr_t lParam) {
  const sepfmt::boundary::EntryGuard guard;
  if (!guard.entered()) return NotHandled;
  return sepfmt::formats::fmtOptionsDialogProcedure(dialog, message, wParam, lParam);
}
