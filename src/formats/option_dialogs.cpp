/*
 * Starts the modal options dialogs through one shared call to DialogBoxParam, which hands the
 * address of the instance to the dialog procedure as its initial parameter.
 */
#include "formats/option_dialogs.h"

#include "engine/engine_state.h"
#include "formats/char_sep_format.h"
#include "formats/option_dialog_ids.h"
#include "platform/dialogs.h"

namespace sepfmt::formats {
namespace {

int runDialog(const char *templateName, platform::DialogProc procedure,
              engine::ExportFormat &instance) {
  return platform::DialogBoxParam(engine::engineState.loaded.resourceInstance, templateName,
                                  instance.parentWindow, procedure,
                                  reinterpret_cast<std::intptr_t>(&instance));
}

}  // namespace

int runCharSepOptionsDialog(CharSepFormat &instance) {
  // The instance converts to its ExportFormat base first, so the integer the procedure receives is
  // the address of that base.
  return runDialog(CharSepOptionsTemplateName, charSepOptionsDialogProcedure, instance);
}

int runFmtOptionsDialog(engine::ExportFormat &instance) {
  return runDialog(FmtOptDlgTemplateName, fmtOptionsDialogProcedure, instance);
}

}  // namespace sepfmt::formats
