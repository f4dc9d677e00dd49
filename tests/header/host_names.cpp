// A host's own names beside the header's. Windows' message and control
// names, defined as a Windows header defines them, do not meet the header's
// prefixed ones; the header's constants are enumerators, so the same names
// in a host's own scopes stay the host's.
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define EM_LIMITTEXT 0x00C5
#define DWL_USER 8
#define IDOK 1
#define IDCANCEL 2

#include "sepfmt/rpx.h"

namespace host_names {

enum class Part { LeadingSection, HeaderSection, DetailSection, FooterSection };
enum class Mode { GridMode, RecordMode };
enum class Result { StatusOk, StatusCancelled, StatusTextMissing };

struct Flags {
  bool PackedFlag;
  int RPX_SEPARATOR_MAX;
};

static_assert(static_cast<int>(Part::HeaderSection) == 1);
static_assert(static_cast<int>(Result::StatusCancelled) == 1);
static_assert(HeaderSection == 1 && GridMode == 3 && StatusCancelled == 6);
static_assert(RPX_IDOK == IDOK && RPX_WM_COMMAND == WM_COMMAND && RPX_DWL_USER == DWL_USER);
static_assert(RPX_EM_LIMITTEXT == 1045, "the prefixed name keeps the interface's value");

}  // namespace host_names
