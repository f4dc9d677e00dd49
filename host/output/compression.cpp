/*
 * Maps compression names and file suffixes to Compression values through one table, and makes the
 * compressor for a value. An explicit name outranks the path's suffix.
 */
#include "host/output/compression.h"

#include <string_view>

#include "host/core/host_error.h"
#include "host/output/gzip_compressor.h"
#include "host/output/zstd_compressor.h"

namespace sepfmt::host {

namespace {

struct CompressionKind {
  Compression compression;
  const char *name;
  const char *suffix;  // of a file name that asks for it
};

// compressionNames lists the names in this order. The null suffix of "none" must be tested before
// ends_with, which cannot take a null pointer.
constexpr CompressionKind Kinds[] = {
    {Compression::Gzip, "gzip", ".gz"},
    {Compression::Zstd, "zstd", ".zst"},
    {Compression::None, "none", nullptr},
};

}  // namespace

const std::vector<std::string> &compressionNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> all;
    for (const CompressionKind &kind : Kinds) all.emplace_back(kind.name);
    return all;
  }();
  return names;
}

Compression compressionNamed(const std::string &name) {
  for (const CompressionKind &kind : Kinds)
    if (name == kind.name) return kind.compression;
  // The names are spelled out here as well, so a new row in Kinds needs this text changed too.
  fail(ErrorKind::Usage, "unknown compression \"" + name + "\" (gzip, zstd or none)");
}

// The match is case-sensitive: "out.gz" gives Gzip, "out.GZ" gives None.
Compression compressionForPath(const std::string &path) {
  const std::string_view name(path);
  for (const CompressionKind &kind : Kinds)
    if (kind.suffix != nullptr && name.ends_with(kind.suffix)) return kind.compression;
  return Compression::None;
}

// Naming "none" gives Compression::None even for a path that ends in ".gz".
Compression chooseCompression(const std::optional<std::string> &named, const std::string &path) {
  return named ? compressionNamed(*named) : compressionForPath(path);
}

std::unique_ptr<Compressor> makeCompressor(Compression compression) {
  switch (compression) {
    case Compression::Gzip:
      return std::make_unique<GzipCompressor>();
    case Compression::Zstd:
      return std::make_unique<ZstdCompressor>();
    case Compression::None:
      break;
  }
  return nullptr;
}

}  // namespace sepfmt::host
