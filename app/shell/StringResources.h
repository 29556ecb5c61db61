#pragma once
// The program's numbered texts, loaded by number where a caller logs one
// (CMainFrame::AddLog(unsigned)). Any thread.

// "SQL > %s\r\n": the line that starts the log of a run.
inline constexpr unsigned IDS_SQL_LOG_FORMAT = 59400;
// "スレッドの作成ができませんでした。\r\n詳細：%s"
inline constexpr unsigned IDS_THREAD_CREATE_FAILED_DETAIL = 59401;
// "スレッドの作成ができませんでした。"
inline constexpr unsigned IDS_THREAD_CREATE_FAILED = 59402;

// The text of string id; "" for an unknown id.
const char* LoadStringResource(unsigned id);
