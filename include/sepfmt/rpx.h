/*
 * sepfmt host interface.
 *
 * The one header a host needs to load sepfmt.so and drive an export of a
 * report as comma-, tab- or character-separated text. Valid C99 and C++.
 *
 * Records keep the members and member order of the 16-bit host interface.
 * Bytes the plug-in does not read are kept as reserved byte arrays of their
 * original length; pointers are native, so on this platform members sit at
 * their natural alignment. Every record begins with its 16-bit size.
 *
 * Sections, in the order a host meets them: status codes, catalogue, report
 * records, job services and callbacks, value records, options, format
 * records, dialogs, entry points.
 */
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
 * Any other non-zero value is a host callback's result handed back as is.
 * ---------------------------------------------------------------------- */

#define StatusOk 0
#define StatusNoMemory 2
#define StatusShortWrite 3
#define StatusNullPointer 5
#define StatusCancelled 6
#define StatusTextMissing 7

/* Value returned by RPXGETVERSION. */
#define RPX_INTERFACE_VERSION 0x0100

/* ------------------------------------------------------------------------
 * Format catalogue. Static records of the plug-in: the host only reads them
 * and never releases them. They live from load to unload; the text pointers
 * are null before the first RPXINITIALIZE and after the last RPXTERMINATE.
 * ---------------------------------------------------------------------- */

#define RPX_FORMAT_CSV 0u
#define RPX_FORMAT_TSV 1u
#define RPX_FORMAT_CHR 2u
#define RPX_FORMAT_COUNT 3u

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
 * unchanged for the whole life of the instance created with them.
 * ---------------------------------------------------------------------- */

/* ReportDescription.mode: any other value is record mode. */
#define GridMode 3

/* SectionInfo.kind: any value of 8 or above is ignored. */
#define LeadingSection 0
#define HeaderSection 1
#define GroupHeader 2
#define DetailSection 3
#define GroupFooter 4
#define ClosingSection 5
#define FooterSection 6
#define TrailingSection 7
#define RPX_SECTION_KIND_COUNT 8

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
 * Value records. Owned by the host; a FormattedText and its texts stay valid
 * and unchanged until the plug-in's writer that asked for them returns.
 * ---------------------------------------------------------------------- */

/* ValueInfo.kind, read as unsigned; every value not named takes the last
 * row: fetched as the report shows it and written unquoted. */
#define RPX_KIND_NUMBER_FIRST 0 /* kinds 0 to 5: whole numbers */
#define RPX_KIND_DECIMAL 6      /* decimal places from "iDigits" */
#define RPX_KIND_CURRENCY 7     /* decimal places from "iCurrDigits" */
#define RPX_KIND_NUMBER_LAST 7
#define RPX_KIND_OTHER 8
#define RPX_KIND_DATE 9
#define RPX_KIND_TEXT 10
#define RPX_KIND_MEMO 11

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

typedef struct CellList {
  uint16_t size;
  uint8_t reserved0[4];
  uint16_t rowCount;
  uint16_t columnCount;
  const CellRow *const *rows; /* rowCount entries, none null */
} CellList;

/* ------------------------------------------------------------------------
 * Job services. Owned by the host; valid from RPXSTARTJOB to the end of
 * RPXENDJOB. Every callback takes hostContext first and returns a status;
 * the results of beginSection and endSection are ignored.
 * ---------------------------------------------------------------------- */

typedef uint16_t (*RpxBeginSection)(void *hostContext,
                                    const SectionInfo *section,
                                    uint16_t atBoundary);
typedef uint16_t (*RpxEndSection)(void *hostContext);
/* On 0, *textOut points to the field's text as the report shows it. */
typedef uint16_t (*RpxGetReportText)(void *hostContext, const FieldItem *field,
                                     const FormattedText **textOut,
                                     uint16_t *extraOut);
/* On 0, *valueOut holds a value reference that formatValue accepts. */
typedef uint16_t (*RpxGetFieldValue)(void *hostContext, const FieldItem *field,
                                     uintptr_t *valueOut, uint16_t *extraOut);
/* spec is a NumberFormatSpec, a DateFormatSpec or the field's formatSpec. */
typedef uint16_t (*RpxFormatValue)(void *hostContext, const FieldItem *field,
                                   const void *spec, uint16_t reserved,
                                   uintptr_t value,
                                   const FormattedText **textOut);
/* On 0, *listOut is the detail grid, or null when it has no rows. */
typedef uint16_t (*RpxGetCellList)(void *hostContext,
                                   const CellList **listOut);
/* length is below 65,536 and may be 0; *writtenOut gets the bytes written. */
typedef uint16_t (*RpxWriteOutput)(void *hostContext, uint32_t length,
                                   uint16_t *writtenOut, const void *data);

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

#define PackedFlag 0x8000u
#define RPX_SEPARATOR_MAX 16 /* characters of a separator or quote text */

#pragma pack(push, 1)

/* Formats 0 and 1: block and record. */
typedef struct CommaTabOptionBlock {
  uint16_t size; /* 6 */
  uint16_t sameNumberFormats;
  uint16_t sameDateFormats;
} CommaTabOptionBlock;

/* Format 2, encoded: n + 8 bytes for a separator of n characters. */
typedef struct CharSepOptionBlock {
  uint16_t size; /* (n + 8) | PackedFlag */
  uint16_t sameNumberFormats;
  uint16_t sameDateFormats;
  uint8_t quoteChar;   /* first character of the quote text, or 0 */
  char separator[1];   /* n characters and the NUL, inline */
} CharSepOptionBlock;

/* Format 2, decoded: 7 bytes and a pointer; PackedFlag clear. */
typedef struct CharSepOptionRecord {
  uint16_t size; /* 7 + sizeof(char *) */
  uint16_t sameNumberFormats;
  uint16_t sameDateFormats;
  uint8_t quoteChar;
  /* Owned with the record; released by RPXFREEFORMATOPTIONS. */
  char *separator;
} CharSepOptionRecord;

#pragma pack(pop)

#define RPX_CHARSEP_BLOCK_FIXED 8u /* size of a block with an empty separator */

/* ------------------------------------------------------------------------
 * Option extensions: output that standard CSV readers take back exactly.
 * All are off unless a block or record carries them. An instance with no
 * bit set and a quote of at most one character encodes and decodes exactly
 * the blocks and records above. Otherwise the forms below are used: a
 * module that predates them reads them as the forms above (it does not
 * examine the size, and the separator ends at its NUL) and ignores the
 * rest. This module reads the extended part only when the size says there
 * is one, never past the size, and ignores bits it does not know; a block
 * whose size begins an extended part but does not cover it is refused,
 * RPXINITEXPORTFORMAT answering StatusNullPointer. Bytes past a complete
 * extended part are left for later extensions.
 * ---------------------------------------------------------------------- */

enum {
  /* RFC 4180 with the instance's separator and quote texts: a text value
   * (kinds 10, 11) is always enclosed in the quote text, with every quote
   * text inside it doubled; any other value is written as the host gave it
   * (no comma is removed) and enclosed, the same way, exactly when it holds
   * the separator text, the quote text, a CR or a LF. An empty quote text
   * encloses nothing and doubles nothing. */
  RPX_OPTION_STANDARD_QUOTING = 1,
  /* A value of a text kind, of kind 8 or of kind 12 and above whose first
   * byte is '=', '+', '-', '@', a tab or a CR is written with a leading
   * apostrophe and enclosed in the quote text, so that a spreadsheet shows
   * it instead of running it. Numbers (0 to 7) and dates (9) never are. */
  RPX_OPTION_FORMULA_GUARD = 2,
  /* Every line end the plug-in writes is a LF instead of CR LF. */
  RPX_OPTION_LF_LINE_ENDS = 4
};

#pragma pack(push, 1)

/* Formats 0 and 1 with extensions: block and record, 8 bytes. A size from 8
 * up (PackedFlag clear) carries the bits; a size of 7 is refused. */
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
 * refilled from the regional settings at every job start.
 * ---------------------------------------------------------------------- */

#define RPX_NEGATIVE_LEADING_MINUS 1
#define RPX_NEGATIVE_TRAILING_MINUS 2
#define RPX_NEGATIVE_PARENTHESES 3

typedef struct NumberFormatSpec {
  uint16_t size;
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

#define RPX_DATE_YEAR_FIRST 0
#define RPX_DATE_DAY_FIRST 1
#define RPX_DATE_MONTH_FIRST 2

typedef struct DateFormatSpec {
  uint16_t size;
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
 * in place, and answers the id of the button pressed (1 OK, 2 Cancel) or -1
 * when it cannot show the dialog. With no presenter the dialogs count as
 * accepted unchanged.
 * ---------------------------------------------------------------------- */

#define WM_INITDIALOG 272
#define WM_COMMAND 273
#define EM_LIMITTEXT 1045
#define DWL_USER 8
#define IDOK 1
#define IDCANCEL 2

#define RpxControlStatic 0
#define RpxControlEdit 1
#define RpxControlCheckBox 2
#define RpxControlPushButton 3
#define RpxControlDefaultPushButton 4

typedef struct RpxDialogControl {
  uint16_t size;
  int16_t id;    /* -1 for static texts */
  uint16_t type; /* RpxControl... */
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

/* Answers IDOK, IDCANCEL or -1. */
typedef int16_t (*RpxDialogPresenter)(void *context, RpxDialogView *view);

/* ------------------------------------------------------------------------
 * Entry points, exported by these names.
 * ---------------------------------------------------------------------- */

typedef struct RpxInstance RpxInstance; /* opaque format instance */

RPX_EXPORT uint16_t LIBMAIN(void *instance, uint16_t dataSegment,
                            uint16_t heapSize, const char *commandLine);
RPX_EXPORT uint16_t WEP(int16_t exitCode);

RPX_EXPORT uint16_t RPXINITIALIZE(uint32_t reserved);
RPX_EXPORT uint16_t RPXTERMINATE(void);
RPX_EXPORT uint16_t RPXGETVERSION(void);
/* Owned by the plug-in; valid until unload. */
RPX_EXPORT const FormatCatalogue *RPXGETEXPORTFORMATS(void);
/* report must stay valid while the instance lives. *fileTypesOut is owned by
 * the plug-in and valid until unload. */
RPX_EXPORT uint16_t RPXINITEXPORTFORMAT(uintptr_t parentWindow,
                                        const ReportDescription *report,
                                        uint32_t formatId, const void *options,
                                        RpxInstance **instanceOut,
                                        const FileTypeList **fileTypesOut);
RPX_EXPORT uint16_t RPXTERMEXPORTFORMAT(RpxInstance *instance,
                                        uint16_t reserved);
RPX_EXPORT uint16_t RPXENCODEFORMATOPTIONS(RpxInstance *instance,
                                           const void **blockOut,
                                           uint16_t *sizeOut);
RPX_EXPORT uint16_t RPXDECODEFORMATOPTIONS(RpxInstance *instance,
                                           void **recordOut);
RPX_EXPORT uint16_t RPXFREEFORMATOPTIONS(uint32_t formatId, void *record);
/* job must stay valid until RPXENDJOB returns. */
RPX_EXPORT uint16_t RPXSTARTJOB(RpxInstance *instance, const JobServices *job);
RPX_EXPORT uint16_t RPXENDJOB(RpxInstance *instance);
RPX_EXPORT uint16_t RPXPROCESSRECORD(RpxInstance *instance,
                                     uint16_t groupsEnded,
                                     uint16_t closingFlag);
RPX_EXPORT uint16_t RPXGETPAGEN(uint32_t reserved);
RPX_EXPORT const char *RPXGETERRORTEXT(uint32_t reserved);

RPX_EXPORT uint16_t CHARSEPOPTIONSDLGPROC(uintptr_t dialog, uint16_t message,
                                          uint16_t wParam, intptr_t lParam);
RPX_EXPORT uint16_t FMTOPTIONSDLGPROC(uintptr_t dialog, uint16_t message,
                                      uint16_t wParam, intptr_t lParam);

/* The presenter stays registered until replaced; null removes it. */
RPX_EXPORT uint16_t RPXSETDIALOGPRESENTER(RpxDialogPresenter presenter,
                                          void *context);

/* Function pointer types, for hosts that resolve the entry points. */
typedef uint16_t (*RpxInitializeFn)(uint32_t);
typedef uint16_t (*RpxTerminateFn)(void);
typedef uint16_t (*RpxGetVersionFn)(void);
typedef const FormatCatalogue *(*RpxGetExportFormatsFn)(void);
typedef uint16_t (*RpxInitExportFormatFn)(uintptr_t, const ReportDescription *,
                                          uint32_t, const void *,
                                          RpxInstance **,
                                          const FileTypeList **);
typedef uint16_t (*RpxTermExportFormatFn)(RpxInstance *, uint16_t);
typedef uint16_t (*RpxEncodeFormatOptionsFn)(RpxInstance *, const void **,
                                             uint16_t *);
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
