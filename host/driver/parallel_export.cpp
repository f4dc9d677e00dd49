#include "host/driver/parallel_export.h"

#include "host/driver/chunk_cutter.h"
#include "host/driver/chunk_workers.h"

namespace sepfmt::host {

namespace {

// Chunks cut ahead of the one being written, per worker: one being
// exported and one waiting, so that no worker waits for the cutter.
constexpr std::size_t ChunksPerWorker = 2;

void writeChunk(const RecordChunk &chunk, OutputSink &sink) {
  const std::string_view bytes = chunk.output.contents();
  if (sink.write(bytes.data(), bytes.size()) == bytes.size()) return;
  if (sink.failure()) throw *sink.failure();
  fail(ErrorKind::Output, "the output took fewer bytes than it was given");
}

}  // namespace

unsigned long long runParallelExportJob(const EntryPoints &entryPoints,
                                        const FormatInstance &instance, const InstanceCopier &copy,
                                        const HostReport &report, RecordSource &source,
                                        OutputSink &sink, const ParallelJob &job,
                                        const ProgressListener &progress,
                                        const WarningListener &warn) {
  ChunkCutter cutter(report, source, job.chunkRecords);
  std::vector<std::unique_ptr<RecordChunk>> chunks;
  for (std::size_t i = 0; i < ChunksPerWorker * std::max(job.workers, 1U); ++i)
    chunks.push_back(std::make_unique<RecordChunk>(report));
  // Declared after the chunks: the workers stop before the chunks go.
  ChunkWorkers workers(entryPoints, instance, copy, report, job.workers);

  unsigned long long count = 0;
  NumberNotes numberNotes;
  std::size_t nextCut = 0;
  std::size_t nextWritten = 0;
  std::size_t handedIn = 0;  // cut and not yet written
  for (;;) {
    while (!cutter.finished() && handedIn < chunks.size()) {
      RecordChunk &chunk = *chunks[nextCut];
      cutter.cut(chunk);
      workers.hand(chunk);
      nextCut = (nextCut + 1) % chunks.size();
      ++handedIn;
    }
    if (handedIn == 0) break;
    RecordChunk &chunk = *chunks[nextWritten];
    workers.waitFor(chunk);
    writeChunk(chunk, sink);
    if (chunk.failure) std::rethrow_exception(chunk.failure);
    if (chunk.failureAfter) std::rethrow_exception(chunk.failureAfter);
    numberNotes.add(chunk.numberNotes, count);
    count += chunk.count;
    if (progress) progress(count, chunk.progress);
    nextWritten = (nextWritten + 1) % chunks.size();
    --handedIn;
  }
  if (const ChunkWorkers::Failures failed = workers.failures(); failed.count > 0 && warn)
    warn(JobWarning::FewerJobs,
         std::to_string(failed.count) + " of the " + std::to_string(job.workers) +
             " jobs could not start (" + failed.why + "); " +
             (failed.count < job.workers ? "the others exported their share"
                                         : "the command's own thread exported the records"));
  cutter.groupOrder().report(warn);
  warnOfNumbers(numberNotes, warn);
  return count;
}

}  // namespace sepfmt::host
