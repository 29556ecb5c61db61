#include "app/connection/DbListThread.h"

#include <string>

#include <QComboBox>

#include "app/connection/DbSelectBar.h"
#include "app/shell/FrameLog.h"
#include "app/shell/StringResources.h"
#include "db/AdoDatabase.h"
#include "db/ado/Recordset.h"
#include "platform/ui/UiThread.h"

namespace {

// Posts the end message: handled later on the UI thread, and dropped when
// the owner is gone by then.
void PostDbListEnd(const DBLISTTHREADPARAM& param) {
  std::weak_ptr<int> alive = param.ownerAlive;
  vantrel::ui::PostToUi([end = param.onEnd, alive] {
    if (alive.lock() && end) end();
  });
}

}  // namespace

int DbListThreadProc(DBLISTTHREADPARAM* param) {
  // The window is reached only through calls to the UI thread, which are
  // dropped once the window has given this worker up.
  FrameLog* log = param->log;
  // Every way out ends with the end message.
  struct EndMessage {
    const DBLISTTHREADPARAM& param;
    ~EndMessage() { PostDbListEnd(param); }
  } endMessage{*param};

  if (!param->selectMode) return 0;
  SendLogText(log, "データベース一覧を取得しています。");

  std::string selected;
  bool hadSelection = false;
  bool found = false;
  vantrel::ui::SendToUi([&] {
    CDbSelectBar* bar = param->bar;
    if (bar == nullptr) return;
    found = true;
    hadSelection = bar->GetSelectedText(selected);
    bar->ResetContent();
    bar->List()->setEnabled(false);
  });
  if (!found || param->stop.load()) return 0;

  CAdoDatabase* database = param->database.get();
  RecordsetPtr databases = database->GetDatabases();
  if (!databases) {
    SendLogText(log, std::string(database->GetError()).c_str());
    return 0;
  }
  while (!databases->IsEOF() && !param->stop.load()) {
    const ado::Variant value = database->GetFieldValue(databases, "DATABASE_NAME");
    if (!value.IsNull()) {
      const std::string name = value.ToString();
      SendLogText(log, FormatText("データベース %s を登録", name).c_str());
      vantrel::ui::SendToUi([&] { param->bar->AddName(name); });
    }
    databases->MoveNext();
  }
  databases->Close();
  if (param->stop.load()) return 0;

  vantrel::ui::SendToUi([&] {
    CDbSelectBar* bar = param->bar;
    if (hadSelection) bar->SelectString(0, selected);
    bar->List()->setEnabled(true);
  });
  SendLogText(log, "データベース一覧を取得しました。");
  return 0;
}
