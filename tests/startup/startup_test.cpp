// The plug-in's start-up through its real module: the catalogue, the counted
// initialize and terminate, the choice of the language resource module, the
// texts it supplies, allocation failure and unload.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "row_name.h"
#include "startup_fixture.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace sepfmt::startup_test {
namespace {

using Names = std::vector<std::string>;
using Probes = std::vector<std::string>;

const Names englishNames = {"Comma-separated values (CSV)", "Tab-separated values",
                            "Character-separated values"};
const Names nullNames = {"(null)", "(null)", "(null)"};
const Names neutralNames = {"Neutral CSV", "Neutral TSV", "Neutral CHR"};
constexpr std::uint32_t TextCopies = 13;  // nine catalogue copies, four module-wide texts
constexpr std::uint32_t CatalogueCopies = 9;

std::string languageProfile(const std::string &language) {
  return "[intl]\nsLanguage=" + language + "\n";
}

TEST_F(StartupTest, SmallEntryPointsAnswerFromConstants) {
  Plugin &plugin = load();
  EXPECT_EQ(plugin.getVersion(), 256);
  EXPECT_EQ(plugin.getPageN(0), 1);
  EXPECT_EQ(plugin.getErrorText(0), nullptr);
}

TEST_F(StartupTest, CatalogueTextsExistOnlyWhileInitialized) {
  Plugin &plugin = load();
  const FormatCatalogue *catalogue = plugin.getExportFormats();
  ASSERT_NE(catalogue, nullptr);
  EXPECT_EQ(catalogue->size, sizeof(FormatCatalogue));
  ASSERT_EQ(catalogue->count, 3);
  for (std::uint32_t id = 0; id < 3; ++id) {
    EXPECT_EQ(catalogue->entries[id]->size, sizeof(FormatEntry));
    EXPECT_EQ(catalogue->entries[id]->formatId, id);
    EXPECT_EQ(catalogue->entries[id]->reserved, 1);
  }
  EXPECT_EQ(plugin.displayNames(), nullNames);

  ASSERT_EQ(plugin.initialize(0), StatusOk);
  EXPECT_EQ(plugin.getExportFormats(), catalogue);
  EXPECT_EQ(plugin.displayNames(), englishNames);

  // Ids 3 and 65537 (low half 1) take the character-separated file type.
  const struct {
    std::uint32_t formatId;
    const char *typeName;
    const char *pattern;
  } fileTypeCases[] = {{0, "Comma-separated (*.csv)", "*.csv"},
                       {1, "Tab-separated (*.tsv)", "*.tsv"},
                       {2, "Character-separated (*.chr)", "*.chr"},
                       {3, "Character-separated (*.chr)", "*.chr"},
                       {65537, "Character-separated (*.chr)", "*.chr"}};
  ReportDescription report{};
  std::vector<const FileTypeInfo *> infos;
  for (const auto &row : fileTypeCases) {
    SCOPED_TRACE(row.formatId);
    const CommaTabOptionBlock commaTab{sizeof commaTab, 0, 0};
    const unsigned char charSep[] = {0x09, 0x80, 0, 0, 0, 0, '"', ',', 0};
    const void *options = row.formatId < 2 ? static_cast<const void *>(&commaTab) : charSep;
    RpxInstance *instance = nullptr;
    const FileTypeList *list = nullptr;
    ASSERT_EQ(plugin.initExportFormat(0, &report, row.formatId, options, &instance, &list),
              StatusOk);
    plugin.termExportFormat(instance, 0);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->size, sizeof(FileTypeList));
    ASSERT_EQ(list->count, 1);
    const FileTypeInfo *info = list->items[0];
    EXPECT_EQ(info->size, sizeof(FileTypeInfo));
    EXPECT_STREQ(info->title, "Choose Export File");
    EXPECT_STREQ(info->typeName, row.typeName);
    EXPECT_STREQ(info->pattern, row.pattern);
    EXPECT_EQ(info->extension, info->pattern + 2);
    if (row.formatId < 3) infos.push_back(info);
  }
  // Each file type holds its own copy of the title.
  EXPECT_NE(infos[0]->title, infos[1]->title);
  EXPECT_NE(infos[1]->title, infos[2]->title);

  EXPECT_EQ(plugin.terminate(), StatusOk);
  EXPECT_EQ(plugin.displayNames(), nullNames);
  for (const FileTypeInfo *info : infos) {
    EXPECT_EQ(info->title, nullptr);
    EXPECT_EQ(info->typeName, nullptr);
  }
}

// Every step's status is 0; the catalogue copies exist exactly while the
// texts are loaded, and a full initialization that replaces loaded texts
// releases what it replaces.
struct CountedCase {
  const char *name;
  std::string calls;  // I: RPXINITIALIZE, T: RPXTERMINATE
  std::vector<bool> loadedAfter;
  friend void PrintTo(const CountedCase &c, std::ostream *os) { *os << c.name; }
};

std::vector<CountedCase> countedCases() {
  return {
      // Only the last terminate releases.
      {"nested_pair", "IITT", {true, true, true, false}},
      // The count goes to -1, then 0 and 1 both do the full work.
      {"terminate_first", "TIIT", {false, true, true, false}},
      // A terminate beyond the count releases nothing more.
      {"terminate_beyond_the_count", "ITTI", {true, false, false, true}},
  };
}

class CountedCallsTest : public ::testing::TestWithParam<CountedCase> {};

TEST_P(CountedCallsTest, OnlyTheCallThatEndsTheCountReleases) {
  const CountedCase &row = GetParam();
  PluginDirectory directory;
  directory.copyPlugin(faultPlugin);
  Plugin plugin(directory.pluginFile());
  ASSERT_NE(plugin.heapLiveBlocks, nullptr);
  // From here on the four module-wide texts are held.
  ASSERT_EQ(plugin.initialize(0), StatusOk);
  ASSERT_EQ(plugin.terminate(), StatusOk);
  const std::uint32_t held = plugin.heapLiveBlocks();

  for (std::size_t step = 0; step < row.calls.size(); ++step) {
    SCOPED_TRACE("step " + std::to_string(step + 1));
    const std::uint16_t status = row.calls[step] == 'I' ? plugin.initialize(0) : plugin.terminate();
    EXPECT_EQ(status, StatusOk);
    EXPECT_EQ(plugin.displayNames(), row.loadedAfter[step] ? englishNames : nullNames);
    EXPECT_EQ(plugin.heapLiveBlocks(), held + (row.loadedAfter[step] ? CatalogueCopies : 0));
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, CountedCallsTest, ::testing::ValuesIn(countedCases()), RowName());

// Which file serves, by the profile's language and the files next to the
// plug-in; the probe log names the test modules that were loaded, in order.
struct ChoiceCase {
  const char *name;
  std::string profile;
  std::vector<std::pair<std::string, std::string>> files;  // built module, file name
  std::string csvName;
  Probes probes;
  friend void PrintTo(const ChoiceCase &c, std::ostream *os) { *os << c.name; }
};

std::vector<ChoiceCase> choiceCases() {
  return {
      // "deu" selects the German module.
      {"german",
       languageProfile("deu"),
       {{germanModule, "sepfmtdeu.so"}, {testModule("tneutral"), "sepfmtres.so"}},
       "Kommagetrennte Werte (CSV)",
       {}},
      // No key: only the neutral file is tried.
      {"no_key",
       "",
       {{testModule("tother"), "sepfmtdeu.so"}, {testModule("tneutral"), "sepfmtres.so"}},
       "Neutral CSV",
       {"tneutral"}},
      // An empty value counts as no key.
      {"empty_value",
       languageProfile(""),
       {{testModule("tneutral"), "sepfmtres.so"}},
       "Neutral CSV",
       {"tneutral"}},
      // No language file: the neutral one.
      {"no_language_file",
       languageProfile("deu"),
       {{testModule("tneutral"), "sepfmtres.so"}},
       "Neutral CSV",
       {"tneutral"}},
      // Version with a low half that is not 0 is given back.
      {"low_half_not_zero",
       languageProfile("deu"),
       {{testModule("tlowversion"), "sepfmtdeu.so"}, {testModule("tneutral"), "sepfmtres.so"}},
       "Neutral CSV",
       {"tlowversion", "tneutral"}},
      // Version with a high half of 0x0400 is given back.
      {"high_half_0x0400",
       languageProfile("deu"),
       {{testModule("toldversion"), "sepfmtdeu.so"}, {testModule("tneutral"), "sepfmtres.so"}},
       "Neutral CSV",
       {"toldversion", "tneutral"}},
      // A module without GetResDllVersion is given back.
      {"no_version_function",
       languageProfile("deu"),
       {{testModule("tnoversion"), "sepfmtdeu.so"}, {testModule("tneutral"), "sepfmtres.so"}},
       "Neutral CSV",
       {"tnoversion", "tneutral"}},
      // Neither accepted: the plug-in's own texts.
      {"neither_accepted",
       languageProfile("deu"),
       {{testModule("tlowversion"), "sepfmtdeu.so"}, {testModule("tnoversion"), "sepfmtres.so"}},
       englishNames[0],
       {"tlowversion", "tnoversion"}},
      // "res" names the neutral file, which is tried once.
      {"res_tried_once",
       languageProfile("res"),
       {{testModule("tlowversion"), "sepfmtres.so"}},
       englishNames[0],
       {"tlowversion"}},
      // The value is used unchanged: DEU is not deu.
      {"value_unchanged",
       languageProfile("DEU"),
       {{testModule("tother"), "sepfmtdeu.so"}, {testModule("tneutral"), "sepfmtres.so"}},
       "Neutral CSV",
       {"tneutral"}},
      // A value longer than 3 characters counts as absent.
      {"value_too_long",
       languageProfile("deutsch"),
       {{testModule("tother"), "sepfmtdeutsch.so"}, {testModule("tneutral"), "sepfmtres.so"}},
       "Neutral CSV",
       {"tneutral"}},
      // A value with a path character counts as absent.
      {"path_character",
       languageProfile("a/b"),
       {{testModule("tother"), "sepfmta/b.so"}, {testModule("tneutral"), "sepfmtres.so"}},
       "Neutral CSV",
       {"tneutral"}},
  };
}

class ResourceModuleChoiceTest : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(ResourceModuleChoiceTest, LanguageFileThenNeutralFileThenOwnResources) {
  const ChoiceCase &row = GetParam();
  PluginDirectory directory;
  directory.copyPlugin(realPlugin);
  directory.writeProfile(row.profile);
  for (const auto &[built, fileName] : row.files) directory.copyModule(built, fileName);
  Plugin plugin(directory.pluginFile());
  ASSERT_EQ(plugin.initialize(0), StatusOk);
  EXPECT_EQ(plugin.displayNames()[0], row.csvName);
  EXPECT_EQ(directory.probes(), row.probes);
  EXPECT_EQ(plugin.terminate(), StatusOk);
}

INSTANTIATE_TEST_SUITE_P(Rows, ResourceModuleChoiceTest, ::testing::ValuesIn(choiceCases()),
                         RowName());

TEST_F(StartupTest, LanguageIsReadOnlyByTheFullInitialization) {
  directory_.copyModule(germanModule, "sepfmtdeu.so");
  directory_.copyModule(testModule("tneutral"), "sepfmtres.so");
  directory_.writeProfile(languageProfile("deu"));
  Plugin &plugin = load();
  ASSERT_EQ(plugin.initialize(0), StatusOk);
  directory_.writeProfile("");
  ASSERT_EQ(plugin.initialize(0), StatusOk);
  EXPECT_EQ(plugin.displayNames()[0], "Kommagetrennte Werte (CSV)");
  plugin.terminate();
  EXPECT_TRUE(Plugin::isLoaded(directory_.path() + "/sepfmtdeu.so"));
  plugin.terminate();
  EXPECT_FALSE(Plugin::isLoaded(directory_.path() + "/sepfmtdeu.so"));
  ASSERT_EQ(plugin.initialize(0), StatusOk);
  EXPECT_EQ(plugin.displayNames(), neutralNames);
  plugin.terminate();
}

TEST_F(StartupTest, ModuleLackingARequiredTextFailsWithoutFallingBack) {
  directory_.copyModule(testModule("tnotitle"), "sepfmtres.so");
  Plugin &plugin = load();
  EXPECT_EQ(plugin.initialize(0), StatusTextMissing);
  EXPECT_EQ(plugin.displayNames(), nullNames);
  EXPECT_FALSE(Plugin::isLoaded(directory_.path() + "/sepfmtres.so"));
  // A second call after the failure tries again, and fails again.
  EXPECT_EQ(plugin.initialize(0), StatusTextMissing);
  EXPECT_EQ(directory_.probes(), (Probes{"tnotitle", "tnotitle"}));
  EXPECT_EQ(plugin.terminate(), StatusOk);
  EXPECT_EQ(plugin.terminate(), StatusOk);
}

TEST_F(StartupTest, ModuleTextsSetLineStartAndSeparators) {
  Plugin &own = load();
  ASSERT_EQ(own.initialize(0), StatusOk);
  EXPECT_EQ(own.exportRecord(0, {"a", "b"}), "\"a\",\"b\"\r\n");
  own.terminate();
  plugin_.reset();

  PluginDirectory directory;
  directory.copyPlugin(realPlugin);
  directory.copyModule(testModule("tlinestart"), "sepfmtres.so");
  Plugin plugin(directory.pluginFile());
  ASSERT_EQ(plugin.initialize(0), StatusOk);
  EXPECT_EQ(plugin.exportRecord(0, {"a", "b"}), "> \"a\";\"b\"\r\n");
  EXPECT_EQ(plugin.exportRecord(1, {"a", "b"}), "> \"a\"\t\"b\"\r\n");
  plugin.terminate();
}

TEST_F(StartupTest, LongTextsAreCutToTheirBuffers) {
  directory_.copyModule(testModule("tlongtexts"), "sepfmtres.so");
  Plugin &plugin = load();
  ASSERT_EQ(plugin.initialize(0), StatusOk);
  EXPECT_EQ(plugin.displayNames()[0], std::string(254, 'L'));
  EXPECT_EQ(plugin.exportRecord(0, {"a", "b"}), "\"a\"" + std::string(15, ';') + "\"b\"\r\n");
  plugin.terminate();
}

// The language module is found next to the plug-in however long the path
// to it is, up to the longest path the system opens.
struct LongPathCase {
  const char *name;
  std::size_t moduleDirectoryLength;  // the plug-in's directory, with the final "/"
  std::size_t pluginFileNameLength;
  friend void PrintTo(const LongPathCase &c, std::ostream *os) { *os << c.name; }
};

constexpr std::size_t TemporaryRootLength = sizeof "/tmp/sepfmt-startup-XXXXXX/" - 1;
constexpr std::size_t GermanModuleNameLength = sizeof "sepfmtdeu.so" - 1;

std::vector<LongPathCase> longPathCases() {
  return {
      {"folder_of_200", 200, 9},
      {"long_file_name", 60, 150},
      // The German module's path is PATH_MAX - 1 bytes, its NUL the last one.
      {"module_path_at_the_limit", PATH_MAX - 1 - GermanModuleNameLength, 9},
  };
}

// `length` characters of folders, ending in "/": names of at most 200
// characters, none of them empty.
std::string nestedFolders(std::size_t length) {
  std::string folders;
  for (std::size_t left = length; left > 0;) {
    // 200 characters, unless that leaves a lone "/" for the last name.
    const std::size_t name = left <= 201 ? left - 1 : (left == 202 ? 199 : 200);
    folders += std::string(name, 'd') + "/";
    left -= name + 1;
  }
  return folders;
}

class LongPathTest : public ::testing::TestWithParam<LongPathCase> {};

TEST_P(LongPathTest, LanguageModuleNextToThePluginIsFound) {
  const LongPathCase &row = GetParam();
  std::string folders = nestedFolders(row.moduleDirectoryLength - TemporaryRootLength);
  folders.pop_back();
  PluginDirectory directory(folders);
  const std::string fileName = "sepfmt" + std::string(row.pluginFileNameLength - 9, 'x') + ".so";
  directory.copyPlugin(realPlugin, fileName);
  directory.copyModule(germanModule, "sepfmtdeu.so");
  directory.writeProfile(languageProfile("deu"));
  ASSERT_EQ(directory.pluginFile(fileName).size(),
            row.moduleDirectoryLength + row.pluginFileNameLength);
  Plugin plugin(directory.pluginFile(fileName));
  ASSERT_EQ(plugin.initialize(0), StatusOk);
  EXPECT_EQ(plugin.displayNames()[0], "Kommagetrennte Werte (CSV)");
  plugin.terminate();
}

INSTANTIATE_TEST_SUITE_P(Rows, LongPathTest, ::testing::ValuesIn(longPathCases()), RowName());

// loadTexts makes the last thirteen heap requests of a full initialization:
// the nine catalogue copies, then the four module-wide texts. Each of them
// failing gives status 2, null catalogue texts, and leaves held only the
// module-wide copies that were obtained.
TEST_F(StartupTest, AllocationFailureInLoadTextsReleasesTheCatalogueCopies) {
  Plugin &plugin = load(faultPlugin);
  ASSERT_NE(plugin.heapFailAt, nullptr);
  ASSERT_EQ(plugin.initialize(0), StatusOk);
  plugin.terminate();
  const std::uint32_t held = plugin.heapLiveBlocks();
  const std::uint32_t before = plugin.heapRequests();
  ASSERT_EQ(plugin.initialize(0), StatusOk);
  const std::uint32_t requests = plugin.heapRequests() - before;
  plugin.terminate();
  ASSERT_GE(requests, TextCopies);

  for (std::uint32_t copy = 1; copy <= TextCopies; ++copy) {
    SCOPED_TRACE("copy " + std::to_string(copy));
    plugin.heapFailAt(requests - TextCopies + copy, 0);
    EXPECT_EQ(plugin.initialize(0), StatusNoMemory);
    plugin.heapFailAt(0, 0);
    EXPECT_EQ(plugin.displayNames(), nullNames);
    const std::uint32_t moduleWideKept = copy > CatalogueCopies ? 3 : 4;
    EXPECT_EQ(plugin.heapLiveBlocks(), held - 4 + moduleWideKept);
    EXPECT_EQ(plugin.terminate(), StatusOk);
    EXPECT_EQ(plugin.heapLiveBlocks(), held - 4 + moduleWideKept);
    ASSERT_EQ(plugin.initialize(0), StatusOk);
    plugin.terminate();
    EXPECT_EQ(plugin.heapLiveBlocks(), held);
  }
}

// A FIFO under the name of the profile or of a language module is no file
// to read: the module neither waits for a writer nor loads it, and starts
// with its own texts. A profile that becomes a FIFO later is no profile for
// the next job either. The alarm fails a run that would wait forever.
struct FifoCase {
  const char *name;
  const char *fifo;  // in the plug-in's directory, or "win.ini" for the profile
  const char *profile;
  friend void PrintTo(const FifoCase &c, std::ostream *os) { *os << c.name; }
};

const FifoCase fifoCases[] = {{"profile", "win.ini", nullptr},
                              {"language_module", "sepfmtdeu.so", "[intl]\nsLanguage=deu\n"},
                              {"neutral_module", "sepfmtres.so", ""}};

class NoRegularFileTest : public ::testing::TestWithParam<FifoCase> {
 protected:
  NoRegularFileTest() { ::alarm(30); }
  ~NoRegularFileTest() override { ::alarm(0); }
};

TEST_P(NoRegularFileTest, IsNeitherReadNorLoaded) {
  const FifoCase &c = GetParam();
  PluginDirectory directory;
  directory.copyPlugin(realPlugin);
  const std::string profile = std::getenv("SEPFMT_PROFILE");
  if (c.profile != nullptr) directory.writeProfile(c.profile);
  const std::string fifo =
      std::strcmp(c.fifo, "win.ini") == 0 ? profile : directory.path() + "/" + c.fifo;
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  Plugin plugin(directory.pluginFile());
  ASSERT_EQ(plugin.initialize(0), StatusOk);
  EXPECT_EQ(plugin.displayNames(), englishNames);
  EXPECT_EQ(plugin.exportRecord(0, {"a"}), "\"a\"\r\n");
  if (c.profile != nullptr) {
    std::filesystem::remove(profile);
    ASSERT_EQ(::mkfifo(profile.c_str(), 0600), 0);
    EXPECT_EQ(plugin.exportRecord(0, {"b"}), "\"b\"\r\n");
  }
  EXPECT_EQ(plugin.terminate(), StatusOk);
}

INSTANTIATE_TEST_SUITE_P(Rows, NoRegularFileTest, ::testing::ValuesIn(fifoCases), RowName());

TEST_F(StartupTest, InitializeAfterAFailedOneTriesAgain) {
  Plugin &plugin = load(faultPlugin);
  plugin.heapFailAt(1, 1);
  EXPECT_EQ(plugin.initialize(0), StatusNoMemory);
  plugin.heapFailAt(0, 0);
  EXPECT_EQ(plugin.initialize(0), StatusOk);
  EXPECT_EQ(plugin.displayNames(), englishNames);
  EXPECT_EQ(plugin.terminate(), StatusOk);
  EXPECT_EQ(plugin.displayNames(), englishNames);
  EXPECT_EQ(plugin.terminate(), StatusOk);
  EXPECT_EQ(plugin.displayNames(), nullNames);
}

TEST_F(StartupTest, LastTerminateReleasesInstancesLeftBehind) {
  Plugin &plugin = load(faultPlugin);
  ASSERT_EQ(plugin.initialize(0), StatusOk);
  const std::uint32_t initialized = plugin.heapLiveBlocks();
  const auto report = oneRecordReport({"a"});
  ASSERT_NE(plugin.createInstance(0, *report), nullptr);
  ASSERT_NE(plugin.createInstance(1, *report), nullptr);
  ASSERT_GT(plugin.heapLiveBlocks(), initialized);
  EXPECT_EQ(plugin.terminate(), StatusOk);
  EXPECT_EQ(plugin.heapLiveBlocks(), initialized - CatalogueCopies);
}

// After an unbalanced terminate a full initialization can run while an
// instance lives: the module-wide texts it replaces stay until unload, and
// the instance goes on exporting with the texts it was made from.
TEST_F(StartupTest, TextsReplacedWhileAnInstanceLivesStayUntilUnload) {
  directory_.copyModule(testModule("tlinestart"), "sepfmtres.so");
  Plugin &plugin = load(faultPlugin);
  ASSERT_EQ(plugin.terminate(), StatusOk);
  ASSERT_EQ(plugin.initialize(0), StatusOk);

  const auto report = oneRecordReport({"a"});
  RpxInstance *instance = plugin.createInstance(0, *report);
  ASSERT_NE(instance, nullptr);
  const std::uint32_t held = plugin.heapLiveBlocks();
  // With no storage to keep the old texts in, the replacement fails whole.
  plugin.heapFailAt(1, 0);
  EXPECT_EQ(plugin.initialize(0), StatusNoMemory);
  EXPECT_EQ(plugin.displayNames(), nullNames);
  EXPECT_EQ(plugin.heapLiveBlocks(), held - CatalogueCopies);
  ASSERT_EQ(plugin.initialize(0), StatusOk);
  EXPECT_GE(plugin.heapLiveBlocks(), held + 4);
  EXPECT_EQ(plugin.runJob(instance, *report), "> \"a\"\r\n");
  plugin.termExportFormat(instance, 0);
  // The failed and the successful call each raised the count: two terminates end it.
  EXPECT_EQ(plugin.terminate(), StatusOk);
  EXPECT_EQ(plugin.terminate(), StatusOk);
  EXPECT_EQ(plugin.displayNames(), nullNames);
}

bool leakCheckerFindsNothing() {
#if defined(__SANITIZE_ADDRESS__)
  return __lsan_do_recoverable_leak_check() == 0;
#else
  return true;
#endif
}

// After unload nothing of the plug-in remains loaded or allocated, whether
// the host terminated or not (the sanitizer build runs the leak checker).
TEST(UnloadTest, UnloadReleasesEverything) {
  for (const bool terminated : {true, false}) {
    SCOPED_TRACE(terminated ? "terminated" : "not terminated");
    PluginDirectory directory;
    directory.copyPlugin(realPlugin);
    directory.copyModule(germanModule, "sepfmtdeu.so");
    directory.writeProfile(languageProfile("deu"));
    Plugin plugin(directory.pluginFile());
    ASSERT_EQ(plugin.initialize(0), StatusOk);
    ASSERT_TRUE(Plugin::isLoaded(directory.path() + "/sepfmtdeu.so"));
    if (terminated) {
      EXPECT_EQ(plugin.terminate(), StatusOk);
    }
    plugin.unload();
    EXPECT_FALSE(Plugin::isLoaded(directory.pluginFile()));
    EXPECT_FALSE(Plugin::isLoaded(directory.path() + "/sepfmtdeu.so"));
    EXPECT_TRUE(leakCheckerFindsNothing());
  }
}

}  // namespace
}  // namespace sepfmt::startup_test
