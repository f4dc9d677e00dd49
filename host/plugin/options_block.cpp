#include "host/plugin/options_block.h"

#include <cstring>

#include "host/core/host_error.h"
#include "sepfmt/rpx.h"

namespace sepfmt::host {

namespace {

void putWord(std::vector<std::uint8_t> &bytes, std::size_t at, std::uint16_t value) {
  bytes[at] = static_cast<std::uint8_t>(value & 0xFF);
  bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

std::uint16_t word(const std::vector<std::uint8_t> &bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

constexpr std::size_t CommaTabBlockSize = sizeof(CommaTabOptionBlock);
constexpr std::size_t SeparatorOffset = offsetof(CharSepOptionBlock, separator);

}  // namespace

std::vector<std::uint8_t> buildOptionsBlock(std::uint32_t formatId, const ExportOptions &options) {
  if (isCommaTabFormat(formatId)) {
    std::vector<std::uint8_t> block(CommaTabBlockSize);
    putWord(block, 0, CommaTabBlockSize);
    putWord(block, 2, options.sameNumberFormats ? 1 : 0);
    putWord(block, 4, options.sameDateFormats ? 1 : 0);
    return block;
  }
  // The plug-in counts bytes: a character of UTF-8 beyond ASCII takes two
  // to four of them.
  if (options.separator.size() > RPX_SEPARATOR_MAX)
    fail(ErrorKind::Usage, "the separator \"" + options.separator + "\" is " +
                               std::to_string(options.separator.size()) + " bytes, more than " +
                               std::to_string(RPX_SEPARATOR_MAX));
  if (options.separator.find('\0') != std::string::npos)
    fail(ErrorKind::Usage, "the separator holds a NUL");
  if (options.quote.size() > 1)
    fail(ErrorKind::Usage, "the quote \"" + options.quote + "\" is " +
                               std::to_string(options.quote.size()) +
                               " bytes; an options block carries one byte (an ASCII character)");
  const std::size_t size = RPX_CHARSEP_BLOCK_FIXED + options.separator.size();
  std::vector<std::uint8_t> block(size, 0);
  putWord(block, 0, static_cast<std::uint16_t>(size | PackedFlag));
  putWord(block, 2, options.sameNumberFormats ? 1 : 0);
  putWord(block, 4, options.sameDateFormats ? 1 : 0);
  block[6] = options.quote.empty() ? 0 : static_cast<std::uint8_t>(options.quote[0]);
  std::memcpy(block.data() + SeparatorOffset, options.separator.data(), options.separator.size());
  return block;
}

void checkOptionsBlock(std::uint32_t formatId, const std::vector<std::uint8_t> &block) {
  if (isCommaTabFormat(formatId)) {
    if (block.size() != CommaTabBlockSize)
      fail(ErrorKind::Options, "the options block of format " + std::to_string(formatId) +
                                   " must be " + std::to_string(CommaTabBlockSize) +
                                   " bytes, not " + std::to_string(block.size()));
    return;
  }
  if (block.size() < RPX_CHARSEP_BLOCK_FIXED ||
      block.size() > RPX_CHARSEP_BLOCK_FIXED + RPX_SEPARATOR_MAX)
    fail(ErrorKind::Options, "the options block of the character-separated format must be " +
                                 std::to_string(RPX_CHARSEP_BLOCK_FIXED) + " to " +
                                 std::to_string(RPX_CHARSEP_BLOCK_FIXED + RPX_SEPARATOR_MAX) +
                                 " bytes");
  const std::uint16_t size = word(block, 0);
  if ((size & PackedFlag) == 0 || (size & ~PackedFlag) != block.size())
    fail(ErrorKind::Options, "the options block's size word does not match its length");
  if (std::memchr(block.data() + SeparatorOffset, 0, block.size() - SeparatorOffset) !=
      block.data() + block.size() - 1)
    fail(ErrorKind::Options, "the options block's separator must end with its only NUL");
}

ExportOptions describeOptionsBlock(std::uint32_t formatId, const std::vector<std::uint8_t> &block) {
  checkOptionsBlock(formatId, block);
  ExportOptions options;
  options.sameNumberFormats = word(block, 2) != 0;
  options.sameDateFormats = word(block, 4) != 0;
  if (!isCommaTabFormat(formatId)) {
    options.quote = block[6] == 0 ? "" : std::string(1, static_cast<char>(block[6]));
    options.separator = reinterpret_cast<const char *>(block.data() + SeparatorOffset);
  }
  return options;
}

}  // namespace sepfmt::host
