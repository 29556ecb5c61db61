#pragma once
// Password attributes typed into a server or data-source field that holds a
// connection string ("Driver=...;Server=h;Pwd=secret;"). The connection needs
// them; nothing that is stored may keep them in the clear. The attributes are
// found the way the session reads a connection string: split at top-level
// ';', values in {} or quotes, and a piece without '=' continuing the value
// before it. Any thread; no Qt.

#include <string>
#include <string_view>

namespace vantrel::connection {

// True when text holds a PWD or Password attribute (key case ignored).
bool HasPasswordAttribute(std::string_view text);

// text with every PWD and Password attribute removed (key, value and the ';'
// that ends it); everything else stays as written.
std::string WithoutPasswordAttributes(std::string_view text);

}  // namespace vantrel::connection
