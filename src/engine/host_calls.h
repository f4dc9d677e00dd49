// The job's callbacks as the engine calls them. Every callback is a required
// member of JobServices: a null one answers StatusNullPointer where it is
// first needed, the same as any other missing member of a host record.
#pragma once

#include <cstdint>

#include "sepfmt/rpx.h"

namespace sepfmt::engine::hostcall {

inline std::uint16_t getReportText(const JobServices *job, const FieldItem *field,
                                   const FormattedText **textOut) {
  if (job->getReportText == nullptr) return StatusNullPointer;
  std::uint16_t extra = 0;
  return job->getReportText(job->hostContext, field, textOut, &extra);
}

inline std::uint16_t getFieldValue(const JobServices *job, const FieldItem *field,
                                   std::uintptr_t *valueOut) {
  if (job->getFieldValue == nullptr) return StatusNullPointer;
  std::uint16_t extra = 0;
  return job->getFieldValue(job->hostContext, field, valueOut, &extra);
}

inline std::uint16_t formatValue(const JobServices *job, const FieldItem *field, const void *spec,
                                 std::uintptr_t value, const FormattedText **textOut) {
  constexpr std::uint16_t Reserved = 0;
  if (job->formatValue == nullptr) return StatusNullPointer;
  return job->formatValue(job->hostContext, field, spec, Reserved, value, textOut);
}

inline std::uint16_t getCellList(const JobServices *job, const CellList **listOut) {
  if (job->getCellList == nullptr) return StatusNullPointer;
  return job->getCellList(job->hostContext, listOut);
}

inline std::uint16_t writeOutput(const JobServices *job, std::uint32_t length,
                                 std::uint16_t *writtenOut, const char *data) {
  if (job->writeOutput == nullptr) return StatusNullPointer;
  return job->writeOutput(job->hostContext, length, writtenOut, data);
}

}  // namespace sepfmt::engine::hostcall
