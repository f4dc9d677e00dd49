// The workers of a parallel job: each takes the next chunk handed in,
// exports it with its own instance and marks it done. The first worker
// uses the caller's instance; each other one makes a copy when it starts,
// and takes no part when it cannot (nor when its thread cannot start; with
// no thread at all, the caller's thread exports the chunks). Workers take no signal: they
// go to the caller's thread.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/driver/parallel_export.h"
#include "host/driver/record_chunk.h"

namespace sepfmt::host {

class ChunkWorkers {
 public:
  ChunkWorkers(const EntryPoints &entryPoints, const FormatInstance &instance,
               const InstanceCopier &copy, const HostReport &report, unsigned count);
  // Stops the workers after the chunks they are exporting, and waits.
  ~ChunkWorkers();
  ChunkWorkers(const ChunkWorkers &) = delete;
  ChunkWorkers &operator=(const ChunkWorkers &) = delete;

  // Hands a chunk in; a worker is started for it when every one started is
  // busy and fewer run than asked, so that an export that one worker keeps
  // up with loads no copy.
  void hand(RecordChunk &chunk);
  // Waits until `chunk` is exported.
  void waitFor(const RecordChunk &chunk);
  // Workers that were to start and could not (no thread, no copy), and
  // why the first of them could not; waits for the workers still making
  // their copies.
  struct Failures {
    unsigned count = 0;
    std::string why;
  };
  Failures failures();

 private:
  void work(unsigned index);  // a worker thread
  void exportAll(const EntryPoints &entryPoints, const FormatInstance &instance);
  void startWorker();
  // With no worker thread: exports the chunk on the caller's.
  void exportHere(RecordChunk &chunk);
  // Under the lock.
  void workerFailed(const std::string &why);
  // A worker has its instance, or failed to get one.
  void workerStarted();

  const EntryPoints &entryPoints_;
  const FormatInstance &instance_;
  const InstanceCopier &copy_;
  const HostReport &report_;
  unsigned count_;
  std::vector<std::unique_ptr<PluginCopy>> copies_;  // per worker; its own slot each
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable handed_;   // a chunk to export, or stop
  std::condition_variable done_;     // a chunk is exported
  std::condition_variable started_;  // a worker has its instance, or has none
  std::deque<RecordChunk *> waiting_;
  std::vector<const RecordChunk *> exported_;  // done and not yet waited for
  std::size_t available_ = 0;                  // workers started and not exporting
  bool stopping_ = false;
  bool onCallersThread_ = false;  // no worker thread could start
  unsigned starting_ = 0;         // workers asked for that have no instance yet, nor failed
  unsigned failedWorkers_ = 0;
  std::string whyFailed_;
};

}  // namespace sepfmt::host
