// Writes a module's resources as a C source that defines a ResourceTable
// (platform/resource_table.h) and, for a language module, GetResDllVersion.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "resource_file.h"

namespace sepfmt::resgen {

// What the module's GetResDllVersion answers: no such function, the version
// the plug-in accepts (SEPFMT_RESOURCE_VERSION, written by name), or a given
// value (test modules that the plug-in must refuse).
enum class VersionAnswer { None, Accepted, Given };

struct CSourceOptions {
  std::string tableSymbol;  // name of the ResourceTable object
  bool exported = false;    // table and version function visible outside the module
  VersionAnswer versionAnswer = VersionAnswer::None;
  std::uint32_t givenVersion = 0;  // the answer for VersionAnswer::Given
  std::string inputName;           // named in the header comment
};

void writeCSource(std::ostream &output, const ResourceFile &file, const CSourceOptions &options);

// A C string literal holding exactly the given bytes.
std::string cStringLiteral(const std::string &bytes);

}  // namespace sepfmt::resgen
