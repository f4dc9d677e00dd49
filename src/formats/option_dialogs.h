// Running the two options dialogs for an instance. Each returns what
// DialogBoxParam returns: 1 for OK, 2 for Cancel, -1 when no dialog was shown.
#pragma once

#include <cstdint>

#include "engine/export_format.h"

namespace sepfmt::formats {

class CharSepFormat;

// The dialog procedures as the dialog manager calls them. The exported
// CHARSEPOPTIONSDLGPROC and FMTOPTIONSDLGPROC lead here when no other entry
// point is running.
std::uint16_t charSepOptionsDialogProcedure(std::uintptr_t dialog, std::uint16_t message,
                                            std::uint16_t wParam, std::intptr_t lParam);
std::uint16_t fmtOptionsDialogProcedure(std::uintptr_t dialog, std::uint16_t message,
                                        std::uint16_t wParam, std::intptr_t lParam);

int runCharSepOptionsDialog(CharSepFormat &instance);
int runFmtOptionsDialog(engine::ExportFormat &instance);

}  // namespace sepfmt::formats
