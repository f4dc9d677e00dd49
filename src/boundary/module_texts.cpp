/*
 * Reads the numbered texts of the serving module into stack buffers, then gives each one heap
 * storage of its own in the catalogue records or the engine's module-wide places. loadTexts
 * touches no stored text until every required one has been read, so a missing text leaves the
 * earlier set as it was. Replaced module-wide texts are freed at once or, while instances live,
 * chained in retiredTexts until releaseModuleWideTexts frees the chain.
 */
#include "boundary/module_texts.h"

#include <cstddef>

#include "boundary/boundary_state.h"
#include "boundary/instance_registry.h"
#include "engine/engine_state.h"
#include "platform/heap.h"
#include "platform/modules.h"
#include "platform/strings.h"
#include "support/strings.h"

namespace sepfmt::boundary {
namespace {

constexpr int NameBufferSize = 255;
constexpr int ShortTextBufferSize = 16;

// The texts in the order they are loaded; all but the line start are required.
struct TextSlot {
  std::uint16_t number;
  int bufferSize;
};
// loadTexts pairs this list with its buffers by index, so both need the same order: entry 7,
// CommaText, is read into loaded.comma. No size here may exceed that of its buffer.
constexpr TextSlot RequiredTexts[] = {
    {CsvNameText, NameBufferSize},  {TsvNameText, NameBufferSize},
    {ChrNameText, NameBufferSize},  {FileDialogTitleText, NameBufferSize},
    {CsvTypeText, NameBufferSize},  {TsvTypeText, NameBufferSize},
    {ChrTypeText, NameBufferSize},  {CommaText, ShortTextBufferSize},
    {TabText, ShortTextBufferSize}, {QuoteText, ShortTextBufferSize},
};
constexpr std::size_t RequiredTextCount = sizeof RequiredTexts / sizeof RequiredTexts[0];

struct LoadedTexts {
  char csvName[NameBufferSize];
  char tsvName[NameBufferSize];
  char chrName[NameBufferSize];
  char title[NameBufferSize];
  char csvType[NameBufferSize];
  char tsvType[NameBufferSize];
  char chrType[NameBufferSize];
  char comma[ShortTextBufferSize];
  char tab[ShortTextBufferSize];
  char quote[ShortTextBufferSize];
  char lineStart[ShortTextBufferSize];
};

constexpr std::size_t ModuleWideTextCount = 4;

constexpr engine::EngineState::Loaded &moduleWide = engine::engineState.loaded;
// Place i receives moduleWideTexts[i] in loadTexts, so both lists keep one order: line start,
// comma, tab, quote.
char **const moduleWidePlaces[ModuleWideTextCount] = {
    &moduleWide.lineStartText, &moduleWide.commaText, &moduleWide.tabText, &moduleWide.quoteText};

}  // namespace

// Module-wide texts replaced while instances were alive: a running job may
// still point at the old line start, so they stay until unload.
struct RetiredTexts {
  RetiredTexts *next;
  char *texts[ModuleWideTextCount];
};

namespace {

constexpr RetiredTexts *&retiredTexts = boundaryState.loaded.retiredTexts;

// Only reserves the room, the NUL included; copyInto fills it later. A text of 5 characters asks
// for 6 bytes, an empty one for 1.
char *allocateCopyOf(const char *text) {
  return static_cast<char *>(
      platform::heapAlloc(static_cast<std::size_t>(platform::lstrlen(text)) + 1));
}

// Frees the module-wide texts now, or keeps them until unload while an
// instance is alive. False when there is no storage to keep them.
bool retireModuleWideTexts() {
  bool anyText = false;
  // With all four places null, as on a first load, no record is needed.
  for (char **place : moduleWidePlaces) anyText = anyText || *place != nullptr;
  if (!anyText) return true;
  if (liveInstanceCount() == 0) {
    for (char **place : moduleWidePlaces) {
      platform::heapFree(*place);
      *place = nullptr;
    }
    return true;
  }
  // The record is obtained before any place is cleared, so on failure the current texts stay where
  // they are.
  auto *retired = platform::heapNew<RetiredTexts>();
  if (retired == nullptr) return false;
  retired->next = retiredTexts;
  for (std::size_t i = 0; i < ModuleWideTextCount; ++i) {
    // The pointer moves and the text does not, so an address that a running job took earlier stays
    // valid.
    retired->texts[i] = *moduleWidePlaces[i];
    *moduleWidePlaces[i] = nullptr;
  }
  retiredTexts = retired;
  return true;
}

// Stores a new copy's storage in a catalogue place, releasing a copy it replaces.
char *replaceCatalogueCopy(const char *&place, const char *text) {
  platform::heapFree(const_cast<char *>(place));
  char *copy = allocateCopyOf(text);
  // The place takes the result even when it is null, so it never keeps the address of the storage
  // just freed.
  place = copy;
  return copy;
}

void copyInto(char *copy, const char *text) {
  if (copy != nullptr) support::copyString(copy, text);
}

}  // namespace

std::uint16_t loadTexts() {
  LoadedTexts loaded;
  char *const buffers[RequiredTextCount] = {
      loaded.csvName, loaded.tsvName, loaded.chrName, loaded.title, loaded.csvType,
      loaded.tsvType, loaded.chrType, loaded.comma,   loaded.tab,   loaded.quote};
  for (std::size_t i = 0; i < RequiredTextCount; ++i) {
    const TextSlot &slot = RequiredTexts[i];
    if (platform::LoadString(moduleWide.resourceInstance, slot.number, buffers[i],
                             slot.bufferSize) == 0) {
      // Nothing has been retired, freed or allocated yet, so texts of an earlier load remain
      // usable.
      return StatusTextMissing;
    }
  }
  if (platform::LoadString(moduleWide.resourceInstance, LineStartText, loaded.lineStart,
                           ShortTextBufferSize) == 0) {
    // A missing line start counts as an empty text and still gets a copy, so its place is not null
    // after a successful load.
    loaded.lineStart[0] = '\0';
  }

  if (!retireModuleWideTexts()) {
    releaseTexts();
    return StatusNoMemory;
  }

  // Every copy's storage is stored in its place before any is tested, so a
  // failure leaves each place either null or holding its own storage.
  const char *const catalogueTexts[] = {loaded.csvName, loaded.tsvName, loaded.chrName,
                                        loaded.title,   loaded.title,   loaded.title,
                                        loaded.csvType, loaded.tsvType, loaded.chrType};
  FormatEntry *const entries = boundaryState.initialized.formatEntries;
  FileTypeInfo *const types = boundaryState.initialized.fileTypeInfos;
  // Pairs with catalogueTexts by index: place 4, types[1].title, gets loaded.title. The title is
  // listed three times because releaseTexts frees each record's title separately, so one shared
  // copy would be freed three times.
  const char **const cataloguePlaces[] = {
      &entries[0].displayName, &entries[1].displayName, &entries[2].displayName,
      &types[0].title,         &types[1].title,         &types[2].title,
      &types[0].typeName,      &types[1].typeName,      &types[2].typeName};
  const char *const moduleWideTexts[ModuleWideTextCount] = {loaded.lineStart, loaded.comma,
                                                            loaded.tab, loaded.quote};
  char *catalogueCopies[sizeof cataloguePlaces / sizeof cataloguePlaces[0]];
  bool complete = true;
  for (std::size_t i = 0; i < sizeof cataloguePlaces / sizeof cataloguePlaces[0]; ++i) {
    catalogueCopies[i] = replaceCatalogueCopy(*cataloguePlaces[i], catalogueTexts[i]);
    complete = complete && catalogueCopies[i] != nullptr;
  }
  // retireModuleWideTexts left all four places null, so storing over them loses no storage.
  for (std::size_t i = 0; i < ModuleWideTextCount; ++i) {
    *moduleWidePlaces[i] = allocateCopyOf(moduleWideTexts[i]);
    complete = complete && *moduleWidePlaces[i] != nullptr;
  }
  if (!complete) {
    // The module-wide copies obtained stay in their places.
    releaseTexts();
    return StatusNoMemory;
  }

  // The new storage holds no text until these two loops run, and they run only when every
  // allocation succeeded.
  for (std::size_t i = 0; i < sizeof cataloguePlaces / sizeof cataloguePlaces[0]; ++i) {
    copyInto(catalogueCopies[i], catalogueTexts[i]);
  }
  for (std::size_t i = 0; i < ModuleWideTextCount; ++i) {
    copyInto(*moduleWidePlaces[i], moduleWideTexts[i]);
  }
  return StatusOk;
}

void releaseTexts() {
  for (FormatEntry &entry : boundaryState.initialized.formatEntries) {
    platform::heapFree(const_cast<char *>(entry.displayName));
    // Clearing the pointer keeps a later release, such as the unload's after the last
    // RPXTERMINATE, from freeing the same storage again.
    entry.displayName = nullptr;
  }
  for (FileTypeInfo &info : boundaryState.initialized.fileTypeInfos) {
    platform::heapFree(const_cast<char *>(info.title));
    info.title = nullptr;
    platform::heapFree(const_cast<char *>(info.typeName));
    info.typeName = nullptr;
  }
}

// Instances must be gone before this runs, since a job may point at a current or a retired line
// start; the unload releases them first.
void releaseModuleWideTexts() {
  for (char **place : moduleWidePlaces) {
    platform::heapFree(*place);
    *place = nullptr;
  }
  while (retiredTexts != nullptr) {
    RetiredTexts *retired = retiredTexts;
    // The link is read before the record that holds it is deleted.
    retiredTexts = retired->next;
    for (char *text : retired->texts) platform::heapFree(text);
    platform::heapDelete(retired);
  }
}

}  // namespace sepfmt::boundary
