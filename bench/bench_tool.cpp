// The benchmark's helpers outside Google Benchmark:
//   sepfmt_bench_tool count WRITER   one run of WRITER over SEPFMT_BENCH_ROWS
//                                    rows, the only part that callgrind
//                                    instruments (valgrind --instr-atstart=no);
//                                    prints the number of fields
//   sepfmt_bench_tool table ROWS DIR    the table as DIR/table.csv and a
//                                       sepfmt-export report over it,
//                                       DIR/table.json
// WRITER is export/record/report, export/record/value, export/grid/cells (joined
// writes), the same three as export-pieces/... (piece by piece) and as
// standard/... (joined writes, standard quoting), direct/record,
// direct/grid, steps/lines, steps/pieces, steps/pieces+heap, steps/joined-floor,
// libcsv/csv_write_memory or libcsv/csv_fwrite_file.
#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <map>
#include <string>

#include "bench/bench_fixture.h"
#include "bench/design_steps.h"
#include "bench/direct_writer.h"
#include "bench/libcsv_writers.h"

namespace sepfmt::bench {
namespace {

using Run = std::function<bool()>;

std::map<std::string, Run> writers() {
  std::map<std::string, Run> runs;
  for (const WriteForm form : {WriteForm::Joined, WriteForm::Pieces}) {
    for (const Variant variant : {Variant::ReportPath, Variant::ValuePath, Variant::Grid}) {
      runs[std::string(exportName(form)) + "/" + variantName(variant)] = [variant, form] {
        return benchExport(variant, form).run() == StatusOk;
      };
    }
  }
  for (const Variant variant : {Variant::ReportPath, Variant::ValuePath, Variant::Grid}) {
    runs[std::string("standard/") + variantName(variant)] = [variant] {
      return benchStandardExport(variant).run() == StatusOk;
    };
  }
  runs["direct/record"] = [] {
    return writeDirect(benchTable(), Variant::ReportPath, benchBuffer());
  };
  runs["direct/grid"] = [] { return writeDirect(benchTable(), Variant::Grid, benchBuffer()); };
  runs["steps/lines"] = [] {
    return writeLines(benchTable(), benchPieceServices(), benchBuffer());
  };
  runs["steps/pieces"] = [] {
    return writePieces(benchTable(), benchPieceServices(), benchBuffer());
  };
  runs["steps/joined-floor"] = [] {
    return writeJoinedFloor(benchTable(), benchPieceServices(), benchBuffer());
  };
  runs["steps/pieces+heap"] = [] {
    return writePiecesWithHeap(benchTable(), benchPieceServices(), benchBuffer());
  };
  runs["libcsv/csv_write_memory"] = [] { return writeLibcsvMemory(benchTable(), benchBuffer()); };
  runs["libcsv/csv_fwrite_file"] = [] {
    return writeLibcsvFile(benchTable(), benchOutputPath("sepfmt-bench-libcsv.csv")) != 0;
  };
  return runs;
}

int count(const std::string &name) {
  const std::map<std::string, Run> runs = writers();
  const auto found = runs.find(name);
  if (found == runs.end()) {
    std::fprintf(stderr, "sepfmt_bench_tool: no writer %s\n", name.c_str());
    return 2;
  }
  // A first run outside the instrumentation resolves symbols and touches
  // every page, so the counted run is the steady state.
  if (!found->second()) return 1;
  CALLGRIND_START_INSTRUMENTATION;
  const bool ok = found->second();
  CALLGRIND_STOP_INSTRUMENTATION;
  if (!ok) return 1;
  std::printf("%zu\n", benchTable().fieldCount());
  return 0;
}

int table(const char *rows, const std::string &dir) {
  const unsigned long long count = std::strtoull(rows, nullptr, 10);
  if (count == 0) {
    std::fprintf(stderr, "sepfmt_bench_tool: bad row count %s\n", rows);
    return 2;
  }
  writeDataFile(SyntheticTable(static_cast<std::size_t>(count)), dir + "/table.csv");
  writeReportFile(dir + "/table.json", "table.csv");
  return 0;
}

}  // namespace
}  // namespace sepfmt::bench

int main(int argc, char **argv) {
  try {
    if (argc == 3 && std::strcmp(argv[1], "count") == 0) return sepfmt::bench::count(argv[2]);
    if (argc == 4 && std::strcmp(argv[1], "table") == 0) {
      return sepfmt::bench::table(argv[2], argv[3]);
    }
  } catch (const std::exception &error) {
    std::fprintf(stderr, "sepfmt_bench_tool: %s\n", error.what());
    return 1;
  }
  std::fprintf(stderr, "usage: sepfmt_bench_tool count WRITER | table ROWS DIR\n");
  return 2;
}
