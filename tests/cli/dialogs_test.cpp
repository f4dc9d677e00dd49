// The terminal presenter driven through a pseudo-terminal, as a user at a
// terminal would answer the plug-in's two dialogs.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

#include "build_paths.h"
#include "command_runner.h"

namespace sepfmt::test {
namespace {

// sepfmt-export on a pseudo-terminal of its own.
class TerminalSession {
 public:
  // forkpty gives the child the terminal side as its standard streams and controlling terminal,
  // which --dialogs needs; the parent keeps the master side, where it reads the screen and types.
  // Only the parent returns from this constructor.
  explicit TerminalSession(const std::vector<std::string> &arguments) {
    pid_ = forkpty(&master_, nullptr, nullptr, nullptr);
    if (pid_ == 0) {
      // A wrapper (the memory check's valgrind) runs the command in its place.
      const char *wrapper = std::getenv("SEPFMT_TEST_EXPORT_WRAPPER");
      // execv runs argv[0] without searching PATH, so a wrapper has to be given as a path. The
      // pointers borrow from strings that live until the exec.
      std::vector<char *> argv;
      if (wrapper != nullptr && *wrapper != '\0') argv.push_back(const_cast<char *>(wrapper));
      argv.push_back(const_cast<char *>(buildPaths::exportCommand));
      for (const std::string &argument : arguments)
        argv.push_back(const_cast<char *>(argument.c_str()));
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      // Reached only when execv fails. _exit keeps the forked copy of the test program from
      // running its exit handlers or going on with the tests; 127 is the shell's code for a
      // command not found.
      _exit(127);
    }
  }
  // A failed ASSERT leaves a test while the command still runs, so it is killed and reaped here.
  // After exitCode() the process id may belong to another process and must not be signalled.
  ~TerminalSession() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }

  // Reads until `text` has appeared since the last wait; false on timeout.
  bool waitFor(const std::string &text) {
    // The deadline stops a command that keeps printing other text; a silent one is stopped by the
    // poll timeout in readSome().
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The search covers the collected screen from the mark, so a text split between two reads is
    // still found.
    while (screen_.find(text, mark_) == std::string::npos) {
      if (std::chrono::steady_clock::now() > deadline || !readSome()) return false;
    }
    // Moving the mark past the match keeps a later wait from matching an older drawing of the same
    // menu. Waits must therefore follow the order in which the texts appear.
    mark_ = screen_.find(text, mark_) + text.size();
    return true;
  }
  // An empty line is a bare Enter. The ASSERT returns from this helper only; the calling test goes
  // on.
  void type(const std::string &line) {
    const std::string input = line + "\n";
    ASSERT_EQ(write(master_, input.data(), input.size()), static_cast<ssize_t>(input.size()));
  }
  // Reads until the output ends before it waits, since a command blocked on a full terminal buffer
  // would never exit. Gives -1 when a signal ended the command. Call it once per session: the
  // process is reaped here.
  int exitCode() {
    while (readSome()) {
    }
    int status = 0;
    waitpid(pid_, &status, 0);
    exited_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  const std::string &screen() const { return screen_; }

 private:
  // False on a timeout, an error or the end of output. On Linux, reading the master side fails
  // with EIO once the child's side is closed, so an error is also the normal end.
  bool readSome() {
    pollfd wanted{master_, POLLIN, 0};
    if (poll(&wanted, 1, 20000) <= 0) return false;
    char buffer[4096];
    const ssize_t got = read(master_, buffer, sizeof buffer);
    if (got <= 0) return false;
    screen_.append(buffer, static_cast<std::size_t>(got));
    return true;
  }

  pid_t pid_ = -1;
  int master_ = -1;
  bool exited_ = false;
  std::string screen_;
  // Index in screen_ just after the last text waited for.
  std::size_t mark_ = 0;
};

// The export goes to a file, so its bytes can be compared apart from what the dialogs draw on the
// terminal.
std::vector<std::string> dialogArguments(const std::string &output,
                                         const char *profile = "plain.ini") {
  return {"--profile", dataPath(profile),        "--dialogs", "-f", "chr", "-o",
          output,      examplePath("sales.json")};
}

TEST(TerminalDialogs, AcceptingBothDialogsKeepsTheDefaults) {
  const std::string dir = makeTempDir();
  TerminalSession session(dialogArguments(dir + "/out.chr"));
  ASSERT_TRUE(session.waitFor("Character-Separated Values")) << session.screen();
  ASSERT_TRUE(session.waitFor("[1] Separator: [,]")) << session.screen();
  ASSERT_TRUE(session.waitFor("[2] Quote: [\"]")) << session.screen();
  ASSERT_TRUE(session.waitFor("[o] OK (Enter)  [c] Cancel")) << session.screen();
  // Enter accepts this dialog and the letter o the next, so both ways to confirm are covered.
  session.type("");
  ASSERT_TRUE(session.waitFor("Number and Date Format Dialog")) << session.screen();
  // Labels lose their "&"; the marked letter is the key.
  ASSERT_TRUE(session.waitFor("[n] [ ] Same number formats as in report")) << session.screen();
  ASSERT_TRUE(session.waitFor("[d] [ ] Same date formats as in report")) << session.screen();
  session.type("o");
  EXPECT_EQ(session.exitCode(), 0) << session.screen();
  // The default comma and double quote make the character-separated output equal to the CSV one.
  EXPECT_EQ(readFile(dir + "/out.chr"), readFile(expectedPath("sales.csv")));
}

TEST(TerminalDialogs, EditedValuesReachTheExport) {
  const std::string dir = makeTempDir();
  TerminalSession session(dialogArguments(dir + "/out.chr"));
  ASSERT_TRUE(session.waitFor("Choice: ")) << session.screen();
  session.type("1");
  ASSERT_TRUE(session.waitFor("New text for Separator: (at most 16 characters"))
      << session.screen();
  // The refusal leaves the prompt open: the next line typed is taken as the separator, not as a
  // menu choice.
  session.type("12345678901234567");  // one too many
  ASSERT_TRUE(session.waitFor("takes at most 16")) << session.screen();
  session.type(";");
  ASSERT_TRUE(session.waitFor("[1] Separator: [;]")) << session.screen();
  session.type("2");
  // Typed without waiting for the prompt; the terminal holds the line until the command reads it.
  session.type("<>");  // a quote of two characters is used whole
  ASSERT_TRUE(session.waitFor("[2] Quote: [<>]")) << session.screen();
  session.type("o");
  ASSERT_TRUE(session.waitFor("Number and Date Format Dialog")) << session.screen();
  session.type("n");
  ASSERT_TRUE(session.waitFor("[n] [x] Same number formats")) << session.screen();
  // A capital letter works as the key too.
  session.type("D");
  ASSERT_TRUE(session.waitFor("[d] [x] Same date formats")) << session.screen();
  session.type("");
  ASSERT_EQ(session.exitCode(), 0) << session.screen();
  // Text is wrapped in the quote while the date and numbers stay bare. The three empty fields at
  // the end are the sum columns, which a detail row leaves blank.
  const std::string start = "<>East<>;<>Boston<>;01/05/2024;<>Widget<>;3;$1234.50;;;\r\n<>East";
  EXPECT_EQ(readFile(dir + "/out.chr").substr(0, start.size()), start);
}

// The header row's own instance takes the settings the dialogs chose.
TEST(TerminalDialogs, TheHeaderRowTakesTheChosenSettings) {
  const std::string dir = makeTempDir();
  std::vector<std::string> arguments = dialogArguments(dir + "/out.chr");
  // Inserted at the front so that the report path stays the last argument.
  arguments.insert(arguments.begin(), "--header-row");
  TerminalSession session(arguments);
  ASSERT_TRUE(session.waitFor("Choice: ")) << session.screen();
  session.type("1");
  session.type(";");
  ASSERT_TRUE(session.waitFor("[1] Separator: [;]")) << session.screen();
  session.type("2");
  session.type("'");
  ASSERT_TRUE(session.waitFor("[2] Quote: [']")) << session.screen();
  session.type("o");
  ASSERT_TRUE(session.waitFor("Number and Date Format Dialog")) << session.screen();
  session.type("");
  ASSERT_EQ(session.exitCode(), 0) << session.screen();
  // Nine names for the nine fields of a row. The comparison stops before the date, so it does not
  // depend on the date and number formats.
  const std::string start =
      "'region';'city';'date';'product';'units';'amount';'sum of amount';"
      "'sum of amount';'sum of amount'\r\n'East';'Boston';";
  EXPECT_EQ(readFile(dir + "/out.chr").substr(0, start.size()), start);
}

TEST(TerminalDialogs, CancelEndsWithoutOutput) {
  const std::string dir = makeTempDir();
  TerminalSession session(dialogArguments(dir + "/out.chr"));
  ASSERT_TRUE(session.waitFor("Choice: ")) << session.screen();
  session.type("c");
  // exitCode() also collects the rest of the screen, so it has to come before the search for the
  // message.
  EXPECT_EQ(session.exitCode(), 16) << session.screen();
  EXPECT_NE(session.screen().find("cancelled (StatusCancelled, 6)"), std::string::npos)
      << session.screen();
  EXPECT_TRUE(listDir(dir).empty());
}

// With the German resource module the dialogs speak German; the mnemonics
// follow the translation.
TEST(TerminalDialogs, ShowTheTextsOfTheSelectedResourceModule) {
  const std::string dir = makeTempDir();
  TerminalSession session(dialogArguments(dir + "/out.chr", "german.ini"));
  ASSERT_TRUE(session.waitFor("Zeichengetrennte Werte")) << session.screen();
  ASSERT_TRUE(session.waitFor("[1] Trennzeichen: [,]")) << session.screen();
  ASSERT_TRUE(session.waitFor("[a] Abbrechen")) << session.screen();
  session.type("");
  ASSERT_TRUE(session.waitFor("Zahlen- und Datumsformate")) << session.screen();
  ASSERT_TRUE(session.waitFor("[z] [ ] Gleiche Zahlenformate wie im Bericht")) << session.screen();
  // The key for cancelling is now a, from Abbrechen. Cancelling in the second dialog gives the
  // same exit code as in the first.
  session.type("a");
  EXPECT_EQ(session.exitCode(), 16) << session.screen();
}

}  // namespace
}  // namespace sepfmt::test
