#include "dialog_layouts.h"

#include "formats/option_dialog_ids.h"
#include "sepfmt/rpx.h"

namespace sepfmt::resgen {
namespace {

using namespace sepfmt::formats;

constexpr const char *StaticLabel = "ResourceStyleLeft | ResourceStyleGroup";
constexpr const char *EditField =
    "ResourceStyleBorder | ResourceStyleAutoHScroll | ResourceStyleTabStop";
constexpr const char *CheckBox = "ResourceStyleAuto | ResourceStyleTabStop";
constexpr const char *Button = "ResourceStyleTabStop";
constexpr const char *OptionsFrame =
    "ResourceDialogModalFrame | ResourceDialogCaption | ResourceDialogSysMenu";
constexpr const char *PopupOptionsFrame =
    "ResourceDialogModalFrame | ResourceDialogCaption | ResourceDialogSysMenu | "
    "ResourceDialogPopup";
constexpr const char *DialogFont = "Helv";
constexpr std::uint16_t DialogFontSize = 8;

std::vector<DialogLayout> makeLayouts() {
  return {
      {CharSepOptionsTemplateName,
       "CharSepOptions.caption",
       OptionsFrame,
       DialogFont,
       DialogFontSize,
       22,
       76,
       170,
       55,
       {
           {"ResourceControlStatic", -1, "CharSepOptions.separatorLabel", StaticLabel, 13, 14, 40,
            10},
           {"ResourceControlEdit", SeparatorFieldId, nullptr, EditField, 54, 12, 40, 12},
           {"ResourceControlStatic", -1, "CharSepOptions.quoteLabel", StaticLabel, 13, 34, 40, 10},
           {"ResourceControlEdit", QuoteFieldId, nullptr, EditField, 54, 32, 20, 12},
           {"ResourceControlDefaultPushButton", RPX_IDOK, "CharSepOptions.okButton", Button, 106,
            11, 50, 14},
           {"ResourceControlPushButton", RPX_IDCANCEL, "CharSepOptions.cancelButton", Button, 106,
            32, 50, 14},
       }},
      {FmtOptDlgTemplateName,
       "FmtOptDlg.caption",
       PopupOptionsFrame,
       DialogFont,
       DialogFontSize,
       72,
       75,
       210,
       55,
       {
           {"ResourceControlCheckBox", SameNumberFormatsBoxId, "FmtOptDlg.sameNumberFormats",
            CheckBox, 12, 12, 132, 12},
           {"ResourceControlCheckBox", SameDateFormatsBoxId, "FmtOptDlg.sameDateFormats", CheckBox,
            12, 30, 132, 12},
           {"ResourceControlDefaultPushButton", RPX_IDOK, "FmtOptDlg.okButton", Button, 153, 10, 40,
            14},
           {"ResourceControlPushButton", RPX_IDCANCEL, "FmtOptDlg.cancelButton", Button, 153, 30,
            40, 14},
       }},
  };
}

}  // namespace

const std::vector<DialogLayout> &dialogLayouts() {
  static const std::vector<DialogLayout> layouts = makeLayouts();
  return layouts;
}

std::vector<std::string> textKeysOf(const DialogLayout &dialog) {
  std::vector<std::string> keys{dialog.captionKey};
  for (const ControlLayout &control : dialog.controls) {
    if (control.textKey != nullptr) keys.emplace_back(control.textKey);
  }
  return keys;
}

}  // namespace sepfmt::resgen
