// The extension entry point through which a host shows the options dialogs.
#include "boundary/entry_guard.h"
#include "platform/dialogs.h"
#include "sepfmt/rpx.h"

// A presenter cannot replace itself while it shows a dialog.
extern "C" RPX_EXPORT uint16_t RPXSETDIALOGPRESENTER(RpxDialogPresenter presenter, void *context) {
  const sepfmt::boundary::EntryGuard guard;
  if (!guard.entered()) return sepfmt::boundary::ReenteredStatus;
  sepfmt::platform::setDialogPresenter(presenter, context);
  return StatusOk;
}
