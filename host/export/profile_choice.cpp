#include "host/export/profile_choice.h"

#include <sys/stat.h>

#include <cstdlib>

#include "host/core/host_error.h"
#include "host/export/regional_presets.h"

namespace sepfmt::host {

namespace {

// The profile the plug-in reads: $SEPFMT_PROFILE, else the user's one.
std::string profilePath() {
  if (const char *named = std::getenv("SEPFMT_PROFILE"); named != nullptr && *named != '\0')
    return named;
  if (const char *config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && *config != '\0')
    return std::string(config) + "/sepfmt/win.ini";
  const char *home = std::getenv("HOME");
  return std::string(home != nullptr ? home : "") + "/.config/sepfmt/win.ini";
}

bool profileNamed() {
  const char *named = std::getenv("SEPFMT_PROFILE");
  return named != nullptr && *named != '\0';
}

void checkProfile(const std::string &path) {
  struct stat info {};
  if (stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
    fail(ErrorKind::Usage, "the profile " + path + ": not a regular file");
}

RunFile useProfile(const std::string &label, const std::string &path) {
  setenv("SEPFMT_PROFILE", path.c_str(), 1);
  checkProfile(path);
  return {label, path, false};
}

RunFile usePreset(const std::string &label, const std::string &name) {
  const std::string path = regionalPresetPath(name);
  return useProfile(label + " (" + path + ")", path);
}

}  // namespace

RunFile chooseProfile(const std::string &profile, const std::string &regional) {
  if (!regional.empty()) return usePreset("--regional " + regional, regional);
  if (!profile.empty()) return useProfile("--profile " + profile, profile);
  const std::string found = profilePath();
  struct stat info {};
  // With no profile at all the plug-in's own short date has two-digit
  // years, so 1899, 1999 and 9999 would all come out 99.
  if (!profileNamed() && stat(found.c_str(), &info) != 0)
    return usePreset(std::string("the regional preset ") + DefaultRegionalPreset,
                     DefaultRegionalPreset);
  // Named in $SEPFMT_PROFILE too, so that the export can take it once.
  return useProfile("the profile " + found + (profileNamed() ? " ($SEPFMT_PROFILE)" : ""), found);
}

}  // namespace sepfmt::host
