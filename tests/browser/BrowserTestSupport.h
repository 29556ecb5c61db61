#pragma once
// The running program with its object tree for the browser tests: a view
// that records the hints the tree sends, SQLite files with awkward names,
// and helpers that act on the tree as a user does.

#include <sqlite3.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QContextMenuEvent>
#include <QProgressBar>
#include <QMenu>
#include <QTreeWidget>

#include "app/browser/TolvaneView.h"
#include "app/execution/MarkListCtrl.h"
#include "app/execution/ResultView.h"
#include "app/shell/Hints.h"
#include "app/shell/TolvaneDoc.h"
#include "db/ado/Field.h"
#include "platform/docview/Document.h"
#include "tests/frame/FrameTestSupport.h"

namespace vantrel::test {

// Records every hint with its object.
struct HintRecorder : docview::View {
  std::vector<std::pair<int, std::string>> hints;
  void OnUpdate(View*, int hint, const std::string* object) override {
    if (hint != HINT_LOG) hints.emplace_back(hint, object == nullptr ? "<none>" : *object);
  }
  // The hints of one number, in order.
  std::vector<std::string> Of(int hint) const {
    std::vector<std::string> objects;
    for (const auto& [number, object] : hints) {
      if (number == hint) objects.push_back(object);
    }
    return objects;
  }
};

// Field descriptions for scripted rows.
inline std::vector<ado::FieldInfo> Fields(std::initializer_list<std::pair<const char*, int>> fields) {
  std::vector<ado::FieldInfo> infos;
  for (const auto& [name, type] : fields) {
    ado::FieldInfo info;
    info.name = name;
    info.type = type;
    infos.push_back(info);
  }
  return infos;
}

// Table names that need quoting in every statement.
inline const std::vector<std::string>& AwkwardTableNames() {
  static const std::vector<std::string> names = {"plain", "we\"ird", "a]b", "with space", "顧客"};
  return names;
}

class BrowserTest : public FrameTest {
 protected:
  CMainFrame& StartWithRecorder() {
    CMainFrame& frame = Start();
    frame.GetDocument()->AddView(&m_hints);
    // Commands go to the view with the focus, as in a window the user works in.
    frame.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&frame));
    return frame;
  }
  void TearDown() override {
    if (m_app != nullptr && m_app->MainFrame() != nullptr) m_app->MainFrame()->GetDocument()->RemoveView(&m_hints);
    FrameTest::TearDown();
  }

  CTolvaneView& View() { return *Frame().TreeView(); }
  QTreeWidget& Tree() { return *View().Tree(); }

  static std::vector<std::string> Children(const QTreeWidgetItem* item) {
    std::vector<std::string> names;
    for (int i = 0; i < item->childCount(); ++i) names.push_back(item->child(i)->text(0).toStdString());
    return names;
  }
  static QTreeWidgetItem* Find(QTreeWidgetItem* parent, const std::string& text) {
    for (int i = 0; i < parent->childCount(); ++i) {
      if (parent->child(i)->text(0).toStdString() == text) return parent->child(i);
    }
    return nullptr;
  }

  // Gives the tree the focus in the active window (a modal dialog that
  // closed leaves no window active), so commands go to the tree's view.
  void FocusTree() {
    Frame().activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&Frame()));
    Tree().setFocus();
  }

  // Selects item by a click on it, as the user does.
  void Click(QTreeWidgetItem* item, Qt::MouseButton button = Qt::LeftButton) {
    Tree().scrollToItem(item);
    QTest::mouseClick(Tree().viewport(), button, {}, Tree().visualItemRect(item).center());
  }
  void DoubleClick(QTreeWidgetItem* item) {
    Tree().scrollToItem(item);
    const QPoint at = Tree().visualItemRect(item).center();
    QTest::mouseClick(Tree().viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(Tree().viewport(), Qt::LeftButton, {}, at);
  }
  void PressEnter(QTreeWidgetItem* item) {
    Tree().setCurrentItem(item);
    Tree().setFocus();
    QTest::keyClick(&Tree(), Qt::Key_Return);
  }

  // The context menu a right click at the point shows: each command's
  // enabled state, or an empty list when no menu opened.
  std::vector<std::pair<int, bool>> ContextMenuAt(const QPoint& viewportPoint) {
    auto states = std::make_shared<std::vector<std::pair<int, bool>>>();
    QTimer::singleShot(0, [states] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (menu == nullptr) return;
      Collect(menu, *states);
      menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, viewportPoint, Tree().viewport()->mapToGlobal(viewportPoint));
    QApplication::sendEvent(Tree().viewport(), &event);
    QApplication::processEvents();
    return *states;
  }
  static void Collect(QMenu* menu, std::vector<std::pair<int, bool>>& states) {
    for (QAction* action : menu->actions()) {
      if (action->menu() != nullptr) {
        Collect(action->menu(), states);
      } else if (!action->isSeparator()) {
        states.emplace_back(action->data().toInt(), action->isEnabled());
      }
    }
  }

  // Waits until a table export has ended and its end has been handled.
  bool WaitExportEnd() {
    return WaitFor([this] { return !View().IsExportRunning(); });
  }

  // Waits until the result view has collected its run.
  bool WaitRunEnd() {
    return WaitFor([this] { return !Frame().ResultView()->IsExecThreadHeld(); });
  }

  // A SQLite file with every awkward table name, one view and rows.
  std::string MakeAwkwardDatabase(const std::string& name = "sample.db") {
    const std::string path = m_temp / name;
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    for (const std::string& table : AwkwardTableNames()) {
      std::string quoted = "\"";
      for (char c : table) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
      quoted += "\"";
      const std::string sql = "create table " + quoted + " (id integer, name text);" + "insert into " + quoted +
                              " values (1, 'one'), (2, 'two');";
      EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << table;
    }
    EXPECT_EQ(sqlite3_exec(db, "create view v_plain as select * from plain;", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    return path;
  }

  HintRecorder m_hints;
};

}  // namespace vantrel::test
