// The entry points that create, drive and release format instances. Each is
// a firewall: it tests what its contract names, finds the live instance
// behind the handle, calls in, and lets no exception out.
#include <new>

#include "boundary/catalogue.h"
#include "boundary/instance_registry.h"
#include "engine/export_format.h"
#include "formats/char_sep_format.h"
#include "formats/comma_tab_format.h"
#include "formats/free_format_options.h"
#include "platform/heap.h"
#include "sepfmt/rpx.h"

namespace {

using sepfmt::engine::ExportFormat;

// Runs `call` and turns an escaping exception into a status: a failed
// allocation is StatusNoMemory, and so is anything else, since the module
// has no other way to report it.
template <typename Call>
uint16_t guarded(Call call) noexcept {
  try {
    return call();
  } catch (...) {
    return StatusNoMemory;
  }
}

// A handle is used only when this module handed it out and it is still
// alive: a released or foreign pointer never reaches freed memory.
template <typename Call>
uint16_t forwardTo(RpxInstance *handle, Call call) noexcept {
  return guarded([&]() -> uint16_t {
    ExportFormat *instance = sepfmt::boundary::findInstance(handle);
    if (instance == nullptr) return StatusNullPointer;
    return call(*instance);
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
  return guarded([&]() -> uint16_t {
    if (instanceOut != nullptr) *instanceOut = nullptr;
    // Without both places there is nowhere to hand the instance out.
    if (report == nullptr || instanceOut == nullptr || fileTypesOut == nullptr) {
      return StatusNullPointer;
    }

    ExportFormat *instance = makeInstance(parentWindow, report, formatId);
    if (instance == nullptr) return StatusNoMemory;
    // Registered before its options are asked for, so that a registry without
    // room shows no dialog for an instance it could not hand out.
    if (!sepfmt::boundary::registerInstance(instance)) {
      sepfmt::platform::heapDelete(instance);
      return StatusNoMemory;
    }
    const uint16_t status = instance->applyOptions(options, formatId);
    if (status != StatusOk) {
      sepfmt::boundary::releaseInstance(instance);
      return status;
    }
    *instanceOut = reinterpret_cast<RpxInstance *>(instance);
    *fileTypesOut = sepfmt::boundary::fileTypesFor(formatId);
    return StatusOk;
  });
}

RPX_EXPORT uint16_t RPXTERMEXPORTFORMAT(RpxInstance *instance, uint16_t) {
  guarded([&]() -> uint16_t {
    sepfmt::boundary::releaseInstance(instance);
    return StatusOk;
  });
  return StatusOk;
}

RPX_EXPORT uint16_t RPXENCODEFORMATOPTIONS(RpxInstance *instance, const void **blockOut,
                                           uint16_t *sizeOut) {
  return forwardTo(instance,
                   [&](ExportFormat &format) { return format.encodeOptions(blockOut, sizeOut); });
}

RPX_EXPORT uint16_t RPXDECODEFORMATOPTIONS(RpxInstance *instance, void **recordOut) {
  return forwardTo(instance, [&](ExportFormat &format) { return format.decodeOptions(recordOut); });
}

RPX_EXPORT uint16_t RPXFREEFORMATOPTIONS(uint32_t formatId, void *record) {
  guarded([&]() -> uint16_t {
    sepfmt::formats::freeFormatOptions(formatId, record);
    return StatusOk;
  });
  return StatusOk;
}

RPX_EXPORT uint16_t RPXSTARTJOB(RpxInstance *instance, const JobServices *job) {
  return forwardTo(instance, [&](ExportFormat &format) { return format.startJob(job); });
}

RPX_EXPORT uint16_t RPXENDJOB(RpxInstance *instance) {
  return forwardTo(instance, [](ExportFormat &format) { return format.endJob(); });
}

RPX_EXPORT uint16_t RPXPROCESSRECORD(RpxInstance *instance, uint16_t groupsEnded,
                                     uint16_t closingFlag) {
  return forwardTo(instance, [&](ExportFormat &format) {
    return format.processRecord(groupsEnded, closingFlag);
  });
}

}  // extern "C"
