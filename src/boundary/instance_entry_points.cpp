// The entry points that create, drive and release format instances. Each is
// a firewall: it refuses a call made from inside another entry point, tests
// what its contract names, finds the live instance behind the handle, calls
// in, and lets no exception out.
#include <new>

#include "boundary/boundary_state.h"
#include "boundary/catalogue.h"
#include "boundary/decoded_records.h"
#include "boundary/entry_guard.h"
#include "boundary/instance_registry.h"
#include "engine/export_format.h"
#include "formats/char_sep_format.h"
#include "formats/comma_tab_format.h"
#include "formats/free_format_options.h"
#include "platform/heap.h"
#include "sepfmt/rpx.h"

namespace {

namespace boundary = sepfmt::boundary;
using boundary::EntryGuard;
using boundary::LiveInstance;
using sepfmt::engine::ExportFormat;

// Runs `call` unless another entry point is running, and turns an escaping
// exception into a status: a failed allocation is StatusNoMemory, and so is
// anything else, since the module has no other way to report it.
template <typename Call>
uint16_t guarded(Call call) noexcept {
  const EntryGuard guard;
  if (!guard.entered()) return boundary::ReenteredStatus;
  try {
    return call();
  } catch (...) {
    return StatusNoMemory;
  }
}

// A handle is used only when this module handed it out and its instance is
// still alive: a released or foreign value never reaches any instance.
template <typename Call>
uint16_t forwardTo(RpxInstance *handle, Call call) noexcept {
  return guarded([&]() -> uint16_t {
    LiveInstance *live = boundary::findInstance(handle);
    if (live == nullptr) return StatusNullPointer;
    return call(*live);
  });
}

bool isCommaTab(uint32_t formatId) {
  return formatId == RPX_FORMAT_CSV || formatId == RPX_FORMAT_TSV;
}

ExportFormat *makeInstance(uintptr_t parentWindow, const ReportDescription *report,
                           uint32_t formatId) {
  namespace formats = sepfmt::formats;
  namespace platform = sepfmt::platform;
  if (isCommaTab(formatId)) {
    return platform::heapNew<formats::CommaTabFormat>(parentWindow, report, formatId);
  }
  return platform::heapNew<formats::CharSepFormat>(parentWindow, report, formatId);
}

}  // namespace

extern "C" {

RPX_EXPORT uint16_t RPXINITEXPORTFORMAT(uintptr_t parentWindow, const ReportDescription *report,
                                        uint32_t formatId, const void *options,
                                        RpxInstance **instanceOut,
                                        const FileTypeList **fileTypesOut) {
  if (instanceOut != nullptr) *instanceOut = nullptr;
  return guarded([&]() -> uint16_t {
    // Without both places there is nowhere to hand the instance out.
    if (report == nullptr || instanceOut == nullptr || fileTypesOut == nullptr) {
      return StatusNullPointer;
    }
    // An instance is made from the loaded texts (its quote, the separators).
    if (!boundary::boundaryState.initialized.textsLoaded) return StatusTextMissing;

    ExportFormat *instance = makeInstance(parentWindow, report, formatId);
    if (instance == nullptr) return StatusNoMemory;
    // Registered before its options are asked for, so that a registry without
    // room shows no dialog for an instance it could not hand out.
    RpxInstance *handle = boundary::registerInstance(instance);
    if (handle == nullptr) {
      sepfmt::platform::heapDelete(instance);
      return StatusNoMemory;
    }
    const uint16_t status = instance->applyOptions(options, formatId);
    if (status != StatusOk) {
      boundary::releaseInstance(handle);
      return status;
    }
    *instanceOut = handle;
    *fileTypesOut = boundary::fileTypesFor(formatId);
    return StatusOk;
  });
}

RPX_EXPORT uint16_t RPXTERMEXPORTFORMAT(RpxInstance *instance, uint16_t) {
  return guarded([&]() -> uint16_t {
    boundary::releaseInstance(instance);
    return StatusOk;
  });
}

RPX_EXPORT uint16_t RPXENCODEFORMATOPTIONS(RpxInstance *instance, const void **blockOut,
                                           uint16_t *sizeOut) {
  return forwardTo(instance, [&](LiveInstance &live) {
    return live.instance->encodeOptions(blockOut, sizeOut);
  });
}

// The record is noted before it is handed out; without room for the note it
// is released again and the host gets StatusNoMemory, as for the record itself.
RPX_EXPORT uint16_t RPXDECODEFORMATOPTIONS(RpxInstance *instance, void **recordOut) {
  return forwardTo(instance, [&](LiveInstance &live) -> uint16_t {
    void *record = nullptr;
    const uint16_t status = live.instance->decodeOptions(recordOut == nullptr ? nullptr : &record);
    if (status != StatusOk) return status;
    const sepfmt::formats::DecodedRecordBlocks blocks =
        sepfmt::formats::blocksOfDecodedRecord(live.instance->formatId, record);
    if (!boundary::rememberDecodedRecord(blocks)) {
      sepfmt::formats::releaseDecodedRecord(blocks);
      return StatusNoMemory;
    }
    *recordOut = record;
    return StatusOk;
  });
}

// Only a record this module handed out and the host has not given back is
// released, whole, for any format id of the catalogue; anything else is left
// alone. Either way the answer is StatusOk.
RPX_EXPORT uint16_t RPXFREEFORMATOPTIONS(uint32_t formatId, void *record) {
  return guarded([&]() -> uint16_t {
    if (formatId < RPX_FORMAT_COUNT) boundary::releaseDecodedRecord(record);
    return StatusOk;
  });
}

// A failed start leaves no job: the job's entry points refuse the instance
// until a start succeeds.
RPX_EXPORT uint16_t RPXSTARTJOB(RpxInstance *instance, const JobServices *job) {
  return forwardTo(instance, [&](LiveInstance &live) {
    live.jobRunning = false;
    const uint16_t status = live.instance->startJob(job);
    live.jobRunning = status == StatusOk;
    return status;
  });
}

// A failed end leaves the job running, as the instance keeps it.
RPX_EXPORT uint16_t RPXENDJOB(RpxInstance *instance) {
  return forwardTo(instance, [](LiveInstance &live) -> uint16_t {
    if (!live.jobRunning) return StatusNullPointer;
    const uint16_t status = live.instance->endJob();
    if (status == StatusOk) live.jobRunning = false;
    return status;
  });
}

RPX_EXPORT uint16_t RPXPROCESSRECORD(RpxInstance *instance, uint16_t groupsEnded,
                                     uint16_t closingFlag) {
  return forwardTo(instance, [&](LiveInstance &live) -> uint16_t {
    if (!live.jobRunning) return StatusNullPointer;
    return live.instance->processRecord(groupsEnded, closingFlag);
  });
}

}  // extern "C"
