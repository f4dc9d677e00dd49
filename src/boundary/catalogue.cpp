#include "boundary/catalogue.h"

#include "boundary/catalogue_records.h"

namespace sepfmt::boundary {
namespace {

// Every FormatEntry ends in a word of 1 that the module never reads.
constexpr std::uint16_t FormatEntryTrailer = 1;

// Constant file patterns; each extension starts two characters in, after "*.".
constexpr char csvPattern[] = "*.csv";
constexpr char tsvPattern[] = "*.tsv";
constexpr char chrPattern[] = "*.chr";
constexpr std::size_t ExtensionOffset = 2;

constexpr FileTypeInfo fileTypeInfo(const char *pattern) {
  return FileTypeInfo{sizeof(FileTypeInfo),     {}, nullptr, nullptr, pattern,
                      pattern + ExtensionOffset};
}

}  // namespace

constinit FormatEntry formatEntries[FormatCount] = {
    {sizeof(FormatEntry), nullptr, RPX_FORMAT_CSV, FormatEntryTrailer},
    {sizeof(FormatEntry), nullptr, RPX_FORMAT_TSV, FormatEntryTrailer},
    {sizeof(FormatEntry), nullptr, RPX_FORMAT_CHR, FormatEntryTrailer},
};

constinit FileTypeInfo fileTypeInfos[FormatCount] = {
    fileTypeInfo(csvPattern),
    fileTypeInfo(tsvPattern),
    fileTypeInfo(chrPattern),
};

namespace {

const FormatEntry *const formatEntryList[FormatCount] = {&formatEntries[0], &formatEntries[1],
                                                         &formatEntries[2]};
const FormatCatalogue catalogue = {sizeof(FormatCatalogue), FormatCount, formatEntryList};

const FileTypeInfo *const csvItems[] = {&fileTypeInfos[0]};
const FileTypeInfo *const tsvItems[] = {&fileTypeInfos[1]};
const FileTypeInfo *const chrItems[] = {&fileTypeInfos[2]};
const FileTypeList fileTypeLists[FormatCount] = {
    {sizeof(FileTypeList), 1, csvItems},
    {sizeof(FileTypeList), 1, tsvItems},
    {sizeof(FileTypeList), 1, chrItems},
};

}  // namespace

const FormatCatalogue *formatCatalogue() {
  return &catalogue;
}

const FileTypeList *fileTypesFor(std::uint32_t formatId) {
  if (formatId == RPX_FORMAT_CSV) return &fileTypeLists[0];
  if (formatId == RPX_FORMAT_TSV) return &fileTypeLists[1];
  return &fileTypeLists[2];
}

}  // namespace sepfmt::boundary
