#include "host/driver/parallel_export.h"

#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>

#include "host/core/thread_signals.h"
#include "host/driver/chunk_export.h"
#include "host/driver/group_order_warning.h"
#include "host/driver/range_pass.h"
#include "host/sources/postgres_source.h"

namespace sepfmt::host {

namespace {

// Ranges a worker holds at once: one it works on, one whose output waits
// for the ranges before it to be written.
constexpr std::size_t RangesPerWorker = 2;

// What the records up to and with a range leave for the ranges after it.
struct Chain {
  explicit Chain(const HostReport &report) : after(report), beforeLast(report) {}
  Summaries after;       // the summaries after them
  Summaries beforeLast;  // the summaries before the last of them
  std::uint16_t lastGroupsStarting = 0;
  unsigned long long records = 0;
  std::exception_ptr ended;  // the export ends in or before the range
};

// What a range published, for the ranges beside it.
struct Entry {
  unsigned epoch = 0;
  bool read = false;
  std::size_t count = 0;
  bool end = false;
  std::exception_ptr failure;
  std::shared_ptr<const Record> first;
  std::shared_ptr<const Record> last;  // the last record up to and with it
  std::optional<Chain> chain;
  RangeSlot *done = nullptr;  // exported, to be written
};

class FusedExport {
 public:
  FusedExport(const EntryPoints &entryPoints, const FormatInstance &instance,
              const InstanceCopier &copy, const HostReport &report, RangeSupply &supply,
              OutputSink &sink, unsigned workers, const ProgressListener &progress)
      : entryPoints_(entryPoints),
        instance_(instance),
        copy_(copy),
        report_(report),
        supply_(supply),
        sink_(sink),
        workers_(std::max(workers, 1U)),
        progress_(progress),
        summarized_(!Summaries(report).empty()),
        groupOrder_(report.model()),
        copies_(workers_),
        slots_(workers_),
        waiters_(workers_) {
    for (unsigned worker = 0; worker < workers_; ++worker) {
      for (auto &slot : slots_[worker]) {
        slot = std::make_unique<RangeSlot>(report);
        slot->owner = worker;
      }
    }
  }
  ~FusedExport() { stop(); }
  FusedExport(const FusedExport &) = delete;
  FusedExport &operator=(const FusedExport &) = delete;

  unsigned long long run();
  const GroupOrderWarning &groupOrder() const { return groupOrder_; }
  const NumberNotes &numberNotes() const { return numberNotes_; }
  unsigned failedWorkers() const { return failedWorkers_; }
  const std::string &whyFailed() const { return whyFailed_; }

 private:
  void stop();
  void thread(unsigned worker);
  void work(unsigned worker, const EntryPoints &entryPoints, const FormatInstance &instance);
  // Waits for a slot of `worker` that no range holds, other than `besides`;
  // null when the export stops.
  RangeSlot *freeSlot(unsigned worker, const RangeSlot *besides);
  // Takes a range into `slot` (only `want`, when given) and publishes it.
  bool take(RangeSlot &slot, std::size_t want = RangeSupply::NoIndex);
  void publishRead(RangeSlot &slot);
  // Under the lock: the entry of `index` as the range there now has it;
  // throws RangeDropped when `slot` was made void.
  Entry *entryOf(std::size_t index, const RangeSlot &slot, std::unique_lock<std::mutex> &lock);
  void process(unsigned worker, RangeSlot &slot, RangeSlot *&taken, const EntryPoints &entryPoints,
               const FormatInstance &instance);
  bool recordAfter(unsigned worker, RangeSlot &slot, RangeSlot *&taken, Record &record);
  Chain chainAfter(const Chain &before, const RangeSlot &slot) const;
  void finish(RangeSlot &slot);
  void writeInOrder(std::unique_lock<std::mutex> &lock);
  void write(RangeSlot &slot);
  void release(RangeSlot &slot);

  const EntryPoints &entryPoints_;
  const FormatInstance &instance_;
  const InstanceCopier &copy_;
  const HostReport &report_;
  RangeSupply &supply_;
  OutputSink &sink_;
  unsigned workers_;
  const ProgressListener &progress_;

  bool summarized_;  // the report has summary fields

  // A worker waits for the entry of one index (read, or its chain), or
  // with NoEntry for a slot of its own, a void or the end; it is woken for
  // that alone, or by wakeAll.
  static constexpr std::size_t NoEntry = static_cast<std::size_t>(-1);
  struct Waiter {
    std::condition_variable wake;
    std::size_t index = NoEntry;
    bool waiting = false;
  };
  // Under the lock.
  void waitAs(unsigned worker, std::size_t index, std::unique_lock<std::mutex> &lock);
  void wakeFor(std::size_t index);
  void wakeWorker(unsigned worker);
  void wakeAll();

  std::mutex mutex_;
  std::map<std::size_t, Entry> entries_;
  std::size_t nextWritten_ = 0;
  bool writing_ = false;
  bool stopping_ = false;
  std::exception_ptr failure_;  // the export's, in record order
  unsigned long long count_ = 0;
  GroupOrderWarning groupOrder_;  // the writer's
  NumberNotes numberNotes_;
  unsigned failedWorkers_ = 0;
  std::string whyFailed_;

  std::vector<std::unique_ptr<PluginCopy>> copies_;  // per worker
  std::vector<std::array<std::unique_ptr<RangeSlot>, RangesPerWorker>> slots_;
  std::vector<Waiter> waiters_;  // per worker
  std::vector<std::thread> threads_;
};

void FusedExport::waitAs(unsigned worker, std::size_t index, std::unique_lock<std::mutex> &lock) {
  Waiter &waiter = waiters_[worker];
  waiter.index = index;
  waiter.waiting = true;
  waiter.wake.wait(lock);
  waiter.waiting = false;
}

void FusedExport::wakeFor(std::size_t index) {
  for (Waiter &waiter : waiters_)
    if (waiter.waiting && waiter.index == index) waiter.wake.notify_one();
}

void FusedExport::wakeWorker(unsigned worker) {
  if (waiters_[worker].waiting) waiters_[worker].wake.notify_one();
}

void FusedExport::wakeAll() {
  for (Waiter &waiter : waiters_)
    if (waiter.waiting) waiter.wake.notify_one();
}

void FusedExport::stop() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
    wakeAll();
  }
  for (std::thread &thread : threads_) thread.join();
  threads_.clear();
  // Unloaded one after the other once no worker runs: a copy unloaded
  // while another one loads could be mapped where the other was.
  copies_.clear();
}

unsigned long long FusedExport::run() {
  {
    // Worker threads take no signal: they go to the caller's thread.
    const SignalsHeldForNewThreads held;
    for (unsigned worker = 1; worker < workers_; ++worker) {
      try {
        threads_.emplace_back(&FusedExport::thread, this, worker);
      } catch (const std::system_error &error) {
        failedWorkers_ = workers_ - worker;
        whyFailed_ = std::string("cannot start a thread: ") + error.what();
        break;
      }
    }
  }
  work(0, entryPoints_, instance_);
  stop();
  if (failure_) std::rethrow_exception(failure_);
  return count_;
}

void FusedExport::thread(unsigned worker) {
  // A worker writes ranges to the output: it takes the signals its own
  // writes raise (a closed pipe, a file past its size limit), which end
  // the process as they would on the caller's thread.
  takeSignalsOnThisThread({SIGPIPE, SIGXFSZ});
  std::string why;
  try {
    copies_[worker] = copy_();
  } catch (const std::bad_alloc &) {
    why = "out of memory";
  } catch (const std::exception &error) {
    why = error.what();
  } catch (...) {
    why = "unknown failure";
  }
  if (!copies_[worker]) {
    // No copy here: the other workers export the ranges.
    const std::lock_guard lock(mutex_);
    ++failedWorkers_;
    if (whyFailed_.empty()) whyFailed_ = why;
    return;
  }
  work(worker, copies_[worker]->entryPoints(), copies_[worker]->instance());
}

RangeSlot *FusedExport::freeSlot(unsigned worker, const RangeSlot *besides) {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (stopping_) return nullptr;
    for (auto &slot : slots_[worker]) {
      if (slot.get() != besides && !slot->inUse) {
        slot->inUse = true;
        return slot.get();
      }
    }
    waitAs(worker, NoEntry, lock);
  }
}

void FusedExport::release(RangeSlot &slot) {
  const std::lock_guard lock(mutex_);
  slot.inUse = false;
  wakeWorker(slot.owner);
}

bool FusedExport::take(RangeSlot &slot, std::size_t want) {
  try {
    const unsigned epoch = supply_.epoch();
    const bool took = supply_.take(slot.read, want);
    if (took) publishRead(slot);
    if (supply_.epoch() != epoch) {
      // Taking made ranges void: their workers look again.
      const std::lock_guard lock(mutex_);
      wakeAll();
    }
    return took;
  } catch (...) {
    // The supply itself failed (the data file cannot be opened again):
    // the export fails here.
    const std::lock_guard lock(mutex_);
    if (!failure_) failure_ = std::current_exception();
    stopping_ = true;
    wakeAll();
    return false;
  }
}

Entry *FusedExport::entryOf(std::size_t index, const RangeSlot &slot,
                            std::unique_lock<std::mutex> &lock) {
  for (;;) {
    if (stopping_ || !supply_.current(slot.read)) throw RangeDropped{};
    const auto found = entries_.find(index);
    if (found != entries_.end() && found->second.read &&
        supply_.current(index, found->second.epoch))
      return &found->second;
    waitAs(slot.owner, index, lock);
  }
}

void FusedExport::publishRead(RangeSlot &slot) {
  const RangeRead &read = slot.read;
  Entry entry;
  entry.epoch = read.epoch;
  entry.read = true;
  entry.count = read.count;
  entry.end = read.end;
  entry.failure = read.failure;
  if (read.count > 0) {
    entry.first = std::make_shared<const Record>((*read.records)[0]);
    entry.last = std::make_shared<const Record>((*read.records)[read.count - 1]);
  }
  std::unique_lock lock(mutex_);
  if (read.count == 0 && read.index > 0) {
    // The last record up to here is the one before.
    try {
      entry.last = entryOf(read.index - 1, slot, lock)->last;
    } catch (const RangeDropped &) {
      return;
    }
  }
  if (!supply_.current(read)) return;
  entries_[read.index] = std::move(entry);
  wakeFor(read.index);
}

bool FusedExport::recordAfter(unsigned worker, RangeSlot &slot, RangeSlot *&taken, Record &record) {
  for (std::size_t index = slot.read.index + 1;; ++index) {
    bool tried = false;  // to read the range here
    std::unique_lock lock(mutex_);
    for (;;) {
      if (stopping_ || !supply_.current(slot.read)) throw RangeDropped{};
      const auto found = entries_.find(index);
      if (found != entries_.end() && found->second.read &&
          supply_.current(index, found->second.epoch))
        break;
      // The range is read here when no worker has taken it yet, and this
      // one has a slot free: a worker never waits for a range no one reads.
      RangeSlot *other = nullptr;
      if (!tried && taken == nullptr)
        for (auto &free : slots_[worker])
          if (free.get() != &slot && !free->inUse) other = free.get();
      if (other == nullptr) {
        waitAs(worker, index, lock);
        continue;
      }
      other->inUse = true;
      tried = true;
      lock.unlock();
      if (take(*other, index)) {
        taken = other;
      } else {
        release(*other);
      }
      lock.lock();
    }
    const Entry &entry = entries_.find(index)->second;
    if (entry.count > 0) {
      record = *entry.first;
      return true;
    }
    if (entry.failure) std::rethrow_exception(entry.failure);
    if (entry.end) return false;
  }
}

Chain FusedExport::chainAfter(const Chain &before, const RangeSlot &slot) const {
  if (before.ended) return before;
  const RecordChunk &chunk = slot.chunk;
  Chain chain(before);
  if (slot.endedBefore) {
    chain.ended = slot.endedBefore;
    return chain;
  }
  if (chunk.failureAfter) {
    chain.ended = chunk.failureAfter;
    return chain;
  }
  if (chunk.count == 0) return chain;
  const std::size_t last = chunk.count - 1;
  chain.records += chunk.count;
  chain.lastGroupsStarting = last == 0 ? chunk.groupsStarting : chunk.groupsEnded[last - 1];
  if (!before.after.empty()) {
    try {
      chain.beforeLast = before.after;
      chain.beforeLast.append(slot.part);
      chain.after = chain.beforeLast;
      chain.after.add(chunk.record(last), chain.lastGroupsStarting);
    } catch (...) {
      // A sum leaves the range of a number within this range: its export
      // fails at the record where it does.
      chain.ended = std::current_exception();
    }
  }
  return chain;
}

void FusedExport::process(unsigned worker, RangeSlot &slot, RangeSlot *&taken,
                          const EntryPoints &entryPoints, const FormatInstance &instance) {
  const std::size_t index = slot.read.index;
  slot.before.reset();
  if (index > 0) {
    std::unique_lock lock(mutex_);
    const Entry &previous = *entryOf(index - 1, slot, lock);
    if (previous.last) slot.before = *previous.last;
  }
  const RecordAfter after = [&](Record &record) {
    return recordAfter(worker, slot, taken, record);
  };
  findGroupBoundaries(report_.model(), slot, after);
  if (summarized_) summarizeRange(report_, slot);

  Chain chain(report_);
  {
    std::unique_lock lock(mutex_);
    const Chain initial(report_);
    const Chain &before = index == 0 ? initial : *[&] {
      for (;;) {
        Entry &previous = *entryOf(index - 1, slot, lock);
        if (previous.chain) return &*previous.chain;
        waitAs(slot.owner, index - 1, lock);
      }
    }();
    RecordChunk &chunk = slot.chunk;
    chunk.beforeGroupsStarting = before.lastGroupsStarting;
    chunk.seed = before.beforeLast;
    slot.firstNumber = before.records + 1;
    if (before.ended) slot.endedBefore = before.ended;
    chain = chainAfter(before, slot);
    Entry &own = *entryOf(index, slot, lock);
    own.chain = std::move(chain);
    wakeFor(index);
  }

  RecordChunk &chunk = slot.chunk;
  chunk.output.clear();
  chunk.failure = nullptr;
  chunk.numberNotes = NumberNotes{};
  chunk.before = slot.before;
  chunk.progress = slot.read.progress;
  if (slot.exports && !slot.endedBefore) {
    try {
      exportChunk(entryPoints, instance, report_, chunk);
    } catch (...) {
      chunk.failure = std::current_exception();
    }
  }
  finish(slot);
}

void FusedExport::finish(RangeSlot &slot) {
  std::unique_lock lock(mutex_);
  Entry *own = nullptr;
  try {
    own = entryOf(slot.read.index, slot, lock);
  } catch (const RangeDropped &) {
    slot.inUse = false;
    return;
  }
  own->done = &slot;
  writeInOrder(lock);
}

void FusedExport::writeInOrder(std::unique_lock<std::mutex> &lock) {
  if (writing_) return;
  writing_ = true;
  for (;;) {
    const auto found = entries_.find(nextWritten_);
    if (stopping_ || found == entries_.end() || found->second.done == nullptr ||
        !supply_.current(nextWritten_, found->second.epoch))
      break;
    RangeSlot &slot = *found->second.done;
    lock.unlock();
    bool last = false;
    std::exception_ptr failed;
    try {
      write(slot);
      last = slot.read.end || slot.chunk.failureAfter;
    } catch (...) {
      failed = std::current_exception();
    }
    lock.lock();
    slot.inUse = false;
    wakeWorker(slot.owner);
    if (nextWritten_ > 0) entries_.erase(nextWritten_ - 1);
    ++nextWritten_;
    if (failed || last) {
      if (failed && !failure_) failure_ = failed;
      stopping_ = true;
      wakeAll();
    }
  }
  writing_ = false;
}

void FusedExport::write(RangeSlot &slot) {
  const RecordChunk &chunk = slot.chunk;
  if (slot.endedBefore) std::rethrow_exception(slot.endedBefore);
  if (slot.exports) {
    const std::string_view bytes = chunk.output.contents();
    if (sink_.writeWhole(bytes.data(), bytes.size()) != bytes.size()) {
      if (sink_.failure()) throw *sink_.failure();
      fail(ErrorKind::Output, "the output took fewer bytes than it was given");
    }
    if (!report_.model().groups.empty()) {
      std::uint16_t groupsStarting = chunk.groupsStarting;
      for (std::size_t index = 0; index < chunk.count; ++index) {
        groupOrder_.check(chunk.records[index], groupsStarting, slot.firstNumber + index);
        groupsStarting = chunk.groupsEnded[index];
      }
    }
    if (chunk.failure) std::rethrow_exception(chunk.failure);
  }
  if (chunk.failureAfter) std::rethrow_exception(chunk.failureAfter);
  numberNotes_.add(chunk.numberNotes, count_);
  count_ += chunk.count;
  if (progress_ && chunk.count > 0) progress_(count_, chunk.progress);
}

void FusedExport::work(unsigned worker, const EntryPoints &entryPoints,
                       const FormatInstance &instance) {
  RangeSlot *taken = nullptr;  // read ahead, to be worked on next
  for (;;) {
    RangeSlot *slot = taken;
    taken = nullptr;
    if (slot == nullptr) {
      const unsigned epoch = supply_.epoch();
      slot = freeSlot(worker, nullptr);
      if (slot == nullptr) return;
      if (!take(*slot)) {
        // Every range is handed out: this worker waits for the end, or for
        // a void that hands out more.
        std::unique_lock lock(mutex_);
        slot->inUse = false;
        while (!stopping_ && supply_.epoch() == epoch) waitAs(worker, NoEntry, lock);
        if (stopping_) return;
        continue;
      }
    }
    try {
      process(worker, *slot, taken, entryPoints, instance);
    } catch (const RangeDropped &) {
      release(*slot);
      if (taken != nullptr && !supply_.current(taken->read)) {
        release(*taken);
        taken = nullptr;
      }
    }
  }
}

}  // namespace

std::unique_ptr<RangeSupply> openRangeSupply(const ReportModel &report, std::size_t pieceBytes,
                                             std::size_t chunkRecords, std::size_t leastKeyRanges) {
  // A pipe, or a file of one range, is read as one source. (Looked at
  // without opening it: a pipe's bytes are read once.)
  struct stat info {};
  const bool inBytes =
      (report.data.source == DataSource::Csv || report.data.source == DataSource::JsonLines) &&
      stat(report.data.path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
      info.st_size > static_cast<long long>(pieceBytes);
  if (report.data.source == DataSource::Postgres && !report.data.key.empty()) {
    PostgresReading reading = openPostgresReading(
        report, chunkRecords != 0 ? chunkRecords : DefaultKeyRangeRows, leastKeyRanges);
    if (reading.ranges) return std::make_unique<RangeSupply>(std::move(reading.ranges));
    return std::make_unique<RangeSupply>(std::move(reading.whole),
                                         chunkRecords != 0 ? chunkRecords : DefaultChunkRecords);
  }
  if (!inBytes)
    return std::make_unique<RangeSupply>(openRecordSource(report),
                                         chunkRecords != 0 ? chunkRecords : DefaultChunkRecords);
  return std::make_unique<RangeSupply>(openDataFileReaders(report), report.data.path, pieceBytes,
                                       chunkRecords);
}

unsigned long long runParallelExportJob(const EntryPoints &entryPoints,
                                        const FormatInstance &instance, const InstanceCopier &copy,
                                        const HostReport &report, RangeSupply &supply,
                                        OutputSink &sink, const ParallelJob &job,
                                        const ProgressListener &progress,
                                        const WarningListener &warn) {
  FusedExport fused(entryPoints, instance, copy, report, supply, sink, job.workers, progress);
  const unsigned long long count = fused.run();
  if (fused.failedWorkers() > 0 && warn)
    warn(JobWarning::FewerJobs, std::to_string(fused.failedWorkers()) + " of the " +
                                    std::to_string(job.workers) + " jobs could not start (" +
                                    fused.whyFailed() + "); " +
                                    (fused.failedWorkers() + 1 < job.workers
                                         ? "the others exported their share"
                                         : "the command's own thread exported the records"));
  fused.groupOrder().report(warn);
  warnOfNumbers(fused.numberNotes(), warn);
  return count;
}

}  // namespace sepfmt::host
