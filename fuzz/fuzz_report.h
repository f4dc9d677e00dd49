// A report tree decoded from fuzz bytes: the ReportDescription with its
// sections, objects and fields, the texts the host answers for each field and
// value, and the cell grids of grid mode. First a sound report is decoded,
// then a list of breakages makes it inconsistent in the ways a host record
// can be: null entries and members, counts without arrays, kinds, levels and
// counts of any value, arrays many times longer, texts too long to write.
//
// Every array has exactly as many entries as its count says and every text
// exactly its bytes and the NUL, so a read past either is an overflow that
// AddressSanitizer sees.
//
// Layout of the bytes (all reads past the end give 0; see fuzz/README of the
// corpus in docs/reliability.md):
//   shape, [mode], groupCount, sectionPlan, sections..., cell lists...,
//   breakage count, breakages...
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "byte_reader.h"
#include "sepfmt/rpx.h"

namespace sepfmt::fuzz {

class FuzzReport {
 public:
  explicit FuzzReport(ByteReader &in);
  FuzzReport(const FuzzReport &) = delete;
  FuzzReport &operator=(const FuzzReport &) = delete;

  const ReportDescription *report() const { return &report_; }

  // What the host answers. A field or value it does not know yields null.
  bool knowsSection(const SectionInfo *section) const { return sectionSet_.count(section) != 0; }
  bool knowsField(const FieldItem *field) const { return answers_.count(field) != 0; }
  bool knowsValue(std::uintptr_t value) const;
  // Null when the host answers 0 without a text.
  const FormattedText *reportTextOf(const FieldItem *field) const;
  std::uintptr_t valueOf(const FieldItem *field) const;
  const FormattedText *formattedTextOf(std::uintptr_t value) const;
  // The list for the nth getCellList call of a job (0 = first); the lists
  // repeat in turn; null when the grid has none or the entry is null.
  const CellList *cellListFor(std::size_t call) const;
  // Whether some text is too long for one write (more than 65,535 bytes).
  bool hasOverlongText() const { return hasOverlongText_; }

 private:
  struct FieldAnswers {
    const FormattedText *reportText;  // null: answered 0 without a text
    std::uintptr_t value;
  };
  struct ValueSlot {
    const FormattedText *text;  // null: answered 0 without a text
  };

  void decodeSection(ByteReader &in, std::uint16_t kind, std::uint16_t number);
  void decodeObject(ByteReader &in, std::vector<const ReportObject *> &objects);
  FieldItem *decodeField(ByteReader &in);
  void decodeCellLists(ByteReader &in);
  void applyBreakage(ByteReader &in);

  const FormattedText *decodeText(ByteReader &in, std::uint8_t partMask);
  const char *keepText(const std::string &bytes);
  std::uintptr_t makeValue(const FormattedText *text);
  template <typename T>
  const T *const *keepArray(const std::vector<const T *> &entries);

  ReportDescription report_{};
  std::vector<SectionInfo *> sections_;
  std::vector<ReportObject *> objects_;
  std::vector<FieldItem *> fields_;
  std::vector<CellList *> lists_;
  std::vector<CellRow *> rows_;
  std::vector<CellItem *> cells_;
  std::vector<const CellList *> cellListOrder_;

  std::set<const SectionInfo *> sectionSet_;
  std::unordered_map<const FieldItem *, FieldAnswers> answers_;
  std::deque<ValueSlot> values_;
  bool hasOverlongText_ = false;

  // Storage of every record, array and text above.
  std::deque<SectionInfo> sectionStore_;
  std::deque<AreaInfo> areaStore_;
  std::deque<SectionDisplay> displayStore_;
  std::deque<ReportObject> objectStore_;
  std::deque<FieldItem> fieldStore_;
  std::deque<ValueInfo> valueInfoStore_;
  std::deque<FormattedText> textStore_;
  std::deque<CellList> listStore_;
  std::deque<CellRow> rowStore_;
  std::deque<CellItem> cellStore_;
  std::deque<std::unique_ptr<char[]>> byteStore_;
  std::deque<std::unique_ptr<const void *[]>> arrayStore_;
  unsigned char opaque_[4] = {};  // what auxData and formatSpec point at
};

}  // namespace sepfmt::fuzz
