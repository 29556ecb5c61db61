// The object tree on its own, in a stand-in for the main window
// (FrameDouble) with a real session on a SQLite file: the tree's commands
// follow who else holds the session, which the whole frame cannot be made to
// show on demand, and its searches and refreshes reach the window through
// the narrow interface.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QTest>
#include <QTreeWidget>

#include "app/browser/ObjectTreeCtrl.h"
#include "app/browser/TolvaneView.h"
#include "app/shell/CommandIds.h"
#include "app/shell/Hints.h"
#include "app/shell/TolvaneApp.h"
#include "app/shell/TolvaneDoc.h"
#include "db/AdoDatabase.h"
#include "platform/docview/CommandState.h"
#include "tests/support/FrameDouble.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempFolder.h"

namespace {

using vantrel::test::FrameDouble;
using vantrel::test::TempFolder;

// Each test gets a fresh temporary home, an application rooted there, a FrameDouble holding the
// document, and one CTolvaneView attached to that document before any hint is sent.
class ObjectTreeAloneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vantrel::test::QtTestApp::Create();
    // The variable points at the temporary folder with a trailing slash, the same path given to
    // the application, so settings and files stay inside the folder made for this test.
    m_env.Set("VANTREL_HOME", m_temp.Path() + "/");
    m_app = std::make_unique<CTolvaneApp>(m_temp.Path() + "/");
    m_frame = std::make_unique<FrameDouble>(*m_app);
    m_view = new CTolvaneView(m_frame.get());
    // The view must join the document before OnInitialUpdate and the connect hint, or
    // UpdateAllViews would not reach it.
    m_frame->GetDocument()->AddView(m_view);
    m_view->OnInitialUpdate();

    m_file = m_temp / "data.db";
    // The table exists before connecting, so the first fill of the tree already shows "first".
    Exec("CREATE TABLE first (id integer)");
    ASSERT_TRUE(m_frame->GetDatabase()->ConnectAccess(m_file.c_str(), "Microsoft.Jet.OLEDB.4.0"))
        << m_frame->GetDatabase()->GetError();
    // Connecting does not fill the tree by itself; the HINT_CONNECT broadcast is what makes the
    // view read the catalog.
    m_frame->GetDocument()->UpdateAllViews(nullptr, HINT_CONNECT);
  }

  // Changes the file behind the session's back.
  void Exec(const char* sql) {
    // A separate handle, closed right away, so the tree keeps its old contents until a refresh
    // reads the catalog again.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(m_file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }

  // Reads the labels of the tables group in tree order; a result that is unchanged after a refresh
  // command shows the refill was skipped.
  std::vector<std::string> Tables() const {
    std::vector<std::string> names;
    for (int i = 0; i < m_view->TablesRoot()->childCount(); ++i) {
      names.push_back(m_view->TablesRoot()->child(i)->text(0).toStdString());
    }
    return names;
  }

  // Asks the view the way a menu would: a CommandState for the id passes through OnUpdateCommand,
  // which sets its enabled flag.
  bool Enabled(int id) {
    vantrel::docview::CommandState state(id);
    m_view->OnUpdateCommand(state);
    return state.IsEnabled();
  }

  TempFolder m_temp;
  vantrel::test::ScopedEnvironment m_env;
  std::string m_file;
  std::unique_ptr<CTolvaneApp> m_app;
  std::unique_ptr<FrameDouble> m_frame;
  CTolvaneView* m_view = nullptr;
};

TEST_F(ObjectTreeAloneTest, TableCommandsWaitWhileAnyoneElseHoldsTheSession) {
  ASSERT_EQ(Tables(), std::vector<std::string>{"first"});
  m_view->Tree()->setCurrentItem(m_view->TablesRoot()->child(0));
  EXPECT_TRUE(Enabled(ID_EXPORT_CSV));
  EXPECT_TRUE(Enabled(ID_REFRESH_PANE));

  struct Case {
    const char* what;
    // A pointer to a bool member of FrameDouble, so one loop can raise either hold flag through
    // (*m_frame).*flag.
    bool FrameDouble::*flag;
    bool refreshEnabled;  // only the workers lock the refresh; a run is ended by it
  };
  for (const Case& held : {Case{"worker", &FrameDouble::busy, false}, Case{"run", &FrameDouble::sqlRunHeld, true}}) {
    SCOPED_TRACE(held.what);
    (*m_frame).*held.flag = true;
    EXPECT_FALSE(m_view->IsSessionFree());
    EXPECT_FALSE(Enabled(ID_EXPORT_CSV));
    EXPECT_FALSE(Enabled(ID_EXPORT_HTML));
    EXPECT_EQ(Enabled(ID_REFRESH_PANE), held.refreshEnabled);
    (*m_frame).*held.flag = false;
  }
  EXPECT_TRUE(m_view->IsSessionFree());
}

TEST_F(ObjectTreeAloneTest, RefreshEndsARunFirstAndNeverTouchesASessionAWorkerHolds) {
  Exec("CREATE TABLE second (id integer)");

  // While a worker holds the session, the command still reports itself handled, but it ends no run
  // and the tree keeps its old table list.
  m_frame->busy = true;
  EXPECT_TRUE(m_view->OnCommand(ID_REFRESH_PANE));
  EXPECT_EQ(m_frame->endSqlRunCalls, 0);
  EXPECT_EQ(Tables(), std::vector<std::string>{"first"});

  m_frame->busy = false;
  // Once the session is free, refresh first ends the SQL run, counted once by the double, and then
  // refills the tree with the table created behind the session.
  EXPECT_TRUE(m_view->OnCommand(ID_REFRESH_PANE));
  EXPECT_EQ(m_frame->endSqlRunCalls, 1);
  EXPECT_EQ(Tables(), (std::vector<std::string>{"first", "second"}));
}

TEST_F(ObjectTreeAloneTest, TypingShowsTheSearchInTheWindowAndARefillClearsIt) {
  m_view->Tree()->setFocus();
  m_view->Tree()->setCurrentItem(m_view->TablesRoot());
  // Typing on the tables root starts an incremental search, and the view hands its text to the
  // frame.
  QTest::keyClicks(m_view->Tree(), "fi");
  EXPECT_EQ(m_frame->search, "fi");
  // A full refill replaces the items the search was walking, so the view clears the search text
  // shown by the frame.
  m_frame->GetDocument()->UpdateAllViews(nullptr, HINT_REFRESH_ALL);
  EXPECT_EQ(m_frame->search, "");
}

}  // namespace
