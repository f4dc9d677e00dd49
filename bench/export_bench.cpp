// Every in-process figure side by side, in one run: the export through the
// real sepfmt.so in each variant, in joined writes and piece by piece, the
// direct writer as the limit, the design steps between them, libcsv's two
// writers as peers, and paired interleaved runs for the ratios.
//
// Counters: ns_per_field (wall time of one field), MB_per_s; the paired
// benchmarks add ratio (median over the pairs of this time / that time),
// each repeated so the summary can show the spread between repetitions.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "bench/bench_fixture.h"
#include "bench/design_steps.h"
#include "bench/direct_writer.h"
#include "bench/libcsv_writers.h"

namespace sepfmt::bench {
namespace {

constexpr Variant AllVariants[] = {Variant::ReportPath, Variant::ValuePath, Variant::Grid};
constexpr WriteForm BothForms[] = {WriteForm::Joined, WriteForm::Pieces};
constexpr int PairCount = 9;
constexpr int PairRepetitions = 5;

// One whole writer run; the bytes it produced, 0 on failure.
using Writer = std::function<std::size_t()>;

Writer exportWriter(Variant variant, WriteForm form = WriteForm::Joined) {
  return [variant, form] {
    PluginExport &job = benchExport(variant, form);
    return job.run() == StatusOk ? benchBuffer().size() : 0;
  };
}

Writer standardExportWriter(Variant variant) {
  return [variant] {
    return benchStandardExport(variant).run() == StatusOk ? benchBuffer().size() : 0;
  };
}

Writer directWriter(Variant variant) {
  return [variant] {
    return writeDirect(benchTable(), variant, benchBuffer()) ? benchBuffer().size() : 0;
  };
}

Writer linesWriter() {
  return [] {
    return writeLines(benchTable(), benchPieceServices(), benchBuffer()) ? benchBuffer().size() : 0;
  };
}

Writer piecesWriter(bool withHeap) {
  return [withHeap] {
    const bool ok = withHeap
                        ? writePiecesWithHeap(benchTable(), benchPieceServices(), benchBuffer())
                        : writePieces(benchTable(), benchPieceServices(), benchBuffer());
    return ok ? benchBuffer().size() : 0;
  };
}

Writer joinedFloorWriter() {
  return [] {
    return writeJoinedFloor(benchTable(), benchPieceServices(), benchBuffer())
               ? benchBuffer().size()
               : 0;
  };
}

Writer libcsvMemoryWriter() {
  return [] { return writeLibcsvMemory(benchTable(), benchBuffer()) ? benchBuffer().size() : 0; };
}

Writer libcsvFileWriter() {
  return [] { return writeLibcsvFile(benchTable(), benchOutputPath("sepfmt-bench-libcsv.csv")); };
}

void setRates(benchmark::State &state, double seconds, std::size_t bytes) {
  const double fields = static_cast<double>(benchTable().fieldCount());
  state.counters["ns_per_field"] = seconds * 1e9 / fields;
  state.counters["MB_per_s"] = static_cast<double>(bytes) / seconds / 1e6;
}

double secondsOf(const Writer &writer, std::size_t &bytes) {
  const auto start = std::chrono::steady_clock::now();
  bytes = writer();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void runWriter(benchmark::State &state, const Writer &writer) {
  std::vector<double> times;
  std::size_t bytes = 0;
  for (auto _ : state) {
    const double seconds = secondsOf(writer, bytes);
    if (bytes == 0) {
      state.SkipWithError("the writer failed");
      return;
    }
    state.SetIterationTime(seconds);
    times.push_back(seconds);
  }
  std::sort(times.begin(), times.end());
  setRates(state, times[times.size() / 2], bytes);
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Each iteration runs both writers, alternating which goes first; the
// ratio is the median of the per-pair ratios, which machine noise between
// processes and between minutes hardly moves.
void runPair(benchmark::State &state, const Writer &measured, const Writer &reference) {
  std::vector<double> ratios;
  std::vector<double> measuredTimes;
  std::vector<double> referenceTimes;
  std::size_t bytes = 0;
  std::size_t referenceBytes = 0;
  bool measuredFirst = true;
  for (auto _ : state) {
    double measuredSeconds = 0;
    double referenceSeconds = 0;
    if (measuredFirst) {
      measuredSeconds = secondsOf(measured, bytes);
      referenceSeconds = secondsOf(reference, referenceBytes);
    } else {
      referenceSeconds = secondsOf(reference, referenceBytes);
      measuredSeconds = secondsOf(measured, bytes);
    }
    measuredFirst = !measuredFirst;
    if (bytes == 0 || referenceBytes == 0) {
      state.SkipWithError("a writer failed");
      return;
    }
    state.SetIterationTime(measuredSeconds);
    ratios.push_back(measuredSeconds / referenceSeconds);
    measuredTimes.push_back(measuredSeconds);
    referenceTimes.push_back(referenceSeconds);
  }
  setRates(state, median(measuredTimes), bytes);
  state.counters["ref_ns_per_field"] =
      median(referenceTimes) * 1e9 / static_cast<double>(benchTable().fieldCount());
  state.counters["ratio"] = median(ratios);
}

void registerWriter(const std::string &name, const Writer &writer) {
  benchmark::RegisterBenchmark(name.c_str(),
                               [writer](benchmark::State &state) { runWriter(state, writer); })
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
}

// A pair is run PairRepetitions times; the summary takes the median of
// their ratios and shows their spread.
void registerPair(const std::string &name, const Writer &measured, const Writer &reference) {
  benchmark::RegisterBenchmark(
      name.c_str(),
      [measured, reference](benchmark::State &state) { runPair(state, measured, reference); })
      ->UseManualTime()
      ->Iterations(PairCount)
      ->Repetitions(PairRepetitions)
      ->Unit(benchmark::kMillisecond);
}

void registerAll() {
  for (const WriteForm form : BothForms) {
    for (const Variant variant : AllVariants) {
      registerWriter(std::string(exportName(form)) + "/" + variantName(variant),
                     exportWriter(variant, form));
    }
  }
  registerWriter("direct/record", directWriter(Variant::ReportPath));
  registerWriter("direct/grid", directWriter(Variant::Grid));
  registerWriter("steps/lines", linesWriter());
  registerPair("paired/lines_vs_direct/record", linesWriter(), directWriter(Variant::ReportPath));
  for (const bool withHeap : {false, true}) {
    const std::string name = withHeap ? "pieces+heap" : "pieces";
    registerWriter("steps/" + name, piecesWriter(withHeap));
    registerPair("paired/" + name + "_vs_direct/record", piecesWriter(withHeap),
                 directWriter(Variant::ReportPath));
  }
  registerWriter("libcsv/csv_write_memory", libcsvMemoryWriter());
  registerWriter("libcsv/csv_fwrite_file", libcsvFileWriter());

  for (const WriteForm form : BothForms) {
    for (const Variant variant : AllVariants) {
      registerPair(std::string("paired/") + exportName(form) + "_vs_direct/" + variantName(variant),
                   exportWriter(variant, form), directWriter(variant));
    }
  }
  // Standard quoting looks at every byte of a value; against the default form.
  for (const Variant variant : AllVariants) {
    registerPair(std::string("paired/standard_vs_export/") + variantName(variant),
                 standardExportWriter(variant), exportWriter(variant));
  }
  registerWriter("steps/joined-floor", joinedFloorWriter());
  registerPair("paired/export_vs_joined-floor/record/report", exportWriter(Variant::ReportPath),
               joinedFloorWriter());
  registerPair("paired/export-pieces_vs_pieces+heap/record/report",
               exportWriter(Variant::ReportPath, WriteForm::Pieces), piecesWriter(true));
  registerPair("paired/export_vs_csv_write_memory/record/report", exportWriter(Variant::ReportPath),
               libcsvMemoryWriter());
  registerPair("paired/export_vs_csv_fwrite_file/record/report", exportWriter(Variant::ReportPath),
               libcsvFileWriter());
}

// The export and the design steps must write what the direct writer writes,
// or the comparison means nothing.
bool exportsMatchDirectWriter() {
  for (const WriteForm form : BothForms) {
    for (const Variant variant : AllVariants) {
      const std::string difference = compareWithDirect(variant, form);
      if (!difference.empty()) {
        std::fprintf(stderr, "%s/%s: %s\n", exportName(form), variantName(variant),
                     difference.c_str());
        return false;
      }
    }
  }
  const std::string difference = compareStepsWithDirect();
  if (!difference.empty()) {
    std::fprintf(stderr, "steps/%s\n", difference.c_str());
    return false;
  }
  return true;
}

}  // namespace
}  // namespace sepfmt::bench

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  try {
    if (!sepfmt::bench::exportsMatchDirectWriter()) return 1;
    sepfmt::bench::registerAll();
    benchmark::AddCustomContext("rows", std::to_string(sepfmt::bench::benchTable().rowCount()));
    sepfmt::bench::OutputBuffer &buffer = sepfmt::bench::benchBuffer();
    sepfmt::bench::writeDirect(sepfmt::bench::benchTable(), sepfmt::bench::Variant::ReportPath,
                               buffer);
    benchmark::AddCustomContext("csv_bytes", std::to_string(buffer.size()));
    benchmark::RunSpecifiedBenchmarks();
  } catch (const std::exception &error) {
    std::fprintf(stderr, "sepfmt_bench: %s\n", error.what());
    return 1;
  }
  benchmark::Shutdown();
  return 0;
}
