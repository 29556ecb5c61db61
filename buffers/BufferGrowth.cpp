#include "buffers/BufferGrowth.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vantrel::buffers {

namespace {

[[noreturn]] void OutOfMemory() {
  std::fputs("kormbuf: out of memory\n", stderr);
  std::abort();
}

// A capacity that no int length can reach is treated like a failed allocation.
int GrownCapacity(long long wanted) {
  if (wanted > INT_MAX - 1) {
    OutOfMemory();
  }
  return static_cast<int>(wanted);
}

// Moves the old text (up to its first 0 byte) into a new zero-filled buffer.
char* Regrow(const char* old, int capacity) {
  char* grown = AllocateZeroed(capacity);
  std::memcpy(grown, old, std::strlen(old));
  return grown;
}

}  // namespace

char* AllocateZeroed(int capacity) {
  void* memory = std::calloc(static_cast<size_t>(capacity) + 1, 1);
  if (memory == nullptr) {
    OutOfMemory();
  }
  return static_cast<char*>(memory);
}

char* Duplicate(const char* buffer, int capacity) {
  if (buffer == nullptr) {
    return nullptr;
  }
  char* copy = AllocateZeroed(capacity);
  std::memcpy(copy, buffer, static_cast<size_t>(capacity) + 1);
  return copy;
}

void Release(char*& buffer) {
  std::free(buffer);
  buffer = nullptr;
}

void AppendByte(char*& buffer, int& length, int& capacity, char byte) {
  buffer[length] = byte;
  ++length;
  if (length >= capacity) {
    capacity = GrownCapacity(static_cast<long long>(capacity) + kGrowthStep);
    char* grown = Regrow(buffer, capacity);
    Release(buffer);
    buffer = grown;
  }
}

void AppendText(char*& buffer, int& length, int& capacity, const char* text) {
  if (text == nullptr) {
    return;
  }
  const size_t n = std::strlen(text);
  char* old = nullptr;
  if (static_cast<long long>(length) + static_cast<long long>(n) >= capacity) {
    capacity = GrownCapacity(static_cast<long long>(length) + static_cast<long long>(n) + kGrowthStep);
    old = buffer;
    buffer = Regrow(old, capacity);
  }
  // The old buffer is freed only after the copy and memmove allows overlap,
  // so appending the buffer's own text (or a part of it) is safe.
  std::memmove(buffer + std::strlen(buffer), text, n + 1);
  Release(old);
  length += static_cast<int>(n);
}

}  // namespace vantrel::buffers
