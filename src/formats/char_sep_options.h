// The bytes of the character-separated format's options: the encoded block
// and the decoded record, each in its plain form and in its extended form
// (extension bits, the whole quote text).
#pragma once

#include <cstdint>

#include "engine/export_format.h"
#include "sepfmt/rpx_options.h"

namespace sepfmt::formats {

// What a block or record holds. Texts are cut to 16 characters.
using CharSepSettings = RpxOptionValues;
static_assert(sizeof(CharSepSettings::separator) == engine::TextBufferSize);

// An encoded block (PackedFlag set). Its tail is read only when the size
// covers exactly the tail that its quote length gives; with any other size
// the block is the plain one, and nothing past the size is read.
void readCharSepBlock(const unsigned char *block, CharSepSettings &settings);

// A decoded record (PackedFlag clear); its size tells the two forms apart.
void readCharSepRecord(const unsigned char *record, CharSepSettings &settings);

// The size of the block that carries `settings`, without PackedFlag.
std::uint16_t charSepBlockSize(const CharSepSettings &settings);

// Fills a block of charSepBlockSize(settings) bytes.
void writeCharSepBlock(unsigned char *block, const CharSepSettings &settings);

// A record and its text copies from the module heap, in the form the
// settings need; null when storage ran out, with nothing left behind.
void *newCharSepRecord(const CharSepSettings &settings);

}  // namespace sepfmt::formats
