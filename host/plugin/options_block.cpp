/*
 * Converts between ExportOptions and the byte blocks the plug-in takes, in both directions, with
 * the rpx_ functions handling the byte layout. Building checks the separator and quote where the
 * format uses them, then sizes the block from the gathered values and has it written. Describing a
 * block runs checkOptionsBlock before the bytes are decoded, as the decoders get a pointer and no
 * length. Ids 0 and 1 take one layout and all others a second, and the extension bits travel in
 * both.
 */
#include "host/plugin/options_block.h"

#include <cstring>

#include "host/core/host_error.h"
#include "host/plugin/dialect_check.h"
#include "sepfmt/rpx_options.h"

namespace sepfmt::host {

namespace {

// Reads with no bounds check, so callers make sure of the length first.
std::uint16_t word(const std::vector<std::uint8_t> &bytes, std::size_t at) {
  return rpx_get_word(bytes.data() + at);
}

constexpr std::size_t CommaTabBlockSize = sizeof(CommaTabOptionBlock);
constexpr std::size_t CommaTabExtendedSize = sizeof(CommaTabExtendedOptionBlock);
constexpr std::size_t SeparatorOffset = offsetof(CharSepOptionBlock, separator);
// Both texts at their longest: the quote has the same limit as the separator.
constexpr std::size_t LargestCharSepBlock =
    RPX_CHARSEP_BLOCK_FIXED + RPX_SEPARATOR_MAX + RPX_CHARSEP_TAIL_FIXED + RPX_SEPARATOR_MAX;

std::uint16_t extensionsOf(const ExportOptions &options) {
  return static_cast<std::uint16_t>((options.standardQuoting ? RPX_OPTION_STANDARD_QUOTING : 0) |
                                    (options.formulaGuard ? RPX_OPTION_FORMULA_GUARD : 0) |
                                    (options.lfLineEnds ? RPX_OPTION_LF_LINE_ENDS : 0));
}

// Reverses extensionsOf: an extension needs its bit in both, or it is lost between building a
// block and describing it. Bits not named here are dropped.
void takeExtensions(std::uint16_t extensions, ExportOptions &options) {
  options.standardQuoting = (extensions & RPX_OPTION_STANDARD_QUOTING) != 0;
  options.formulaGuard = (extensions & RPX_OPTION_FORMULA_GUARD) != 0;
  options.lfLineEnds = (extensions & RPX_OPTION_LF_LINE_ENDS) != 0;
}

void checkText(const std::string &text, const char *what) {
  if (text.size() > RPX_SEPARATOR_MAX)
    fail(ErrorKind::Usage, std::string("the ") + what + " \"" + text +
                               "\": " + std::to_string(text.size()) + " bytes, more than " +
                               std::to_string(RPX_SEPARATOR_MAX));
  // A NUL inside would end the text early wherever it is read as a C string.
  if (text.find('\0') != std::string::npos)
    fail(ErrorKind::Usage, std::string("the ") + what + ": it holds a NUL");
}

// Where a well-formed character-separated block's tail begins: just past the
// separator's NUL.
std::size_t tailOffsetOf(const std::vector<std::uint8_t> &block) {
  const void *nul = std::memchr(block.data() + SeparatorOffset, 0, block.size() - SeparatorOffset);
  if (nul == nullptr) fail(ErrorKind::Options, "the options block's separator has no NUL");
  const std::size_t offset = static_cast<const std::uint8_t *>(nul) - block.data() + 1;
  // For the separator "," the NUL is at SeparatorOffset + 1, so offset is SeparatorOffset + 2 and
  // the length compared here is 1.
  if (offset - SeparatorOffset - 1 > RPX_SEPARATOR_MAX)
    fail(ErrorKind::Options, "the options block's separator is longer than " +
                                 std::to_string(RPX_SEPARATOR_MAX) + " characters");
  return offset;
}

}  // namespace

std::vector<std::uint8_t> buildOptionsBlock(std::uint32_t formatId, const ExportOptions &options) {
  RpxOptionValues values{};
  values.sameNumberFormats = options.sameNumberFormats ? 1 : 0;
  values.sameDateFormats = options.sameDateFormats ? 1 : 0;
  values.extensions = extensionsOf(options);
  // These formats return before the separator and quote are looked at, so an overlong separator or
  // a clash under standard quoting raises no error for them.
  if (isCommaTabFormat(formatId)) {
    std::vector<std::uint8_t> block(rpx_comma_tab_block_size(values.extensions));
    rpx_write_comma_tab_block(block.data(), &values);
    return block;
  }
  checkText(options.separator, "separator");
  checkText(options.quote, "quote");
  if (options.standardQuoting) {
    if (const auto clash = standardDialectClash(options.separator, options.quote))
      fail(ErrorKind::Usage, *clash);
  }
  // checkText has held each text to RPX_SEPARATOR_MAX bytes, 16, so at most 17 are copied, the
  // ending NUL among them.
  std::memcpy(values.separator, options.separator.c_str(), options.separator.size() + 1);
  std::memcpy(values.quote, options.quote.c_str(), options.quote.size() + 1);
  // The size is worked out from values, so the texts and extensions must be in place by now.
  std::vector<std::uint8_t> block(rpx_char_sep_block_size(&values));
  rpx_write_char_sep_block(block.data(), &values);
  return block;
}

void checkOptionsBlock(std::uint32_t formatId, const std::vector<std::uint8_t> &block) {
  if (isCommaTabFormat(formatId)) {
    // The size word says the form: a plain block whose word says more would
    // have the plug-in look for its extension past the block's end.
    const bool sizeFits = block.size() == CommaTabBlockSize || block.size() == CommaTabExtendedSize;
    if (!sizeFits || word(block, 0) != block.size())
      fail(ErrorKind::Options,
           "the options block of format " + std::to_string(formatId) + " must be " +
               std::to_string(CommaTabBlockSize) + " or " + std::to_string(CommaTabExtendedSize) +
               " bytes with a size word of its length, not " + std::to_string(block.size()) +
               " bytes with a size word of " +
               (block.size() >= 2 ? std::to_string(word(block, 0)) : std::string("none")));
    return;
  }
  if (block.size() < RPX_CHARSEP_BLOCK_FIXED || block.size() > LargestCharSepBlock)
    fail(ErrorKind::Options, "the options block of the character-separated format must be " +
                                 std::to_string(RPX_CHARSEP_BLOCK_FIXED) + " to " +
                                 std::to_string(LargestCharSepBlock) + " bytes");
  const std::uint16_t size = word(block, 0);
  // The size word carries PackedFlag beside the length: the flag must be set, and is masked off
  // before the lengths are compared.
  if ((size & PackedFlag) == 0 || (size & ~PackedFlag) != block.size())
    fail(ErrorKind::Options, "the options block's size word does not match its length");
  const std::size_t tail = tailOffsetOf(block);
  // A plain block ends at the separator's NUL and has no tail to check.
  if (tail == block.size()) return;
  if (rpx_char_sep_tail_fits(block.data() + tail, block.size() - tail) == 0)
    fail(ErrorKind::Options,
         "the options block's tail after the separator must hold the extension bits, a quote "
         "length of at most " +
             std::to_string(RPX_SEPARATOR_MAX) + " and that many bytes of quote");
}

ExportOptions describeOptionsBlock(std::uint32_t formatId, const std::vector<std::uint8_t> &block) {
  checkOptionsBlock(formatId, block);
  RpxOptionValues values{};
  if (isCommaTabFormat(formatId)) {
    rpx_read_comma_tab_block(block.data(), &values);
  } else {
    rpx_read_char_sep_block(block.data(), &values);
  }
  ExportOptions options;
  options.sameNumberFormats = values.sameNumberFormats != 0;
  options.sameDateFormats = values.sameDateFormats != 0;
  takeExtensions(values.extensions, options);
  // For ids 0 and 1 the separator and quote keep the ExportOptions defaults, a comma and a double
  // quote, which say nothing about the block.
  if (!isCommaTabFormat(formatId)) {
    options.separator = values.separator;
    options.quote = values.quote;
  }
  return options;
}

}  // namespace sepfmt::host
