/*
 * Tests the window helpers of CAbstractWnd against real Qt widgets: scroll requests applied to a
 * scroll bar, dialog key filtering, column fitting, toolbar images cut from one strip, tooltip and
 * popup-menu handling, and widget lookups. Most helpers return an int of 1 or 0, and the tests
 * check that value together with the widget state it should leave behind. HelperDialog derives
 * from QDialog and CAbstractWnd and overrides the tooltip-text and popup-state hooks. Those
 * overrides record what the helpers pass in and steer what the helpers do next.
 */
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QHelpEvent>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolTip>
#include <QTreeWidget>

#include "controls/AbstractWnd.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempFolder.h"

using vantrel::test::TempFolder;

namespace {

class WindowUtilitiesTest : public ::testing::Test {
 protected:
  // QtTestApp::Create runs before every test because no QWidget may be built without an
  // application object.
  void SetUp() override { vantrel::test::QtTestApp::Create(); }
};

TEST_F(WindowUtilitiesTest, IsWindowSafe) {
  // A null pointer gives 0; a live widget gives 1 whether it is passed raw or through a QPointer.
  EXPECT_EQ(CAbstractWnd::IsWindowSafe(nullptr), 0);
  auto* widget = new QWidget;
  QPointer<QWidget> held(widget);
  EXPECT_EQ(CAbstractWnd::IsWindowSafe(widget), 1);
  EXPECT_EQ(CAbstractWnd::IsWindowSafe(held), 1);
  delete widget;
  // QPointer sets itself to null when its widget is destroyed, so this call receives nullptr and
  // must return 0, like the first check.
  EXPECT_EQ(CAbstractWnd::IsWindowSafe(held), 0);
}

// From inner the lookup climbs through middle to top, and from middle it goes straight to top.
TEST_F(WindowUtilitiesTest, GetTopParent) {
  QWidget top;
  auto* middle = new QWidget(&top);
  auto* inner = new QWidget(middle);
  EXPECT_EQ(CAbstractWnd::GetTopParent(inner), &top);
  EXPECT_EQ(CAbstractWnd::GetTopParent(middle), &top);
  // A widget with no parent has no top parent, so the result is nullptr rather than the widget
  // itself.
  EXPECT_EQ(CAbstractWnd::GetTopParent(&top), nullptr);
  EXPECT_EQ(CAbstractWnd::GetTopParent(nullptr), nullptr);
}

// Range 0..100, page 10; both functions behave the same.
TEST_F(WindowUtilitiesTest, ScrollRequests) {
  // One scroll request: the request code, the bar value before it, the position argument passed in
  // (used by the thumb codes), and the value that both the bar and that argument must hold
  // afterwards.
  struct Case {
    int code;
    int start;
    int pos;
    int expected;
  };
  // Moves are clamped to the range. Page up from 5 is 5 - 10 = -5, giving 0; page down from 95 is
  // 105, giving 100; a thumb track to 500 gives 100. kScrollEnd and the unknown code 99 leave the
  // bar at 50, yet pos, passed as 7, comes back as 50, so the bar's value is written back even
  // when nothing moves.
  const std::vector<Case> cases = {
      {CAbstractWnd::kScrollLineUp, 5, 0, 4},           {CAbstractWnd::kScrollLineUp, 0, 0, 0},
      {CAbstractWnd::kScrollLineDown, 5, 0, 6},         {CAbstractWnd::kScrollLineDown, 100, 0, 100},
      {CAbstractWnd::kScrollPageUp, 50, 0, 40},         {CAbstractWnd::kScrollPageUp, 5, 0, 0},
      {CAbstractWnd::kScrollPageDown, 50, 0, 60},       {CAbstractWnd::kScrollPageDown, 95, 0, 100},
      {CAbstractWnd::kScrollThumbPosition, 5, 42, 42},  {CAbstractWnd::kScrollThumbTrack, 5, 77, 77},
      {CAbstractWnd::kScrollThumbTrack, 5, 500, 100},   {CAbstractWnd::kScrollTop, 50, 0, 0},
      {CAbstractWnd::kScrollBottom, 50, 0, 100},        {CAbstractWnd::kScrollEnd, 50, 7, 50},
      {99, 50, 7, 50},
  };
  // Both helpers share one signature, so every case runs through each of them via a function
  // pointer.
  for (auto* apply : {&CAbstractWnd::HScrollFunc, &CAbstractWnd::VScrollFunc}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "code " << c.code << " from " << c.start);
      // A fresh bar per case keeps one case's move from shifting the next case's start value.
      QScrollBar bar;
      bar.setRange(0, 100);
      bar.setPageStep(10);
      bar.setValue(c.start);
      int pos = c.pos;
      apply(c.code, pos, &bar);
      EXPECT_EQ(bar.value(), c.expected);
      EXPECT_EQ(pos, c.expected);
    }
  }
  // With no scroll bar there is nothing to read or move, so the position argument keeps its value.
  int pos = 3;
  CAbstractWnd::VScrollFunc(CAbstractWnd::kScrollBottom, pos, nullptr);
  EXPECT_EQ(pos, 3);
}

// Enter and Escape count only when the dialog itself gets them, whether a
// key arrives by a real key press or by an event built here.
TEST_F(WindowUtilitiesTest, DlgKeyCancel) {
  QDialog dialog;
  auto* edit = new QLineEdit(&dialog);

  // One key event: the object it is aimed at, press or release, the key, and the expected result.
  struct Case {
    QObject* receiver;
    QEvent::Type type;
    int key;
    int expected;
  };
  // Only a press of Escape, Return or Enter aimed at the dialog itself gives 1. Another key, a
  // release, or the same keys aimed at the line edit all give 0.
  const std::vector<Case> cases = {
      {&dialog, QEvent::KeyPress, Qt::Key_Escape, 1}, {&dialog, QEvent::KeyPress, Qt::Key_Return, 1},
      {&dialog, QEvent::KeyPress, Qt::Key_Enter, 1},  {&dialog, QEvent::KeyPress, Qt::Key_A, 0},
      {&dialog, QEvent::KeyRelease, Qt::Key_Escape, 0}, {edit, QEvent::KeyPress, Qt::Key_Escape, 0},
      {edit, QEvent::KeyPress, Qt::Key_Return, 0},
  };
  for (const Case& c : cases) {
    // Built events go straight to the helper with a chosen receiver and never pass through Qt's
    // event delivery.
    const QKeyEvent event(c.type, c.key, Qt::NoModifier);
    EXPECT_EQ(CAbstractWnd::DlgKeyCancel(&dialog, c.receiver, &event), c.expected) << c.key;
  }
  // A null event gives 0 even when the receiver is the dialog.
  EXPECT_EQ(CAbstractWnd::DlgKeyCancel(&dialog, &dialog, nullptr), 0);

  // A filter on both windows sees each press with its real receiver.
  struct Filter : QObject {
    QDialog* dialog = nullptr;
    std::vector<int> results;
    // For each key press a watched object sees, this records the helper's answer, passing the
    // object the event was delivered to as the receiver.
    bool eventFilter(QObject* watched, QEvent* event) override {
      if (event->type() == QEvent::KeyPress) results.push_back(CAbstractWnd::DlgKeyCancel(dialog, watched, event));
      // Returning false lets each event go on to its normal handling, which is what lets the line
      // edit's unused Escape reach the dialog.
      return false;
    }
  } filter;
  filter.dialog = &dialog;
  dialog.installEventFilter(&filter);
  edit->installEventFilter(&filter);
  // QTest::keyClick sends a press and a release, and only presses are recorded.
  QTest::keyClick(&dialog, Qt::Key_Escape);
  QTest::keyClick(edit, Qt::Key_Escape);
  // The line edit does not take Escape, so the dialog gets it afterwards.
  EXPECT_EQ(filter.results, (std::vector<int>{1, 0, 1}));
}

// Column 0 has long content under a short label and column 1 has a long label over short content,
// so each column must take the wider of the two, in table and tree views alike.
TEST_F(WindowUtilitiesTest, ColumnsFitHeaderOrContent) {
  const QString longText = "a cell text much longer than its header";
  const QString longHeader = "a header text much longer than its cells";

  QTableWidget table(2, 2);
  table.setHorizontalHeaderLabels({"ID", longHeader});
  table.setItem(0, 0, new QTableWidgetItem(longText));
  table.setItem(1, 1, new QTableWidgetItem("x"));
  QTreeWidget tree;
  tree.setHeaderLabels({"ID", longHeader});
  auto* row = new QTreeWidgetItem(&tree);
  row->setText(0, longText);
  row->setText(1, "x");

  for (QAbstractItemView* view : std::vector<QAbstractItemView*>{&table, &tree}) {
    SCOPED_TRACE(view->metaObject()->className());
    QHeaderView* header = qobject_cast<QTableView*>(view) != nullptr ? static_cast<QTableView*>(view)->horizontalHeader()
                                                                   : static_cast<QTreeView*>(view)->header();
    // With stretching off, the last column's width comes only from the helper, not from the view's
    // own width.
    header->setStretchLastSection(false);
    // Both columns start at 5 pixels, so any width that passes the checks below was set by the
    // helper.
    header->resizeSection(0, 5);
    header->resizeSection(1, 5);
    CAbstractWnd::SetColumnWidthLC(view);
    const QFontMetrics metrics(view->font());
    // The lower bound requires the whole text to fit; the upper bound, 60 pixels over, leaves room
    // for padding while catching a column left far too wide.
    EXPECT_GE(header->sectionSize(0), metrics.horizontalAdvance(longText));
    EXPECT_LT(header->sectionSize(0), metrics.horizontalAdvance(longText) + 60);
    // The header label is measured with the header's own font, which may differ from the view's.
    EXPECT_GE(header->sectionSize(1), QFontMetrics(header->font()).horizontalAdvance(longHeader));
    EXPECT_LT(header->sectionSize(1), QFontMetrics(header->font()).horizontalAdvance(longHeader) + 60);
  }
  CAbstractWnd::SetColumnWidthLC(nullptr);
}

// A strip of three 4x4 images: red, green, blue, each with a magenta corner.
std::string WriteStrip(const TempFolder& folder) {
  // Three 4 by 4 frames lie side by side, frame i covering x from 4i to 4i + 3.
  QImage strip(12, 4, QImage::Format_RGB32);
  const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
  for (int i = 0; i < 3; ++i) {
    for (int x = 0; x < 4; ++x) {
      for (int y = 0; y < 4; ++y) strip.setPixelColor(i * 4 + x, y, colours[i]);
    }
    // The top-left pixel of each frame is magenta, the colour later passed as the mask.
    strip.setPixelColor(i * 4, 0, Qt::magenta);
  }
  const std::string path = folder / "strip.png";
  // A failed save marks the test failed but still returns the path, so later steps report their
  // own failures.
  EXPECT_TRUE(strip.save(QString::fromStdString(path)));
  return path;
}

QColor IconPixel(const QAction* action, int x, int y) {
  return action->icon().pixmap(4, 4).toImage().pixelColor(x, y);
}

TEST_F(WindowUtilitiesTest, SetToolbarImg) {
  TempFolder folder;
  const std::string strip = WriteStrip(folder);
  QToolBar toolbar;
  // The separator takes no image: frames go to first, second and third in order, and fourth,
  // beyond nImages, keeps no icon.
  QAction* first = toolbar.addAction("first");
  toolbar.addSeparator();
  QAction* second = toolbar.addAction("second");
  QAction* third = toolbar.addAction("third");
  QAction* fourth = toolbar.addAction("fourth");

  tagTBIMGINFO info;
  info.pszBitmap = strip.c_str();
  info.crMask = qRgb(255, 0, 255);
  info.pToolBarCtrl = &toolbar;
  info.nImages = 3;
  info.cx = 4;
  info.cy = 4;
  // The checks below need a screen deeper than 8 bits, so that 8 colour bits are fewer than the
  // screen offers.
  ASSERT_GT(toolbar.screen()->depth(), 8);

  // Not more colours than asked for: nothing changes.
  info.nColorBits = toolbar.screen()->depth();
  EXPECT_EQ(CAbstractWnd::SetToolbarImg(&info), 1);
  EXPECT_TRUE(first->icon().isNull());

  info.nColorBits = 8;
  EXPECT_EQ(CAbstractWnd::SetToolbarImg(&info), 1);
  // Applying the images also sets the toolbar's icon size to cx by cy.
  EXPECT_EQ(toolbar.iconSize(), QSize(4, 4));
  EXPECT_EQ(IconPixel(first, 2, 2), QColor(Qt::red));
  EXPECT_EQ(IconPixel(second, 2, 2), QColor(Qt::green));
  EXPECT_EQ(IconPixel(third, 2, 2), QColor(Qt::blue));
  // The magenta corner pixel becomes fully transparent through the mask.
  EXPECT_EQ(IconPixel(first, 0, 0).alpha(), 0);
  EXPECT_TRUE(fourth->icon().isNull());

  // Unusable input leaves the images as they are.
  const std::string missing = folder / "missing.png";
  // Each bad copy changes one field of a working setup: a missing file, a zero width, or a height
  // of 5 that the 4-pixel-high strip cannot supply.
  tagTBIMGINFO bad = info;
  bad.pszBitmap = missing.c_str();
  EXPECT_EQ(CAbstractWnd::SetToolbarImg(&bad), 0);
  bad = info;
  bad.cx = 0;
  EXPECT_EQ(CAbstractWnd::SetToolbarImg(&bad), 0);
  bad = info;
  bad.cy = 5;
  EXPECT_EQ(CAbstractWnd::SetToolbarImg(&bad), 0);
  // The icons from the earlier successful call survive the failed calls.
  EXPECT_EQ(IconPixel(first, 2, 2), QColor(Qt::red));

  bad = info;
  bad.pToolBarCtrl = nullptr;
  EXPECT_EQ(CAbstractWnd::SetToolbarImg(&bad), 0);
  EXPECT_EQ(CAbstractWnd::SetToolbarImg(nullptr), 0);
}

// A dialog that uses the helpers the way a derived window would.
class HelperDialog : public QDialog, public CAbstractWnd {
 public:
  using CAbstractWnd::GetModuleFileName;
  using CAbstractWnd::OnToolTioNotifyFunc;
  using CAbstractWnd::ShowPopupMenu;

  // Text that GetToolTipText hands back to the helper.
  std::string m_tip;
  // The widget the helper last asked about; it stays null when the hook is not called.
  QWidget* m_asked = nullptr;
  // The value OnPopupMenuState returns; 0 makes ShowPopupMenu show nothing and return 0.
  int m_showMenu = 1;
  // Texts of the menu actions the hook was shown, in order, kept across calls until cleared.
  std::vector<QString> m_menuItems;

 protected:
  void GetToolTipText(QWidget* tool, std::string& text) override {
    m_asked = tool;
    text = m_tip;
  }
  int OnPopupMenuState(QMenu* menu) override {
    for (QAction* action : menu->actions()) {
      m_menuItems.push_back(action->text());
      // Disabling "first" here shows that changes made in the hook reach the menu that is then
      // shown.
      if (action->text() == "first") action->setEnabled(false);
    }
    return m_showMenu;
  }
};

TEST_F(WindowUtilitiesTest, ToolTipTextComesFromTheHook) {
  HelperDialog dialog;
  dialog.resize(200, 100);
  auto* button = new QPushButton("b", &dialog);
  button->setGeometry(10, 10, 50, 30);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));

  const QPoint onButton(20, 20);
  const QHelpEvent overButton(QEvent::ToolTip, onButton, dialog.mapToGlobal(onButton));
  // The tip is 90 characters, 60 x and then 30 y. The shown tooltip keeps the first 79: all 60 x
  // and 19 y.
  dialog.m_tip = std::string(60, 'x') + std::string(30, 'y');
  EXPECT_EQ(dialog.OnToolTioNotifyFunc(&dialog, &overButton), 1);
  // The hook is asked about the child under the event position, the button, not the dialog.
  EXPECT_EQ(dialog.m_asked, button);
  EXPECT_EQ(QToolTip::text(), QString::fromStdString(std::string(60, 'x') + std::string(19, 'y')));

  // Characters, not bytes: 79 kana fit.
  std::string kana;
  // Each kana takes 3 bytes in UTF-8, so 90 of them are 270 bytes; a 79-byte cut would hold only
  // 26 whole characters.
  for (int i = 0; i < 90; ++i) kana += "あ";
  dialog.m_tip = kana;
  EXPECT_EQ(dialog.OnToolTioNotifyFunc(&dialog, &overButton), 1);
  EXPECT_EQ(QToolTip::text().size(), 79);

  // An empty text still returns 1 but hides the tooltip rather than showing an empty one.
  dialog.m_tip.clear();
  EXPECT_EQ(dialog.OnToolTioNotifyFunc(&dialog, &overButton), 1);
  // Polls until the tooltip is gone and fails if it stays visible past QTest's default wait.
  EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }));

  // Nothing under the pointer: the owner's own tooltip handling goes on.
  const QPoint empty(150, 80);
  const QHelpEvent overNothing(QEvent::ToolTip, empty, dialog.mapToGlobal(empty));
  dialog.m_asked = nullptr;
  // With no child at the point, the hook is never asked and the helper returns 0.
  EXPECT_EQ(dialog.OnToolTioNotifyFunc(&dialog, &overNothing), 0);
  EXPECT_EQ(dialog.m_asked, nullptr);
}

TEST_F(WindowUtilitiesTest, ShowPopupMenu) {
  HelperDialog dialog;
  dialog.show();
  QMenuBar bar;
  // Index 0 of the bar is the "file" submenu; index 1, "plain", is an action with no submenu, and
  // index 2 is past the end.
  QMenu* file = bar.addMenu("file");
  QAction* first = file->addAction("first");
  QAction* second = file->addAction("second");
  bar.addAction("plain");
  int firstRuns = 0;
  int secondRuns = 0;
  QObject::connect(first, &QAction::triggered, [&] { ++firstRuns; });
  QObject::connect(second, &QAction::triggered, [&] { ++secondRuns; });

  // The hook disables "first", so the first item the keys reach is "second".
  QTimer::singleShot(0, [] {
    // ShowPopupMenu returns only once the menu closes, so this zero-delay timer fires while the
    // popup is open and drives it with keys.
    QWidget* popup = QApplication::activePopupWidget();
    // A failed ASSERT here ends only the lambda, not the test.
    ASSERT_NE(popup, nullptr);
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Return);
  });
  EXPECT_EQ(dialog.ShowPopupMenu(dialog.mapToGlobal(QPoint(5, 5)), &bar, &dialog, 0), 1);
  // The hook saw both items in menu order before the menu was shown.
  EXPECT_EQ(dialog.m_menuItems, (std::vector<QString>{"first", "second"}));
  EXPECT_EQ(firstRuns, 0);
  EXPECT_EQ(secondRuns, 1);
  // Choosing an item closes the popup, so no popup stays active after the call.
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

  // No submenu at the index, or a hook that says no: nothing shows.
  dialog.m_menuItems.clear();
  // These calls fail before the hook runs, so it records nothing.
  EXPECT_EQ(dialog.ShowPopupMenu(QPoint(5, 5), &bar, &dialog, 1), 0);
  EXPECT_EQ(dialog.ShowPopupMenu(QPoint(5, 5), &bar, &dialog, 2), 0);
  EXPECT_EQ(dialog.ShowPopupMenu(QPoint(5, 5), &bar, &dialog, -1), 0);
  EXPECT_EQ(dialog.ShowPopupMenu(QPoint(5, 5), nullptr, &dialog, 0), 0);
  EXPECT_TRUE(dialog.m_menuItems.empty());
  dialog.m_showMenu = 0;
  // When the hook returns 0, the menu is stopped even though the hook has already run.
  EXPECT_EQ(dialog.ShowPopupMenu(QPoint(5, 5), &bar, &dialog, 0), 0);
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

// The filled path is compared with the target of the Linux /proc/self/exe link, the running
// executable.
TEST_F(WindowUtilitiesTest, GetModuleFileName) {
  std::string path;
  HelperDialog::GetModuleFileName(path);
  EXPECT_EQ(path, std::filesystem::read_symlink("/proc/self/exe").string());
}

}  // namespace
