/*
 * sepfmt host interface.
 *
 * The one header a host needs to load sepfmt.so and drive an export of a
 * report as comma-, tab- or character-separated text. Valid C99 and C++.
 * examples/host.c is a whole host built from it.
 *
 * Records keep the members and member order of the 16-bit host interface.
 * Bytes the plug-in does not read are kept as reserved byte arrays of their
 * original length; pointers are native, so on this platform members sit at
 * their natural alignment. Every record begins with its 16-bit size.
 *
 * Sections, in the order a host meets them: names; threads and re-entry;
 * status codes; catalogue; report records; job services and callbacks;
 * value records; options; format records; dialogs; entry points, each with
 * what it checks, every status it answers, what it stores through its
 * output pointers and who owns what it hands out.
 *
 * ------------------------------------------------------------------------
 * Names
 *
 * The records, their members, the status codes (StatusOk ...), GridMode,
 * the section kinds (HeaderSection ...) and PackedFlag keep the names of the
 * host interface. Names this header adds follow one style: types are Rpx
 * and upper camel case (RpxInstance, RpxDialogView), constants are RPX_ and
 * upper case (RPX_FORMAT_CSV), the Windows names among them included
 * (RPX_WM_COMMAND, RPX_IDOK). Every constant is an enumerator of an
 * anonymous enum, never a macro, so a host's own names in other scopes stay
 * its own: `enum class Part { HeaderSection };` compiles after this header.
 * The only macros are the include guard and RPX_EXPORT, which marks the
 * plug-in's own definitions.
 *
 * ------------------------------------------------------------------------
 * Threads and re-entry
 *
 * The plug-in runs on the host's thread: one thread, one call at a time. It
 * starts no threads and takes no locks. Its state is module-wide, shared by
 * every instance and by every part of the process that loads the same file.
 * Every callback is made on the calling thread, during the entry-point call
 * that led to it; none is made between calls.
 *
 * No entry point may be called while another one runs: not from a callback
 * of JobServices, not from the dialog presenter. The plug-in refuses such a
 * call before it touches anything. An entry point with a status answers
 * StatusNullPointer (5), LIBMAIN and the dialog procedures answer 0, and
 * nothing changes: no count, instance, record, option, presenter or byte of
 * output. RPXGETVERSION, RPXGETEXPORTFORMATS, RPXGETPAGEN and
 * RPXGETERRORTEXT only answer constants and may be called at any time.
 * Calls from two threads at once are outside this contract and are not
 * detected.
 * ---------------------------------------------------------------------- */
#ifndef SEPFMT_RPX_H
#define SEPFMT_RPX_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define RPX_EXPORT __attribute__((visibility("default")))
#else
#define RPX_EXPORT
#endif

/* ------------------------------------------------------------------------
 * Status codes: the 16-bit result of every entry point and operation.
 * Any other non-zero value is a host callback's result handed back as is;
 * the plug-in produces only these.
 * ---------------------------------------------------------------------- */

enum {
  StatusOk = 0,
  StatusNoMemory = 2,     /* a storage request failed */
  StatusShortWrite = 3,   /* writeOutput wrote another count, or a text did not fit one write */
  StatusNullPointer = 5,  /* a null or unknown pointer or handle, report data that does not
                             hold together, a call outside a job or from inside a call */
  StatusDialectClash = 5, /* the same value: standard quoting asked for with a separator and
                             quote that a reader could not tell from the values */
  StatusCancelled = 6,    /* the user cancelled an options dialog */
  StatusTextMissing = 7   /* the module has no texts: a required text is missing */
};

/* Value returned by RPXGETVERSION. */
enum { RPX_INTERFACE_VERSION = 0x0100 };

/* ------------------------------------------------------------------------
 * Format catalogue. Static records of the plug-in: the host only reads them
 * and never releases them. They live from load to unload; the text pointers
 * are null before the first RPXINITIALIZE and after the last RPXTERMINATE.
 * ---------------------------------------------------------------------- */

/* Format ids. Any other id is taken as RPX_FORMAT_CHR. */
enum { RPX_FORMAT_CSV = 0, RPX_FORMAT_TSV = 1, RPX_FORMAT_CHR = 2, RPX_FORMAT_COUNT = 3 };

typedef struct FormatEntry {
  uint16_t size;
  /* Owned by the plug-in; valid while the module is initialized. */
  const char *displayName;
  uint32_t formatId;
  uint16_t reserved; /* 1 in every entry */
} FormatEntry;

typedef struct FormatCatalogue {
  uint16_t size;
  uint16_t count;
  /* Owned by the plug-in: count pointers, in the order CSV, TSV, CHR. */
  const FormatEntry *const *entries;
} FormatCatalogue;

typedef struct FileTypeInfo {
  uint16_t size;
  uint8_t reserved[6]; /* all zero */
  /* Owned by the plug-in; valid while the module is initialized. */
  const char *title;
  const char *typeName;
  /* Constant texts of the plug-in; extension points into pattern. */
  const char *pattern;
  const char *extension;
} FileTypeInfo;

typedef struct FileTypeList {
  uint16_t size;
  uint16_t count;
  /* Owned by the plug-in: count pointers to the format's file types. */
  const FileTypeInfo *const *items;
} FileTypeList;

/* ------------------------------------------------------------------------
 * Report records. Owned by the host, read-only to the plug-in; valid and
 * unchanged for the whole life of the instance created with them (the
 * plug-in reads them again at every job start and during every job).
 *
 * The size members of host records (these, the value records, JobServices)
 * are the host's to set, to sizeof the struct it was built with. The
 * plug-in reads only JobServices.size, to learn whether the record has
 * capabilities; a member that a later version adds at the end of a record
 * is read only when the record's size covers it.
 *
 * Sections a report must have, or RPXSTARTJOB answers StatusNullPointer:
 * a HeaderSection, a DetailSection, a FooterSection, and for every group
 * level 1 to groupCount a GroupHeader and a GroupFooter whose area's number
 * is that level. LeadingSection, ClosingSection and TrailingSection may be
 * there or not. Of two sections of one kind (and level) the later counts.
 * The same status answers a sectionCount of 0, null sections, a null entry
 * or display, a group or detail section without area, and a group level
 * above groupCount. RPXPROCESSRECORD (and in GridMode RPXSTARTJOB and
 * RPXENDJOB) answer it, where the traversal first meets it, for a null
 * object array, object entry, fields array, auxItems, field, auxData,
 * formatSpec or valueInfo, a null grid row or cells array, and a callback
 * of JobServices that is null.
 * ---------------------------------------------------------------------- */

/* ReportDescription.mode: any other value is record mode. */
enum { GridMode = 3 };

/* SectionInfo.kind: any value of 8 or above is ignored (its display must
 * still not be null). */
enum {
  LeadingSection = 0,
  HeaderSection = 1,
  GroupHeader = 2,
  DetailSection = 3,
  GroupFooter = 4,
  ClosingSection = 5,
  FooterSection = 6,
  TrailingSection = 7,
  RPX_SECTION_KIND_COUNT = 8
};

typedef struct AreaInfo {
  uint16_t size;
  uint8_t reserved0[4];
  /* Group sections: the group level. Detail section: the repetition count. */
  uint16_t number;
} AreaInfo;

typedef struct SectionDisplay {
  uint16_t size;
  uint8_t reserved0[4];
  uint16_t visible; /* zero: the section's objects are not written */
} SectionDisplay;

typedef struct FieldItem FieldItem;

typedef struct ReportObject {
  uint16_t size;
  uint8_t reserved0[8];
  uint16_t auxCount;
  const void *auxItems; /* entries never read; not null when auxCount != 0 */
  uint16_t fieldCount;
  const FieldItem *const *fields; /* not null when fieldCount != 0 */
} ReportObject;

typedef struct SectionInfo {
  uint16_t size;
  uint8_t reserved0[4];
  uint16_t kind;
  const AreaInfo *area; /* required in group and detail sections */
  uint8_t reserved1[2];
  const SectionDisplay *display; /* required in every listed section */
  uint16_t objectCount;
  const ReportObject *const *objects; /* no entry may be null */
} SectionInfo;

typedef struct ReportDescription {
  uint16_t size;
  uint8_t reserved0[16];
  uint16_t mode;
  uint8_t reserved1[24];
  uint16_t sectionCount; /* must not be 0 */
  uint16_t groupCount;   /* group levels, 0 for none */
  const SectionInfo *const *sections;
} ReportDescription;

/* ------------------------------------------------------------------------
 * Value records. Owned by the host.
 *
 * A FormattedText that getReportText or formatValue answers, and the texts
 * it points to, must stay valid and unchanged until the plug-in next calls
 * getReportText, getFieldValue, formatValue or getCellList, or the entry
 * point that made the call returns, whichever comes first. The plug-in
 * writes the separator and the opening quote through writeOutput before it
 * reads the value's text, so writeOutput must leave it as it is.
 * ---------------------------------------------------------------------- */

/* ValueInfo.kind, read as unsigned; every value not named takes the last
 * row: fetched as the report shows it and written unquoted.
 * A number (kinds 0 to 7) of a field loses only the commas that separate
 * thousands: a comma that three digits and then a non-digit or the end
 * follow, and none at all when the regional decimal mark ("sDecimal") is a
 * comma; a decimal comma is kept ("1,234,567" is written 1234567, "12,5"
 * stays). A number that then holds the separator is enclosed in the quote
 * text. A grid cell keeps every comma. */
enum {
  RPX_KIND_NUMBER_FIRST = 0, /* kinds 0 to 5: whole numbers */
  RPX_KIND_DECIMAL = 6,      /* decimal places from "iDigits" */
  RPX_KIND_CURRENCY = 7,     /* decimal places from "iCurrDigits" */
  RPX_KIND_NUMBER_LAST = 7,
  RPX_KIND_OTHER = 8,
  RPX_KIND_DATE = 9,
  RPX_KIND_TEXT = 10,
  RPX_KIND_MEMO = 11
};

typedef struct ValueInfo {
  uint16_t size;
  uint8_t reserved0[14];
  uint16_t kind;
} ValueInfo;

struct FieldItem {
  uint16_t size;
  uint8_t reserved0[8];
  const void *auxData; /* must not be null; never read through */
  uint8_t reserved1[4];
  uint16_t skip; /* non-zero: nothing is written for the field */
  uint8_t reserved2[2];
  const void *formatSpec;     /* the field's own format; must not be null */
  const ValueInfo *valueInfo; /* must not be null */
};

/* A null FormattedText answered with status 0, or a null text of a text
 * kind, is taken as an empty value. Without standard quoting it is written
 * as an empty text is. Under standard quoting it is a NULL: written bare,
 * where an empty text is enclosed (""). A line that holds one empty value
 * alone has it enclosed, so that the line is not read as no record. */
typedef struct FormattedText {
  uint16_t size;
  uint8_t reserved0[4];
  const char *part1; /* each part null or a NUL-terminated text */
  uint8_t reserved1[10];
  const char *part2;
  const char *text; /* written alone for the text kinds */
  uint8_t reserved2[6];
  const char *part4;
  uint8_t reserved3[8];
  const char *part5;
} FormattedText;

typedef struct CellItem {
  uint16_t size;
  uint8_t reserved0[4];
  uint16_t reserved1; /* handed to formatting as is, not used */
  uint16_t reserved2;
  const FieldItem *field;
  uintptr_t value; /* opaque value reference for formatValue */
} CellItem;

typedef struct CellRow {
  uint16_t size;
  uint8_t reserved0[8];
  const CellItem *const *cells; /* columnCount entries; null entry: empty */
} CellRow;

/* Owned by the host; valid until the plug-in next calls getCellList or
 * the entry point that made the call returns. */
typedef struct CellList {
  uint16_t size;
  uint8_t reserved0[4];
  uint16_t rowCount;
  uint16_t columnCount;
  const CellRow *const *rows; /* rowCount entries, none null */
} CellList;

/* ------------------------------------------------------------------------
 * Job services. Owned by the host; valid from RPXSTARTJOB to the end of
 * the RPXENDJOB that ends the job (or the release of the instance). Every
 * callback takes hostContext first and returns a status, 0 for success;
 * any other status ends the plug-in's operation and comes back unchanged as
 * the entry point's result. The results of beginSection and endSection are
 * ignored; every beginSection is followed by its endSection, also when the
 * section fails. A null callback answers StatusNullPointer where it is
 * first needed.
 *
 * formatValue gets one of three format records as spec: the field's own
 * formatSpec (spec == field->formatSpec: a cell of the grid), or else one
 * of the plug-in's two records, told apart by the size each begins with:
 * sizeof(NumberFormatSpec) for the number kinds 0 to 7, sizeof(DateFormatSpec)
 * for RPX_KIND_DATE.
 * ---------------------------------------------------------------------- */

typedef uint16_t (*RpxBeginSection)(void *hostContext, const SectionInfo *section,
                                    uint16_t atBoundary);
typedef uint16_t (*RpxEndSection)(void *hostContext);
/* On 0, *textOut points to the field's text as the report shows it. */
typedef uint16_t (*RpxGetReportText)(void *hostContext, const FieldItem *field,
                                     const FormattedText **textOut, uint16_t *extraOut);
/* On 0, *valueOut holds a value reference that formatValue accepts. */
typedef uint16_t (*RpxGetFieldValue)(void *hostContext, const FieldItem *field, uintptr_t *valueOut,
                                     uint16_t *extraOut);
/* spec is a NumberFormatSpec, a DateFormatSpec or the field's formatSpec. */
typedef uint16_t (*RpxFormatValue)(void *hostContext, const FieldItem *field, const void *spec,
                                   uint16_t reserved, uintptr_t value,
                                   const FormattedText **textOut);
/* On 0, *listOut is the detail grid, or null when it has no rows. */
typedef uint16_t (*RpxGetCellList)(void *hostContext, const CellList **listOut);
/* length is at most 65,535 and may be 0 (a text of more bytes is not handed
 * over: StatusShortWrite); *writtenOut gets the bytes written, and any count
 * but length makes StatusShortWrite. */
typedef uint16_t (*RpxWriteOutput)(void *hostContext, uint32_t length, uint16_t *writtenOut,
                                   const void *data);

typedef struct JobServices {
  uint16_t size;
  void *hostContext;
  uint8_t reserved0[2];
  RpxBeginSection beginSection;
  RpxEndSection endSection;
  uint8_t reserved1[4];
  RpxGetReportText getReportText;
  RpxGetFieldValue getFieldValue;
  RpxFormatValue formatValue;
  RpxGetCellList getCellList;
  RpxWriteOutput writeOutput;
  /* What the host can take, RPX_JOB_... bits; unknown bits are ignored.
   * Read only when size covers it: a host built against a header without
   * this member passes a smaller size and is never read past its record,
   * and gets what a host asking for nothing gets. */
  uint32_t capabilities;
} JobServices;

/* JobServices.capabilities: joined writes. Without it, every piece of a
 * line (line start, separator, quote, value, line end) is one writeOutput
 * call of its own, an empty line start a call of length 0. With it, the
 * plug-in joins pieces in a buffer of the instance and hands them over in
 * as few calls as it likes, each below 65,536 bytes:
 *   - everything is handed over before RPXSTARTJOB, RPXPROCESSRECORD or
 *     RPXENDJOB returns, on success and on failure;
 *   - on a failure (a callback's status, a refused heap request, a bad
 *     record) the destination first receives exactly the bytes it would
 *     have received piece by piece before that failure; the failure's
 *     status is the result even when that hand-over fails too;
 *   - a hand-over that fails answers the host's status, or StatusShortWrite
 *     when fewer or more bytes were reported written; the bytes it held are
 *     dropped;
 *   - a value of more than 65,535 bytes answers StatusShortWrite, and
 *     nothing of it is handed over.
 * The host sees the same bytes in either form; only the calls differ. */
enum { RPX_JOB_JOINED_WRITES = 1u };

/* ------------------------------------------------------------------------
 * Options. Byte formats, identical on every platform: little-endian, no
 * gaps. A block that RPXENCODEFORMATOPTIONS hands out is owned by the
 * instance and valid until the next encode on it or its release; a host
 * keeps a copy of the bytes. A decoded record belongs to the host until it
 * gives it to RPXFREEFORMATOPTIONS.
 * ---------------------------------------------------------------------- */

enum {
  PackedFlag = 0x8000,        /* bit 15 of size: an encoded CharSepOptionBlock */
  RPX_SEPARATOR_MAX = 16,     /* characters of a separator or quote text */
  RPX_CHARSEP_BLOCK_FIXED = 8 /* size of a block with an empty separator */
};

#pragma pack(push, 1)

/* Formats 0 and 1: block and record. Only the two flags are read. */
typedef struct CommaTabOptionBlock {
  uint16_t size; /* 6 */
  uint16_t sameNumberFormats;
  uint16_t sameDateFormats;
} CommaTabOptionBlock;

/* Format 2, encoded: n + 8 bytes for a separator of n characters. Read
 * within its size: the separator ends at its NUL and has at most size - 8
 * characters (the last byte is the NUL's place); bytes after the NUL are
 * not part of it. */
typedef struct CharSepOptionBlock {
  uint16_t size; /* (n + 8) | PackedFlag */
  uint16_t sameNumberFormats;
  uint16_t sameDateFormats;
  uint8_t quoteChar; /* first character of the quote text, or 0 */
  char separator[1]; /* n characters and the NUL, inline */
} CharSepOptionBlock;

/* Format 2, decoded: 7 bytes and a pointer; PackedFlag clear. */
typedef struct CharSepOptionRecord {
  uint16_t size; /* 7 + sizeof(char *) */
  uint16_t sameNumberFormats;
  uint16_t sameDateFormats;
  uint8_t quoteChar;
  /* Owned with the record; released by RPXFREEFORMATOPTIONS. In a record
   * the host makes itself: null or a NUL-terminated text. */
  char *separator;
} CharSepOptionRecord;

#pragma pack(pop)

/* ------------------------------------------------------------------------
 * Option extensions: output that standard CSV readers take back exactly.
 * All are off unless a block or record carries them. An instance with no
 * bit set and a quote of at most one character encodes and decodes exactly
 * the blocks and records above. Otherwise the forms below are used: a
 * module that predates them reads them as the forms above (it does not
 * examine the size, and the separator ends at its NUL) and ignores the
 * rest. This module reads the extended part only when the size is exactly
 * that of the extended form, and ignores bits it does not know; a block of
 * any other size is read as the plain form above, no byte past it. The
 * size word is the block's only measure: a host hands blocks whose size
 * word is their length.
 * ---------------------------------------------------------------------- */

enum {
  /* RFC 4180 with the instance's separator and quote texts: a text value
   * (kinds 10, 11) is always enclosed in the quote, with every quote inside
   * it doubled; any other value is written as the host gave it (no comma is
   * removed) and enclosed, the same way, exactly when it holds a CR, a LF,
   * the quote or any byte of the separator. A grid report's every line is a
   * record: the opening sections and group headers end their own line
   * before the first row, the text after the last row starts a line of its
   * own and ends it, and no empty line is written. Only a dialect that a
   * reader can take back is accepted: a quote of one byte and a separator of
   * one byte or more (a value holding any byte of it is enclosed),
   * sharing no byte, neither holding a CR or a LF (rpx_dialect_clash of
   * sepfmt/rpx_options.h); any other makes RPXINITEXPORTFORMAT answer
   * StatusDialectClash. */
  RPX_OPTION_STANDARD_QUOTING = 1,
  /* A value of a text kind, of kind 8 or of kind 12 and above whose first
   * byte is '=', '+', '-', '@', a tab or a CR is written with a leading
   * apostrophe and enclosed in the quote text, so that a spreadsheet shows
   * it instead of running it. Numbers (0 to 7) and dates (9) never are. The
   * apostrophe is part of the value: under standard quoting with the
   * apostrophe as the quote it is doubled too. */
  RPX_OPTION_FORMULA_GUARD = 2,
  /* Every line end the plug-in writes is a LF instead of CR LF. */
  RPX_OPTION_LF_LINE_ENDS = 4
};

#pragma pack(push, 1)

/* Formats 0 and 1 with extensions: block and record, 8 bytes. Only a size of
 * exactly 8 carries the bits; any other size is the plain 6-byte block. */
typedef struct CommaTabExtendedOptionBlock {
  uint16_t size; /* 8 */
  uint16_t sameNumberFormats;
  uint16_t sameDateFormats;
  uint16_t extensions; /* RPX_OPTION_... bits */
} CommaTabExtendedOptionBlock;

/* Format 2, encoded with extensions or a longer quote: a CharSepOptionBlock
 * of n + 8 bytes (its quoteChar the quote's first character, its separator's
 * NUL last), then this tail at offset n + 8, cut after quoteLength bytes of
 * quote. size = (n + 8 + RPX_CHARSEP_TAIL_FIXED + quoteLength) | PackedFlag.
 * Packed: compose it with memcpy at its offset. */
typedef struct CharSepOptionTail {
  uint16_t extensions;           /* RPX_OPTION_... bits */
  uint8_t quoteLength;           /* 0 to 16 */
  char quote[RPX_SEPARATOR_MAX]; /* the whole quote text, no NUL */
} CharSepOptionTail;

enum { RPX_CHARSEP_TAIL_FIXED = 3 }; /* the tail's bytes before its quote */

/* Format 2, decoded with extensions or a longer quote: a CharSepOptionRecord
 * followed by two members; size = sizeof(CharSepExtendedOptionRecord). */
typedef struct CharSepExtendedOptionRecord {
  uint16_t size; /* 7 + 2 + 2 * sizeof(char *) */
  uint16_t sameNumberFormats;
  uint16_t sameDateFormats;
  uint8_t quoteChar;
  /* Both owned with the record; released by RPXFREEFORMATOPTIONS. */
  char *separator;
  uint16_t extensions; /* RPX_OPTION_... bits */
  char *quote;         /* the whole quote text and its NUL */
} CharSepExtendedOptionRecord;

#pragma pack(pop)

/* ------------------------------------------------------------------------
 * Format records handed to formatValue. Module-wide, owned by the plug-in;
 * refilled from the regional settings at every job start, and the number
 * record's decimal places set again for every field. Read them during the
 * formatValue call; their contents after it are not the host's to rely on.
 * ---------------------------------------------------------------------- */

enum {
  RPX_NEGATIVE_LEADING_MINUS = 1,
  RPX_NEGATIVE_TRAILING_MINUS = 2,
  RPX_NEGATIVE_PARENTHESES = 3
};

typedef struct NumberFormatSpec {
  uint16_t size; /* sizeof(NumberFormatSpec) */
  uint8_t reserved0[8];
  uint16_t negativeFormat; /* RPX_NEGATIVE_... */
  uint16_t reserved1;      /* 1 */
  uint16_t leadingZero;    /* 1: "0.5", 0: ".5" */
  int16_t decimalPlaces;
  uint16_t roundingCode;
  uint16_t symbolSpacing; /* 2: symbol against the number, 1: a space */
  uint16_t reserved2;
  uint16_t reserved3;
  uint16_t symbolFirst;
  uint16_t signInsideSymbol;
  char thousandsChar; /* 0 when none */
  char decimalChar;   /* 0 when none */
  const char *currencySymbol;
} NumberFormatSpec;

enum { RPX_DATE_YEAR_FIRST = 0, RPX_DATE_DAY_FIRST = 1, RPX_DATE_MONTH_FIRST = 2 };

typedef struct DateFormatSpec {
  uint16_t size; /* sizeof(DateFormatSpec) */
  uint8_t reserved0[6];
  uint16_t dateOrder; /* RPX_DATE_... */
  uint16_t dayLeadingZero;
  uint16_t monthLeadingZero;
  uint16_t fourDigitYear;
  const char *firstSeparator;
  const char *secondSeparator;
} DateFormatSpec;

/* ------------------------------------------------------------------------
 * Dialogs. The plug-in asks for options in modal dialogs when a host gives
 * none. A host shows them through a presenter it registers: the presenter
 * gets the dialog's view, lets the user edit the edit texts and check boxes
 * in place, and answers the id of the button pressed (RPX_IDOK,
 * RPX_IDCANCEL) or -1 when it cannot show the dialog. With no presenter the
 * dialogs count as accepted unchanged. The presenter runs inside
 * RPXINITEXPORTFORMAT and may call no entry point (see Threads and
 * re-entry).
 * ---------------------------------------------------------------------- */

/* The Windows names the dialog procedures work with, prefixed. */
enum {
  RPX_WM_INITDIALOG = 272,
  RPX_WM_COMMAND = 273,
  RPX_EM_LIMITTEXT = 1045,
  RPX_DWL_USER = 8,
  RPX_IDOK = 1,
  RPX_IDCANCEL = 2
};

/* RpxDialogControl.type */
enum {
  RPX_CONTROL_STATIC = 0,
  RPX_CONTROL_EDIT = 1,
  RPX_CONTROL_CHECK_BOX = 2,
  RPX_CONTROL_PUSH_BUTTON = 3,
  RPX_CONTROL_DEFAULT_PUSH_BUTTON = 4
};

typedef struct RpxDialogControl {
  uint16_t size;
  int16_t id;    /* -1 for static texts */
  uint16_t type; /* RPX_CONTROL_... */
  /* Edit fields: the most characters the user may enter (0: no limit). */
  uint16_t limit;
  uint16_t checked; /* check boxes: 0 clear, 1 ticked; the presenter sets it */
  int16_t x;
  int16_t y;
  int16_t width;
  int16_t height;
  /* Owned by the plug-in; valid during the presenter call. Edit fields: the
   * presenter may write the new text here, at most textCapacity bytes with
   * the NUL. "&" in a label marks the next letter as its mnemonic. */
  char *text;
  uint16_t textCapacity;
} RpxDialogControl;

/* Owned by the plug-in; valid during the presenter call. Only the edit
 * texts and the check states are read back. */
typedef struct RpxDialogView {
  uint16_t size;
  const char *templateName; /* "CharSepOptions" or "FmtOptDlg" */
  const char *caption;
  const char *fontName;
  uint16_t fontSize;
  int16_t x;
  int16_t y;
  int16_t width;
  int16_t height;
  uintptr_t parentWindow;
  uint16_t controlCount;
  RpxDialogControl *controls; /* in tab order; owned by the plug-in */
} RpxDialogView;

/* Answers the id of the button pressed: RPX_IDOK (1) accepts the edits,
 * RPX_IDCANCEL (2) cancels the dialog, -1 means it could not be shown (the
 * dialog counts as accepted unchanged). Any other answer is handed to the
 * dialog as that button's id; the dialog stays open and the presenter is
 * called again with the view as the user left it. */
typedef int16_t (*RpxDialogPresenter)(void *context, RpxDialogView *view);

/* ------------------------------------------------------------------------
 * Entry points, exported by these names. The calling order: RPXINITIALIZE;
 * RPXGETEXPORTFORMATS; RPXINITEXPORTFORMAT; per export RPXSTARTJOB, one
 * RPXPROCESSRECORD per report record in report order, RPXENDJOB;
 * RPXTERMEXPORTFORMAT; RPXTERMINATE once for every RPXINITIALIZE, failed
 * ones included, before the module is unloaded.
 * ---------------------------------------------------------------------- */

/* An instance handle: opaque, never a pointer to read through. It is valid
 * from RPXINITEXPORTFORMAT to RPXTERMEXPORTFORMAT or the last RPXTERMINATE;
 * within one load of the module a released handle never names a later
 * instance, and the entry points answer StatusNullPointer for it. Handles
 * are unique only within that load: once dlclose has unloaded the module, a
 * new load hands out the same values again, so a host drops every handle
 * when it unloads the module. */
typedef struct RpxInstance RpxInstance;

/* The loader's, not the host's: the module's constructor calls LIBMAIN when
 * dlopen loads it and its destructor calls WEP when dlclose unloads it.
 * Both answer 1; LIBMAIN called from inside an entry point answers 0 and
 * changes nothing. */
RPX_EXPORT uint16_t LIBMAIN(void *instance, uint16_t dataSegment, uint16_t heapSize,
                            const char *commandLine);
RPX_EXPORT uint16_t WEP(int16_t exitCode);

/* Counted. A call that raises the count to 1 or below, or that finds the
 * module without texts (after a failed call), chooses the language module
 * ("sLanguage" in the section [intl] of the profile) and loads the texts;
 * the others only count. reserved is not read.
 *   0  the texts are loaded
 *   2  no storage for the texts
 *   5  called from inside an entry point: not counted
 *   7  the chosen language module lacks a required text; the module has no
 *      texts (the plug-in's own ones are not tried in the same call)
 * Every answer but 5 raises the count, so RPXTERMINATE is due for it. */
RPX_EXPORT uint16_t RPXINITIALIZE(uint32_t reserved);
/* Counted down. The call that brings the count to 0 or below gives the
 * language module back, releases the catalogue texts and every instance
 * still alive (their handles are released ones from then on). Decoded
 * records stay the host's. Answers 0; 5 from inside an entry point, not
 * counted. */
RPX_EXPORT uint16_t RPXTERMINATE(void);
/* RPX_INTERFACE_VERSION. */
RPX_EXPORT uint16_t RPXGETVERSION(void);
/* Owned by the plug-in; valid until unload; its texts while initialized. */
RPX_EXPORT const FormatCatalogue *RPXGETEXPORTFORMATS(void);
/* Makes an instance of the format: ids 0 and 1 comma and tab, any other id
 * the character-separated format. options is null (the plug-in then asks in
 * its dialogs, through the presenter, and the call lasts until the user
 * answers) or a block of RPXENCODEFORMATOPTIONS or record of
 * RPXDECODEFORMATOPTIONS of the same kind of format, or the host's own in
 * their layout; a separator longer than 16 characters is cut.
 *   0  *instanceOut is the new handle; *fileTypesOut the format's file
 *      types, owned by the plug-in, valid until unload (texts while
 *      initialized)
 *   2  no storage
 *   5  report, instanceOut or fileTypesOut is null; called from inside an
 *      entry point; standard quoting asked for with a dialect it refuses
 *      (RPX_OPTION_STANDARD_QUOTING)
 *   6  the user cancelled a dialog
 *   7  the module has no texts (RPXINITIALIZE has not succeeded)
 * Whatever the answer, a non-null instanceOut gets null first; on failure
 * no instance is left and *fileTypesOut is untouched. report, and all it
 * points to, must stay valid and unchanged while the instance lives. */
RPX_EXPORT uint16_t RPXINITEXPORTFORMAT(uintptr_t parentWindow, const ReportDescription *report,
                                        uint32_t formatId, const void *options,
                                        RpxInstance **instanceOut,
                                        const FileTypeList **fileTypesOut);
/* Releases the instance and its encoded block; a job on it ends with it.
 * Any other handle, null included, is left alone. reserved is not read.
 * Answers 0; 5 from inside an entry point, nothing released. */
RPX_EXPORT uint16_t RPXTERMEXPORTFORMAT(RpxInstance *instance, uint16_t reserved);
/* The instance's options as a block to keep and give back later.
 *   0  *blockOut: the block, owned by the instance and valid until the next
 *      encode on it or its release (copy *sizeOut bytes to keep it);
 *      *sizeOut: its size (without PackedFlag). Formats 0 and 1 hand out
 *      the same 6-byte block every time.
 *   2  no storage (format 2): *sizeOut holds the size, *blockOut is
 *      untouched, and the instance has no block until the next success
 *   5  not a live handle; blockOut or sizeOut null; from inside an entry
 *      point: nothing stored */
RPX_EXPORT uint16_t RPXENCODEFORMATOPTIONS(RpxInstance *instance, const void **blockOut,
                                           uint16_t *sizeOut);
/* The instance's options as a record of the host's own.
 *   0  *recordOut: a new CommaTabOptionBlock (formats 0 and 1) or
 *      CharSepOptionRecord with its own separator copy (format 2). It is the
 *      host's until it gives it to RPXFREEFORMATOPTIONS, independent of the
 *      instance; the module's unload releases any left.
 *   2  no storage: nothing stored
 *   5  not a live handle; recordOut null; from inside an entry point:
 *      nothing stored */
RPX_EXPORT uint16_t RPXDECODEFORMATOPTIONS(RpxInstance *instance, void **recordOut);
/* Gives back a record of RPXDECODEFORMATOPTIONS: released whole, as it was
 * made, for a formatId of 0, 1 or 2. Null, another id, a record given back
 * before, an encoded block or any other pointer releases nothing (an
 * address given back may be handed out again by a later decode). Answers 0;
 * 5 from inside an entry point, nothing released. */
RPX_EXPORT uint16_t RPXFREEFORMATOPTIONS(uint32_t formatId, void *record);
/* Starts a job with the host's services: reads the regional settings anew
 * and the report's section table; in GridMode writes the opening sections.
 *   0  the job runs; job must stay valid until the RPXENDJOB that ends it
 *   2  no storage for the group table
 *   3  a write did not take all its bytes (grid mode)
 *   5  not a live handle; job null; the report does not hold together or
 *      lacks a required section (see Report records); from inside an entry
 *      point
 *   other: a callback's status (grid mode)
 * After a failure there is no job: RPXPROCESSRECORD and RPXENDJOB answer 5
 * until a start succeeds. Output written before a failure stays written.
 * A start during a job begins a new one. */
RPX_EXPORT uint16_t RPXSTARTJOB(RpxInstance *instance, const JobServices *job);
/* Ends the job; in GridMode writes the closing sections first.
 *   0  the job has ended; the plug-in no longer uses its JobServices
 *   2, 3, other: as for RPXPROCESSRECORD (grid mode); the job goes on
 *   5  not a live handle; no job; from inside an entry point */
RPX_EXPORT uint16_t RPXENDJOB(RpxInstance *instance);
/* Writes one record's line. groupsEnded: how many innermost group levels
 * end with this record (above groupCount counts as groupCount);
 * closingFlag: handed to the closing sections.
 *   0  the line is written
 *   2  no storage for a formatted value
 *   3  a write did not take all its bytes, or a value of more than 65,535
 *      bytes
 *   5  not a live handle; no job; a report record that does not hold
 *      together (see Report records); from inside an entry point
 *   other: a callback's status, unchanged
 * A failure ends the record at once; what was written stays written, and
 * the job goes on. */
RPX_EXPORT uint16_t RPXPROCESSRECORD(RpxInstance *instance, uint16_t groupsEnded,
                                     uint16_t closingFlag);
/* 1; reserved is not read. */
RPX_EXPORT uint16_t RPXGETPAGEN(uint32_t reserved);
/* Null: the plug-in offers no error texts; reserved is not read. */
RPX_EXPORT const char *RPXGETERRORTEXT(uint32_t reserved);

/* The plug-in's dialog procedures. The dialog manager inside the plug-in
 * calls them; a host has no need to. Called while an entry point runs they
 * answer 0 and do nothing; with a handle of no dialog being shown they do
 * nothing. */
RPX_EXPORT uint16_t CHARSEPOPTIONSDLGPROC(uintptr_t dialog, uint16_t message, uint16_t wParam,
                                          intptr_t lParam);
RPX_EXPORT uint16_t FMTOPTIONSDLGPROC(uintptr_t dialog, uint16_t message, uint16_t wParam,
                                      intptr_t lParam);

/* Registers the presenter that shows the options dialogs, for every
 * instance, until it is replaced; null removes it. context is handed to it
 * unchanged. Answers 0; 5 from inside an entry point (the presenter that
 * is showing a dialog cannot replace itself), nothing changed. */
RPX_EXPORT uint16_t RPXSETDIALOGPRESENTER(RpxDialogPresenter presenter, void *context);

/* Function pointer types, for hosts that resolve the entry points. */
typedef uint16_t (*RpxInitializeFn)(uint32_t);
typedef uint16_t (*RpxTerminateFn)(void);
typedef uint16_t (*RpxGetVersionFn)(void);
typedef const FormatCatalogue *(*RpxGetExportFormatsFn)(void);
typedef uint16_t (*RpxInitExportFormatFn)(uintptr_t, const ReportDescription *, uint32_t,
                                          const void *, RpxInstance **, const FileTypeList **);
typedef uint16_t (*RpxTermExportFormatFn)(RpxInstance *, uint16_t);
typedef uint16_t (*RpxEncodeFormatOptionsFn)(RpxInstance *, const void **, uint16_t *);
typedef uint16_t (*RpxDecodeFormatOptionsFn)(RpxInstance *, void **);
typedef uint16_t (*RpxFreeFormatOptionsFn)(uint32_t, void *);
typedef uint16_t (*RpxStartJobFn)(RpxInstance *, const JobServices *);
typedef uint16_t (*RpxEndJobFn)(RpxInstance *);
typedef uint16_t (*RpxProcessRecordFn)(RpxInstance *, uint16_t, uint16_t);
typedef uint16_t (*RpxGetPageNFn)(uint32_t);
typedef const char *(*RpxGetErrorTextFn)(uint32_t);
typedef uint16_t (*RpxDialogProcFn)(uintptr_t, uint16_t, uint16_t, intptr_t);
typedef uint16_t (*RpxSetDialogPresenterFn)(RpxDialogPresenter, void *);

#ifdef __cplusplus
}
#endif

#endif /* SEPFMT_RPX_H */
