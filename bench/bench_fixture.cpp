/*
 * Builds the process-wide benchmark objects lazily as function-local statics and checks the other
 * writers against the direct one. The table comes first: its text size, field count and row count
 * fix the buffer's capacity, and the exports and the lean host are built over both. The writers
 * that fill memory share that one buffer, so a result has to be read or compared before the next
 * of them runs.
 */
#include "bench/bench_fixture.h"

#include <cstdlib>
#include <memory>
#include <string>

#include "bench/design_steps.h"
#include "bench/direct_writer.h"

namespace sepfmt::bench {
namespace {

// Room for the widest writer: libcsv quotes every field.
constexpr std::size_t FramingPerField = 3;
// Covers the two line ends, four bytes, of a row that closes a grid record. writeRow asks for 3
// bytes per column and 4 per row before it writes, so a smaller allowance can make writeDirect
// fail even where the bytes would fit.
constexpr std::size_t FramingPerRow = 4;

}  // namespace

std::size_t benchRowCount() {
  const char *asked = std::getenv("SEPFMT_BENCH_ROWS");
  if (asked == nullptr || *asked == '\0') return DefaultRowCount;
  // Text that does not start with a number parses as 0 and so gives the default, as 0 itself does;
  // "500x" gives 500.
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

namespace {

const LoadedPlugin &benchPlugin() {
  static const LoadedPlugin plugin(benchPluginPath());
  return plugin;
}

}  // namespace

PluginExport &benchExport(Variant variant, WriteForm form) {
  const LoadedPlugin &plugin = benchPlugin();
  static std::unique_ptr<PluginExport> exports[3][2];
  // The enum values are the indices, so a new Variant needs a further row here and a further slot
  // in benchStandardExport.
  std::unique_ptr<PluginExport> &slot = exports[static_cast<int>(variant)][static_cast<int>(form)];
  if (!slot) {
    slot = std::make_unique<PluginExport>(plugin, benchTable(), variant, form, benchBuffer());
  }
  return *slot;
}

PluginExport &benchStandardExport(Variant variant) {
  // The plug-in is made first, so it is unloaded after the exports go.
  const LoadedPlugin &plugin = benchPlugin();
  static std::unique_ptr<PluginExport> exports[3];
  std::unique_ptr<PluginExport> &slot = exports[static_cast<int>(variant)];
  if (!slot) {
    slot = std::make_unique<PluginExport>(plugin, benchTable(), variant, WriteForm::Joined,
                                          benchBuffer(), true);
  }
  return *slot;
}

const JobServices &benchPieceServices() {
  static const LeanJobServices host(benchTable(), benchBuffer(), {}, 0, 0);
  return *host.services();
}

std::string benchOutputPath(const std::string &name) {
  const char *dir = std::getenv("SEPFMT_BENCH_OUT_DIR");
  return std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/" + name;
}

namespace {

// Compares what a writer left in the buffer with the direct writer's bytes.
std::string differenceFromDirect(Variant variant) {
  OutputBuffer &buffer = benchBuffer();
  // Copied because writeDirect overwrites the buffer that the view points into.
  const std::string written(buffer.view());
  if (!writeDirect(benchTable(), variant, buffer)) return "direct writer: buffer too small";
  if (buffer.view() != written) {
    std::size_t at = 0;
    while (at < written.size() && at < buffer.size() && written[at] == buffer.view()[at]) ++at;
    // Shows up to 40 bytes starting 20 before the mismatch: at 50 the excerpt starts at 30, at 5
    // it starts at 0. When one output is a prefix of the other, the position is the shorter
    // length.
    return "differs from the direct writer at byte " + std::to_string(at) + ": " +
           written.substr(at > 20 ? at - 20 : 0, 40) + " against " +
           std::string(buffer.view().substr(at > 20 ? at - 20 : 0, 40));
  }
  return {};
}

}  // namespace

std::string compareWithDirect(Variant variant, WriteForm form) {
  const std::uint16_t status = benchExport(variant, form).run();
  if (status != StatusOk) return "export answered status " + std::to_string(status);
  return differenceFromDirect(variant);
}

std::string compareStepsWithDirect() {
  if (!writeLines(benchTable(), benchPieceServices(), benchBuffer())) return "lines: failed";
  std::string difference = differenceFromDirect(Variant::ReportPath);
  if (!difference.empty()) return "lines: " + difference;
  if (!writePieces(benchTable(), benchPieceServices(), benchBuffer())) return "pieces: failed";
  difference = differenceFromDirect(Variant::ReportPath);
  if (!difference.empty()) return "pieces: " + difference;
  if (!writePiecesWithHeap(benchTable(), benchPieceServices(), benchBuffer())) {
    return "pieces+heap: failed";
  }
  difference = differenceFromDirect(Variant::ReportPath);
  if (!difference.empty()) return "pieces+heap: " + difference;
  if (!writeJoinedFloor(benchTable(), benchPieceServices(), benchBuffer())) {
    return "joined floor: failed";
  }
  difference = differenceFromDirect(Variant::ReportPath);
  if (!difference.empty()) return "joined floor: " + difference;
  return {};
}

}  // namespace sepfmt::bench
