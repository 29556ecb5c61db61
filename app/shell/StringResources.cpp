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
