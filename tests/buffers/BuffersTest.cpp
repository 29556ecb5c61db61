/*
 * Tests the growth and copy rules that StringBuffer and ByteArrayOutputStream share, through one
 * typed suite, plus each class's own start, reset and open and close behaviour. Access maps append
 * and toByte or write and toByteArray onto one interface, so each typed test runs on both classes.
 * Capacity starts at 1024. A single byte grows it by 1024 once the length reaches capacity. A
 * string that does not fit grows it to length plus string length plus 1024. Bytes past the text
 * stay zero, and copies get their own storage.
 */
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "buffers/ByteArrayOutputStream.h"
#include "buffers/StringBuffer.h"

namespace {

// One interface over both classes, so that the growth rules they share are
// tested once for each.
template <typename Buffer>
struct Access;

template <>
struct Access<StringBuffer> {
  // StringBuffer needs no preparation, since it has its 1024-byte buffer from construction.
  static void Prepare(StringBuffer&) {}
  static void Add(StringBuffer& b, char c) { b.append(c); }
  static void Add(StringBuffer& b, const char* s) { b.append(s); }
  static const char* Text(const StringBuffer& b) { return b.toByte(); }
};

template <>
struct Access<ByteArrayOutputStream> {
  // A stream has no buffer until it is opened; open gives it 1024 bytes.
  static void Prepare(ByteArrayOutputStream& b) { b.open(); }
  static void Add(ByteArrayOutputStream& b, char c) { b.write(c); }
  static void Add(ByteArrayOutputStream& b, const char* s) { b.write(s); }
  static const char* Text(const ByteArrayOutputStream& b) { return b.toByteArray(); }
};

template <typename Buffer>
class GrowableBufferTest : public ::testing::Test {
 protected:
  using A = Access<Buffer>;

  // The fixture's buffer is prepared here, so tests that use m_buffer start with a ready buffer.
  GrowableBufferTest() { A::Prepare(m_buffer); }

  // The text is zero-terminated and every byte after it, up to and including
  // index capacity, is 0.
  void ExpectZeroFilledAfterText() const {
    const char* text = A::Text(m_buffer);
    ASSERT_NE(text, nullptr);
    const size_t textLength = std::strlen(text);
    ASSERT_LE(textLength, static_cast<size_t>(m_buffer.capacity()));
    // Reads index capacity too, so the storage must span capacity plus one bytes.
    for (size_t i = textLength; i <= static_cast<size_t>(m_buffer.capacity()); ++i) {
      ASSERT_EQ(text[i], '\0') << "at index " << i;
    }
  }

  Buffer m_buffer;
};

using BufferTypes = ::testing::Types<StringBuffer, ByteArrayOutputStream>;
TYPED_TEST_SUITE(GrowableBufferTest, BufferTypes);

// Repeats a to z, so a misplaced byte changes the text; Pattern(28) is the alphabet followed by
// "ab".
std::string Pattern(size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    s += static_cast<char>('a' + i % 26);
  }
  return s;
}

TYPED_TEST(GrowableBufferTest, SingleBytesGrowByOneStepWhenLengthReachesCapacity) {
  using A = Access<TypeParam>;
  struct Case {
    size_t bytes;
    int capacity;
  };
  // Reaching 1024 bytes steps to 2048 and reaching 2048 steps to 3072; 1023 or 2047 bytes leave
  // the capacity as it was.
  const Case cases[] = {{0, 1024}, {1, 1024}, {1023, 1024}, {1024, 2048}, {2047, 2048}, {2048, 3072}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bytes << " bytes");
    TypeParam buffer;
    A::Prepare(buffer);
    const std::string expected = Pattern(c.bytes);
    for (const char ch : expected) {
      A::Add(buffer, ch);
    }
    EXPECT_EQ(buffer.capacity(), c.capacity);
    EXPECT_EQ(std::string(A::Text(buffer)), expected);
  }
}

TYPED_TEST(GrowableBufferTest, StringAppendGrowsToLengthPlusStringPlusOneStep) {
  using A = Access<TypeParam>;
  struct Case {
    size_t before;  // bytes already in the buffer
    size_t added;
    int capacity;
  };
  // 3 + 1020 = 1023 still fits in 1024, while 3 + 1021 = 1024 grows to 2048. With 1500 already in,
  // capacity is 2524: adding 1023 (2523) fits, adding 1100 (2600) grows to 1500 + 1100 + 1024 =
  // 3624.
  const Case cases[] = {
      {0, 0, 1024},    {0, 1023, 1024}, {0, 1024, 2048},     {0, 3000, 4024},
      {3, 1020, 1024}, {3, 1021, 2048}, {1500, 1023, 2524}, {1500, 1100, 3624}, {1023, 1, 2048},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.before << " + " << c.added);
    TypeParam buffer;
    A::Prepare(buffer);
    const std::string first = Pattern(c.before);
    const std::string second(c.added, 'Z');
    A::Add(buffer, first.c_str());
    A::Add(buffer, second.c_str());
    EXPECT_EQ(buffer.capacity(), c.capacity);
    EXPECT_EQ(std::string(A::Text(buffer)), first + second);
  }
}

TYPED_TEST(GrowableBufferTest, BytesPastTheTextStayZeroWhileGrowing) {
  using A = Access<TypeParam>;
  for (int i = 0; i < 1500; ++i) {
    A::Add(this->m_buffer, 'x');
  }
  this->ExpectZeroFilledAfterText();
  // 1500 single bytes leave capacity at 2048. Adding 2000 reaches 3500, so the capacity grows to
  // 4524.
  A::Add(this->m_buffer, Pattern(2000).c_str());
  this->ExpectZeroFilledAfterText();
  EXPECT_EQ(std::strlen(A::Text(this->m_buffer)), 3500u);
}

// The byte 0 counts towards growth but ends the text; a later string goes
// where the text ends.
TYPED_TEST(GrowableBufferTest, ByteZeroCountsButEndsTheText) {
  using A = Access<TypeParam>;
  A::Add(this->m_buffer, 'a');
  A::Add(this->m_buffer, '\0');
  A::Add(this->m_buffer, 'b');
  EXPECT_STREQ(A::Text(this->m_buffer), "a");
  A::Add(this->m_buffer, "cd");
  EXPECT_STREQ(A::Text(this->m_buffer), "acd");

  TypeParam zeros;
  A::Prepare(zeros);
  // Zero bytes count like any other: 1023 of them fit in 1024 and the 1024th steps to 2048, while
  // the text stays empty.
  for (int i = 0; i < 1023; ++i) {
    A::Add(zeros, '\0');
  }
  EXPECT_EQ(zeros.capacity(), 1024);
  A::Add(zeros, '\0');
  EXPECT_EQ(zeros.capacity(), 2048);
  EXPECT_STREQ(A::Text(zeros), "");
}

TYPED_TEST(GrowableBufferTest, AppendingItsOwnTextIsSafe) {
  using A = Access<TypeParam>;
  A::Add(this->m_buffer, "abc");
  A::Add(this->m_buffer, A::Text(this->m_buffer));
  EXPECT_STREQ(A::Text(this->m_buffer), "abcabc");

  // Large enough that the buffer grows while its own text is the source.
  const std::string big = Pattern(700);
  TypeParam buffer;
  A::Prepare(buffer);
  A::Add(buffer, big.c_str());
  A::Add(buffer, A::Text(buffer));
  EXPECT_EQ(std::string(A::Text(buffer)), big + big);
  // 700 + 700 = 1400 reaches 1024, so storage grows while its own text is still being read, ending
  // at 1400 + 1024.
  EXPECT_EQ(buffer.capacity(), 700 + 700 + 1024);
}

TYPED_TEST(GrowableBufferTest, NullStringAppendsNothing) {
  using A = Access<TypeParam>;
  A::Add(this->m_buffer, "x");
  A::Add(this->m_buffer, static_cast<const char*>(nullptr));
  EXPECT_STREQ(A::Text(this->m_buffer), "x");
}

TYPED_TEST(GrowableBufferTest, CopiesOwnTheirBuffers) {
  using A = Access<TypeParam>;
  const std::string original = Pattern(1500);
  A::Add(this->m_buffer, original.c_str());
  {
    TypeParam copy(this->m_buffer);
    // Different pointers show the copy has its own storage, so its appends leave the original's
    // text unchanged.
    EXPECT_NE(A::Text(copy), A::Text(this->m_buffer));
    EXPECT_EQ(copy.capacity(), this->m_buffer.capacity());
    EXPECT_EQ(std::string(A::Text(copy)), original);
    A::Add(copy, "more");
    A::Add(copy, '!');
  }
  EXPECT_EQ(std::string(A::Text(this->m_buffer)), original);

  TypeParam assigned;
  A::Prepare(assigned);
  A::Add(assigned, "to be replaced");
  assigned = this->m_buffer;
  EXPECT_EQ(assigned.capacity(), this->m_buffer.capacity());
  EXPECT_EQ(std::string(A::Text(assigned)), original);
  A::Add(assigned, "tail");
  EXPECT_EQ(std::string(A::Text(this->m_buffer)), original);

  // Growth continues from the copied length: 1504 + 1100 passes 2524.
  A::Add(assigned, Pattern(1100).c_str());
  EXPECT_EQ(assigned.capacity(), 1504 + 1100 + 1024);

  // Self-assignment through a reference must keep the text; only the first 1500 bytes are
  // compared.
  TypeParam& self = assigned;
  assigned = self;
  EXPECT_EQ(std::string(A::Text(assigned)).substr(0, 1500), original);
}

TEST(StringBufferTest, StartsEmptyAndEmptyResets) {
  StringBuffer buffer;
  EXPECT_EQ(buffer.length(), 0);
  EXPECT_EQ(buffer.capacity(), 1024);
  EXPECT_STREQ(buffer.toByte(), "");

  buffer.append(Pattern(5000).c_str());
  buffer.append('q');
  EXPECT_EQ(buffer.length(), 5001);
  // Empty returns both length and capacity to a fresh buffer's values, and later appends start
  // from there.
  buffer.Empty();
  EXPECT_EQ(buffer.length(), 0);
  EXPECT_EQ(buffer.capacity(), 1024);
  EXPECT_STREQ(buffer.toByte(), "");
  buffer.append("again");
  EXPECT_STREQ(buffer.toByte(), "again");
}

TEST(ByteArrayOutputStreamTest, BufferExistsOnlyBetweenOpenAndClose) {
  ByteArrayOutputStream stream;
  // Before open the stream has no buffer at all: a null pointer and capacity 0.
  EXPECT_EQ(stream.toByteArray(), nullptr);
  EXPECT_EQ(stream.capacity(), 0);

  stream.open();
  EXPECT_STREQ(stream.toByteArray(), "");
  EXPECT_EQ(stream.capacity(), 1024);
  stream.write(Pattern(2000).c_str());
  stream.close();
  EXPECT_EQ(stream.toByteArray(), nullptr);
  EXPECT_EQ(stream.capacity(), 0);
  stream.close();  // closing twice is harmless

  stream.open();
  EXPECT_STREQ(stream.toByteArray(), "");
  EXPECT_EQ(stream.capacity(), 1024);

  stream.write("kept");
  stream.open();  // a second open starts over
  EXPECT_STREQ(stream.toByteArray(), "");
}

TEST(ByteArrayOutputStreamTest, WriteWithoutOpenOpensTheStream) {
  ByteArrayOutputStream bytes;
  bytes.write('a');
  EXPECT_STREQ(bytes.toByteArray(), "a");
  EXPECT_EQ(bytes.capacity(), 1024);

  ByteArrayOutputStream text;
  text.write("abc");
  EXPECT_STREQ(text.toByteArray(), "abc");

  text.close();
  // After close a write reopens the stream; 3000 reaches 1024, so capacity becomes 3000 + 1024 =
  // 4024.
  text.write(Pattern(3000).c_str());
  EXPECT_EQ(text.capacity(), 4024);
}

TEST(ByteArrayOutputStreamTest, CopyOfAClosedStreamHasNoBuffer) {
  ByteArrayOutputStream closed;
  ByteArrayOutputStream copy(closed);
  EXPECT_EQ(copy.toByteArray(), nullptr);
  EXPECT_EQ(copy.capacity(), 0);

  ByteArrayOutputStream open;
  open.open();
  open.write("text");
  // Assigning a closed stream drops the open stream's buffer.
  open = closed;
  EXPECT_EQ(open.toByteArray(), nullptr);
  EXPECT_EQ(open.capacity(), 0);
}

}  // namespace
