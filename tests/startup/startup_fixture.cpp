/*
 * Prepares a private directory for a start-up case and drives the plug-in loaded from it.
 * PluginDirectory points two environment variables at files in its temporary root, so it must
 * exist before the plug-in initializes, and a later one redirects them for the whole process.
 * Plugin copies the entry points into function pointers, which must not be called after unload. A
 * job goes through createInstance, runJob and termExportFormat, in that order.
 */
#include "startup_fixture.h"

#include <dlfcn.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "build_paths.h"
#include "tests/recording_host/recording_job_services.h"

namespace sepfmt::startup_test {
namespace {

namespace fs = std::filesystem;

}  // namespace

std::string testModule(const std::string &name) {
  return std::string(buildPaths::startupModuleDir) + "/sepfmt" + name + ".so";
}

PluginDirectory::PluginDirectory(const std::string &subdirectory) {
  // A writable array, because mkdtemp replaces the X characters in place.
  char pattern[] = "/tmp/sepfmt-startup-XXXXXX";
  if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
  root_ = pattern;
  // For the subdirectory "a/b" the plug-in goes to root/a/b, while the profile and probe log stay
  // in the root.
  path_ = subdirectory.empty() ? root_ : root_ + "/" + subdirectory;
  fs::create_directories(path_);
  setenv("SEPFMT_PROFILE", (root_ + "/win.ini").c_str(), 1);
  setenv("SEPFMT_PROBE_LOG", (root_ + "/probes.log").c_str(), 1);
}

PluginDirectory::~PluginDirectory() {
  // The error_code overload reports failure without throwing, since an exception leaving a
  // destructor would end the process.
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

void PluginDirectory::copyPlugin(const std::string &built, const std::string &fileName) {
  fs::copy_file(built, pluginFile(fileName), fs::copy_options::overwrite_existing);
}

void PluginDirectory::copyModule(const std::string &built, const std::string &fileName) {
  const fs::path target = fs::path(path_) / fileName;
  // A name such as "sepfmta/b.so" needs its folder first; copy_file creates none.
  fs::create_directories(target.parent_path());
  fs::copy_file(built, target, fs::copy_options::overwrite_existing);
}

void PluginDirectory::writeProfile(const std::string &contents) {
  std::ofstream(root_ + "/win.ini", std::ios::trunc) << contents;
}

std::vector<std::string> PluginDirectory::probes() const {
  std::vector<std::string> names;
  // If no log exists, the first getline fails and the result is empty.
  std::ifstream log(root_ + "/probes.log");
  for (std::string line; std::getline(log, line);) names.push_back(line);
  return names;
}

Plugin::Plugin(const std::string &file) : module_(std::in_place, file) {
  const host::EntryPoints &entry = module_->entryPoints();
  initialize = entry.initialize;
  terminate = entry.terminate;
  getVersion = entry.getVersion;
  getExportFormats = entry.getExportFormats;
  getPageN = entry.getPageN;
  getErrorText = entry.getErrorText;
  initExportFormat = entry.initExportFormat;
  termExportFormat = entry.termExportFormat;
  startJob = entry.startJob;
  processRecord = entry.processRecord;
  endJob = entry.endJob;
  heapFailAt = reinterpret_cast<SepfmtTestHeapFailAtFn>(module_->symbol("SEPFMTTEST_HEAPFAILAT"));
  heapLiveBlocks =
      reinterpret_cast<SepfmtTestHeapLiveBlocksFn>(module_->symbol("SEPFMTTEST_HEAPLIVEBLOCKS"));
  heapRequests =
      reinterpret_cast<SepfmtTestHeapRequestsFn>(module_->symbol("SEPFMTTEST_HEAPREQUESTS"));
}

Plugin::~Plugin() {
  unload();
}

void Plugin::unload() {
  // Resetting an empty optional does nothing, so the destructor may follow an explicit unload.
  module_.reset();
}

bool Plugin::isLoaded(const std::string &file) {
  void *handle = dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle == nullptr) return false;
  // A successful RTLD_NOLOAD lookup still adds a reference; kept, it would hold the file loaded
  // and spoil later checks.
  dlclose(handle);
  return true;
}

std::vector<std::string> Plugin::displayNames() const {
  std::vector<std::string> names;
  const FormatCatalogue *catalogue = getExportFormats();
  for (std::uint16_t i = 0; i < catalogue->count; ++i) {
    const char *name = catalogue->entries[i]->displayName;
    names.emplace_back(name == nullptr ? "(null)" : name);
  }
  return names;
}

std::unique_ptr<host::ReportBuilder> oneRecordReport(const std::vector<std::string> &values) {
  auto report = std::make_unique<host::ReportBuilder>();
  report->section(HeaderSection);
  host::MemorySection &detail = report->detail();
  for (const std::string &value : values)
    detail.field(RPX_KIND_TEXT, host::textOnly(value.c_str()));
  report->section(FooterSection);
  return report;
}

RpxInstance *Plugin::createInstance(std::uint32_t formatId, const host::ReportBuilder &report) {
  const CommaTabOptionBlock options{sizeof options, 0, 0};
  RpxInstance *instance = nullptr;
  const FileTypeList *fileTypes = nullptr;
  // EXPECT_EQ records a failure but does not return, so callers must check for a null instance.
  EXPECT_EQ(initExportFormat(0, report.report(), formatId, &options, &instance, &fileTypes),
            StatusOk);
  return instance;
}

std::string Plugin::runJob(RpxInstance *instance, const host::ReportBuilder &report) {
  host::RecordingJobServices host(report);
  EXPECT_EQ(startJob(instance, host.services()), StatusOk);
  EXPECT_EQ(processRecord(instance, 0, 0), StatusOk);
  EXPECT_EQ(endJob(instance), StatusOk);
  // The output is taken after endJob, and the instance is left for the caller to release.
  return host.output();
}

std::string Plugin::exportRecord(std::uint32_t formatId, const std::vector<std::string> &values) {
  const auto report = oneRecordReport(values);
  RpxInstance *instance = createInstance(formatId, *report);
  if (instance == nullptr) return {};
  std::string output = runJob(instance, *report);
  termExportFormat(instance, 0);
  return output;
}

Plugin &StartupTest::load(const std::string &built, const std::string &fileName) {
  directory_.copyPlugin(built, fileName);
  // The new Plugin is built before the assignment destroys the previous one, which ends references
  // from earlier load calls.
  plugin_ = std::make_unique<Plugin>(directory_.pluginFile(fileName));
  return *plugin_;
}

}  // namespace sepfmt::startup_test
