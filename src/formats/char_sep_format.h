// The character-separated format (id 2 and every id outside the catalogue):
// the user also chooses the separator text and the quote text.
#pragma once

#include <cstdint>
#include <typeinfo>

#include "engine/export_format.h"

namespace sepfmt::formats {

class CharSepFormat : public engine::ExportFormat {
 public:
  CharSepFormat(std::uintptr_t parentWindow, const ReportDescription *report,
                std::uint32_t formatId);
  ~CharSepFormat() override;

  std::uint16_t applyOptions(const void *options, std::uint32_t formatId) override;
  std::uint16_t encodeOptions(const void **blockOut, std::uint16_t *sizeOut) override;
  std::uint16_t decodeOptions(void **recordOut) override;

  // Appended after the operations of ExportFormat. The setters keep at most
  // 16 characters of the text.
  virtual const char *getSeparator();
  virtual void setSeparator(const char *text);
  virtual const char *getQuote();
  virtual void setQuote(const char *text);

  // The block of the last encodeOptions, owned by the instance; null before
  // the first one and after a failed one.
  CharSepOptionBlock *lastEncodedOptions = nullptr;

 protected:
  // A class derived from this one may replace a step of the walk.
  bool followsPlan() const override { return typeid(*this) == typeid(CharSepFormat); }
};

}  // namespace sepfmt::formats
