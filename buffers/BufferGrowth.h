#pragma once
// The growth rules shared by StringBuffer and ByteArrayOutputStream: a
// zero-terminated byte string whose capacity grows in steps of 1024 and whose
// length stays below its capacity. Internal to kormbuf (not exported).
//
// Running out of memory ends the process (abort), as an allocation failure of
// the platform does; nothing throws out of the library.

#define KORMBUF_INTERNAL __attribute__((visibility("hidden")))

namespace vantrel::buffers {

inline constexpr int kGrowthStep = 1024;

// capacity + 1 zero bytes; never null.
KORMBUF_INTERNAL char* AllocateZeroed(int capacity);
// A new buffer of the same capacity holding the same bytes; null for null.
KORMBUF_INTERNAL char* Duplicate(const char* buffer, int capacity);
KORMBUF_INTERNAL void Release(char*& buffer);

// Appends one byte at index length (the byte 0 counts in length but ends the
// text). buffer must not be null.
KORMBUF_INTERNAL void AppendByte(char*& buffer, int& length, int& capacity, char byte);
// Appends a zero-terminated string at the text's end (its first 0 byte); text
// may point into buffer itself. A null text appends nothing.
KORMBUF_INTERNAL void AppendText(char*& buffer, int& length, int& capacity, const char* text);

}  // namespace vantrel::buffers
