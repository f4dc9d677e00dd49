// The resources of a module: its string table by number and its dialog
// templates by name. The plug-in carries its own table; a language resource
// module exports one under ResourceTableSymbol, next to "GetResDllVersion".
// Plain C layout, so that generated resource modules need no C++.
#ifndef SEPFMT_PLATFORM_RESOURCE_TABLE_H
#define SEPFMT_PLATFORM_RESOURCE_TABLE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define SEPFMT_RESOURCE_TABLE_SYMBOL "SepfmtResourceTable"
#define SEPFMT_RESOURCE_VERSION_SYMBOL "GetResDllVersion"
#define SEPFMT_RESOURCE_VERSION 0x05000000u

typedef struct ResourceString {
  uint16_t id;
  const char *text;
} ResourceString;

/* Control classes of a template. */
#define ResourceControlStatic 0
#define ResourceControlEdit 1
#define ResourceControlCheckBox 2
#define ResourceControlPushButton 3
#define ResourceControlDefaultPushButton 4

/* Style bits, as the platform names them. */
#define ResourceStyleGroup 0x0001u       /* WS_GROUP */
#define ResourceStyleTabStop 0x0002u     /* WS_TABSTOP */
#define ResourceStyleBorder 0x0004u      /* WS_BORDER */
#define ResourceStyleAutoHScroll 0x0008u /* ES_AUTOHSCROLL */
#define ResourceStyleLeft 0x0010u        /* SS_LEFT */
#define ResourceStyleAuto 0x0020u        /* BS_AUTOCHECKBOX */

#define ResourceDialogModalFrame 0x0001u /* DS_MODALFRAME */
#define ResourceDialogCaption 0x0002u    /* WS_CAPTION */
#define ResourceDialogSysMenu 0x0004u    /* WS_SYSMENU */
#define ResourceDialogPopup 0x0008u      /* WS_POPUP */

typedef struct DialogControlTemplate {
  uint16_t controlClass; /* ResourceControl... */
  int16_t id;
  const char *text;
  uint16_t style; /* ResourceStyle... */
  int16_t x, y, width, height;
} DialogControlTemplate;

typedef struct DialogTemplate {
  const char *name; /* "CharSepOptions", "FmtOptDlg" */
  const char *caption;
  uint16_t style; /* ResourceDialog... */
  const char *fontName;
  uint16_t fontSize;
  int16_t x, y, width, height;
  uint16_t controlCount;
  const DialogControlTemplate *controls; /* in template (tab) order */
} DialogTemplate;

typedef struct ResourceTable {
  uint16_t stringCount;
  const ResourceString *strings;
  uint16_t dialogCount;
  const DialogTemplate *dialogs;
} ResourceTable;

#ifdef __cplusplus
}
#endif

#endif
