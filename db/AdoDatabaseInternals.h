#pragma once
// What the sources of CAdoDatabase share (the connection, the statements and
// the catalog): not part of kormdb's interface. Any thread.

namespace kormdb::detail {

// Seconds a statement may run before the driver ends it.
inline constexpr long kCommandTimeoutSeconds = 30;

// Callers may pass null where a text is expected; it reads as an empty text.
inline const char* OrEmpty(const char* text) { return text != nullptr ? text : ""; }

}  // namespace kormdb::detail
