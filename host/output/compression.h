// The compressions the output can be written in, by their names on the
// command line and the file suffixes that ask for them.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/output/compressor.h"

namespace sepfmt::host {

enum class Compression { None, Gzip, Zstd };

// The names --compress takes: gzip, zstd, none.
const std::vector<std::string> &compressionNames();
// A name of compressionNames(); throws HostError(ErrorKind::Usage) for
// any other.
Compression compressionNamed(const std::string &name);
// The compression a path's suffix asks for: .gz gzip, .zst zstd, any other none.
Compression compressionForPath(const std::string &path);
// The compression `named`, else the one the path asks for.
Compression chooseCompression(const std::optional<std::string> &named, const std::string &path);

// A fresh compressor, or none for Compression::None. Throws
// HostError(ErrorKind::Output) when the library cannot start one.
std::unique_ptr<Compressor> makeCompressor(Compression compression);

}  // namespace sepfmt::host
