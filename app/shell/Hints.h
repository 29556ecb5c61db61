#pragma once
// Document update hints: the numbers that views pass to each other through
// Document::UpdateAllViews. The object that travels with a hint is a string
// (a const std::string*, valid only during the call) or nothing (nullptr).

// The main window is closing, after the SQL history was saved. Object: none.
inline constexpr int HINT_CLOSING = -1;
// Connected, or the current database changed. Object: none.
inline constexpr int HINT_CONNECT = 1;
// The session was closed. Object: none.
inline constexpr int HINT_DISCONNECT = 2;
// Run an SQL text. Object: the SQL text, or none.
inline constexpr int HINT_EXECUTE_SQL = 3;
// One log line; the result view is the sender and does not receive it.
// Object: the line.
inline constexpr int HINT_LOG = 4;
// Empty the property pages. Object: none.
inline constexpr int HINT_CLEAR_PROPERTIES = 5;
// Show a table's properties. Object: the table name.
inline constexpr int HINT_SHOW_TABLE = 6;
// Open a new SQL tab. Object: none.
inline constexpr int HINT_NEW_SQL = 7;
// Refresh everything (re-run the remembered query, refill the tree). Object: none.
inline constexpr int HINT_REFRESH_ALL = 9;
// An SQL file was saved. Object: the saved file's path.
inline constexpr int HINT_SQL_FILES_CHANGED = 10;
// Open an SQL file in a new SQL tab; the object tree is the sender.
// Object: the file path.
inline constexpr int HINT_OPEN_SQL_FILE = 11;
// Show a stored procedure's text. Object: the procedure text.
inline constexpr int HINT_SHOW_PROCEDURE = 12;
