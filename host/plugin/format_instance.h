// One format instance of the plug-in, released again (RPXTERMEXPORTFORMAT)
// when it goes out of scope.
#pragma once

#include <cstdint>
#include <vector>

#include "host/plugin/plugin_session.h"

namespace sepfmt::host {

class FormatInstance {
 public:
  // RPXINITEXPORTFORMAT with the report, the format id and an options block
  // (null: the plug-in asks through its dialogs). `report` must outlive the
  // instance. Throws HostError(ErrorKind::Status) on a non-zero status.
  FormatInstance(const PluginSession &session, const ReportDescription &report,
                 std::uint32_t formatId, const void *options);
  ~FormatInstance();
  FormatInstance(const FormatInstance &) = delete;
  FormatInstance &operator=(const FormatInstance &) = delete;

  RpxInstance *handle() const { return instance_; }
  std::uint32_t formatId() const { return formatId_; }
  const FileTypeList *fileTypes() const { return fileTypes_; }

  // A copy of the encoded options block (the plug-in's own block is valid
  // only until the next encode).
  std::vector<std::uint8_t> encodeOptions() const;

 private:
  const EntryPoints &entryPoints_;
  std::uint32_t formatId_;
  RpxInstance *instance_ = nullptr;
  const FileTypeList *fileTypes_ = nullptr;
};

}  // namespace sepfmt::host
