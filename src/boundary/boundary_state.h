// The boundary's part of the module state: what the entry points, the
// start-up and the tables of handed-out handles keep between calls (the
// layers' parts are gathered in boundary/module_state.h).
//
//   loaded       from load to unload: the own module, the count of
//                RPXINITIALIZE, the loaded language resource module and how
//                often it is held, the module-wide texts a later load
//                replaced while instances were alive, the live instances and
//                the decoded options records not given back, and whether an
//                entry point is running. RPXTERMINATE lowers the count and
//                gives the resource module back once; what the rest holds is
//                released at unload (the last RPXTERMINATE releases the
//                instances, but their generations count on).
//   initialized  from a full RPXINITIALIZE to the last RPXTERMINATE: whether
//                the texts are loaded, and the catalogue records with their
//                nine text copies.
#pragma once

#include <cstddef>
#include <cstdint>

#include "boundary/catalogue_records.h"
#include "formats/free_format_options.h"
#include "platform/modules.h"
#include "sepfmt/rpx.h"

namespace sepfmt::boundary {

struct InstanceSlot;
struct RetiredTexts;

// The live instances: a growable table in module storage, released when the
// last instance goes; the generation counter outlives it, so handles stay
// unique for the module's whole life.
struct InstanceTable {
  InstanceSlot *slots = nullptr;
  std::size_t capacity = 0;
  std::size_t liveCount = 0;
  std::uintptr_t lastGeneration = 0;
};

// The notes of the decoded records handed out: a few in the record itself,
// which is what a host that gives its records back soon needs, and a
// growable array in module storage beyond them, released when the last
// record goes.
inline constexpr std::size_t StaticDecodedRecordCount = 8;
struct DecodedRecordNotes {
  formats::DecodedRecordBlocks staticEntries[StaticDecodedRecordCount] = {};
  formats::DecodedRecordBlocks *entries = staticEntries;
  std::size_t count = 0;
  std::size_t capacity = StaticDecodedRecordCount;
};

struct BoundaryState {
  struct Loaded {
    platform::ModuleHandle ownInstance = 0;     // stored by LIBMAIN
    std::int16_t initCount = 0;                 // RPXINITIALIZE minus RPXTERMINATE, signed
    platform::ModuleHandle resourceModule = 0;  // 0 while no resource module is loaded
    std::uint16_t resourceLoadCount = 0;        // how often resourceModule is held
    RetiredTexts *retiredTexts = nullptr;
    InstanceTable instances;
    DecodedRecordNotes decodedRecords;
    bool entryPointRunning = false;
  } loaded;
  struct Initialized {
    // Set by a successful full RPXINITIALIZE, cleared by a failed one and by
    // the release of the last RPXTERMINATE. Without the texts no instance is
    // made, and a later RPXINITIALIZE does the full work again instead of
    // only counting.
    bool textsLoaded = false;
    FormatEntry formatEntries[FormatCount] = {initialFormatEntry(RPX_FORMAT_CSV),
                                              initialFormatEntry(RPX_FORMAT_TSV),
                                              initialFormatEntry(RPX_FORMAT_CHR)};
    FileTypeInfo fileTypeInfos[FormatCount] = {initialFileTypeInfo(CsvPattern),
                                               initialFileTypeInfo(TsvPattern),
                                               initialFileTypeInfo(ChrPattern)};
  } initialized;
};

// Hidden: the module's own, addressed directly, never through the GOT.
[[gnu::visibility("hidden")]] extern constinit BoundaryState boundaryState;

}  // namespace sepfmt::boundary
