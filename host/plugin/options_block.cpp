#include "host/plugin/options_block.h"

#include <cstring>

#include "host/core/host_error.h"
#include "host/plugin/dialect_check.h"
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
constexpr std::size_t CommaTabExtendedSize = sizeof(CommaTabExtendedOptionBlock);
constexpr std::size_t SeparatorOffset = offsetof(CharSepOptionBlock, separator);
constexpr std::size_t LargestCharSepBlock =
    RPX_CHARSEP_BLOCK_FIXED + RPX_SEPARATOR_MAX + RPX_CHARSEP_TAIL_FIXED + RPX_SEPARATOR_MAX;

std::uint16_t extensionsOf(const ExportOptions &options) {
  return static_cast<std::uint16_t>((options.standardQuoting ? RPX_OPTION_STANDARD_QUOTING : 0) |
                                    (options.formulaGuard ? RPX_OPTION_FORMULA_GUARD : 0) |
                                    (options.lfLineEnds ? RPX_OPTION_LF_LINE_ENDS : 0));
}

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
  if (text.find('\0') != std::string::npos)
    fail(ErrorKind::Usage, std::string("the ") + what + ": it holds a NUL");
}

// Where a well-formed character-separated block's tail begins: just past the
// separator's NUL.
std::size_t tailOffsetOf(const std::vector<std::uint8_t> &block) {
  const void *nul = std::memchr(block.data() + SeparatorOffset, 0, block.size() - SeparatorOffset);
  if (nul == nullptr) fail(ErrorKind::Options, "the options block's separator has no NUL");
  const std::size_t offset = static_cast<const std::uint8_t *>(nul) - block.data() + 1;
  if (offset - SeparatorOffset - 1 > RPX_SEPARATOR_MAX)
    fail(ErrorKind::Options, "the options block's separator is longer than " +
                                 std::to_string(RPX_SEPARATOR_MAX) + " characters");
  return offset;
}

}  // namespace

std::vector<std::uint8_t> buildOptionsBlock(std::uint32_t formatId, const ExportOptions &options) {
  const std::uint16_t extensions = extensionsOf(options);
  if (isCommaTabFormat(formatId)) {
    std::vector<std::uint8_t> block(extensions != 0 ? CommaTabExtendedSize : CommaTabBlockSize);
    putWord(block, 0, static_cast<std::uint16_t>(block.size()));
    putWord(block, 2, options.sameNumberFormats ? 1 : 0);
    putWord(block, 4, options.sameDateFormats ? 1 : 0);
    if (extensions != 0)
      putWord(block, offsetof(CommaTabExtendedOptionBlock, extensions), extensions);
    return block;
  }
  checkText(options.separator, "separator");
  checkText(options.quote, "quote");
  if (options.standardQuoting) {
    if (const auto clash = standardDialectClash(options.separator, options.quote))
      fail(ErrorKind::Usage, *clash);
  }
  const bool extended = extensions != 0 || options.quote.size() > 1;
  const std::size_t plainSize = RPX_CHARSEP_BLOCK_FIXED + options.separator.size();
  const std::size_t size =
      plainSize + (extended ? RPX_CHARSEP_TAIL_FIXED + options.quote.size() : 0);
  std::vector<std::uint8_t> block(size, 0);
  putWord(block, 0, static_cast<std::uint16_t>(size | PackedFlag));
  putWord(block, 2, options.sameNumberFormats ? 1 : 0);
  putWord(block, 4, options.sameDateFormats ? 1 : 0);
  block[6] = options.quote.empty() ? 0 : static_cast<std::uint8_t>(options.quote[0]);
  std::memcpy(block.data() + SeparatorOffset, options.separator.data(), options.separator.size());
  if (extended) {
    putWord(block, plainSize + offsetof(CharSepOptionTail, extensions), extensions);
    block[plainSize + offsetof(CharSepOptionTail, quoteLength)] =
        static_cast<std::uint8_t>(options.quote.size());
    std::memcpy(block.data() + plainSize + offsetof(CharSepOptionTail, quote), options.quote.data(),
                options.quote.size());
  }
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
  if ((size & PackedFlag) == 0 || (size & ~PackedFlag) != block.size())
    fail(ErrorKind::Options, "the options block's size word does not match its length");
  const std::size_t tail = tailOffsetOf(block);
  if (tail == block.size()) return;
  const std::size_t tailLength = block.size() - tail;
  const std::size_t quoteLength = tailLength >= RPX_CHARSEP_TAIL_FIXED
                                      ? block[tail + offsetof(CharSepOptionTail, quoteLength)]
                                      : 0;
  if (tailLength < RPX_CHARSEP_TAIL_FIXED || quoteLength > RPX_SEPARATOR_MAX ||
      tailLength != RPX_CHARSEP_TAIL_FIXED + quoteLength)
    fail(ErrorKind::Options,
         "the options block's tail after the separator must hold the extension bits, a quote "
         "length of at most " +
             std::to_string(RPX_SEPARATOR_MAX) + " and that many bytes of quote");
}

ExportOptions describeOptionsBlock(std::uint32_t formatId, const std::vector<std::uint8_t> &block) {
  checkOptionsBlock(formatId, block);
  ExportOptions options;
  options.sameNumberFormats = word(block, 2) != 0;
  options.sameDateFormats = word(block, 4) != 0;
  if (isCommaTabFormat(formatId)) {
    if (block.size() == CommaTabExtendedSize)
      takeExtensions(word(block, offsetof(CommaTabExtendedOptionBlock, extensions)), options);
    return options;
  }
  options.quote = block[6] == 0 ? "" : std::string(1, static_cast<char>(block[6]));
  options.separator = reinterpret_cast<const char *>(block.data() + SeparatorOffset);
  const std::size_t tail = tailOffsetOf(block);
  if (tail != block.size()) {
    takeExtensions(word(block, tail + offsetof(CharSepOptionTail, extensions)), options);
    const auto *quote =
        reinterpret_cast<const char *>(block.data() + tail + offsetof(CharSepOptionTail, quote));
    options.quote.assign(quote, block[tail + offsetof(CharSepOptionTail, quoteLength)]);
  }
  return options;
}

}  // namespace sepfmt::host
