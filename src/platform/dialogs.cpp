/*
 * Runs modal dialogs held in memory: a presenter function shows a view of the dialog, and the
 * dialog procedure reacts to messages. DialogBoxParam builds the dialog, makes it active and then
 * repeats one cycle: fill the view, call the presenter, take its input back, send its answer as a
 * command. The cycle ends when the procedure calls EndDialog or the presenter answers -1. The
 * services that take a handle look it up among the active dialogs, so they have an effect only
 * during a run.
 */
#include "platform/dialogs.h"

#include "platform/dialog_state.h"
#include "platform/dialog_text.h"
#include "platform/modules.h"
#include "platform/platform_state.h"

namespace sepfmt::platform {
namespace {

// Answer of a presenter, and of DialogBoxParam, when no dialog is shown.
constexpr int DialogNotShown = -1;

void fillView(DialogState &dialog, RpxDialogView &view) {
  const DialogTemplate &source = *dialog.dialogTemplate;
  // Each pass starts from an empty view, so a size or pointer the presenter changed does not carry
  // over to the next one.
  view = RpxDialogView{};
  view.size = sizeof(RpxDialogView);
  view.templateName = source.name;
  view.caption = source.caption;
  view.fontName = source.fontName;
  view.fontSize = source.fontSize;
  view.x = source.x;
  view.y = source.y;
  view.width = source.width;
  view.height = source.height;
  view.parentWindow = dialog.parent;
  view.controlCount = dialog.controlCount;
  view.controls = dialog.viewControls;
  for (std::uint16_t i = 0; i < dialog.controlCount; ++i) {
    const DialogControlTemplate &place = source.controls[i];
    DialogControlState &control = dialog.controls[i];
    RpxDialogControl &shown = dialog.viewControls[i];
    shown = RpxDialogControl{};
    shown.size = sizeof(RpxDialogControl);
    shown.id = control.id;
    shown.type = control.type;
    shown.limit = control.limit;
    shown.checked = control.checked;
    shown.x = place.x;
    shown.y = place.y;
    shown.width = place.width;
    shown.height = place.height;
    // The presenter gets the control's own buffer and writes edits straight into it, which is why
    // takeUserInput copies no text out of the view.
    shown.text = control.text;
    shown.textCapacity = ControlTextCapacity;
  }
}

// Takes back what the user changed: the texts of the edit fields, kept within
// their buffers and limits, and the states of the check boxes. Everything
// else in the view is the module's and is not read back.
void takeUserInput(DialogState &dialog) {
  for (std::uint16_t i = 0; i < dialog.controlCount; ++i) {
    DialogControlState &control = dialog.controls[i];
    if (control.type == RPX_CONTROL_EDIT) {
      // The presenter may have filled all 256 bytes, so the text gets its NUL before it is read as
      // a string.
      control.text[ControlTextCapacity - 1] = '\0';
      // The text is copied onto itself, so only its end moves: limit 3 gives size 4 and "abcde"
      // becomes "abc". SendMessage keeps the limit below 256, so the size stays within the buffer.
      if (control.limit != 0) copyTextFitting(control.text, control.text, control.limit + 1);
    } else if (control.type == RPX_CONTROL_CHECK_BOX) {
      control.checked = dialog.viewControls[i].checked != 0 ? 1 : 0;
    }
  }
}

// A built dialog known to the services for the length of its run; it is
// forgotten and released however the run ends, also when a host's presenter
// throws through it.
class ActiveDialog {
 public:
  explicit ActiveDialog(DialogState &dialog) : dialog_(dialog) { enterDialog(dialog_); }
  // The dialog leaves the list first, so no lookup can reach its controls once their block is
  // freed.
  ~ActiveDialog() {
    leaveDialog(dialog_);
    releaseDialog(dialog_);
  }
  // A copy would release the same dialog twice.
  ActiveDialog(const ActiveDialog &) = delete;
  ActiveDialog &operator=(const ActiveDialog &) = delete;

 private:
  DialogState &dialog_;
};

// The modal loop: the presenter shows the dialog until the procedure ends it.
void runDialog(DialogState &dialog, std::intptr_t initParam) {
  const WindowHandle handle = handleOf(dialog);
  // The procedure can set up the controls before the first view is filled. If it calls EndDialog
  // here, the presenter is not called at all.
  dialog.procedure(handle, RPX_WM_INITDIALOG, 0, initParam);
  while (!dialog.ended) {
    RpxDialogView view;
    fillView(dialog, view);
    const Presenter &presenter = platformState.loaded.presenter;
    const int answer = presenter.show(presenter.context, &view);
    if (answer == DialogNotShown) {
      dialog.result = DialogNotShown;
      return;
    }
    takeUserInput(dialog);
    // The answer travels as wParam, cut to 16 bits. Unless the procedure ends the run on it, the
    // dialog is shown again with its current contents.
    dialog.procedure(handle, RPX_WM_COMMAND, static_cast<std::uint16_t>(answer), 0);
  }
}

}  // namespace

void setDialogPresenter(RpxDialogPresenter show, void *context) {
  // A null function drops the context too; DialogBoxParam then answers -1 until another presenter
  // is set.
  platformState.loaded.presenter = Presenter{show, show == nullptr ? nullptr : context};
}

int DialogBoxParam(ModuleHandle module, const char *templateName, WindowHandle parent,
                   DialogProc procedure, std::intptr_t initParam) {
  if (platformState.loaded.presenter.show == nullptr || procedure == nullptr) return DialogNotShown;
  const DialogTemplate *dialogTemplate = findDialogTemplate(resourceTableOf(module), templateName);
  if (dialogTemplate == nullptr) return DialogNotShown;

  DialogState dialog;
  if (!buildDialog(dialog, dialogTemplate)) return DialogNotShown;
  dialog.procedure = procedure;
  dialog.parent = parent;
  // This has to follow a successful buildDialog, because the destructor releases the block, and
  // precede runDialog, because the procedure may use the handle from its first message on.
  const ActiveDialog active(dialog);
  runDialog(dialog, initParam);
  return dialog.result;
}

void EndDialog(WindowHandle dialog, int result) {
  DialogState *live = findDialog(dialog);
  if (live == nullptr) return;
  // This only marks the end: the procedure still runs to its return, and runDialog tests the mark
  // afterwards.
  live->ended = true;
  live->result = result;
}

WindowHandle GetDlgItem(WindowHandle dialog, int id) {
  const DialogControlState *control = findDialogItem(dialog, id);
  return control == nullptr ? 0 : handleOf(*control);
}

// Only RPX_EM_LIMITTEXT sent to an edit field has an effect. Text already in the field is not cut
// here but in takeUserInput.
std::intptr_t SendMessage(WindowHandle window, std::uint16_t message, std::uint16_t wParam,
                          std::intptr_t) {
  DialogControlState *control = findControl(window);
  if (control == nullptr) return 0;
  if (message == RPX_EM_LIMITTEXT && control->type == RPX_CONTROL_EDIT) {
    // The buffer bounds the limit: 0 or a larger value means its whole room.
    control->limit = wParam < ControlTextCapacity ? wParam : 0;
  }
  return 0;
}

void SetDlgItemText(WindowHandle dialog, int id, const char *text) {
  DialogControlState *control = findDialogItem(dialog, id);
  if (control == nullptr) return;
  copyTextFitting(control->text, text, ControlTextCapacity);
}

int GetDlgItemText(WindowHandle dialog, int id, char *buffer, int size) {
  if (buffer == nullptr || size <= 0) return 0;
  const DialogControlState *control = findDialogItem(dialog, id);
  // An id without a control reads as the empty text: the buffer gets a NUL and the result is 0.
  return copyTextFitting(buffer, control == nullptr ? nullptr : control->text, size);
}

void CheckDlgButton(WindowHandle dialog, int id, std::uint16_t state) {
  DialogControlState *control = findDialogItem(dialog, id);
  if (control == nullptr || control->type != RPX_CONTROL_CHECK_BOX) return;
  control->checked = state != 0 ? 1 : 0;
}

std::uint16_t IsDlgButtonChecked(WindowHandle dialog, int id) {
  const DialogControlState *control = findDialogItem(dialog, id);
  return control == nullptr ? 0 : control->checked;
}

// RPX_DWL_USER is the one index served. A result of 0 can mean an unknown handle, another index or
// a previous value of 0.
std::intptr_t SetWindowLong(WindowHandle window, int index, std::intptr_t value) {
  DialogState *live = findDialog(window);
  if (live == nullptr || index != RPX_DWL_USER) return 0;
  const std::intptr_t previous = live->userValue;
  live->userValue = value;
  return previous;
}

std::intptr_t GetWindowLong(WindowHandle window, int index) {
  const DialogState *live = findDialog(window);
  if (live == nullptr || index != RPX_DWL_USER) return 0;
  return live->userValue;
}

}  // namespace sepfmt::platform
