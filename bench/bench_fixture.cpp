#include "bench/bench_fixture.h"

#include <cstdlib>
#include <memory>
#include <string>

#include "bench/direct_writer.h"

namespace sepfmt::bench {
namespace {

// Room for the widest writer: libcsv quotes every field.
constexpr std::size_t FramingPerField = 3;
constexpr std::size_t FramingPerRow = 4;

}  // namespace

std::size_t benchRowCount() {
  const char *asked = std::getenv("SEPFMT_BENCH_ROWS");
  if (asked == nullptr || *asked == '\0') return DefaultRowCount;
  const unsigned long long rows = std::strtoull(asked, nullptr, 10);
  return rows > 0 ? static_cast<std::size_t>(rows) : DefaultRowCount;
}

const SyntheticTable &benchTable() {
  static const SyntheticTable table(benchRowCount());
  return table;
}

OutputBuffer &benchBuffer() {
  static OutputBuffer buffer(benchTable().textBytes() +
                             benchTable().fieldCount() * FramingPerField +
                             benchTable().rowCount() * FramingPerRow);
  return buffer;
}

PluginExport &benchExport(Variant variant) {
  static const LoadedPlugin plugin(benchPluginPath());
  static std::unique_ptr<PluginExport> exports[3];
  std::unique_ptr<PluginExport> &slot = exports[static_cast<int>(variant)];
  if (!slot) slot = std::make_unique<PluginExport>(plugin, benchTable(), variant, benchBuffer());
  return *slot;
}

const JobServices &benchPieceServices() {
  static const LeanJobServices host(benchTable(), benchBuffer(), {}, 0);
  return *host.services();
}

std::string benchOutputPath(const std::string &name) {
  const char *dir = std::getenv("SEPFMT_BENCH_OUT_DIR");
  return std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/" + name;
}

std::string compareWithDirect(Variant variant) {
  OutputBuffer &buffer = benchBuffer();
  const std::uint16_t status = benchExport(variant).run();
  if (status != StatusOk) return "export answered status " + std::to_string(status);
  const std::string exported(buffer.view());
  if (!writeDirect(benchTable(), variant, buffer)) return "direct writer: buffer too small";
  if (buffer.view() != exported) {
    std::size_t at = 0;
    while (at < exported.size() && at < buffer.size() && exported[at] == buffer.view()[at]) ++at;
    return "export and direct writer differ at byte " + std::to_string(at);
  }
  return {};
}

}  // namespace sepfmt::bench
