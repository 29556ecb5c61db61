/*
 * Implements StringBuffer on top of the BufferGrowth helpers. The constructor and Empty both leave
 * a zeroed buffer of capacity 1024, so the append helpers, which need a buffer that is not null,
 * can be called at any time. The pointer, length and capacity change together: the appends update
 * all three through references, a copy duplicates the bytes, and assignment swaps them with a
 * temporary.
 */
#include "buffers/StringBuffer.h"

#include <cstring>
#include <utility>

#include "buffers/BufferGrowth.h"

using namespace vantrel::buffers;

StringBuffer::StringBuffer()
    : m_buffer(AllocateZeroed(kGrowthStep)), m_length(0), m_capacity(kGrowthStep) {}

StringBuffer::StringBuffer(const StringBuffer& other)
    : m_buffer(Duplicate(other.m_buffer, other.m_capacity)),
      m_length(other.m_length),
      m_capacity(other.m_capacity) {}

StringBuffer& StringBuffer::operator=(const StringBuffer& other) {
  // Copy first, then swap: self-assignment keeps the text.
  StringBuffer copy(other);
  std::swap(m_buffer, copy.m_buffer);
  std::swap(m_length, copy.m_length);
  std::swap(m_capacity, copy.m_capacity);
  return *this;
}

StringBuffer::~StringBuffer() { Release(m_buffer); }

void StringBuffer::append(char byte) { AppendByte(m_buffer, m_length, m_capacity, byte); }

void StringBuffer::append(const char* text) { AppendText(m_buffer, m_length, m_capacity, text); }

char* StringBuffer::toByte() { return m_buffer; }

const char* StringBuffer::toByte() const { return m_buffer; }

// Counts with strlen, not m_length. After append('\0') the result stops at that byte, while
// m_length still counts it.
int StringBuffer::length() const { return static_cast<int>(std::strlen(m_buffer)); }

void StringBuffer::Empty() {
  // The new buffer is made before the old one is released.
  char* fresh = AllocateZeroed(kGrowthStep);
  Release(m_buffer);
  m_buffer = fresh;
  m_length = 0;
  m_capacity = kGrowthStep;
}

int StringBuffer::capacity() const { return m_capacity; }
