// The string tables and dialog templates that the generator made: the
// plug-in's own, built into it, and the German module's.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "boundary/own_resources.h"
#include "build_paths.h"
#include "platform/resource_table.h"
#include "row_name.h"

namespace {

// Returns null for a missing id, which the tests use to check absence; EXPECT_STREQ accepts null
// and reports a mismatch with a real text.
const char *textOf(const ResourceTable &table, std::uint16_t id) {
  for (std::uint16_t i = 0; i < table.stringCount; ++i) {
    if (table.strings[i].id == id) return table.strings[i].text;
  }
  return nullptr;
}

// The result points into the table, so for a loaded module it is valid only until dlclose.
const DialogTemplate *dialogOf(const ResourceTable &table, const char *name) {
  for (std::uint16_t i = 0; i < table.dialogCount; ++i) {
    if (std::strcmp(table.dialogs[i].name, name) == 0) return &table.dialogs[i];
  }
  return nullptr;
}

// One control as the template should hold it. The numbers and the style are compared for every
// table, the text only where it is not subject to translation.
struct ExpectedControl {
  std::uint16_t controlClass;
  std::int16_t id;
  const char *text;
  std::uint16_t style;
  std::int16_t x, y, width, height;
};

// These style words are compared for equality, so a surplus bit in a template fails just as a
// missing one does.
constexpr std::uint16_t Label = ResourceStyleLeft | ResourceStyleGroup;
constexpr std::uint16_t Edit =
    ResourceStyleBorder | ResourceStyleAutoHScroll | ResourceStyleTabStop;
constexpr std::uint16_t Check = ResourceStyleAuto | ResourceStyleTabStop;
constexpr std::uint16_t Button = ResourceStyleTabStop;
constexpr std::uint16_t Frame =
    ResourceDialogModalFrame | ResourceDialogCaption | ResourceDialogSysMenu;

// Rows are matched to the template's controls by position, so their order counts. The German test
// also relies on it: index 5 is the Cancel button.
const ExpectedControl charSepControls[] = {
    {ResourceControlStatic, -1, "Separator:", Label, 13, 14, 40, 10},
    {ResourceControlEdit, 1000, "", Edit, 54, 12, 40, 12},
    {ResourceControlStatic, -1, "Quote:", Label, 13, 34, 40, 10},
    {ResourceControlEdit, 1001, "", Edit, 54, 32, 20, 12},
    {ResourceControlDefaultPushButton, 1, "OK", Button, 106, 11, 50, 14},
    {ResourceControlPushButton, 2, "Cancel", Button, 106, 32, 50, 14},
};
// The ampersand, which marks the access key in Windows dialog texts, is part of the text compared.
const ExpectedControl fmtOptControls[] = {
    {ResourceControlCheckBox, 101, "Same &number formats as in report", Check, 12, 12, 132, 12},
    {ResourceControlCheckBox, 102, "Same &date formats as in report", Check, 12, 30, 132, 12},
    {ResourceControlDefaultPushButton, 1, "OK", Button, 153, 10, 40, 14},
    {ResourceControlPushButton, 2, "Cancel", Button, 153, 30, 40, 14},
};

// Finds the dialog by name and compares it field by field. The traces add the dialog's name and
// the control's index to each failure. A failed ASSERT leaves only this function, so the calling
// test carries on.
void expectDialog(const ResourceTable &table, const char *name, const char *caption,
                  std::uint16_t style, std::int16_t x, std::int16_t y, std::int16_t width,
                  std::int16_t height, const ExpectedControl *controls, std::size_t count,
                  bool compareTexts) {
  SCOPED_TRACE(name);
  const DialogTemplate *dialog = dialogOf(table, name);
  ASSERT_NE(dialog, nullptr);
  // Off for a translated module, whose caption may differ from the English one.
  if (compareTexts) {
    EXPECT_STREQ(dialog->caption, caption);
  }
  EXPECT_EQ(dialog->style, style);
  EXPECT_STREQ(dialog->fontName, "Helv");
  EXPECT_EQ(dialog->fontSize, 8);
  EXPECT_EQ(dialog->x, x);
  EXPECT_EQ(dialog->y, y);
  EXPECT_EQ(dialog->width, width);
  EXPECT_EQ(dialog->height, height);
  // Must stop here on a mismatch, since the loop reads count entries from both arrays.
  ASSERT_EQ(dialog->controlCount, count);
  for (std::size_t i = 0; i < count; ++i) {
    SCOPED_TRACE(i);
    const DialogControlTemplate &control = dialog->controls[i];
    const ExpectedControl &expected = controls[i];
    EXPECT_EQ(control.controlClass, expected.controlClass);
    EXPECT_EQ(control.id, expected.id);
    // An empty expected text is compared even in a translated module: the edit fields have nothing
    // to translate and must stay empty.
    if (compareTexts || expected.text[0] == '\0') {
      EXPECT_STREQ(control.text, expected.text);
    }
    EXPECT_EQ(control.style, expected.style);
    EXPECT_EQ(control.x, expected.x);
    EXPECT_EQ(control.y, expected.y);
    EXPECT_EQ(control.width, expected.width);
    EXPECT_EQ(control.height, expected.height);
  }
}

// Both dialogs are looked up by name, so their order in the table does not matter. The second one
// has the popup style in addition to the common frame.
void expectTemplates(const ResourceTable &table, bool compareTexts) {
  expectDialog(table, "CharSepOptions", "Character-Separated Values", Frame, 22, 76, 170, 55,
               charSepControls, std::size(charSepControls), compareTexts);
  expectDialog(table, "FmtOptDlg", "Number and Date Format Dialog", Frame | ResourceDialogPopup, 72,
               75, 210, 55, fmtOptControls, std::size(fmtOptControls), compareTexts);
}

struct OwnTextCase {
  const char *name;
  std::uint16_t id;
  const char *text;
  friend void PrintTo(const OwnTextCase &c, std::ostream *os) { *os << c.name; }
};

// The ids run from 1000 to 1010 without 1007. The number of rows also serves as the expected size
// of the table, so a new text needs a row here.
const OwnTextCase ownTexts[] = {{"csv_name", 1000, "Comma-separated values (CSV)"},
                                {"tsv_name", 1001, "Tab-separated values"},
                                {"chr_name", 1002, "Character-separated values"},
                                {"file_dialog_title", 1003, "Choose Export File"},
                                {"csv_type", 1004, "Comma-separated (*.csv)"},
                                {"tsv_type", 1005, "Tab-separated (*.tsv)"},
                                {"chr_type", 1006, "Character-separated (*.chr)"},
                                {"comma", 1008, ","},
                                {"tab", 1009, "\t"},
                                {"quote", 1010, "\""}};

class OwnStringTable : public ::testing::TestWithParam<OwnTextCase> {};

TEST_P(OwnStringTable, HoldsTheText) {
  EXPECT_STREQ(textOf(sepfmtOwnResources, GetParam().id), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(ResourceTablesTest, OwnStringTable, ::testing::ValuesIn(ownTexts),
                         sepfmt::RowName());

// The size check complements the row tests: with ten distinct ids each found and a count of ten,
// the table has no room for an unlisted text.
TEST(ResourceTablesTest, OwnStringTableHoldsThoseTextsWithout1007) {
  EXPECT_EQ(textOf(sepfmtOwnResources, 1007), nullptr);
  EXPECT_EQ(sepfmtOwnResources.stringCount, std::size(ownTexts));
}

TEST(ResourceTablesTest, OwnDialogTemplatesFollowTheirLayout) {
  EXPECT_EQ(sepfmtOwnResources.dialogCount, 2);
  expectTemplates(sepfmtOwnResources, true);
}

// Loads the built module at run time and checks it against the same layouts as the plug-in's own
// table. Captions and labels may differ, but positions, styles, ids and separator texts may not.
TEST(ResourceTablesTest, GermanModuleKeepsLayoutAndSeparators) {
  // RTLD_NOW makes unresolved symbols fail at this call instead of later, and RTLD_LOCAL keeps the
  // module's symbols from resolving references in libraries loaded afterwards.
  void *module = dlopen(buildPaths::germanModule, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  const auto version = reinterpret_cast<std::uint32_t (*)()>(dlsym(module, "GetResDllVersion"));
  const auto *table = static_cast<const ResourceTable *>(dlsym(module, "SepfmtResourceTable"));
  // dlsym gives null for a missing symbol, so both results are checked before the function is
  // called or the table read.
  ASSERT_NE(version, nullptr);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(version(), SEPFMT_RESOURCE_VERSION);
  expectTemplates(*table, false);
  EXPECT_STREQ(dialogOf(*table, "CharSepOptions")->controls[5].text, "Abbrechen");
  // Only presence is required of these texts, since their wording belongs to the translation.
  for (std::uint16_t id = 1000; id <= 1006; ++id) EXPECT_NE(textOf(*table, id), nullptr) << id;
  // The text is stored in Windows-1252, where the umlaut is the single byte E4.
  EXPECT_STREQ(textOf(*table, 1003), "Exportdatei ausw\xE4hlen");
  EXPECT_EQ(textOf(*table, 1007), nullptr);
  // The comma, tab and quote are data for the export, not wording, so the module must repeat the
  // plug-in's own texts exactly.
  for (std::uint16_t id = 1008; id <= 1010; ++id) {
    EXPECT_STREQ(textOf(*table, id), textOf(sepfmtOwnResources, id)) << id;
  }
  // Comes last because the table, its strings and the version function all lie in the module's
  // memory.
  dlclose(module);
}

}  // namespace
