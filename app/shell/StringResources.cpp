/*
 * Returns fixed texts by id from a switch, and fills a format's first "%s" by search and replace
 * rather than printf-style formatting.
 */
#include "app/shell/StringResources.h"

const char* LoadStringResource(unsigned id) {
  switch (id) {
    case IDS_SQL_LOG_FORMAT:
      return "SQL > %s\r\n";
    case IDS_THREAD_CREATE_FAILED_DETAIL:
      return "スレッドの作成ができませんでした。\r\n詳細：%s";
    case IDS_THREAD_CREATE_FAILED:
      return "スレッドの作成ができませんでした。";
    default:
      return "";
  }
}

std::string FormatText(std::string_view format, std::string_view text) {
  std::string result(format);
  const std::size_t at = result.find("%s");
  // A format without "%s", such as the "" of an unknown id, comes back as it is.
  if (at != std::string::npos) result.replace(at, 2, text);
  return result;
}

std::string FormatStringResource(unsigned stringId, std::string_view text) {
  return FormatText(LoadStringResource(stringId), text);
}
