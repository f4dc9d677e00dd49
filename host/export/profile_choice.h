// Which profile the plug-in reads its regional settings and language from.
#pragma once

#include <string>

#include "host/export/run_files.h"

namespace sepfmt::host {

// Points the plug-in (SEPFMT_PROFILE, before it loads) at --regional's
// preset, else --profile's file, else the profile it finds itself
// ($SEPFMT_PROFILE, else ~/.config/sepfmt/win.ini), else the iso preset,
// and answers that file, named as the command line or the environment
// names it; $SEPFMT_PROFILE names the file afterwards. Throws
// HostError(ErrorKind::Usage) for a profile that exists but is no regular
// file: a pipe or a device would stop the plug-in on its read.
RunFile chooseProfile(const std::string &profile, const std::string &regional);

}  // namespace sepfmt::host
