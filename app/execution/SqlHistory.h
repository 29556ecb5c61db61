#pragma once
// The SQL history: the texts run from the SQL editor, oldest first, kept
// across runs in "SQLHistory.dat" on the base folder, one text a line. Adding
// folds a text onto one line and keeps the newest kSqlHistoryLimit texts.
// Plain C++, no Qt; any thread, one caller per list at a time.

#include <string>
#include <string_view>
#include <vector>

inline constexpr int kSqlHistoryLimit = 100;

// The history file in baseFolder (which ends with '/').
std::string SqlHistoryPath(const std::string& baseFolder);

// Appends sql with every line end ("\r\n", then a remaining "\n") replaced by
// one space; a lone "\r" stays. Then drops the oldest entries beyond
// kSqlHistoryLimit. Returns false when memory ran out, in which case the list
// is unchanged.
bool AddSqlHistory(std::vector<std::string>& history, std::string_view sql);

// Appends every line of the file at path (without its CR LF or LF), in file
// order and without the limit; a final line end adds no empty entry. A missing
// or unreadable file leaves history unchanged, without a message.
void LoadSqlHistory(const std::string& path, std::vector<std::string>& history);

// Replaces the file at path with one entry a line, each ended by CR LF (cp932
// when every character fits, else UTF-8 with a BOM). The file is replaced
// atomically: on failure the old file stays whole. Returns false on failure.
bool SaveSqlHistory(const std::string& path, const std::vector<std::string>& history);
