// Writes a module's resources as a C source that defines a ResourceTable
// (platform/resource_table.h) and, for a language module, GetResDllVersion.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "resource_file.h"

namespace sepfmt::resgen {

struct CSourceOptions {
  std::string tableSymbol;               // name of the ResourceTable object
  bool exported = false;                 // table and version function visible outside the module
  std::optional<std::uint32_t> version;  // GetResDllVersion's value; none: no function
  std::string inputName;                 // named in the header comment
};

void writeCSource(std::ostream &output, const ResourceFile &file, const CSourceOptions &options);

// A C string literal holding exactly the given bytes.
std::string cStringLiteral(const std::string &bytes);

}  // namespace sepfmt::resgen
