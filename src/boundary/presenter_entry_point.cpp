// The extension entry point through which a host shows the options dialogs.
#include "platform/dialogs.h"
#include "sepfmt/rpx.h"

extern "C" RPX_EXPORT uint16_t RPXSETDIALOGPRESENTER(RpxDialogPresenter presenter, void *context) {
  sepfmt::platform::setDialogPresenter(presenter, context);
  return StatusOk;
}
