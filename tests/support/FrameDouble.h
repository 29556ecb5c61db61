#pragma once
// A stand-in for the main window as the parts see it (FrameServices): a plain
// top-level widget the part under test lives in, with a real document and a
// real session. It records what the parts log, show and ask for, and answers
// the busy and run questions as the test sets them, so a view or a worker can
// be tested without the whole frame. UI thread only.

#include <memory>
#include <string>
#include <vector>

#include <QWidget>

#include "app/shell/FrameServices.h"
#include "app/shell/StringResources.h"
#include "app/shell/TolvaneDoc.h"
#include "db/AdoDatabase.h"
#include "db/ado/Field.h"
#include "platform/docview/View.h"

namespace vantrel::test {

class FrameDouble : public QWidget, public FrameServices {
 public:
  explicit FrameDouble(CTolvaneApp& app)
      : m_app(app), m_document(new CTolvaneDoc(this)), m_database(std::make_shared<CAdoDatabase>()) {
    m_database->Create();
  }

  // ---- what the parts did ---------------------------------------------------
  std::vector<std::string> log;
  std::string status;
  std::string search;
  std::vector<std::string> history;
  std::vector<std::vector<ado::FieldInfo>> shownFields;
  std::vector<std::string> abandonedReasons;
  std::vector<int> commands;
  int endSqlRunCalls = 0;
  int connectionLostChecks = 0;

  // ---- what the parts are told ------------------------------------------
  bool busy = false;
  bool dbListWorkerRunning = false;
  bool sqlRunHeld = false;
  bool stopping = false;
  bool sqlServerLike = false;

  void AddLog(const char* text) override {
    log.emplace_back(text == nullptr ? "" : text);
    status = log.back();
  }
  void AddLog(unsigned stringId) override { AddLog(LoadStringResource(stringId)); }
  void SetStatusMessage(const char* text) override { status = text == nullptr ? "" : text; }
  void SetSearchText(const char* text) override { search = text == nullptr ? "" : text; }
  CProgressStatusBar* ProgressStatusBar() const override { return nullptr; }

  CAdoDatabase* GetDatabase() const override { return m_database.get(); }
  std::shared_ptr<CAdoDatabase> SharedDatabase() const override { return m_database; }
  bool IsBusy() const override { return busy; }
  bool IsDbListWorkerRunning() const override { return dbListWorkerRunning; }
  bool IsSqlRunHeld() const override { return sqlRunHeld; }
  bool IsSqlServerLike() const override { return sqlServerLike; }
  bool IsStopping() const override { return stopping; }

  bool EndSqlRun() override {
    ++endSqlRunCalls;
    return true;
  }
  void OnSqlRunAbandoned(const char* reason, vantrel::docview::View* /*sender*/) override {
    abandonedReasons.emplace_back(reason == nullptr ? "" : reason);
  }
  bool OnConnectionLost() override {
    ++connectionLostChecks;
    return false;
  }
  void ShowQueryFields(const std::vector<ado::FieldInfo>& fields) override { shownFields.push_back(fields); }
  bool ExecuteCommand(int id) override {
    commands.push_back(id);
    return false;
  }
  void UpdateCommandStates() override {}

  bool AddHistory(const char* sql) override {
    history.emplace_back(sql == nullptr ? "" : sql);
    return true;
  }

  CTolvaneApp& App() const override { return m_app; }
  CTolvaneDoc* GetDocument() const override { return m_document; }
  QWidget* Window() override { return this; }

 private:
  CTolvaneApp& m_app;
  CTolvaneDoc* m_document;
  std::shared_ptr<CAdoDatabase> m_database;
};

}  // namespace vantrel::test
