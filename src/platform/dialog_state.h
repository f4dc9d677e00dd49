// The in-memory dialogs of the modal runs in progress and the lookup of the
// window handles that the dialog services receive. A dialog handle is the
// address of its DialogState, a control handle the address of its
// DialogControlState; a handle is only ever compared with live ones, never
// followed before it matched.
#pragma once

#include <cstdint>

#include "platform/dialogs.h"
#include "platform/resource_table.h"
#include "sepfmt/rpx.h"

namespace sepfmt::platform {

// Room of a control's text: 255 characters and the NUL.
inline constexpr std::uint16_t ControlTextCapacity = 256;

struct DialogControlState {
  std::int16_t id;
  std::uint16_t type;   // RPX_CONTROL_...
  std::uint16_t limit;  // edit fields: most characters kept; 0: the buffer's room
  std::uint16_t checked;
  char text[ControlTextCapacity];
};

struct DialogState {
  const DialogTemplate *dialogTemplate = nullptr;
  DialogProc procedure = nullptr;
  WindowHandle parent = 0;
  std::intptr_t userValue = 0;
  bool ended = false;
  int result = -1;
  std::uint16_t controlCount = 0;
  DialogControlState *controls = nullptr;    // template order
  RpxDialogControl *viewControls = nullptr;  // what the presenter sees
  DialogState *outer = nullptr;              // the run this one started inside of
};

// The template of that name (compared without regard to case), or null.
const DialogTemplate *findDialogTemplate(const ResourceTable *table, const char *name);

// Builds the controls of `dialogTemplate` into `dialog` from one block of
// module storage; false when the storage cannot be obtained.
bool buildDialog(DialogState &dialog, const DialogTemplate *dialogTemplate);
void releaseDialog(DialogState &dialog);

// Makes the dialog known to the services for its run, and forgets it again.
void enterDialog(DialogState &dialog);
void leaveDialog(DialogState &dialog);

WindowHandle handleOf(const DialogState &dialog);
WindowHandle handleOf(const DialogControlState &control);

// The live dialog behind a handle, or null.
DialogState *findDialog(WindowHandle dialog);
// The live control behind a handle, or null.
DialogControlState *findControl(WindowHandle control);
// The first control of a live dialog with that id, or null.
DialogControlState *findDialogItem(WindowHandle dialog, int id);

}  // namespace sepfmt::platform
