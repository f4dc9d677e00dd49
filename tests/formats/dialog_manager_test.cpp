// The dialog manager against a template of its own: what a presenter is
// shown, what comes back from it, which messages the procedure receives,
// and that handles other than those of a running dialog are refused.
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/code_page.h"
#include "platform/dialog_text.h"
#include "platform/dialogs.h"
#include "platform/heap.h"
#include "platform/modules.h"
#include "row_name.h"

namespace sepfmt::platform {
namespace {

constexpr int NameField = 10;
constexpr int TickBox = 11;

// The order matters: the tests read entry 1 as the edit field and entry 2 as the check box, and
// compare the presenter's controls with these entries index by index.
constexpr DialogControlTemplate TestControls[] = {
    {ResourceControlStatic, -1, "Name:", ResourceStyleLeft | ResourceStyleGroup, 5, 6, 40, 10},
    {ResourceControlEdit, NameField, "", ResourceStyleBorder | ResourceStyleTabStop, 50, 5, 60, 12},
    {ResourceControlCheckBox, TickBox, "&Tick", ResourceStyleAuto | ResourceStyleTabStop, 5, 20, 80,
     12},
    {ResourceControlDefaultPushButton, RPX_IDOK, "OK", ResourceStyleTabStop, 120, 5, 40, 14},
    {ResourceControlPushButton, RPX_IDCANCEL, "Cancel", ResourceStyleTabStop, 120, 22, 40, 14},
};
// The 5 before TestControls is its number of entries and has to change with it; the presenter's
// controlCount is checked against the same number.
constexpr DialogTemplate TestTemplates[] = {
    {"TestDlg", "Test Caption", ResourceDialogModalFrame | ResourceDialogCaption, "Helv", 8, 10, 20,
     170, 45, 5, TestControls},
};
constexpr ResourceTable TestTable = {0, nullptr, 1, TestTemplates};
// An arbitrary value that setOwnModule ties to TestTable. A run with another module handle finds
// no template.
const ModuleHandle TestModule = 0x5150;

// What the procedure saw; it ends the dialog with 10 + the id for OK and Cancel.
struct ProcedureLog {
  std::vector<std::uint16_t> messages;  // RPX_WM_COMMAND entries carry 1000 + id
  std::intptr_t initParam = 0;
  WindowHandle dialog = 0;
  std::string nameOnCommand;
  std::uint16_t tickOnCommand = 0;
};
// Shared by the procedure, which has no context argument, and the tests. SetUp replaces it, so
// each test starts with an empty log.
ProcedureLog procedureLog;

std::uint16_t testProcedure(WindowHandle dialog, std::uint16_t message, std::uint16_t wParam,
                            std::intptr_t lParam) {
  if (message == RPX_WM_INITDIALOG) {
    procedureLog.messages.push_back(message);
    procedureLog.initParam = lParam;
    procedureLog.dialog = dialog;
    // The limit of 4 is what later cuts the presenter's 300 typed characters to "xxxx".
    SendMessage(GetDlgItem(dialog, NameField), RPX_EM_LIMITTEXT, 4, 0);
    SetDlgItemText(dialog, NameField, "ab");
    // Deliberately neither 0 nor 1: the presenter must be shown 1.
    CheckDlgButton(dialog, TickBox, 2);
    return 1;
  }
  if (message == RPX_WM_COMMAND) {
    // Read the controls at command time, after the presenter's entries have been taken over. OK,
    // id 1, is logged as 1001 and Cancel, id 2, as 1002.
    procedureLog.messages.push_back(static_cast<std::uint16_t>(1000 + wParam));
    char name[32];
    GetDlgItemText(dialog, NameField, name, sizeof name);
    procedureLog.nameOnCommand = name;
    procedureLog.tickOnCommand = IsDlgButtonChecked(dialog, TickBox);
    // Any other id leaves the dialog running, so the manager asks the presenter again. OK gives
    // the result 11 and Cancel 12.
    if (wParam == RPX_IDOK || wParam == RPX_IDCANCEL) EndDialog(dialog, 10 + wParam);
  }
  return 0;
}

// A presenter that answers from a list and may type into the view.
struct PresenterScript {
  std::vector<int> answers;
  std::string typeIntoName;  // written whole into the edit field's buffer
  std::uint16_t tick = 0;
  std::vector<RpxDialogView> views;
  std::vector<std::vector<RpxDialogControl>> controls;
  std::vector<std::vector<std::string>> texts;
};

std::int16_t scriptedPresenter(void *context, RpxDialogView *view) {
  auto &script = *static_cast<PresenterScript *>(context);
  // The view, controls and texts are recorded before anything is typed, so they show what
  // initialisation left and not the script's own entries.
  script.views.push_back(*view);
  script.controls.emplace_back(view->controls, view->controls + view->controlCount);
  std::vector<std::string> texts;
  for (std::uint16_t i = 0; i < view->controlCount; ++i) texts.emplace_back(view->controls[i].text);
  script.texts.push_back(texts);
  for (std::uint16_t i = 0; i < view->controlCount; ++i) {
    RpxDialogControl &control = view->controls[i];
    if (control.id == NameField && !script.typeIntoName.empty()) {
      // strncpy pads a short text with NULs, but a text of textCapacity characters or more fills
      // the buffer without a terminator, so the manager cannot rely on finding one.
      std::strncpy(control.text, script.typeIntoName.c_str(), control.textCapacity);
    }
    if (control.id == TickBox) control.checked = script.tick;
  }
  // This round's view is already in the list, so the first call has round 0 and takes answers[0].
  // Past the end of the list the answer is -1, which ends the run instead of looping forever.
  const std::size_t round = script.views.size() - 1;
  return static_cast<std::int16_t>(round < script.answers.size() ? script.answers[round] : -1);
}

class DialogManager : public ::testing::Test {
 protected:
  void SetUp() override {
    setOwnModule(TestModule, &TestTable);
    procedureLog = ProcedureLog{};
    // The context is the fixture's own script, so TearDown has to withdraw the presenter before
    // the fixture is destroyed.
    setDialogPresenter(scriptedPresenter, &script);
  }
  void TearDown() override {
    setDialogPresenter(nullptr, nullptr);
    // Clears a refusal that a test armed but did not use up, which would otherwise hit a later
    // test.
    heapFailAt(0);
  }

  // The parent 0x77 and the parameter 0x1234 are markers: the first must reach the view's
  // parentWindow, the second the lParam of RPX_WM_INITDIALOG.
  int run(const char *name = "TestDlg", DialogProc procedure = testProcedure) {
    return DialogBoxParam(TestModule, name, 0x77, procedure, 0x1234);
  }

  PresenterScript script;
};

TEST_F(DialogManager, ThePresenterSeesTheTemplateWithWhatInitialisationSet) {
  script.answers = {RPX_IDOK};
  ASSERT_EQ(run(), 11);

  ASSERT_EQ(script.views.size(), 1u);
  const RpxDialogView &view = script.views[0];
  EXPECT_EQ(view.size, sizeof(RpxDialogView));
  EXPECT_STREQ(view.templateName, "TestDlg");
  EXPECT_STREQ(view.caption, "Test Caption");
  EXPECT_STREQ(view.fontName, "Helv");
  EXPECT_EQ(view.fontSize, 8);
  EXPECT_EQ(view.x, 10);
  EXPECT_EQ(view.y, 20);
  EXPECT_EQ(view.width, 170);
  EXPECT_EQ(view.height, 45);
  EXPECT_EQ(view.parentWindow, 0x77u);
  ASSERT_EQ(view.controlCount, 5);

  const auto &controls = script.controls[0];
  // The control types expected for the entries of TestControls, in the same order.
  const std::uint16_t types[] = {RPX_CONTROL_STATIC, RPX_CONTROL_EDIT, RPX_CONTROL_CHECK_BOX,
                                 RPX_CONTROL_DEFAULT_PUSH_BUTTON, RPX_CONTROL_PUSH_BUTTON};
  for (std::size_t i = 0; i < controls.size(); ++i) {
    EXPECT_EQ(controls[i].id, TestControls[i].id) << i;
    EXPECT_EQ(controls[i].type, types[i]) << i;
    EXPECT_EQ(controls[i].x, TestControls[i].x) << i;
    EXPECT_EQ(controls[i].y, TestControls[i].y) << i;
    EXPECT_EQ(controls[i].width, TestControls[i].width) << i;
    EXPECT_EQ(controls[i].height, TestControls[i].height) << i;
  }
  // The edit field is empty in the template; "ab" comes from the procedure, which proves that
  // initialisation runs before the presenter is called. The ampersand of "&Tick" is passed on as
  // it stands.
  EXPECT_EQ(script.texts[0], (std::vector<std::string>{"Name:", "ab", "&Tick", "OK", "Cancel"}));
  EXPECT_EQ(controls[1].limit, 4);
  // The buffer is larger than the limit, so a presenter can write too much; the cut to the limit
  // comes after it returns.
  EXPECT_GT(controls[1].textCapacity, 4);
  EXPECT_EQ(controls[2].checked, 1) << "a check state is 0 or 1";
  EXPECT_EQ(procedureLog.initParam, 0x1234);
}

TEST_F(DialogManager, WhatTheUserEntersIsCutToTheLimitBeforeTheProcedureReadsIt) {
  script.answers = {RPX_IDOK};
  script.typeIntoName = std::string(300, 'x');  // fills the whole buffer, no NUL
  script.tick = 7;
  ASSERT_EQ(run(), 11);
  EXPECT_EQ(procedureLog.nameOnCommand, "xxxx");
  EXPECT_EQ(procedureLog.tickOnCommand, 1);
}

// One script of presenter answers with the dialog result and the exact message sequence it must
// produce. GoogleTest prints a failing case by its name through PrintTo.
struct AnswerCase {
  const char *name;
  std::vector<int> answers;
  int result;
  std::vector<std::uint16_t> messages;
  friend void PrintTo(const AnswerCase &c, std::ostream *os) { *os << c.name; }
};

// An id answer adds one command message, 1000 + id, while -1 adds none and makes the result -1. In
// the fourth row, 3 logs 1003 without ending the dialog, then OK logs 1001 and gives 11.
const AnswerCase answerCases[] = {
    {"ok", {RPX_IDOK}, 11, {RPX_WM_INITDIALOG, 1001}},
    {"cancel", {RPX_IDCANCEL}, 12, {RPX_WM_INITDIALOG, 1002}},
    {"not_shown", {-1}, -1, {RPX_WM_INITDIALOG}},
    // An id the procedure does not end on leaves the dialog up for another answer.
    {"other_id_then_ok", {3, RPX_IDOK}, 11, {RPX_WM_INITDIALOG, 1003, 1001}},
    {"other_id_then_not_shown", {3, -1}, -1, {RPX_WM_INITDIALOG, 1003}},
};

class Answers : public DialogManager, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(Answers, DecideTheMessagesAndTheResult) {
  const AnswerCase &c = GetParam();
  script = PresenterScript{};
  script.answers = c.answers;
  procedureLog = ProcedureLog{};
  EXPECT_EQ(run(), c.result);
  EXPECT_EQ(procedureLog.messages, c.messages);
  // One view per answer: the presenter is asked again after an id that ends nothing, and not once
  // more after the dialog has ended.
  EXPECT_EQ(script.views.size(), c.answers.size());
}

INSTANTIATE_TEST_SUITE_P(DialogManager, Answers, ::testing::ValuesIn(answerCases), RowName());

TEST_F(DialogManager, NoDialogIsShownWithoutPresenterTemplateProcedureOrStorage) {
  // With OK ready as the answer, a dialog shown by mistake would return 11 instead of -1.
  script.answers = {RPX_IDOK};
  setDialogPresenter(nullptr, nullptr);
  EXPECT_EQ(run(), -1);
  setDialogPresenter(scriptedPresenter, &script);
  EXPECT_EQ(run("NoSuchDlg"), -1);
  EXPECT_EQ(run("TestDlg", nullptr), -1);
  EXPECT_EQ(DialogBoxParam(0x9999, "TestDlg", 0, testProcedure, 0), -1);
  // Refuses the next heap request. The last run of this test succeeds without a reset, so the
  // refusal must strike just once.
  heapFailAt(1);
  EXPECT_EQ(run(), -1);
  // Checked before the successful run below, which fills both lists. None of the refused runs may
  // have reached the procedure or the presenter.
  EXPECT_TRUE(procedureLog.messages.empty());
  EXPECT_TRUE(script.views.empty());

  EXPECT_EQ(run("testdlg"), 11) << "template names compare without regard to case";
}

TEST_F(DialogManager, HandlesOfNoRunningDialogAreRefused) {
  script.answers = {RPX_IDOK};
  ASSERT_EQ(run(), 11);
  const WindowHandle ended = procedureLog.dialog;
  ASSERT_NE(ended, 0u);
  int local = 0;
  // The address of a variable that is no dialog. A manager that wrote through an unchecked handle
  // would change `local`, which is compared with 0 at the end.
  const WindowHandle foreign = reinterpret_cast<WindowHandle>(&local);

  for (WindowHandle handle : {ended, foreign, WindowHandle{0}}) {
    EXPECT_EQ(GetDlgItem(handle, NameField), 0u);
    EXPECT_EQ(SetWindowLong(handle, RPX_DWL_USER, 5), 0);
    EXPECT_EQ(GetWindowLong(handle, RPX_DWL_USER), 0);
    SetDlgItemText(handle, NameField, "zz");
    CheckDlgButton(handle, TickBox, 1);
    EXPECT_EQ(IsDlgButtonChecked(handle, TickBox), 0);
    EndDialog(handle, 3);
    EXPECT_EQ(SendMessage(handle, RPX_EM_LIMITTEXT, 1, 0), 0);
    // A refused read still empties the caller's buffer, so "keep" must be gone and no stale text
    // can be taken for an answer.
    char text[8] = "keep";
    EXPECT_EQ(GetDlgItemText(handle, NameField, text, sizeof text), 0);
    EXPECT_STREQ(text, "");
  }
  EXPECT_EQ(local, 0);
}

std::int16_t throwingPresenter(void *, RpxDialogView *) {
  throw std::runtime_error("host failed");
}

TEST_F(DialogManager, APresenterThatThrowsLeavesNoDialogBehind) {
  // The exception leaves through DialogBoxParam, so the dialog's storage has to be released during
  // unwinding; the block count shows whether it was.
  const std::uint32_t live = heapLiveBlocks();
  setDialogPresenter(throwingPresenter, nullptr);
  EXPECT_THROW(run(), std::runtime_error);
  EXPECT_EQ(heapLiveBlocks(), live);
  // The procedure logged this handle during initialisation, before the throw, so it belonged to a
  // real dialog and must now be refused.
  EXPECT_EQ(GetDlgItem(procedureLog.dialog, NameField), 0u);
}

// Inside a run: the user value belongs to the dialog handle only, and a
// control handle is not a dialog handle.
std::uint16_t handleCheckingProcedure(WindowHandle dialog, std::uint16_t message, std::uint16_t,
                                      std::intptr_t) {
  if (message != RPX_WM_INITDIALOG) return 0;
  const WindowHandle field = GetDlgItem(dialog, NameField);
  EXPECT_NE(field, 0u);
  EXPECT_NE(field, dialog);
  EXPECT_EQ(GetDlgItem(dialog, 999), 0u);
  // SetWindowLong returns the value it replaces: 0 at first, then 41. The refused call with offset
  // 4 returns 0 and leaves 42 in place.
  EXPECT_EQ(SetWindowLong(dialog, RPX_DWL_USER, 41), 0);
  EXPECT_EQ(SetWindowLong(dialog, RPX_DWL_USER, 42), 41);
  EXPECT_EQ(SetWindowLong(dialog, 4, 43), 0) << "only RPX_DWL_USER is kept";
  EXPECT_EQ(GetWindowLong(dialog, RPX_DWL_USER), 42);
  EXPECT_EQ(GetWindowLong(field, RPX_DWL_USER), 0);
  EXPECT_EQ(GetDlgItem(field, NameField), 0u);
  // RPX_EM_LIMITTEXT reaches edit fields only.
  SendMessage(GetDlgItem(dialog, TickBox), RPX_EM_LIMITTEXT, 1, 0);
  SendMessage(field, RPX_EM_LIMITTEXT, 2, 0);
  // The limit of 2 does not cut text set by the program. The four-byte buffer does: three
  // characters and the NUL fit, giving "abc" and 3, where an applied limit would have given "ab".
  SetDlgItemText(dialog, NameField, "abcdef");
  char small[4];
  EXPECT_EQ(GetDlgItemText(dialog, NameField, small, sizeof small), 3);
  EXPECT_STREQ(small, "abc");
  // A dialog ended during initialisation is never shown.
  EndDialog(dialog, 5);
  return 1;
}

TEST_F(DialogManager, ControlServicesWorkOnTheRunningDialogOnly) {
  script.answers = {RPX_IDOK};
  // The result is the 5 given to EndDialog during initialisation; the waiting OK answer is not
  // used.
  EXPECT_EQ(run("TestDlg", handleCheckingProcedure), 5);
  EXPECT_TRUE(script.views.empty());
}

// `size` is the room given to the copy, including the NUL. It must stay below the test's 16-byte
// buffer, because the byte at that index is checked too.
struct FittingCase {
  const char *name;
  std::uint16_t codePage;
  const char *text;
  int size;
  const char *expected;
  friend void PrintTo(const FittingCase &c, std::ostream *os) { *os << c.name; }
};

// Room for 4 bytes takes three characters and the NUL. In the Japanese code page 82 A0 is one
// character, so "a" and the pair need 4 bytes; with 3 the whole pair is dropped, while the western
// page keeps its first byte as a character of its own.
const FittingCase fittingCases[] = {
    {"cut_to_room", CodePageWestern, "abcdef", 4, "abc"},
    {"fits", CodePageWestern, "ab", 10, "ab"},
    {"null_text", CodePageWestern, nullptr, 4, ""},
    // No lead bytes in 1252.
    {"western_no_lead_bytes", CodePageWestern, "a\x82\xa0", 3, "a\x82"},
    // The pair does not fit whole.
    {"pair_does_not_fit", CodePageJapanese, "a\x82\xa0", 3, "a"},
    {"pair_fits", CodePageJapanese, "a\x82\xa0", 4, "a\x82\xa0"},
    // A lead byte without its trail byte.
    {"lead_byte_without_trail_byte", CodePageJapanese, "\x82", 4, ""},
};

class DialogTextCopy : public ::testing::TestWithParam<FittingCase> {};

TEST_P(DialogTextCopy, CopiesWholeCharactersThatFit) {
  const FittingCase &c = GetParam();
  // The code page is shared state outside this test, so it is put back once the copy is done.
  const std::uint16_t saved = currentCodePage();
  setCodePage(c.codePage);
  char buffer[16];
  // The filler makes a write beyond the given size visible at buffer[c.size].
  std::memset(buffer, '#', sizeof buffer);
  const int count = copyTextFitting(buffer, c.text, c.size);
  setCodePage(saved);
  EXPECT_STREQ(buffer, c.expected);
  EXPECT_EQ(count, static_cast<int>(std::strlen(c.expected)));
  EXPECT_EQ(buffer[c.size], '#') << "nothing written past the buffer";
}

INSTANTIATE_TEST_SUITE_P(DialogText, DialogTextCopy, ::testing::ValuesIn(fittingCases), RowName());

// With size 0 there is no room even for the NUL, so the buffer must stay untouched instead of
// being emptied.
TEST(DialogText, CopiesNothingWithoutRoom) {
  char untouched[2] = "k";
  EXPECT_EQ(copyTextFitting(untouched, "abc", 0), 0);
  EXPECT_STREQ(untouched, "k");
}

}  // namespace
}  // namespace sepfmt::platform
