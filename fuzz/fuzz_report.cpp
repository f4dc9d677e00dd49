/*
 * Builds a report tree from input bytes and answers lookups on it afterwards. The constructor
 * drives everything: sections decode their objects, objects their fields, and fields their texts
 * and values; then come the cell lists, whose cells point back at decoded fields, then the
 * breakages, then a cap on detail repetitions. Records live in deques that only grow at the end,
 * so a pointer to one stays valid while more are added. Vectors of non-const pointers run beside
 * them so that breakages can pick a record and change it in place. The lookups read the answer map
 * and the value slots, which hold what the host would say for a field or value.
 */
#include "fuzz_report.h"

#include <cstring>

namespace sepfmt::fuzz {
namespace {

constexpr std::uint16_t MaxGroupLevels = 3;
constexpr std::uint16_t ExplicitSectionPlans = 16;
constexpr std::uint16_t MaxObjects = 4;
constexpr std::uint16_t MaxFields = 8;
constexpr std::uint16_t MaxAuxItems = 3;
constexpr std::uint16_t MaxCellLists = 4;
constexpr std::uint16_t MaxColumns = 5;
constexpr std::uint16_t MaxRows = 4;
constexpr std::size_t MaxPartLength = 24;
// A length byte from LongPartByte up asks for a part of LongPartFrom bytes
// and more, in steps of LongPartStep: a few input bytes repeated, so parts
// run past what a writer joins on the stack.
constexpr std::uint8_t LongPartByte = 0xE0;
// Byte 0xE0 asks for 100 bytes, 0xE1 for 108, and 0xFF for 100 + 31 * 8 = 348, the longest part.
constexpr std::size_t LongPartFrom = 100;
constexpr std::size_t LongPartStep = 8;
constexpr std::size_t LongPartPattern = 8;
// Repetitions and repeated entries stay within bounds that keep one record's
// work small: the loops over them are what is tested, not the clock.
constexpr std::uint16_t MaxDetailRepetitions = 300;
constexpr std::size_t MaxRepeatedEntries = 256;
// Long texts run from a little below to a little above the most bytes a
// single write can confirm.
constexpr std::size_t LongTextFrom = 0xFFF0;
constexpr std::size_t MaxWriteLength = 0xFFFF;
// Value kinds: 0 to 12 cover every row of the kind table; a few raw bytes and
// 65535 (never minus one) stand for the rest.
constexpr std::uint8_t RawKindFrom = 240;
constexpr std::uint16_t LargestKind = 0xFFFF;
// Part masks: the decoded byte is flipped by this, so 0 means "main text only".
constexpr std::uint8_t TextOnlyMask = 0x04;
// Bit i of these five selects entry i of the parts array in decodeText; TextOnlyMask is bit 2, the
// text member. The three bits above them are read only by decodeField.
constexpr std::uint8_t PartBits = 0x1F;
constexpr std::uint8_t OwnFormattedTextBit = 0x20;
constexpr std::uint8_t NullReportTextBit = 0x40;
constexpr std::uint8_t NullFormattedTextBit = 0x80;

// The input picks a breakage by its position here, so inserting or reordering entries changes what
// existing inputs do. BreakageCount must stay last, since it bounds the draw.
enum Breakage : std::uint8_t {
  NullSectionEntry,
  NullDisplay,
  NullArea,
  NullObjectArray,
  NullObjectEntry,
  NullAuxItems,
  NullFieldArray,
  NullFieldEntry,
  NullAuxData,
  NullValueInfo,
  NullFormatSpec,
  NoSections,
  NullSectionArray,
  AnyGroupCount,
  AnySectionKind,
  AnyAreaNumber,
  ManyObjects,
  ManyFields,
  NullRowEntry,
  NullCellArray,
  NullCellField,
  ManyRows,
  LongText,
  AnyMode,
  AnyVisibleWord,
  AnyDetailRepetitions,
  BreakageCount
};

// Wraps the index round the pool, so any byte selects something: index 7 in a pool of 3 gives
// entry 1. An empty pool gives null, which callers must expect.
template <typename T>
T *pick(const std::vector<T *> &pool, std::uint8_t index) {
  return pool.empty() ? nullptr : pool[index % pool.size()];
}

// A part of a value: up to MaxPartLength input bytes, or a long one.
std::string decodePart(ByteReader &in) {
  const std::uint8_t lengthByte = in.u8();
  // Short lengths wrap to 0 to 24: a length byte of 30 gives 5.
  if (lengthByte < LongPartByte) return in.bytes(lengthByte % (MaxPartLength + 1));
  const std::size_t length =
      LongPartFrom + static_cast<std::size_t>(lengthByte - LongPartByte) * LongPartStep;
  std::string pattern = in.bytes(1 + in.below(LongPartPattern));
  // An empty pattern would never make the part grow, and the loop below would not end.
  if (pattern.empty()) pattern = "p";
  std::string part;
  while (part.size() < length) part += pattern;
  // Whole patterns can overshoot: 8-byte patterns reach 104 for a length of 100, and the excess is
  // cut here.
  part.resize(length);
  return part;
}

}  // namespace

// Copies the entries into a heap array of exactly that size and keeps it as long as the report. No
// entries give null, so a count of 0 goes with a null array. Breakages call this again to replace
// an array; the old one stays in the store, so pointers to it remain valid.
template <typename T>
const T *const *FuzzReport::keepArray(const std::vector<const T *> &entries) {
  if (entries.empty()) return nullptr;
  // Untyped pointers let one store own the arrays of every record type; the cast at the end
  // restores the type.
  auto array = std::make_unique<const void *[]>(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) array[i] = entries[i];
  const void *const *kept = array.get();
  arrayStore_.push_back(std::move(array));
  return reinterpret_cast<const T *const *>(kept);
}

// The copy takes length + 1 bytes, not the size of the string: "ab", NUL, "cd" is kept in 3 bytes.
// An empty string gives a pointer to a lone NUL, not null.
const char *FuzzReport::keepText(const std::string &bytes) {
  // A host text ends at its first NUL.
  const std::size_t length = std::strlen(bytes.c_str());
  auto text = std::make_unique<char[]>(length + 1);
  std::memcpy(text.get(), bytes.data(), length);
  text[length] = '\0';
  const char *kept = text.get();
  byteStore_.push_back(std::move(text));
  return kept;
}

// Reads input only for the parts whose bit is set, in part order, so the mask also decides how
// many bytes are consumed. A mask of 0 still yields a record, just without parts; a null text is
// the caller's choice.
const FormattedText *FuzzReport::decodeText(ByteReader &in, std::uint8_t partMask) {
  FormattedText &text = textStore_.emplace_back();
  text.size = sizeof text;
  // The order fixes which mask bit stands for which part: bit 0 is part1, bit 2 is text, bit 4 is
  // part5.
  const char **parts[] = {&text.part1, &text.part2, &text.text, &text.part4, &text.part5};
  for (int i = 0; i < 5; ++i) {
    if ((partMask & (1u << i)) == 0) continue;
    *parts[i] = keepText(decodePart(in));
  }
  return &text;
}

// Every call adds a slot, even for a null or shared text, so no two values have the same
// reference. None is ever 0, which valueOf uses for an unknown field. The slots must stay in a
// container that does not move its elements.
std::uintptr_t FuzzReport::makeValue(const FormattedText *text) {
  values_.push_back({text});
  // A reference is the slot's address: opaque to the plug-in, checkable here.
  return reinterpret_cast<std::uintptr_t>(&values_.back());
}

// Compares addresses without following the given one, so any number may be passed in.
bool FuzzReport::knowsValue(std::uintptr_t value) const {
  for (const ValueSlot &slot : values_) {
    if (reinterpret_cast<std::uintptr_t>(&slot) == value) return true;
  }
  return false;
}

// Null has two meanings here, an unknown field or a known one without a text; knowsField tells
// them apart.
const FormattedText *FuzzReport::reportTextOf(const FieldItem *field) const {
  const auto found = answers_.find(field);
  return found == answers_.end() ? nullptr : found->second.reportText;
}

std::uintptr_t FuzzReport::valueOf(const FieldItem *field) const {
  const auto found = answers_.find(field);
  return found == answers_.end() ? 0 : found->second.value;
}

// The reference is checked before the cast, so a number that is no slot's address is never
// dereferenced.
const FormattedText *FuzzReport::formattedTextOf(std::uintptr_t value) const {
  return knowsValue(value) ? reinterpret_cast<const ValueSlot *>(value)->text : nullptr;
}

// With 3 entries, call 5 gets entry 2. The chosen entry itself may be null.
const CellList *FuzzReport::cellListFor(std::size_t call) const {
  if (cellListOrder_.empty()) return nullptr;
  return cellListOrder_[call % cellListOrder_.size()];
}

// Decodes one field together with its value info and both host answers, and registers it in
// answers_ and fields_. Every field in fields_ therefore has an answer entry, which the LongText
// breakage relies on.
FieldItem *FuzzReport::decodeField(ByteReader &in) {
  ValueInfo &valueInfo = valueInfoStore_.emplace_back();
  valueInfo.size = sizeof valueInfo;
  const std::uint8_t kindByte = in.u8();
  valueInfo.kind =
      kindByte < RawKindFrom ? kindByte % 13 : (kindByte == 0xFF ? LargestKind : kindByte);
  FieldItem &field = fieldStore_.emplace_back();
  field.size = sizeof field;
  field.auxData = opaque_;
  // One byte further on than auxData, so the two pointers differ and a mix-up of them can be
  // noticed.
  field.formatSpec = opaque_ + 1;
  field.valueInfo = &valueInfo;
  const std::uint8_t skipByte = in.u8();
  // Bytes below 200 all mean 0, so most fields are not skipped; the rest give non-zero values from
  // 200 to 255.
  field.skip = skipByte >= 200 ? skipByte : 0;

  const std::uint8_t mask = in.u8() ^ TextOnlyMask;
  const FormattedText *reportText = decodeText(in, mask & PartBits);
  // Without its own text the value shares the report text's record, and no second mask byte is
  // read.
  const FormattedText *formatted = (mask & OwnFormattedTextBit) != 0
                                       ? decodeText(in, (in.u8() ^ TextOnlyMask) & PartBits)
                                       : reportText;
  // The null bits act only after the texts are decoded, so flipping one changes the answer but not
  // how the following bytes are read.
  answers_[&field] = {(mask & NullReportTextBit) != 0 ? nullptr : reportText,
                      makeValue((mask & NullFormattedTextBit) != 0 ? nullptr : formatted)};
  fields_.push_back(&field);
  return &field;
}

void FuzzReport::decodeObject(ByteReader &in, std::vector<const ReportObject *> &objects) {
  ReportObject &object = objectStore_.emplace_back();
  object.size = sizeof object;
  object.auxCount = static_cast<std::uint16_t>(in.below(MaxAuxItems + 1));
  if (object.auxCount != 0) {
    // One byte for each item, so the count and the text length agree until NullAuxItems parts
    // them.
    object.auxItems = keepText(std::string(object.auxCount, 'a'));
  }
  std::vector<const FieldItem *> fields;
  const std::uint32_t fieldCount = in.below(MaxFields);
  for (std::uint32_t i = 0; i < fieldCount; ++i) fields.push_back(decodeField(in));
  object.fieldCount = static_cast<std::uint16_t>(fields.size());
  object.fields = keepArray(fields);
  objects_.push_back(&object);
  // The caller's list becomes the section's array, while objects_ gathers the objects of all
  // sections for the breakages.
  objects.push_back(&object);
}

// Builds a section with its own area and display, so a breakage that changes either affects no
// other section.
void FuzzReport::decodeSection(ByteReader &in, std::uint16_t kind, std::uint16_t number) {
  AreaInfo &area = areaStore_.emplace_back();
  area.size = sizeof area;
  area.number = number;
  SectionDisplay &display = displayStore_.emplace_back();
  display.size = sizeof display;
  // One draw in eight hides the section; exhausted input reads as 0 and leaves it visible.
  display.visible = in.below(8) == 7 ? 0 : 1;
  SectionInfo &section = sectionStore_.emplace_back();
  section.size = sizeof section;
  section.kind = kind;
  section.area = &area;
  section.display = &display;
  std::vector<const ReportObject *> objects;
  const std::uint32_t objectCount = in.below(MaxObjects);
  for (std::uint32_t i = 0; i < objectCount; ++i) decodeObject(in, objects);
  section.objectCount = static_cast<std::uint16_t>(objects.size());
  section.objects = keepArray(objects);
  sections_.push_back(&section);
  // Breakages change sections in place and never remove them from this set, so a section stays
  // known even when its entry in the report has been nulled.
  sectionSet_.insert(&section);
}

// Must run after the sections, because cells take their fields from fields_. If no field was
// decoded, each cell gets a null field.
void FuzzReport::decodeCellLists(ByteReader &in) {
  const std::uint32_t listCount = in.below(MaxCellLists + 1);
  for (std::uint32_t l = 0; l < listCount; ++l) {
    const std::uint8_t shape = in.u8();
    if (shape % 5 == 4) {  // the host has no rows this time
      // A null turn goes only into the call order, not into lists_, so breakages pick real lists
      // only.
      cellListOrder_.push_back(nullptr);
      continue;
    }
    CellList &list = listStore_.emplace_back();
    list.size = sizeof list;
    list.columnCount = static_cast<std::uint16_t>(in.below(MaxColumns + 1));
    std::vector<const CellRow *> rows;
    const std::uint32_t rowCount = in.below(MaxRows + 1);
    for (std::uint32_t r = 0; r < rowCount; ++r) {
      CellRow &row = rowStore_.emplace_back();
      row.size = sizeof row;
      std::vector<const CellItem *> cells;
      for (std::uint16_t c = 0; c < list.columnCount; ++c) {
        const std::uint8_t cellByte = in.u8();
        if (cellByte % 4 == 3) {  // an empty cell
          cells.push_back(nullptr);
          continue;
        }
        CellItem &cell = cellStore_.emplace_back();
        cell.size = sizeof cell;
        cell.reserved1 = cellByte;
        // The reserved words vary from cell to cell and are normally non-zero together: a cell
        // byte of 0x10 gives 0x10 and 0xFFEF.
        cell.reserved2 = static_cast<std::uint16_t>(~cellByte);
        // Several cells may share one field, but each has a value of its own, so its text can
        // differ from the field's.
        cell.field = pick(fields_, in.u8());
        cell.value = makeValue(decodeText(in, (in.u8() ^ TextOnlyMask) & PartBits));
        cells.push_back(&cell);
        cells_.push_back(&cell);
      }
      // Every row of a list has columnCount cells, as a host's grid does.
      row.cells =
          cells.empty() ? reinterpret_cast<const CellItem *const *>(opaque_) : keepArray(cells);
      rows.push_back(&row);
      rows_.push_back(&row);
    }
    list.rowCount = static_cast<std::uint16_t>(rows.size());
    list.rows = keepArray(rows);
    lists_.push_back(&list);
    cellListOrder_.push_back(&list);
  }
}

// Always reads the breakage and an index, then whatever the chosen case needs. The one index is
// wrapped into each pool. Breakages act one after another on the same report, so each case checks
// for what an earlier one may have nulled or emptied, and does nothing if its target is gone.
void FuzzReport::applyBreakage(ByteReader &in) {
  const auto what = static_cast<Breakage>(in.below(BreakageCount));
  const std::uint8_t index = in.u8();
  SectionInfo *section = pick(sections_, index);
  ReportObject *object = pick(objects_, index);
  FieldItem *field = pick(fields_, index);
  CellList *list = pick(lists_, index);
  CellRow *row = pick(rows_, index);
  CellItem *cell = pick(cells_, index);
  switch (what) {
    case NullSectionEntry:
      if (report_.sectionCount != 0 && report_.sections != nullptr) {
        // Kept arrays are read-only, so the entries are copied, changed and kept as a new array of
        // the same length.
        std::vector<const SectionInfo *> entries(report_.sections,
                                                 report_.sections + report_.sectionCount);
        entries[index % entries.size()] = nullptr;
        report_.sections = keepArray(entries);
      }
      break;
    case NullDisplay:
      if (section != nullptr) section->display = nullptr;
      break;
    case NullArea:
      if (section != nullptr) section->area = nullptr;
      break;
    case NullObjectArray:
      if (section != nullptr) {
        section->objects = nullptr;
        // The count must claim at least one object, or a null array would be consistent with it.
        if (section->objectCount == 0) section->objectCount = 1;
      }
      break;
    case NullObjectEntry:
      if (section != nullptr && section->objectCount != 0 && section->objects != nullptr) {
        std::vector<const ReportObject *> entries(section->objects,
                                                  section->objects + section->objectCount);
        // The index already chose the section, so a further byte chooses the entry within it.
        entries[in.u8() % entries.size()] = nullptr;
        section->objects = keepArray(entries);
      }
      break;
    case NullAuxItems:
      if (object != nullptr) {
        object->auxItems = nullptr;
        // Claims 1 to 3 items where there are none.
        object->auxCount = static_cast<std::uint16_t>(1 + in.below(MaxAuxItems));
      }
      break;
    case NullFieldArray:
      if (object != nullptr) {
        object->fields = nullptr;
        if (object->fieldCount == 0) object->fieldCount = 1;
      }
      break;
    case NullFieldEntry:
      if (object != nullptr && object->fieldCount != 0 && object->fields != nullptr) {
        std::vector<const FieldItem *> entries(object->fields, object->fields + object->fieldCount);
        entries[in.u8() % entries.size()] = nullptr;
        object->fields = keepArray(entries);
      }
      break;
    case NullAuxData:
      if (field != nullptr) field->auxData = nullptr;
      break;
    case NullValueInfo:
      if (field != nullptr) field->valueInfo = nullptr;
      break;
    case NullFormatSpec:
      if (field != nullptr) field->formatSpec = nullptr;
      break;
    case NoSections:
      // The array stays in place, so only the count says there is nothing to read.
      report_.sectionCount = 0;
      break;
    case NullSectionArray:
      report_.sections = nullptr;
      break;
    case AnyGroupCount:
      report_.groupCount = in.u16();
      break;
    case AnySectionKind:
      if (section != nullptr) section->kind = in.u16();
      break;
    case AnyAreaNumber:
      if (section != nullptr && section->area != nullptr) {
        // The cast is valid because the area is a non-const element of areaStore_; only the
        // record's pointer to it is const.
        const_cast<AreaInfo *>(section->area)->number = in.u16();
      }
      break;
    case ManyObjects:
      if (section != nullptr && section->objects != nullptr && section->objectCount != 0) {
        std::vector<const ReportObject *> entries;
        const std::size_t count = 1 + in.below(MaxRepeatedEntries);
        for (std::size_t i = 0; i < count; ++i) {
          // Repeats the current entries in turn, nulls included: 2 objects and a count of 5 give
          // 0, 1, 0, 1, 0. The old count is the divisor, so it may be overwritten only after the
          // loop. A count below the old one shortens the array.
          entries.push_back(section->objects[i % section->objectCount]);
        }
        section->objectCount = static_cast<std::uint16_t>(count);
        section->objects = keepArray(entries);
      }
      break;
    case ManyFields:
      if (object != nullptr && object->fields != nullptr && object->fieldCount != 0) {
        std::vector<const FieldItem *> entries;
        const std::size_t count = 1 + in.below(MaxRepeatedEntries);
        for (std::size_t i = 0; i < count; ++i) {
          entries.push_back(object->fields[i % object->fieldCount]);
        }
        object->fieldCount = static_cast<std::uint16_t>(count);
        object->fields = keepArray(entries);
      }
      break;
    case NullRowEntry:
      // Checking the count is enough: no breakage nulls the rows of a list, so a non-zero count
      // comes with an array.
      if (list != nullptr && list->rowCount != 0) {
        std::vector<const CellRow *> entries(list->rows, list->rows + list->rowCount);
        entries[in.u8() % entries.size()] = nullptr;
        list->rows = keepArray(entries);
      }
      break;
    case NullCellArray:
      if (row != nullptr) row->cells = nullptr;
      break;
    case NullCellField:
      if (cell != nullptr) cell->field = nullptr;
      break;
    case ManyRows:
      if (list != nullptr && list->rowCount != 0 && list->rows != nullptr) {
        std::vector<const CellRow *> entries;
        const std::size_t count = 1 + in.below(MaxRepeatedEntries);
        for (std::size_t i = 0; i < count; ++i) entries.push_back(list->rows[i % list->rowCount]);
        list->rowCount = static_cast<std::uint16_t>(count);
        list->rows = keepArray(entries);
      }
      break;
    case LongText:
      if (field != nullptr) {
        FormattedText &text = textStore_.emplace_back();
        text.size = sizeof text;
        // Gives 65,520 to 65,775 bytes: an added 15 still fits one write, and 16 is the first that
        // does not.
        const std::size_t length = LongTextFrom + in.u8();
        text.text = keepText(std::string(length, 'x'));
        // Only the report text is replaced; the field's value keeps the formatted text it was made
        // with.
        answers_[field].reportText = &text;
        // Once set, the flag stays set, even if a later breakage gives the same field a shorter
        // text.
        hasOverlongText_ = hasOverlongText_ || length > MaxWriteLength;
      }
      break;
    case AnyMode:
      report_.mode = in.u16();
      break;
    case AnyVisibleWord:
      if (section != nullptr && section->display != nullptr) {
        const_cast<SectionDisplay *>(section->display)->visible = in.u16();
      }
      break;
    case AnyDetailRepetitions:
      // Changes every detail section, whatever the index, and reads one byte for each. A byte
      // cannot exceed MaxDetailRepetitions, so the cap in the constructor leaves these numbers
      // alone.
      for (SectionInfo *candidate : sections_) {
        if (candidate->kind == DetailSection && candidate->area != nullptr) {
          const_cast<AreaInfo *>(candidate->area)->number = in.u8();
        }
      }
      break;
    case BreakageCount:
      break;
  }
}

FuzzReport::FuzzReport(ByteReader &in) {
  report_.size = sizeof report_;
  const std::uint8_t shape = in.u8();
  // Bit 0 of the shape selects grid mode; bits 1, 2 and 3 add the leading, closing and trailing
  // sections, and only under plan 0.
  report_.mode = (shape & 1) != 0 ? GridMode : 0;
  const std::uint16_t groupCount = static_cast<std::uint16_t>(in.below(MaxGroupLevels + 1));
  report_.groupCount = groupCount;

  // Plan 0: the sections a sound report has; otherwise that many sections
  // of any kind and number.
  const std::uint32_t plan = in.below(ExplicitSectionPlans);
  if (plan == 0) {
    if ((shape & 2) != 0) decodeSection(in, LeadingSection, 0);
    decodeSection(in, HeaderSection, 0);
    for (std::uint16_t level = 1; level <= groupCount; ++level) {
      decodeSection(in, GroupHeader, level);
    }
    // The number of a detail section is its repetition count, 0 to 4 here. The added 1 makes a
    // zero byte, and so exhausted input, mean one repetition.
    decodeSection(in, DetailSection, static_cast<std::uint16_t>((in.u8() + 1) % 5));
    // Footers run from the innermost level outwards, mirroring the headers: 1, 2, 3 and then 3, 2,
    // 1.
    for (std::uint16_t level = groupCount; level >= 1; --level) {
      decodeSection(in, GroupFooter, level);
    }
    if ((shape & 4) != 0) decodeSection(in, ClosingSection, 0);
    decodeSection(in, FooterSection, 0);
    if ((shape & 8) != 0) decodeSection(in, TrailingSection, 0);
  } else {
    for (std::uint32_t i = 0; i < plan; ++i) {
      // The draw reaches three values from RPX_SECTION_KIND_COUNT up, and the number below goes
      // one past the last group level, so out-of-range values occur even without a breakage.
      const auto kind = static_cast<std::uint16_t>(in.below(RPX_SECTION_KIND_COUNT + 3));
      decodeSection(in, kind, static_cast<std::uint16_t>(in.below(groupCount + 2)));
    }
  }
  std::vector<const SectionInfo *> entries(sections_.begin(), sections_.end());
  report_.sectionCount = static_cast<std::uint16_t>(entries.size());
  // The array must be in place before the breakages, which copy and replace it.
  report_.sections = keepArray(entries);

  decodeCellLists(in);
  // Up to seven breakages; with none, the report stays as decoded.
  const std::uint32_t breakages = in.below(8);
  for (std::uint32_t i = 0; i < breakages; ++i) applyBreakage(in);
  // Runs after the breakages, since AnyAreaNumber can set a huge count and AnySectionKind can turn
  // another section into a detail section.
  for (SectionInfo *section : sections_) {
    if (section->kind == DetailSection && section->area != nullptr &&
        section->area->number > MaxDetailRepetitions) {
      auto *area = const_cast<AreaInfo *>(section->area);
      // Lands between 293 and 300, so capped counts still vary: 65535 leaves a remainder of 7 and
      // becomes 293.
      area->number = static_cast<std::uint16_t>(MaxDetailRepetitions - area->number % 8);
    }
  }
}

}  // namespace sepfmt::fuzz
