#pragma once
// StringBuffer: a growable zero-terminated byte string that collects bytes and
// strings. The capacity starts at 1024 and grows in steps of 1024; the length
// (bytes appended) always stays below the capacity, and every byte past the
// text is 0. A copy has its own buffer. Not thread-safe: one thread at a time.
// Running out of memory aborts the process; nothing else can fail.

class StringBuffer {
 public:
  StringBuffer();
  StringBuffer(const StringBuffer& other);
  StringBuffer& operator=(const StringBuffer& other);
  virtual ~StringBuffer();

  // Appends one byte. The byte 0 counts in the appended length but ends the
  // text: length(), toByte() and later string appends stop at it.
  void append(char byte);
  // Appends a zero-terminated string at the end of the text (its first 0
  // byte). It may point into this buffer; null appends nothing.
  void append(const char* text);

  // The buffer itself; valid until the next append, Empty or destruction.
  char* toByte();
  const char* toByte() const;
  // Length of the text, counted up to its first 0 byte.
  int length() const;
  // Replaces the buffer by a new empty one of capacity 1024.
  void Empty();

  // Current capacity (the buffer holds capacity + 1 bytes).
  int capacity() const;

 private:
  char* m_buffer;
  int m_length;    // bytes appended, including any byte 0
  int m_capacity;
};
