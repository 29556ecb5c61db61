#pragma once
// The program's numbered texts, loaded by number where a caller logs one
// (FrameLog::AddLog(unsigned)). Any thread.

#include <string>
#include <string_view>

// "SQL > %s\r\n": the line that starts the log of a run.
inline constexpr unsigned IDS_SQL_LOG_FORMAT = 59400;
// "スレッドの作成ができませんでした。\r\n詳細：%s"
inline constexpr unsigned IDS_THREAD_CREATE_FAILED_DETAIL = 59401;
// "スレッドの作成ができませんでした。"
inline constexpr unsigned IDS_THREAD_CREATE_FAILED = 59402;

// The text of string id; "" for an unknown id.
const char* LoadStringResource(unsigned id);

// format with its first "%s" replaced by text; other '%' characters and the
// text itself are taken as they are, so no text can act as a format.
std::string FormatText(std::string_view format, std::string_view text);

// The numbered text with its "%s" replaced by text (see FormatText).
std::string FormatStringResource(unsigned stringId, std::string_view text);
