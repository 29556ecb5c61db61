#include "app/connection/PasswordAttributes.h"

#include <gtest/gtest.h>

namespace {

using vantrel::connection::HasPasswordAttribute;
using vantrel::connection::WithoutPasswordAttributes;

TEST(PasswordAttributesTest, RemovesEveryPasswordAttributeAsTheSessionReadsIt) {
  struct Case {
    const char* text;
    const char* kept;
  };
  const Case cases[] = {
      {"mydsn", "mydsn"},
      {"", ""},
      {"Driver={PostgreSQL Unicode};Server=h;Pwd=secret;", "Driver={PostgreSQL Unicode};Server=h;"},
      {"Driver=x;PWD=secret;Server=h", "Driver=x;Server=h"},
      {"Driver=x; password = secret ;UID=u;", "Driver=x;UID=u;"},
      {"Pwd=secret", ""},
      // Quoted values may hold ';' and the quote itself, doubled.
      {"Driver=x;Pwd={se;c}}ret};Server=h;", "Driver=x;Server=h;"},
      {"Provider=SQLOLEDB;Password=\"a;\"\"b\";Server=h", "Provider=SQLOLEDB;Server=h"},
      {"Provider=SQLOLEDB;Password='a;b';Server=h", "Provider=SQLOLEDB;Server=h"},
      // An unquoted ';' inside the value: the piece without '=' is still the password.
      {"Driver=x;Pwd=ab;cd;Server=h;", "Driver=x;Server=h;"},
      // Both spellings, several times.
      {"Pwd=a;Server=h;password=b;", "Server=h;"},
      // Keys that merely contain the word stay.
      {"Driver=x;PwdHint=1;OldPassword2=y;", "Driver=x;PwdHint=1;OldPassword2=y;"},
      // A value that only mentions PWD= inside braces is no attribute.
      {"Driver=x;Server={h;PWD=z};", "Driver=x;Server={h;PWD=z};"},
      // Text before the first attribute is kept as typed.
      {"host;pwd=x", "host;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(WithoutPasswordAttributes(c.text), c.kept);
    EXPECT_EQ(HasPasswordAttribute(c.text), std::string_view(c.text) != c.kept);
  }
}

}  // namespace
