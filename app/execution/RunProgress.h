#pragma once
// Texts that tell how far an SQL run has come: the status bar's progress while
// rows stream in, and the log line after a run's completion. Any thread.

#include <chrono>
#include <string>

// "1,234,567": the count with a comma between groups of three digits.
std::string GroupedCount(long long count);

// "1,234,567 行を読み込み中（12.3 秒）": rows read so far and time taken.
std::string RunProgressText(long long rows, std::chrono::steady_clock::duration elapsed);

// "取得行数: 1,234,567 行（12.345 秒）": the log line after a completed run.
std::string RunSummaryText(long long rows, std::chrono::steady_clock::duration elapsed);
