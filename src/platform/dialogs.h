// Modal dialogs built from a module's templates. A host shows them through
// the presenter it registers (RPXSETDIALOGPRESENTER); the dialog manager
// sends the dialog procedure RPX_WM_INITDIALOG and RPX_WM_COMMAND as the platform
// would. Without a presenter DialogBoxParam answers -1.
#pragma once

#include <cstdint>

#include "platform/modules.h"
#include "sepfmt/rpx.h"

namespace sepfmt::platform {

using WindowHandle = std::uintptr_t;
using DialogProc = std::uint16_t (*)(WindowHandle dialog, std::uint16_t message,
                                     std::uint16_t wParam, std::intptr_t lParam);

void setDialogPresenter(RpxDialogPresenter presenter, void *context);

// Runs the named template of `module` modally; returns the EndDialog value,
// or -1 when the dialog cannot be shown.
int DialogBoxParam(ModuleHandle module, const char *templateName, WindowHandle parent,
                   DialogProc procedure, std::intptr_t initParam);
void EndDialog(WindowHandle dialog, int result);
WindowHandle GetDlgItem(WindowHandle dialog, int id);
std::intptr_t SendMessage(WindowHandle window, std::uint16_t message, std::uint16_t wParam,
                          std::intptr_t lParam);
void SetDlgItemText(WindowHandle dialog, int id, const char *text);
int GetDlgItemText(WindowHandle dialog, int id, char *buffer, int size);
void CheckDlgButton(WindowHandle dialog, int id, std::uint16_t state);
std::uint16_t IsDlgButtonChecked(WindowHandle dialog, int id);
std::intptr_t SetWindowLong(WindowHandle window, int index, std::intptr_t value);
std::intptr_t GetWindowLong(WindowHandle window, int index);

}  // namespace sepfmt::platform
