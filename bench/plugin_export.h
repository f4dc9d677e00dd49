// The real sepfmt.so, loaded with dlopen through the host library, exporting
// the synthetic table: a report of an empty header, a detail section of the
// table's eight fields and an empty footer, one CSV instance with the
// variant's options, and the lean job services asking for the write form.
// run() is one whole job.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench/export_variant.h"
#include "bench/lean_job_services.h"
#include "bench/output_buffer.h"
#include "bench/synthetic_table.h"
#include "host/plugin/format_instance.h"
#include "host/plugin/plugin_module.h"
#include "host/plugin/plugin_session.h"
#include "host/report_building/report_builder.h"

namespace sepfmt::bench {

// The plug-in as loaded once for the whole process. The regional settings
// come from bench/data/intl.ini, so every run sees the same ones.
class LoadedPlugin {
 public:
  explicit LoadedPlugin(const std::string &path);
  const host::PluginSession &session() const { return session_; }

 private:
  host::PluginModule module_;
  host::PluginSession session_;
};

class PluginExport {
 public:
  // `standardQuoting`: the instance quotes as standard readers read it.
  PluginExport(const LoadedPlugin &plugin, const SyntheticTable &table, Variant variant,
               WriteForm form, OutputBuffer &output, bool standardQuoting = false);
  PluginExport(const PluginExport &) = delete;
  PluginExport &operator=(const PluginExport &) = delete;
  ~PluginExport();

  // One job over every row of the table; the first non-zero status.
  std::uint16_t run();

 private:
  const LoadedPlugin &plugin_;
  const SyntheticTable &table_;
  Variant variant_;
  OutputBuffer &output_;
  host::ReportBuilder report_;
  std::vector<const FieldItem *> fields_;
  std::unique_ptr<LeanJobServices> services_;
  std::unique_ptr<host::FormatInstance> instance_;
};

// Where the benchmark's files are: the plug-in and the profile.
std::string benchPluginPath();
std::string benchProfilePath();

}  // namespace sepfmt::bench
