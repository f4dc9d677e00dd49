// The format instance: what it was created with, its two format options, the
// section table of the current job, the job counters and the line state of
// the writers. Every step of a job down to the field and the cell is a
// virtual operation, called through the instance, so a derived class that
// replaces one step changes the traversal. The pieces of a field go to the
// job's output without a virtual call each.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/job_output.h"
#include "engine/line_texts.h"
#include "sepfmt/rpx.h"

namespace sepfmt::engine {

// Room of the separator and quote buffers: 16 characters and the NUL.
inline constexpr int TextBufferSize = RPX_SEPARATOR_MAX + 1;

struct GroupSectionPair {
  const SectionInfo *header;
  const SectionInfo *footer;
};

class ExportFormat {
 public:
  ExportFormat(std::uintptr_t parentWindow, const ReportDescription *report,
               std::uint32_t formatId);
  ExportFormat(const ExportFormat &) = delete;
  ExportFormat &operator=(const ExportFormat &) = delete;

  // Virtual operations, in the order of the virtual table.
  virtual ~ExportFormat();
  virtual std::uint16_t applyOptions(const void *options, std::uint32_t formatId) = 0;
  virtual void setSameNumberFormats(std::uint16_t value);
  virtual void setSameDateFormats(std::uint16_t value);
  virtual std::uint16_t getSameNumberFormats();
  virtual std::uint16_t getSameDateFormats();
  virtual std::uint16_t encodeOptions(const void **blockOut, std::uint16_t *sizeOut) = 0;
  virtual std::uint16_t decodeOptions(void **recordOut) = 0;
  virtual std::uint16_t writeCellRow(const CellRow *row, std::uint16_t columnCount);
  virtual std::uint16_t startJob(const JobServices *jobServices);
  virtual std::uint16_t endJob();
  virtual std::uint16_t processRecord(std::uint16_t groupsEnded, std::uint16_t closingFlag);
  virtual std::uint16_t buildSectionTable();
  virtual std::uint16_t processSection(const SectionInfo *section, std::uint16_t atBoundary);
  virtual std::uint16_t processSectionObjects(const SectionInfo *section);
  virtual std::uint16_t writeField(const FieldItem *field);
  // `reserved` holds the CellItem's words at offsets 6 (low half) and 8.
  virtual std::uint16_t writeCell(const FieldItem *field, std::uint32_t reserved,
                                  std::uintptr_t value);
  virtual std::uint16_t writeCellText(const FieldItem *field, const char *text, std::size_t length);
  virtual std::uint16_t writeEmptyField();

  // The parts of a value joined into a block of the module heap, without
  // their commas when `dropCommas` is set; the caller releases it. Pieces
  // written one by one need the value as one text.
  std::uint16_t joinFormattedText(const FormattedText *formattedText, bool dropCommas,
                                  char **textOut, std::size_t *lengthOut);

  // The text in front of the next field: the line start, or the separator.
  void pendLineStart() {
    pendingSeparator = lineStartPiece;
    pendingSeparatorLength = lineStartLength;
  }
  // The end of a line, each form of a length the compiler knows.
  std::uint16_t putLineEnd() {
    return lfLineEnds ? output.put(LfLineEnd.data(), LfLineEnd.size())
                      : output.put(LineEnd.data(), LineEnd.size());
  }
  void pendSeparator() {
    pendingSeparator = separator;
    pendingSeparatorLength = separatorLength;
  }

  // Instance fields. The instance owns only groupSections; report and job
  // are the host's.
  std::uintptr_t parentWindow;
  const ReportDescription *report;
  std::uint32_t formatId;
  const JobServices *job = nullptr;
  const SectionInfo *headerSection = nullptr;
  const SectionInfo *detailSection = nullptr;
  const SectionInfo *closingSection = nullptr;
  const SectionInfo *footerSection = nullptr;
  const SectionInfo *leadingSection = nullptr;
  const SectionInfo *trailingSection = nullptr;
  std::uint16_t groupCount = 0;
  std::uint16_t openGroupCount = 0;
  GroupSectionPair *groupSections = nullptr;
  std::uint32_t recordCount = 0;
  std::uint16_t lineHasText = 0;
  std::uint16_t sameNumberFormats = 0;
  std::uint16_t sameDateFormats = 0;
  // Option extension bits (RPX_OPTION_...); none gives the plain output.
  std::uint16_t extensions = 0;
  std::uint16_t detailsHidden = 0;
  const char *pendingSeparator = nullptr;
  char separator[TextBufferSize];
  char quote[TextBufferSize];

  // The job's output and the framing texts measured at its start.
  JobOutput output;
  std::size_t pendingSeparatorLength = 0;
  const char *lineStartPiece = nullptr;
  std::size_t lineStartLength = 0;
  std::size_t separatorLength = 0;
  std::size_t quoteLength = 0;
  // Taken from `extensions` at the job's start: the bits that change how
  // values are written, whether a double-byte character of the code page is
  // stepped over whole when the quote text is looked for, and whether lines
  // end with LF alone.
  std::uint16_t readerForms = 0;
  bool textByCharacter = false;
  bool lfLineEnds = false;

 private:
  // One record's sections, before its bytes are handed over.
  std::uint16_t writeRecord(std::uint16_t groupsEnded, std::uint16_t closingFlag);
};

}  // namespace sepfmt::engine
