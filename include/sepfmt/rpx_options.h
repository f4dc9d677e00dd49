/* sepfmt options blocks and the dialect rule, as the plug-in and a host
 * both read and write them. Header-only C99, also valid C++; it needs only
 * rpx.h. Every function is static inline and works on bytes: a block is the
 * little-endian, gap-free layout of rpx.h, whatever the platform.
 *
 * A host builds a block with rpx_write_comma_tab_block or
 * rpx_write_char_sep_block (sizes from the matching _size function) and
 * reads one back with the _read functions; the plug-in reads and writes its
 * blocks with the same functions, so both sides agree byte for byte. */
#ifndef SEPFMT_RPX_OPTIONS_H
#define SEPFMT_RPX_OPTIONS_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "sepfmt/rpx.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The option bits this module acts on; any other bit is dropped when read. */
enum {
  RPX_OPTION_KNOWN =
      RPX_OPTION_STANDARD_QUOTING | RPX_OPTION_FORMULA_GUARD | RPX_OPTION_LF_LINE_ENDS
};

/* What a block or record holds. Texts are NUL-terminated, at most
 * RPX_SEPARATOR_MAX characters. */
typedef struct RpxOptionValues {
  uint16_t sameNumberFormats;
  uint16_t sameDateFormats;
  uint16_t extensions; /* RPX_OPTION_... bits */
  char separator[RPX_SEPARATOR_MAX + 1];
  char quote[RPX_SEPARATOR_MAX + 1];
} RpxOptionValues;

/* ------------------------------------------------------------------------
 * The dialect rule: what standard quoting needs of a separator and a quote
 * so that a reader can tell the values from their framing. A separator of
 * one byte or more is accepted; the quote is one byte.
 * ---------------------------------------------------------------------- */

enum {
  RPX_DIALECT_READABLE = 0,
  RPX_DIALECT_EMPTY_SEPARATOR = 1,
  RPX_DIALECT_EMPTY_QUOTE = 2,
  RPX_DIALECT_LONG_QUOTE = 3,       /* a quote of more than one byte */
  RPX_DIALECT_SHARED_BYTE = 4,      /* a byte of the separator is the quote */
  RPX_DIALECT_LINE_BREAK_INSIDE = 5 /* the separator or the quote holds a CR or a LF */
};

static inline int rpx_holds_line_break(const char *text) {
  return strchr(text, '\r') != NULL || strchr(text, '\n') != NULL;
}

/* The first clash of the two NUL-terminated texts, in the order above, or
 * RPX_DIALECT_READABLE. */
static inline int rpx_dialect_clash(const char *separator, const char *quote) {
  if (separator[0] == '\0') return RPX_DIALECT_EMPTY_SEPARATOR;
  if (quote[0] == '\0') return RPX_DIALECT_EMPTY_QUOTE;
  if (quote[1] != '\0') return RPX_DIALECT_LONG_QUOTE;
  if (strchr(separator, quote[0]) != NULL) return RPX_DIALECT_SHARED_BYTE;
  if (rpx_holds_line_break(separator) || rpx_holds_line_break(quote)) {
    return RPX_DIALECT_LINE_BREAK_INSIDE;
  }
  return RPX_DIALECT_READABLE;
}

/* ------------------------------------------------------------------------
 * Little-endian words at any offset.
 * ---------------------------------------------------------------------- */

static inline uint16_t rpx_get_word(const uint8_t *at) {
  return (uint16_t)(at[0] | (at[1] << 8));
}

static inline void rpx_put_word(uint8_t *at, uint16_t value) {
  at[0] = (uint8_t)(value & 0xFF);
  at[1] = (uint8_t)(value >> 8);
}

/* No bit and a quote of at most one character travel in the plain forms. */
static inline int rpx_needs_extended_form(uint16_t extensions, const char *quote) {
  return extensions != 0 || (quote[0] != '\0' && quote[1] != '\0');
}

/* ------------------------------------------------------------------------
 * Formats 0 and 1: the 6-byte block, or the 8-byte one with its bits.
 * ---------------------------------------------------------------------- */

static inline uint16_t rpx_comma_tab_block_size(uint16_t extensions) {
  return (uint16_t)(extensions != 0 ? sizeof(CommaTabExtendedOptionBlock)
                                    : sizeof(CommaTabOptionBlock));
}

/* Fills rpx_comma_tab_block_size(values->extensions) bytes. */
static inline void rpx_write_comma_tab_block(uint8_t *block, const RpxOptionValues *values) {
  rpx_put_word(block, rpx_comma_tab_block_size(values->extensions));
  rpx_put_word(block + offsetof(CommaTabOptionBlock, sameNumberFormats), values->sameNumberFormats);
  rpx_put_word(block + offsetof(CommaTabOptionBlock, sameDateFormats), values->sameDateFormats);
  if (values->extensions != 0) {
    rpx_put_word(block + offsetof(CommaTabExtendedOptionBlock, extensions), values->extensions);
  }
}

/* The flags and, when the size word is exactly 8, the known bits; any
 * other size is the plain block, and no byte past its 6 is read. The texts
 * are left as they are. */
static inline void rpx_read_comma_tab_block(const uint8_t *block, RpxOptionValues *values) {
  values->sameNumberFormats =
      rpx_get_word(block + offsetof(CommaTabOptionBlock, sameNumberFormats));
  values->sameDateFormats = rpx_get_word(block + offsetof(CommaTabOptionBlock, sameDateFormats));
  values->extensions = 0;
  if (rpx_get_word(block) == sizeof(CommaTabExtendedOptionBlock)) {
    values->extensions =
        (uint16_t)(rpx_get_word(block + offsetof(CommaTabExtendedOptionBlock, extensions)) &
                   RPX_OPTION_KNOWN);
  }
}

/* ------------------------------------------------------------------------
 * Format 2: the block with its separator inline, and its tail.
 * ---------------------------------------------------------------------- */

enum { RPX_CHARSEP_TEXT_OFFSET = 7 }; /* where the separator begins */

/* The block's size without PackedFlag. */
static inline uint16_t rpx_char_sep_block_size(const RpxOptionValues *values) {
  size_t size = RPX_CHARSEP_BLOCK_FIXED + strlen(values->separator);
  if (rpx_needs_extended_form(values->extensions, values->quote)) {
    size += RPX_CHARSEP_TAIL_FIXED + strlen(values->quote);
  }
  return (uint16_t)size;
}

/* Fills rpx_char_sep_block_size(values) bytes. */
static inline void rpx_write_char_sep_block(uint8_t *block, const RpxOptionValues *values) {
  const size_t separatorSize = strlen(values->separator) + 1;
  rpx_put_word(block, (uint16_t)(rpx_char_sep_block_size(values) | PackedFlag));
  rpx_put_word(block + offsetof(CharSepOptionBlock, sameNumberFormats), values->sameNumberFormats);
  rpx_put_word(block + offsetof(CharSepOptionBlock, sameDateFormats), values->sameDateFormats);
  block[offsetof(CharSepOptionBlock, quoteChar)] = (uint8_t)values->quote[0];
  memcpy(block + RPX_CHARSEP_TEXT_OFFSET, values->separator, separatorSize);
  if (rpx_needs_extended_form(values->extensions, values->quote)) {
    uint8_t *tail = block + RPX_CHARSEP_TEXT_OFFSET + separatorSize;
    const size_t quoteLength = strlen(values->quote);
    rpx_put_word(tail + offsetof(CharSepOptionTail, extensions), values->extensions);
    tail[offsetof(CharSepOptionTail, quoteLength)] = (uint8_t)quoteLength;
    memcpy(tail + offsetof(CharSepOptionTail, quote), values->quote, quoteLength);
  }
}

/* Where a block's tail begins: just past the separator's NUL when that NUL
 * lies within `size` bytes; 0 when it does not. */
static inline size_t rpx_char_sep_tail_offset(const uint8_t *block, size_t size) {
  const void *nul;
  if (size <= RPX_CHARSEP_TEXT_OFFSET) return 0;
  nul = memchr(block + RPX_CHARSEP_TEXT_OFFSET, 0, size - RPX_CHARSEP_TEXT_OFFSET);
  return nul != NULL ? (size_t)((const uint8_t *)nul - block) + 1 : 0;
}

/* Whether `length` bytes of tail are exactly the bits, a quote length of
 * at most 16 and that many bytes of quote. A length no tail can have is
 * refused before a byte of it is read: the size word may not be the block's. */
static inline int rpx_char_sep_tail_fits(const uint8_t *tail, size_t length) {
  if (length < RPX_CHARSEP_TAIL_FIXED) return 0;
  if (length > (size_t)RPX_CHARSEP_TAIL_FIXED + RPX_SEPARATOR_MAX) return 0;
  if (tail[offsetof(CharSepOptionTail, quoteLength)] > RPX_SEPARATOR_MAX) return 0;
  return length == RPX_CHARSEP_TAIL_FIXED + (size_t)tail[offsetof(CharSepOptionTail, quoteLength)];
}

/* An encoded block (PackedFlag set), read within its size word: the
 * separator from offset 7 up to its NUL, never more than size - 8 (the
 * NUL's place is the last byte) nor 16 characters; the quote character;
 * and the tail only when the size covers exactly the tail that its quote
 * length gives. With any other size the block is the plain one. */
static inline void rpx_read_char_sep_block(const uint8_t *block, RpxOptionValues *values) {
  const size_t size = rpx_get_word(block) & ~(size_t)PackedFlag;
  const size_t room = size > RPX_CHARSEP_BLOCK_FIXED ? size - RPX_CHARSEP_BLOCK_FIXED : 0;
  const size_t limit = room < (size_t)RPX_SEPARATOR_MAX ? room : (size_t)RPX_SEPARATOR_MAX;
  const size_t tailOffset = rpx_char_sep_tail_offset(block, size);
  size_t length = 0;
  values->sameNumberFormats = rpx_get_word(block + offsetof(CharSepOptionBlock, sameNumberFormats));
  values->sameDateFormats = rpx_get_word(block + offsetof(CharSepOptionBlock, sameDateFormats));
  while (length < limit && block[RPX_CHARSEP_TEXT_OFFSET + length] != 0) {
    values->separator[length] = (char)block[RPX_CHARSEP_TEXT_OFFSET + length];
    ++length;
  }
  values->separator[length] = '\0';
  values->quote[0] = (char)block[offsetof(CharSepOptionBlock, quoteChar)];
  values->quote[1] = '\0';
  values->extensions = 0;
  if (tailOffset != 0 && rpx_char_sep_tail_fits(block + tailOffset, size - tailOffset)) {
    const uint8_t *tail = block + tailOffset;
    const size_t quoteLength = tail[offsetof(CharSepOptionTail, quoteLength)];
    values->extensions =
        (uint16_t)(rpx_get_word(tail + offsetof(CharSepOptionTail, extensions)) & RPX_OPTION_KNOWN);
    memcpy(values->quote, tail + offsetof(CharSepOptionTail, quote), quoteLength);
    values->quote[quoteLength] = '\0';
  }
}

#ifdef __cplusplus
}
#endif

#endif /* SEPFMT_RPX_OPTIONS_H */
