/*
 * Turns the lines of a defaults file into arguments in command-line form, leaving out those that
 * the real command line replaces. Each line is checked against the options registered in the CLI11
 * app, and the first bad one ends the reading with a usage error. Only after the whole file has
 * passed is the command line scanned, so a faulty line is reported even if its option would have
 * been replaced. Options are compared as CLI::Option pointers, not by spelling, so different names
 * of one option count as the same.
 */
#include "host/export/defaults_file.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "host/core/host_error.h"

namespace sepfmt::host {

namespace {

struct FileOption {
  const CLI::Option *option;
  std::string name;   // as the file wrote it
  std::string value;  // empty for a flag
  int line;
};

// Strips the carriage return too, so a file with Windows line ends reads the same. Text of blanks
// alone gives an empty string.
std::string trimmed(const std::string &text) {
  const std::size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The options the command line names, by their option.
std::vector<const CLI::Option *> givenOptions(const CLI::App &app,
                                              const std::vector<std::string> &arguments) {
  // The raw arguments are scanned by hand, so the app needs its options registered but need not
  // have parsed anything yet.
  std::vector<const CLI::Option *> given;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string &argument = arguments[i];
    // What follows a bare "--" is positional, even if it begins with a dash.
    if (argument == "--") break;
    // A lone "-" and plain words name no option.
    if (argument.size() < 2 || argument[0] != '-') continue;
    const bool isLong = argument[1] == '-';
    // "--format=csv" is looked up as "--format", and a short option by its first two characters,
    // so "-ofile" as "-o".
    const std::string name =
        isLong ? argument.substr(0, argument.find('=')) : argument.substr(0, 2);
    const CLI::Option *option = app.get_option_no_throw(name);
    if (option == nullptr) continue;
    given.push_back(option);
    // The value after an option that takes one, unless it came with it.
    const bool joined = isLong ? argument.find('=') != std::string::npos : argument.size() > 2;
    // Steps over the value so that it is not taken for an option itself: after an option that
    // takes a value, "--lf" is that value. Only one argument is stepped over.
    if (option->get_items_expected_max() > 0 && !joined) ++i;
  }
  return given;
}

bool among(const std::vector<const CLI::Option *> &options, const CLI::Option *option) {
  return std::find(options.begin(), options.end(), option) != options.end();
}

// Whether the command line gives the option itself, its negation (the same
// option), or one it clashes with.
bool replacedBy(const CLI::Option *option, const std::vector<const CLI::Option *> &given,
                const std::vector<OptionClash> &clashes) {
  if (among(given, option)) return true;
  // Each clash is tried both ways round, since the file's option may stand on either side of it.
  for (const OptionClash &clash : clashes) {
    for (const CLI::Option *other : given) {
      if ((among(clash.first, option) && among(clash.second, other)) ||
          (among(clash.second, option) && among(clash.first, other)))
        return true;
    }
  }
  return false;
}

}  // namespace

bool commandLineGives(const CLI::App &app, const std::vector<std::string> &commandLine,
                      const std::vector<const CLI::Option *> &options) {
  const std::vector<const CLI::Option *> given = givenOptions(app, commandLine);
  return std::any_of(options.begin(), options.end(),
                     [&given](const CLI::Option *option) { return among(given, option); });
}

std::string defaultsFilePath() {
  const char *config = std::getenv("XDG_CONFIG_HOME");
  // Only an absolute path counts, as the XDG base directory rules ask; an unset, empty or relative
  // one falls back to HOME.
  if (config != nullptr && *config == '/')
    return std::string(config) + "/sepfmt/sepfmt-export.conf";
  const char *home = std::getenv("HOME");
  return std::string(home != nullptr ? home : "") + "/.config/sepfmt/sepfmt-export.conf";
}

const std::vector<std::string> &defaultableOptions() {
  // Names are matched against the long names of an option, so listing one name of an option admits
  // its other long names too.
  static const std::vector<std::string> names = {"format",
                                                 "standard",
                                                 "header-row",
                                                 "lf",
                                                 "bom",
                                                 "formula-guard",
                                                 "same-number-formats",
                                                 "same-date-formats",
                                                 "regional",
                                                 "profile",
                                                 "encoding",
                                                 "compress",
                                                 "jobs",
                                                 "separator",
                                                 "quote"};
  return names;
}

std::vector<std::string> defaultArguments(const std::string &path, const CLI::App &app,
                                          const std::vector<std::string> &commandLine,
                                          const std::vector<OptionClash> &clashes) {
  std::ifstream file(path);
  // A file that cannot be opened gives no defaults and is no error.
  if (!file) return {};
  std::vector<FileOption> options;
  std::string text;
  // Blank and comment lines are counted too, so the number in a message is the line's place in the
  // file.
  for (int line = 1; std::getline(file, text); ++line) {
    text = trimmed(text);
    if (text.empty() || text[0] == '#') continue;
    const std::string where = path + ": line " + std::to_string(line) + ": ";
    const std::size_t equals = text.find('=');
    // Without "=", equals is npos and the whole line is the name. Only the first "=" splits, so a
    // value may hold more of them.
    const std::string name = trimmed(text.substr(0, equals));
    std::string value =
        equals == std::string::npos ? std::string() : trimmed(text.substr(equals + 1));
    // A value in double quotes keeps its blanks.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = value.substr(1, value.size() - 2);
    // A name written with dashes is refused here and gets the message that explains the form.
    const CLI::Option *option =
        name.empty() || name[0] == '-' ? nullptr : app.get_option_no_throw("--" + name);
    if (option == nullptr)
      fail(ErrorKind::Usage, where + "unknown option \"" + name +
                                 "\"; a line holds one long option without its dashes, such as "
                                 "standard or regional = iso");
    const auto &allowed = defaultableOptions();
    if (std::none_of(allowed.begin(), allowed.end(),
                     [option](const std::string &long_) { return option->check_lname(long_); }))
      fail(ErrorKind::Usage, where + "--" + name + " is given on the command line only");
    // An option that expects no items is a flag.
    const bool flag = option->get_items_expected_max() == 0;
    // The "=" alone decides, here and in the next check: "lf =" is refused for a flag, while
    // "separator =" passes with an empty value.
    if (flag && equals != std::string::npos)
      fail(ErrorKind::Usage, where + name + " takes no value; leave out \"= " + value + "\"");
    if (!flag && equals == std::string::npos)
      fail(ErrorKind::Usage, where + name + " needs a value: " + name + " = VALUE");
    // Comparing options also catches a repeat under another name, which is why the message quotes
    // the earlier spelling.
    for (const FileOption &earlier : options) {
      if (earlier.option == option)
        fail(ErrorKind::Usage, where + name + " is given twice in the file (first on line " +
                                   std::to_string(earlier.line) + " as " + earlier.name +
                                   "); keep one");
    }
    options.push_back({option, name, value, line});
  }
  const std::vector<const CLI::Option *> given = givenOptions(app, commandLine);
  std::vector<std::string> arguments;
  for (const FileOption &entry : options) {
    if (replacedBy(entry.option, given, clashes)) continue;
    // Name and value go out as separate arguments in file order: "regional = iso" becomes
    // "--regional" and "iso".
    arguments.push_back("--" + entry.name);
    if (entry.option->get_items_expected_max() > 0) arguments.push_back(entry.value);
  }
  return arguments;
}

}  // namespace sepfmt::host
