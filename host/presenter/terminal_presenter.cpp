/*
 * Runs an options dialog as a loop of printed menu and typed key. show first turns the view's
 * controls into choices with a label and a key, then prints them, reads a line and acts on the
 * choice it matches, until a button or the end of input ends the loop. Changes go straight into
 * the view's controls, and a cancel does not undo them. present is the plain function to register,
 * which finds its presenter through the context.
 */
#include "host/presenter/terminal_presenter.h"

#include <cctype>
#include <cstring>
#include <vector>

#include "host/core/display_text.h"

namespace sepfmt::host {

namespace {

// A label without its "&" marks, and the letter the "&" marked ("&&" is a
// plain "&").
std::string stripMnemonic(const std::string &text, char &mnemonic) {
  std::string label;
  mnemonic = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // "&Save && e&xit" gives the label "Save & exit" and the key 's': the first mark counts, and
    // an "&" at the very end stays.
    if (text[i] == '&' && i + 1 < text.size()) {
      ++i;
      if (text[i] != '&' && mnemonic == 0)
        mnemonic = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
    }
    label.push_back(text[i]);
  }
  return label;
}

// Tabs and backslashes written so the user sees them; the reverse for input.
std::string escaped(const char *text) {
  std::string out;
  for (const char *p = text ? text : ""; *p; ++p) {
    // The backslash is doubled too, or a backslash followed by t would look just like a tab.
    if (*p == '\t')
      out += "\\t";
    else if (*p == '\\')
      out += "\\\\";
    else
      out.push_back(*p);
  }
  return displayText(out);
}

std::string unescaped(const std::string &text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Other backslashes stand as typed: C:\new is kept, while C:\temp turns its \t into a tab and
    // has to be typed C:\\temp.
    if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == 't' || text[i + 1] == '\\')) {
      out.push_back(text[++i] == 't' ? '\t' : '\\');
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

struct Choice {
  RpxDialogControl *control;
  std::string label;
  char key;
};

bool isButton(const RpxDialogControl &control) {
  return control.type == RPX_CONTROL_PUSH_BUTTON || control.type == RPX_CONTROL_DEFAULT_PUSH_BUTTON;
}

// The most bytes an edit field takes: its limit, and the room of its text.
std::size_t editRoom(const RpxDialogControl &control) {
  // One byte of the capacity is for the terminator: capacity 8 with limit 10 gives 7, capacity 32
  // with limit 10 gives 10, and limit 0 leaves only the capacity to count.
  const std::size_t room = control.textCapacity > 0 ? control.textCapacity - 1u : 0u;
  return control.limit != 0 && control.limit < room ? control.limit : room;
}

}  // namespace

TerminalPresenter::TerminalPresenter(std::FILE *in, std::FILE *out, bool owned)
    : in_(in), out_(out), owned_(owned) {}

TerminalPresenter::~TerminalPresenter() {
  if (!owned_) return;
  if (in_ != nullptr) std::fclose(in_);
  // The controlling terminal is one stream for both directions, and must be closed once.
  if (out_ != nullptr && out_ != in_) std::fclose(out_);
}

std::unique_ptr<TerminalPresenter> TerminalPresenter::onControllingTerminal() {
  std::FILE *terminal = std::fopen("/dev/tty", "r+");
  if (terminal == nullptr) return nullptr;
  return std::make_unique<TerminalPresenter>(terminal, terminal, true);
}

std::int16_t TerminalPresenter::present(void *context, RpxDialogView *view) {
  if (context == nullptr || view == nullptr) return -1;
  return static_cast<TerminalPresenter *>(context)->show(*view);
}

bool TerminalPresenter::readLine(std::string &line) {
  // The prompts end without a newline, and a stream that is both written and read needs a flush in
  // between.
  std::fflush(out_);
  line.clear();
  int c = 0;
  while ((c = std::fgetc(in_)) != EOF && c != '\n') line.push_back(static_cast<char>(c));
  if (!line.empty() && line.back() == '\r') line.pop_back();
  // A last line without its newline still counts; the end of input is reported only when no text
  // came before it.
  return c != EOF || !line.empty();
}

bool TerminalPresenter::editText(RpxDialogControl &control, const std::string &label) {
  const std::size_t room = editRoom(control);
  for (;;) {
    std::fprintf(out_, "New text for %s (at most %zu characters, \\t for a tab): ", label.c_str(),
                 room);
    std::string line;
    if (!readLine(line)) return false;
    const std::string text = unescaped(line);
    // Too long a text is asked for again, never cut; the count is in bytes, after the escapes are
    // read.
    if (text.size() > room) {
      std::fprintf(out_, "That is %zu characters; %s takes at most %zu.\n", text.size(),
                   label.c_str(), room);
      continue;
    }
    std::memcpy(control.text, text.c_str(), text.size() + 1);
    return true;
  }
}

std::int16_t TerminalPresenter::show(RpxDialogView &view) {
  // Every control the user can act on, with its label and key.
  std::vector<Choice> choices;
  std::string pendingLabel;
  char pendingMnemonic = 0;
  for (std::uint16_t i = 0; i < view.controlCount; ++i) {
    RpxDialogControl &control = view.controls[i];
    char mnemonic = 0;
    const std::string label =
        stripMnemonic(displayText(control.text ? control.text : ""), mnemonic);
    if (control.type == RPX_CONTROL_STATIC) {
      // A static text labels the edit field that follows it.
      pendingLabel = label;
      pendingMnemonic = mnemonic;
      continue;
    }
    if (control.type == RPX_CONTROL_EDIT) {
      if (control.text == nullptr) continue;
      choices.push_back({&control, pendingLabel.empty() ? "Text" : pendingLabel, pendingMnemonic});
    } else {
      choices.push_back({&control, label, mnemonic});
    }
    // A label serves one control, so a second edit field in a row is called "Text".
    pendingLabel.clear();
    pendingMnemonic = 0;
  }
  auto keyTaken = [&choices](char key) {
    for (const Choice &choice : choices) {
      if (choice.key == key) return true;
    }
    return false;
  };
  char nextDigit = '1';
  // Runs after all marked letters are known, so that none of them is given away. Buttons "OK" and
  // "Open" and a check box, none of them marked, get 'o', '1' and '2': the second button finds its
  // letter taken.
  for (Choice &choice : choices) {
    if (choice.key != 0) continue;
    if (isButton(*choice.control) && !choice.label.empty()) {
      const char first =
          static_cast<char>(std::tolower(static_cast<unsigned char>(choice.label[0])));
      if (std::isalpha(static_cast<unsigned char>(first)) && !keyTaken(first)) {
        choice.key = first;
        continue;
      }
    }
    while (keyTaken(nextDigit) && nextDigit <= '9') ++nextDigit;
    choice.key = nextDigit <= '9' ? nextDigit++ : '?';
  }

  for (;;) {
    std::fprintf(out_, "\n%s\n", displayText(view.caption ? view.caption : "").c_str());
    std::string buttons;
    for (const Choice &choice : choices) {
      const RpxDialogControl &control = *choice.control;
      if (control.type == RPX_CONTROL_EDIT) {
        std::fprintf(out_, "  [%c] %s [%s]\n", choice.key, choice.label.c_str(),
                     escaped(control.text).c_str());
      } else if (control.type == RPX_CONTROL_CHECK_BOX) {
        std::fprintf(out_, "  [%c] [%c] %s\n", choice.key, control.checked ? 'x' : ' ',
                     choice.label.c_str());
      } else if (isButton(control)) {
        buttons += "  [" + std::string(1, choice.key) + "] " + choice.label +
                   (control.type == RPX_CONTROL_DEFAULT_PUSH_BUTTON ? " (Enter)" : "");
      }
    }
    std::fprintf(out_, "%s\nChoice: ", buttons.c_str());

    std::string line;
    if (!readLine(line)) {
      std::fprintf(out_, "\n");
      return RPX_IDCANCEL;
    }
    const std::size_t start = line.find_first_not_of(" \t");
    Choice *chosen = nullptr;
    for (Choice &choice : choices) {
      const bool defaultButton = choice.control->type == RPX_CONTROL_DEFAULT_PUSH_BUTTON;
      // A blank line picks the default button; otherwise the line must hold a single character,
      // with blanks around it or not, in upper or lower case: " S " picks 's', "ss" picks nothing.
      if ((start == std::string::npos && defaultButton) ||
          (start != std::string::npos &&
           line.find_first_not_of(" \t", start + 1) == std::string::npos &&
           std::tolower(static_cast<unsigned char>(line[start])) == choice.key))
        chosen = &choice;
    }
    if (chosen == nullptr) {
      std::fprintf(out_, "No such choice: %s\n", line.c_str());
      continue;
    }
    RpxDialogControl &control = *chosen->control;
    if (isButton(control)) return control.id;
    // After a toggle or an edit the loop prints the dialog again with the new value.
    if (control.type == RPX_CONTROL_CHECK_BOX) control.checked = control.checked ? 0 : 1;
    if (control.type == RPX_CONTROL_EDIT && !editText(control, chosen->label)) {
      std::fprintf(out_, "\n");
      return RPX_IDCANCEL;
    }
  }
}

}  // namespace sepfmt::host
