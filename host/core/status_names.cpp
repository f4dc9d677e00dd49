/*
 * Turns a status into a short name or a sentence by looking it up in one table that joins the
 * plug-in's codes with the host's own. Both public functions use the same search and supply their
 * own fallback, so a status without a row still yields text.
 */
#include "host/core/status_names.h"

#include "host/core/host_status.h"
#include "sepfmt/rpx.h"

namespace sepfmt::host {

namespace {

struct StatusText {
  std::uint16_t status;
  const char *name;
  const char *description;
};

// A status without a row here is described as unknown, so a new host status needs one.
constexpr StatusText statusTexts[] = {
    {StatusOk, "StatusOk", "success"},
    {StatusNoMemory, "StatusNoMemory", "the plug-in ran out of memory"},
    {StatusShortWrite, "StatusShortWrite",
     "the destination took fewer bytes than the plug-in wrote (short write)"},
    {StatusNullPointer, "StatusNullPointer",
     "the plug-in found the report description incomplete or inconsistent"},
    {StatusCancelled, "StatusCancelled", "the options dialog was cancelled"},
    {StatusTextMissing, "StatusTextMissing",
     "the plug-in could not load a required text from its resource module"},
    {HostStatusOutputFailed, "HostStatusOutputFailed", "the output could not be written"},
    {HostStatusUnconvertible, "HostStatusUnconvertible",
     "the output holds a character that the chosen encoding cannot represent"},
    {HostStatusBadSpec, "HostStatusBadSpec",
     "the plug-in handed the host a format record it cannot read"},
    {HostStatusUnknownField, "HostStatusUnknownField",
     "the plug-in asked for a field or value the host never made"},
    {HostStatusFailed, "HostStatusFailed", "a host callback failed"},
};

// The pointer leads into the static table, so it stays valid; null means that no row matches.
const StatusText *find(std::uint16_t status) {
  for (const StatusText &entry : statusTexts) {
    if (entry.status == status) return &entry;
  }
  return nullptr;
}

}  // namespace

std::string statusName(std::uint16_t status) {
  const StatusText *entry = find(status);
  // 100 gives "HostStatusOutputFailed"; 105, which has no row, gives "status 105".
  return entry ? entry->name : "status " + std::to_string(status);
}

std::string statusDescription(std::uint16_t status) {
  const StatusText *entry = find(status);
  return entry ? entry->description : "the plug-in answered an unknown status";
}

}  // namespace sepfmt::host
