// Copying a text into a fixed buffer: the edit fields of the dialogs and the
// separator and quote buffers of an instance hold a bounded number of bytes.
#pragma once

namespace sepfmt::platform {

// Copies at most size - 1 bytes of `text` and a NUL into `buffer`, cutting
// before a double-byte character that would not fit whole. A null text
// copies as the empty text; size 0 or less writes nothing. Returns the
// number of bytes copied. Reads no further into `text` than it copies.
int copyTextFitting(char *buffer, const char *text, int size);

}  // namespace sepfmt::platform
