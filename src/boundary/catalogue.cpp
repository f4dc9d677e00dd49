#include "boundary/catalogue.h"

#include "boundary/boundary_state.h"

namespace sepfmt::boundary {
namespace {

// The catalogue records are the boundary's state (their text pointers come
// and go with the texts); the lists that lead to them never change.
constexpr BoundaryState::Initialized &records = boundaryState.initialized;

const FormatEntry *const formatEntryList[FormatCount] = {
    &records.formatEntries[0], &records.formatEntries[1], &records.formatEntries[2]};
const FormatCatalogue catalogue = {sizeof(FormatCatalogue), FormatCount, formatEntryList};

const FileTypeInfo *const csvItems[] = {&records.fileTypeInfos[0]};
const FileTypeInfo *const tsvItems[] = {&records.fileTypeInfos[1]};
const FileTypeInfo *const chrItems[] = {&records.fileTypeInfos[2]};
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
