// Small sound reports, written in FuzzReport's bytes, for the harnesses whose
// fuzzed input is a file rather than a report.
#pragma once

#include <cstdint>

namespace sepfmt::fuzz {

// Record mode, no groups; header and footer without objects. The detail
// section holds a whole number "5" (kind 3), a decimal "6" (kind 6), a
// currency "7" (kind 7), a date "d" (kind 9) and a text "t" (kind 10).
inline constexpr std::uint8_t EveryKindReport[] = {
    0x00, 0x00, 0x00,             // shape, groups, sound section plan
    0x00, 0x00,                   // header: visible, no objects
    0x00, 0x00, 0x02,             // detail: 1 repetition, visible, 2 objects
    0x00, 0x03,                   //   object: no aux items, 3 fields
    0x03, 0x00, 0x00, 0x01, '5',  //     kind, skip, parts, text
    0x06, 0x00, 0x00, 0x01, '6',  //
    0x07, 0x00, 0x00, 0x01, '7',  //
    0x00, 0x02,                   //   object: no aux items, 2 fields
    0x09, 0x00, 0x00, 0x01, 'd',  //
    0x0A, 0x00, 0x00, 0x01, 't',  //
    0x00, 0x00,                   // footer: visible, no objects
    0x00, 0x00,                   // no cell lists, no breakages
};

// Record mode, no groups: the detail section holds a text "a" (kind 10) and
// a field "b" of kind 8; the line is  quote a quote separator b CR LF.
inline constexpr std::uint8_t TextAndOtherReport[] = {
    0x00, 0x00, 0x00,             // shape, groups, sound section plan
    0x00, 0x00,                   // header: visible, no objects
    0x00, 0x00, 0x01,             // detail: 1 repetition, visible, 1 object
    0x00, 0x02,                   //   object: no aux items, 2 fields
    0x0A, 0x00, 0x00, 0x01, 'a',  //     kind, skip, parts, text
    0x08, 0x00, 0x00, 0x01, 'b',  //
    0x00, 0x00,                   // footer: visible, no objects
    0x00, 0x00,                   // no cell lists, no breakages
};

}  // namespace sepfmt::fuzz
