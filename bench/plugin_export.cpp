/*
 * Runs whole export jobs through the loaded plug-in and leaves the bytes in the caller's buffer.
 * The constructor prepares, in this order, the report with its marked fields, the job services
 * that answer from the table, and the format instance made from the report and the options. Each
 * run reuses them: it empties the buffer, starts the job, sets the row before each record and ends
 * the job. The plug-in, table and buffer are held by reference and must outlive the export.
 */
#include "bench/plugin_export.h"

#include <cstdlib>
#include <stdexcept>

#include "host/plugin/options_block.h"

namespace sepfmt::bench {
namespace {

constexpr std::uint32_t CsvFormatId = RPX_FORMAT_CSV;

const host::EntryPoints &entryPointsOf(const LoadedPlugin &plugin) {
  return plugin.session().entryPoints();
}

// The profile must be chosen before the plug-in first reads it.
const std::string &withBenchProfile(const std::string &pluginPath) {
  ::setenv("SEPFMT_PROFILE", benchProfilePath().c_str(), 1);
  return pluginPath;
}

}  // namespace

std::string benchPluginPath() {
  const char *named = std::getenv("SEPFMT_BENCH_PLUGIN");
  // A variable that is set but empty counts as unset.
  return named != nullptr && *named != '\0' ? named : SEPFMT_PLUGIN_PATH;
}

std::string benchProfilePath() {
  return SEPFMT_BENCH_DATA_DIR "/intl.ini";
}

// Evaluating the argument of module_ sets the profile variable before the module is constructed;
// session_ comes second because it is built on the module.
LoadedPlugin::LoadedPlugin(const std::string &path)
    : module_(withBenchProfile(path)), session_(module_) {}

PluginExport::PluginExport(const LoadedPlugin &plugin, const SyntheticTable &table, Variant variant,
                           WriteForm form, OutputBuffer &output, bool standardQuoting)
    : plugin_(plugin),
      table_(table),
      variant_(variant),
      output_(output),
      report_(isGrid(variant) ? GridMode : 0) {
  // With whole grids only, the last one ends exactly at the table's end, so no cell leads
  // formatValue to a row past it.
  if (isGrid(variant) && table.rowCount() % GridRowsPerRecord != 0) {
    throw std::invalid_argument("grid rows must divide the table's rows");
  }
  report_.section(HeaderSection);
  host::MemorySection &detail = report_.detail();
  for (std::size_t column = 0; column < ColumnCount; ++column) {
    host::MemoryField &field = detail.field(Columns[column].kind);
    setFieldColumn(field.record(), column);
    fields_.push_back(field.item());
  }
  report_.section(FooterSection);

  const std::uint32_t capabilities = form == WriteForm::Joined ? RPX_JOB_JOINED_WRITES : 0;
  services_ = std::make_unique<LeanJobServices>(
      table, output, fields_, isGrid(variant) ? GridRowsPerRecord : 0, capabilities);
  host::ExportOptions options;
  options.sameNumberFormats = variant == Variant::ReportPath;
  options.sameDateFormats = variant == Variant::ReportPath;
  options.standardQuoting = standardQuoting;
  const std::vector<std::uint8_t> block = host::buildOptionsBlock(CsvFormatId, options);
  instance_ = std::make_unique<host::FormatInstance>(plugin.session(), *report_.report(),
                                                     CsvFormatId, block.data());
}

// Members go in reverse order of declaration: the instance first, then the services, and only
// later the report the instance was made from.
PluginExport::~PluginExport() = default;

std::uint16_t PluginExport::run() {
  const host::EntryPoints &entry = entryPointsOf(plugin_);
  RpxInstance *instance = instance_->handle();
  output_.clear();
  std::uint16_t status = entry.startJob(instance, services_->services());
  if (status != StatusOk) return status;
  const std::size_t step = isGrid(variant_) ? GridRowsPerRecord : 1;
  for (std::size_t row = 0; row < table_.rowCount(); row += step) {
    services_->setRow(row);
    status = entry.processRecord(instance, 0, 0);
    // endJob is reached only when every record has answered StatusOk.
    if (status != StatusOk) return status;
  }
  return entry.endJob(instance);
}

}  // namespace sepfmt::bench
