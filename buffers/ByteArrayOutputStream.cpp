/*
 * Wraps one buffer pointer, length and capacity, and hands allocation and growth to the
 * BufferGrowth helpers. open() and close() bound the buffer's life. Each write opens the stream
 * itself while the pointer is null, because the append helpers need a buffer that is not null. A
 * copy duplicates the bytes. Assignment copies first and then swaps, so the old buffer ends up in
 * the temporary and is freed by its destructor.
 */
#include "buffers/ByteArrayOutputStream.h"

#include <utility>

#include "buffers/BufferGrowth.h"

using namespace vantrel::buffers;

ByteArrayOutputStream::ByteArrayOutputStream() : m_buffer(nullptr), m_length(0), m_capacity(0) {}

ByteArrayOutputStream::ByteArrayOutputStream(const ByteArrayOutputStream& other)
    : m_buffer(Duplicate(other.m_buffer, other.m_capacity)),
      m_length(other.m_length),
      m_capacity(other.m_capacity) {}

ByteArrayOutputStream& ByteArrayOutputStream::operator=(const ByteArrayOutputStream& other) {
  // Copying first and then swapping means self-assignment keeps the text.
  ByteArrayOutputStream copy(other);
  std::swap(m_buffer, copy.m_buffer);
  std::swap(m_length, copy.m_length);
  std::swap(m_capacity, copy.m_capacity);
  return *this;
}

ByteArrayOutputStream::~ByteArrayOutputStream() { Release(m_buffer); }

void ByteArrayOutputStream::open() {
  char* fresh = AllocateZeroed(kGrowthStep);
  Release(m_buffer);
  m_buffer = fresh;
  m_length = 0;
  m_capacity = kGrowthStep;
}

void ByteArrayOutputStream::write(char byte) {
  // Callers are meant to open first; writing into no buffer would crash, so
  // the stream opens itself instead.
  if (m_buffer == nullptr) {
    open();
  }
  AppendByte(m_buffer, m_length, m_capacity, byte);
}

void ByteArrayOutputStream::write(const char* text) {
  if (m_buffer == nullptr) {
    open();
  }
  AppendText(m_buffer, m_length, m_capacity, text);
}

char* ByteArrayOutputStream::toByteArray() { return m_buffer; }

const char* ByteArrayOutputStream::toByteArray() const { return m_buffer; }

// After close m_buffer is null, so the next write opens the stream again with a capacity of 1024.
void ByteArrayOutputStream::close() {
  Release(m_buffer);
  m_length = 0;
  m_capacity = 0;
}

int ByteArrayOutputStream::capacity() const { return m_capacity; }
