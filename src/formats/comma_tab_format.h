// The comma- and tab-separated formats (ids 0 and 1): the separator follows
// from the format id; the user chooses only the number and date options.
#pragma once

#include <cstdint>
#include <typeinfo>

#include "engine/export_format.h"

namespace sepfmt::formats {

class CommaTabFormat : public engine::ExportFormat {
 public:
  CommaTabFormat(std::uintptr_t parentWindow, const ReportDescription *report,
                 std::uint32_t formatId);
  ~CommaTabFormat() override;

  std::uint16_t applyOptions(const void *options, std::uint32_t formatId) override;
  std::uint16_t encodeOptions(const void **blockOut, std::uint16_t *sizeOut) override;
  std::uint16_t decodeOptions(void **recordOut) override;

  // The block that encodeOptions rewrites and hands out; it lives with the
  // instance. Its first 6 bytes are the plain block; the extension bits
  // follow only when its size says 8.
  CommaTabExtendedOptionBlock encodedOptions;

 protected:
  // A class derived from this one may replace a step of the walk.
  bool followsPlan() const override { return typeid(*this) == typeid(CommaTabFormat); }
};

}  // namespace sepfmt::formats
