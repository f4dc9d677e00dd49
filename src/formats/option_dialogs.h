// Running the two options dialogs for an instance. Each returns what
// DialogBoxParam returns: 1 for OK, 2 for Cancel, -1 when no dialog was shown.
#pragma once

#include "engine/export_format.h"

namespace sepfmt::formats {

class CharSepFormat;

int runCharSepOptionsDialog(CharSepFormat &instance);
int runFmtOptionsDialog(engine::ExportFormat &instance);

}  // namespace sepfmt::formats
