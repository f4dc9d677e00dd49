/*
 * Builds the controls of a dialog from its template and keeps the running dialogs in a linked
 * list, so that handles can be resolved to live objects. buildDialog allocates and fills the
 * controls, and enterDialog puts the dialog at the head of the list in platformState; leaveDialog
 * and releaseDialog undo these steps in reverse order. The lookups by handle search that list, so
 * they find a dialog only between enterDialog and leaveDialog.
 */
#include "platform/dialog_state.h"

#include <cstddef>
#include <new>

#include "platform/dialog_text.h"
#include "platform/heap.h"
#include "platform/platform_state.h"
#include "platform/strings.h"

namespace sepfmt::platform {
namespace {

// A class without a case of its own becomes a static control.
std::uint16_t controlTypeOf(std::uint16_t controlClass) {
  switch (controlClass) {
    case ResourceControlEdit:
      return RPX_CONTROL_EDIT;
    case ResourceControlCheckBox:
      return RPX_CONTROL_CHECK_BOX;
    case ResourceControlPushButton:
      return RPX_CONTROL_PUSH_BUTTON;
    case ResourceControlDefaultPushButton:
      return RPX_CONTROL_DEFAULT_PUSH_BUTTON;
    default:
      return RPX_CONTROL_STATIC;
  }
}

}  // namespace

const DialogTemplate *findDialogTemplate(const ResourceTable *table, const char *name) {
  if (table == nullptr || table->dialogs == nullptr || name == nullptr) return nullptr;
  for (std::uint16_t i = 0; i < table->dialogCount; ++i) {
    // An entry without a name is skipped before lstrcmpi sees it; of several equal names the first
    // wins.
    const DialogTemplate &candidate = table->dialogs[i];
    if (candidate.name != nullptr && lstrcmpi(candidate.name, name) == 0) return &candidate;
  }
  return nullptr;
}

bool buildDialog(DialogState &dialog, const DialogTemplate *dialogTemplate) {
  const std::uint16_t count =
      dialogTemplate->controls == nullptr ? 0 : dialogTemplate->controlCount;
  // The presenter's array first: both element types align to a pointer.
  const std::size_t viewBytes = count * sizeof(RpxDialogControl);
  // One allocation serves both arrays: with 3 controls, the DialogControlState entries start 3 *
  // sizeof(RpxDialogControl) bytes into the block.
  void *block = heapAlloc(viewBytes + count * sizeof(DialogControlState));
  // Nothing in dialog has been changed yet, so the caller has nothing to release.
  if (block == nullptr) return false;

  dialog.dialogTemplate = dialogTemplate;
  dialog.controlCount = count;
  dialog.viewControls = static_cast<RpxDialogControl *>(block);
  dialog.controls = reinterpret_cast<DialogControlState *>(static_cast<char *>(block) + viewBytes);
  for (std::uint16_t i = 0; i < count; ++i) {
    new (&dialog.viewControls[i]) RpxDialogControl{};
    const DialogControlTemplate &source = dialogTemplate->controls[i];
    DialogControlState &control = *new (&dialog.controls[i]) DialogControlState{};
    control.id = source.id;
    control.type = controlTypeOf(source.controlClass);
    control.limit = 0;
    control.checked = 0;
    copyTextFitting(control.text, source.text, ControlTextCapacity);
  }
  return true;
}

void releaseDialog(DialogState &dialog) {
  // Both arrays hold trivial types and share the one block.
  heapFree(dialog.viewControls);
  // The count is cleared along with the pointers, so a later loop over the controls does nothing.
  dialog.viewControls = nullptr;
  dialog.controls = nullptr;
  dialog.controlCount = 0;
}

void enterDialog(DialogState &dialog) {
  // Entering B while A runs sets B.outer to A and makes B the head.
  dialog.outer = platformState.loaded.activeDialogs;
  platformState.loaded.activeDialogs = &dialog;
}

void leaveDialog(DialogState &dialog) {
  // link points at the pointer that leads to a dialog, so removing the head needs no case of its
  // own. A dialog that is not in the list leaves the list unchanged.
  for (DialogState **link = &platformState.loaded.activeDialogs; *link != nullptr;
       link = &(*link)->outer) {
    if (*link == &dialog) {
      *link = dialog.outer;
      break;
    }
  }
  dialog.outer = nullptr;
}

WindowHandle handleOf(const DialogState &dialog) {
  return reinterpret_cast<WindowHandle>(&dialog);
}

WindowHandle handleOf(const DialogControlState &control) {
  return reinterpret_cast<WindowHandle>(&control);
}

DialogState *findDialog(WindowHandle dialog) {
  if (dialog == 0) return nullptr;
  for (DialogState *live = platformState.loaded.activeDialogs; live != nullptr;
       live = live->outer) {
    if (handleOf(*live) == dialog) return live;
  }
  return nullptr;
}

DialogControlState *findControl(WindowHandle control) {
  if (control == 0) return nullptr;
  for (DialogState *live = platformState.loaded.activeDialogs; live != nullptr;
       live = live->outer) {
    for (std::uint16_t i = 0; i < live->controlCount; ++i) {
      if (handleOf(live->controls[i]) == control) return &live->controls[i];
    }
  }
  return nullptr;
}

DialogControlState *findDialogItem(WindowHandle dialog, int id) {
  DialogState *live = findDialog(dialog);
  if (live == nullptr) return nullptr;
  for (std::uint16_t i = 0; i < live->controlCount; ++i) {
    // The stored id is a signed 16-bit value compared as int: a control with id -1 is found by -1,
    // not by 65535.
    if (live->controls[i].id == id) return &live->controls[i];
  }
  return nullptr;
}

}  // namespace sepfmt::platform
