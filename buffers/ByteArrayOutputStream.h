#pragma once
// ByteArrayOutputStream: the same growable zero-terminated byte string as
// StringBuffer, held only between open() and close(). The capacity is 1024
// after open and grows in steps of 1024; length stays below capacity. A copy
// has its own buffer (or none, when the original is not open). Not
// thread-safe: one thread at a time. Running out of memory aborts the process.

class ByteArrayOutputStream {
 public:
  ByteArrayOutputStream();
  ByteArrayOutputStream(const ByteArrayOutputStream& other);
  ByteArrayOutputStream& operator=(const ByteArrayOutputStream& other);
  virtual ~ByteArrayOutputStream();

  // A new empty buffer of capacity 1024; a text written before is dropped.
  void open();
  // Appends like StringBuffer::append. A stream that is not open opens
  // itself first, so a write is never lost.
  void write(char byte);
  void write(const char* text);
  // The buffer itself, or null when not open; valid until the next write,
  // open, close or destruction.
  char* toByteArray();
  const char* toByteArray() const;
  // Frees the buffer; length and capacity become 0.
  void close();

  // Current capacity; 0 when not open.
  int capacity() const;

 private:
  char* m_buffer;  // null while not open
  int m_length;
  int m_capacity;
};
