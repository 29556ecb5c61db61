#pragma once
// The running program on the scripted server for the administration tests:
// logged in with the database chosen from the list, and helpers that act on
// the next modal dialog the way a user does.

#include <functional>
#include <string>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QTimer>

#include "app/connection/DbSelectBar.h"
#include "app/shell/MainFrame.h"
#include "app/shell/TolvaneDoc.h"
#include "tests/frame/FrameTestSupport.h"
#include "tests/support/db/ScriptedProvider.h"

namespace admin_test {

class AdminFrameTest : public vantrel::test::FrameTest {
 protected:
  // Starts the program and logs in with the database list; selects current
  // when it is not empty.
  void StartOnServer(const std::vector<std::string>& databases, const std::string& current) {
    m_server.ScriptDatabases(databases);
    for (const std::string& name : databases) m_server.AnswerNoResult("USE [" + Bracketed(name) + "]");
    Start();
    ASSERT_TRUE(Connect(vantrel::test::ServerLogin("srv", "u", "p", "", true)));
    ASSERT_TRUE(WaitIdle());
    if (current.empty()) {
      m_server.ClearRecords();
      return;
    }
    QComboBox* list = Frame().DbSelectBar()->List();
    list->setCurrentIndex(list->findText(QString::fromStdString(current)));
    ASSERT_TRUE(Run(IDC_DBSELECT_SELECT));
    ASSERT_EQ(Frame().GetDocument()->GetTitle(), current);
    m_server.ClearRecords();
  }

  static std::string Bracketed(const std::string& name) {
    std::string out;
    for (char c : name) out += c == ']' ? std::string("]]") : std::string(1, c);
    return out;
  }

  bool WaitIdle() {
    return WaitFor([this] { return !Frame().IsBusy(); });
  }

  // Runs act on the next modal dialog of type T once it shows.
  template <typename T>
  void OnModal(std::function<void(T*)> act) {
    m_modalSeen = false;
    QTimer::singleShot(0, [this, act] { Poll<T>(act, 0); });
  }

  // Calls act once the server has received a statement, polling from the
  // event loop (the command that sends it is still running then).
  void OnceStatementSent(std::function<void()> act, int attempt = 0) {
    if (Statements().empty() && attempt < 1000) {
      QTimer::singleShot(10, [this, act, attempt] { OnceStatementSent(act, attempt + 1); });
      return;
    }
    act();
  }

  // The statements the server received, without the database list's.
  std::vector<std::string> Statements() const {
    std::vector<std::string> statements;
    for (const std::string& sql : m_server.Statements()) {
      if (sql != "sp_databases") statements.push_back(sql);
    }
    return statements;
  }
  int ListRefreshes() const {
    int count = 0;
    for (const std::string& sql : m_server.Statements()) count += sql == "sp_databases" ? 1 : 0;
    return count;
  }

  vantrel::test::ScriptedProvider m_server;
  bool m_modalSeen = false;

 private:
  template <typename T>
  void Poll(std::function<void(T*)> act, int attempt) {
    auto* dialog = dynamic_cast<T*>(QApplication::activeModalWidget());
    if (dialog == nullptr) {
      if (attempt < 500) QTimer::singleShot(10, [this, act, attempt] { Poll<T>(act, attempt + 1); });
      return;
    }
    m_modalSeen = true;
    act(dialog);
  }
};

}  // namespace admin_test
