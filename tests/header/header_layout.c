/* Compiled as C99: the header must stand on its own there, and its byte
 * formats must come out the same as in C++. */
#include "sepfmt/rpx.h"
#include "sepfmt/rpx_options.h"

#define LAYOUT_CHECK(name, condition) typedef char layout_check_##name[(condition) ? 1 : -1]

LAYOUT_CHECK(comma_tab_block, sizeof(CommaTabOptionBlock) == 6);
LAYOUT_CHECK(char_sep_block_fixed, sizeof(CharSepOptionBlock) == RPX_CHARSEP_BLOCK_FIXED);
LAYOUT_CHECK(char_sep_block_separator, offsetof(CharSepOptionBlock, separator) == 7);
LAYOUT_CHECK(char_sep_record, sizeof(CharSepOptionRecord) == 7 + sizeof(char *));
LAYOUT_CHECK(char_sep_record_pointer, offsetof(CharSepOptionRecord, separator) == 7);
LAYOUT_CHECK(comma_tab_extended_block, sizeof(CommaTabExtendedOptionBlock) == 8);
LAYOUT_CHECK(char_sep_tail_quote, offsetof(CharSepOptionTail, quote) == RPX_CHARSEP_TAIL_FIXED);
LAYOUT_CHECK(job_capabilities_last,
             offsetof(JobServices, capabilities) ==
                 offsetof(JobServices, writeOutput) + sizeof(RpxWriteOutput));
LAYOUT_CHECK(joined_writes_bit, RPX_JOB_JOINED_WRITES == 1);

/* The constants are constant expressions in C too: array sizes, case labels. */
LAYOUT_CHECK(separator_buffer, sizeof(char[RPX_SEPARATOR_MAX + 1]) == 17);
int sepfmt_c_status_class(int status);
int sepfmt_c_status_class(int status) {
  switch (status) {
    case StatusOk:
      return 0;
    case StatusNoMemory:
    case StatusShortWrite:
    case StatusNullPointer:
    case StatusCancelled:
    case StatusTextMissing:
      return 1;
    default:
      return 2;
  }
}

/* Sizes and offsets as C sees them, for the C++ test to compare. */
size_t sepfmt_c_layout(int which);
size_t sepfmt_c_layout(int which) {
  switch (which) {
    case 0:
      return sizeof(ReportDescription);
    case 1:
      return sizeof(SectionInfo);
    case 2:
      return sizeof(FieldItem);
    case 3:
      return sizeof(FormattedText);
    case 4:
      return sizeof(JobServices);
    case 5:
      return sizeof(NumberFormatSpec);
    case 6:
      return sizeof(DateFormatSpec);
    case 7:
      return sizeof(CellItem);
    case 8:
      return sizeof(CharSepOptionRecord);
    case 9:
      return sizeof(RpxDialogView);
    case 10:
      return offsetof(JobServices, writeOutput);
    case 11:
      return offsetof(FormattedText, part5);
    case 12:
      return offsetof(JobServices, capabilities);
    case 13:
      return sizeof(CharSepExtendedOptionRecord);
    default:
      return 0;
  }
}
