// The dialog procedures of the two options dialogs. The instance arrives
// with RPX_WM_INITDIALOG and is kept as the dialog's user value; values reach
// it only on OK. The separator dialog is only ever run for a CharSepFormat.
#include <initializer_list>

#include "engine/export_format.h"
#include "formats/char_sep_format.h"
#include "formats/option_dialog_ids.h"
#include "formats/option_dialogs.h"
#include "platform/dialogs.h"
#include "sepfmt/rpx.h"

namespace {

using sepfmt::engine::ExportFormat;
using sepfmt::engine::TextBufferSize;
using sepfmt::formats::CharSepFormat;
namespace ids = sepfmt::formats;
namespace platform = sepfmt::platform;

constexpr std::uint16_t Handled = 1;
constexpr std::uint16_t NotHandled = 0;

// The instance kept with a dialog. Only a live dialog keeps a value, so a
// procedure called for any other window finds no instance and changes nothing.
ExportFormat *dialogInstance(platform::WindowHandle dialog) {
  return reinterpret_cast<ExportFormat *>(platform::GetWindowLong(dialog, RPX_DWL_USER));
}

void initCharSepDialog(platform::WindowHandle dialog, CharSepFormat &instance) {
  for (int id : {ids::SeparatorFieldId, ids::QuoteFieldId}) {
    platform::SendMessage(platform::GetDlgItem(dialog, id), RPX_EM_LIMITTEXT, RPX_SEPARATOR_MAX, 0);
  }
  platform::SetDlgItemText(dialog, ids::SeparatorFieldId, instance.getSeparator());
  platform::SetDlgItemText(dialog, ids::QuoteFieldId, instance.getQuote());
}

void acceptCharSepDialog(platform::WindowHandle dialog, CharSepFormat &instance) {
  char text[TextBufferSize];
  platform::GetDlgItemText(dialog, ids::SeparatorFieldId, text, TextBufferSize);
  instance.setSeparator(text);
  platform::GetDlgItemText(dialog, ids::QuoteFieldId, text, TextBufferSize);
  instance.setQuote(text);
}

}  // namespace

namespace sepfmt::formats {

std::uint16_t charSepOptionsDialogProcedure(std::uintptr_t dialog, std::uint16_t message,
                                            std::uint16_t wParam, std::intptr_t lParam) {
  if (message == RPX_WM_INITDIALOG) {
    platform::SetWindowLong(dialog, RPX_DWL_USER, lParam);
    auto *instance = static_cast<CharSepFormat *>(dialogInstance(dialog));
    if (instance != nullptr) initCharSepDialog(dialog, *instance);
    return Handled;
  }
  if (message != RPX_WM_COMMAND) return NotHandled;
  auto *instance = static_cast<CharSepFormat *>(dialogInstance(dialog));
  switch (wParam) {
    case RPX_IDOK:
      if (instance != nullptr) acceptCharSepDialog(dialog, *instance);
      platform::EndDialog(dialog, RPX_IDOK);
      return Handled;
    case RPX_IDCANCEL:
      platform::EndDialog(dialog, RPX_IDCANCEL);
      return NotHandled;
    default:
      return NotHandled;
  }
}

std::uint16_t fmtOptionsDialogProcedure(std::uintptr_t dialog, std::uint16_t message,
                                        std::uint16_t wParam, std::intptr_t lParam) {
  if (message == RPX_WM_INITDIALOG) {
    platform::SetWindowLong(dialog, RPX_DWL_USER, lParam);
    ExportFormat *instance = dialogInstance(dialog);
    if (instance != nullptr) {
      platform::CheckDlgButton(dialog, ids::SameNumberFormatsBoxId,
                               instance->getSameNumberFormats());
      platform::CheckDlgButton(dialog, ids::SameDateFormatsBoxId, instance->getSameDateFormats());
    }
    return Handled;
  }
  if (message != RPX_WM_COMMAND) return NotHandled;
  ExportFormat *instance = dialogInstance(dialog);
  switch (wParam) {
    case RPX_IDOK:
      if (instance != nullptr) {
        instance->setSameNumberFormats(
            platform::IsDlgButtonChecked(dialog, ids::SameNumberFormatsBoxId));
        instance->setSameDateFormats(
            platform::IsDlgButtonChecked(dialog, ids::SameDateFormatsBoxId));
      }
      platform::EndDialog(dialog, RPX_IDOK);
      return Handled;
    case RPX_IDCANCEL:
      platform::EndDialog(dialog, RPX_IDCANCEL);
      return NotHandled;
    default:
      return NotHandled;
  }
}

}  // namespace sepfmt::formats
