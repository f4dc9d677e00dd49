#include "host/driver/chunk_workers.h"

#include <algorithm>
#include <system_error>

#include "host/core/thread_signals.h"
#include "host/driver/job_failure.h"
#include "host/driver/job_host.h"

namespace sepfmt::host {

namespace {

// The chunk as a job of its own; throws as the whole job would have at the
// first failure. A chunk after which the whole job fails is not ended. The record before it is
// processed with its output thrown away, so that the group levels still open and the first record
// of the job are those of the whole job.
void exportChunk(const EntryPoints &entryPoints, const FormatInstance &instance,
                 const HostReport &report, RecordChunk &chunk) {
  RpxInstance *const handle = instance.handle();
  JobHost host(report, chunk.output);
  const std::uint16_t started = entryPoints.startJob(handle, host.services());
  if (started != StatusOk) jobFailed(started, "RPXSTARTJOB", host);
  if (chunk.before) {
    host.seedSummaries(chunk.seed);
    host.beginRecord({&*chunk.before, 1}, chunk.beforeGroupsStarting);
    const std::uint16_t status = entryPoints.processRecord(handle, chunk.groupsStarting, 0);
    if (status != StatusOk) jobFailed(status, "RPXPROCESSRECORD", host);
    chunk.output.clear();
    host.restartNotes();
  }
  std::uint16_t groupsStarting = chunk.groupsStarting;
  for (std::size_t index = 0; index < chunk.count; ++index) {
    host.beginRecord(chunk.record(index), groupsStarting);
    const std::uint16_t closingFlag = chunk.closing && index + 1 == chunk.count ? 1 : 0;
    const std::uint16_t status =
        entryPoints.processRecord(handle, chunk.groupsEnded[index], closingFlag);
    if (status != StatusOk) jobFailed(status, "RPXPROCESSRECORD", host);
    groupsStarting = chunk.groupsEnded[index];
  }
  // The whole job fails after these records, before it would end.
  if (chunk.failureAfter) return;
  const std::uint16_t ended = entryPoints.endJob(handle);
  if (ended != StatusOk) jobFailed(ended, "RPXENDJOB", host);
  chunk.numberNotes = host.numberNotes();
}

}  // namespace

ChunkWorkers::ChunkWorkers(const EntryPoints &entryPoints, const FormatInstance &instance,
                           const InstanceCopier &copy, const HostReport &report, unsigned count)
    : entryPoints_(entryPoints),
      instance_(instance),
      copy_(copy),
      report_(report),
      count_(std::max(count, 1U)),
      copies_(count_) {}

ChunkWorkers::~ChunkWorkers() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  handed_.notify_all();
  for (std::thread &thread : threads_) thread.join();
  // Unloaded one after the other once no worker runs: a copy unloaded
  // while another one loads could be mapped where the other was.
  copies_.clear();
}

void ChunkWorkers::startWorker() {
  const SignalsHeldForNewThreads held;
  threads_.emplace_back(&ChunkWorkers::work, this, static_cast<unsigned>(threads_.size()));
}

void ChunkWorkers::hand(RecordChunk &chunk) {
  chunk.failure = nullptr;
  chunk.output.clear();
  if (onCallersThread_) return exportHere(chunk);
  bool anotherWorker = false;
  {
    const std::lock_guard lock(mutex_);
    waiting_.push_back(&chunk);
    anotherWorker = threads_.size() < count_ && waiting_.size() > available_;
    if (anotherWorker) {
      ++available_;
      ++starting_;
    }
  }
  handed_.notify_one();
  if (anotherWorker) {
    try {
      startWorker();
    } catch (const std::system_error &error) {
      const std::lock_guard lock(mutex_);
      --available_;
      --starting_;
      failedWorkers_ += count_ - static_cast<unsigned>(threads_.size());
      if (whyFailed_.empty()) whyFailed_ = std::string("cannot start a thread: ") + error.what();
      count_ = static_cast<unsigned>(threads_.size());
      if (threads_.empty()) {
        // No thread at all: the caller's thread exports this chunk and the
        // ones after it.
        onCallersThread_ = true;
        waiting_.clear();
      }
    }
    if (onCallersThread_) exportHere(chunk);
  }
}

void ChunkWorkers::exportHere(RecordChunk &chunk) {
  try {
    exportChunk(entryPoints_, instance_, report_, chunk);
  } catch (...) {
    chunk.failure = std::current_exception();
  }
  const std::lock_guard lock(mutex_);
  exported_.push_back(&chunk);
}

void ChunkWorkers::workerFailed(const std::string &why) {
  ++failedWorkers_;
  if (whyFailed_.empty()) whyFailed_ = why;
}

ChunkWorkers::Failures ChunkWorkers::failures() {
  std::unique_lock lock(mutex_);
  started_.wait(lock, [this] { return starting_ == 0; });
  return {failedWorkers_, whyFailed_};
}

void ChunkWorkers::workerStarted() {
  {
    const std::lock_guard lock(mutex_);
    --starting_;
  }
  started_.notify_all();
}

void ChunkWorkers::waitFor(const RecordChunk &chunk) {
  std::unique_lock lock(mutex_);
  for (;;) {
    const auto found = std::find(exported_.begin(), exported_.end(), &chunk);
    if (found != exported_.end()) {
      exported_.erase(found);
      return;
    }
    done_.wait(lock);
  }
}

void ChunkWorkers::work(unsigned index) {
  if (index == 0) {
    workerStarted();
    exportAll(entryPoints_, instance_);
    return;
  }
  std::unique_ptr<PluginCopy> &copy = copies_[index];
  std::string why;
  try {
    copy = copy_();
  } catch (const std::bad_alloc &) {
    why = "out of memory";
  } catch (const std::exception &error) {
    why = error.what();
  } catch (...) {
    why = "unknown failure";
  }
  if (!copy) {
    // No copy here: the other workers export the chunks.
    {
      const std::lock_guard lock(mutex_);
      --available_;
      workerFailed(why);
    }
    workerStarted();
    return;
  }
  workerStarted();
  exportAll(copy->entryPoints(), copy->instance());
}

void ChunkWorkers::exportAll(const EntryPoints &entryPoints, const FormatInstance &instance) {
  for (;;) {
    RecordChunk *chunk = nullptr;
    {
      std::unique_lock lock(mutex_);
      handed_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
      if (stopping_) return;
      chunk = waiting_.front();
      waiting_.pop_front();
      --available_;
    }
    try {
      exportChunk(entryPoints, instance, report_, *chunk);
    } catch (...) {
      chunk->failure = std::current_exception();
    }
    {
      const std::lock_guard lock(mutex_);
      exported_.push_back(chunk);
      ++available_;
    }
    done_.notify_all();
  }
}

}  // namespace sepfmt::host
