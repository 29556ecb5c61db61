/*
 * Checks where a stored window rectangle ends up. PlaceWindow is tested directly as a pure
 * function of a stored rectangle and a list of screen rectangles. Two frame tests feed bad or
 * maximised values through the ini file, start and close the frame, then read back what exit
 * wrote. SavedRect reads the four window keys with a sentinel default, so a key left unwritten
 * shows up as -12345.
 */
#include <climits>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QSplitter>

#include "app/shell/WindowPlacement.h"
#include "kormlib/IniFile.h"
#include "tests/frame/FrameTestSupport.h"

// Found by the test framework through the rectangle's namespace.
inline void PrintTo(const WindowRect& r, std::ostream* out) {
  *out << "{" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << "}";
}

namespace {

using vantrel::test::FrameTest;

TEST(WindowPlacementTest, KeepsAUsableRectangleAndMovesAnyOtherOntoTheNearestScreen) {
  const std::vector<WindowRect> one = {{0, 0, 1024, 768}};
  const std::vector<WindowRect> panel = {{0, 24, 1024, 744}};
  // A wide screen with a smaller one to its right, and one left of the origin.
  const std::vector<WindowRect> two = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
  const std::vector<WindowRect> leftOfOrigin = {{-1280, 0, 1280, 1024}, {0, 0, 1920, 1080}};
  // One table row: the rectangle read from storage, the screens available, and the rectangle
  // PlaceWindow must return.
  struct Case {
    const char* name;
    WindowRect stored;
    std::vector<WindowRect> screens;
    WindowRect placed;
  };
  // A rectangle off to one side is shifted just enough to fit: {984,100,640,480} on the 1024-wide
  // screen moves to x 384, which is 1024 minus 640, and one on a lost screen at x 2500 lands at
  // 224,168, that is 1024−800 and 768−600. Beyond the second screen, x 5000 becomes 2400, its
  // right edge 3200 minus 800. A size that is not positive or is too small, like 50×30, becomes
  // 640×480, a size over the screen is cut to it, and with no screens the input comes back
  // unchanged.
  const Case cases[] = {
      {"first start", {0, 0, 640, 480}, one, {0, 0, 640, 480}},
      {"inside", {100, 50, 800, 600}, one, {100, 50, 800, 600}},
      {"as large as the screen", {0, 0, 1024, 768}, one, {0, 0, 1024, 768}},
      {"partly off the right, title bar reachable", {900, 100, 640, 480}, one, {900, 100, 640, 480}},
      {"partly off the bottom, title bar reachable", {100, 700, 640, 480}, one, {100, 700, 640, 480}},
      {"too little of the title bar on screen", {984, 100, 640, 480}, one, {384, 100, 640, 480}},
      {"title bar below the screen's bottom", {100, 750, 640, 480}, one, {100, 288, 640, 480}},
      {"title bar above the screen", {100, -10, 640, 480}, one, {100, 0, 640, 480}},
      {"title bar under a panel", {0, 0, 640, 480}, panel, {0, 24, 640, 480}},
      {"larger than the screen", {-50, -50, 3000, 2000}, one, {0, 0, 1024, 768}},
      {"wider than the screen only", {10, 20, 1100, 500}, one, {0, 20, 1024, 500}},
      {"on a screen that is gone", {2500, 200, 800, 600}, one, {224, 168, 800, 600}},
      {"negative height", {100, 100, 640, -5}, one, {100, 100, 640, 480}},
      {"zero width", {100, 100, 0, 300}, one, {100, 100, 640, 480}},
      {"too small to use", {10, 10, 50, 30}, one, {10, 10, 640, 480}},
      {"everything at the maximum", {INT_MAX, INT_MAX, INT_MAX, INT_MAX}, one, {0, 0, 1024, 768}},
      {"everything at the minimum", {INT_MIN, INT_MIN, INT_MIN, INT_MIN}, one, {0, 0, 640, 480}},
      {"far left, huge size", {INT_MIN, 0, INT_MAX, INT_MAX}, one, {0, 0, 1024, 768}},
      {"on the second screen", {2000, 100, 1000, 800}, two, {2000, 100, 1000, 800}},
      {"fits the first screen only", {100, 100, 1500, 1050}, two, {100, 100, 1500, 1050}},
      {"too tall for the second screen", {2000, 0, 1000, 1050}, two, {2000, 0, 1000, 1024}},
      {"mostly on the second, title bar above it", {1800, -50, 800, 600}, two, {1920, 0, 800, 600}},
      {"beyond the second screen", {5000, 300, 800, 600}, two, {2400, 300, 800, 600}},
      {"below the first screen", {300, 5000, 800, 600}, two, {300, 480, 800, 600}},
      {"on the screen left of the origin", {-1000, 100, 640, 480}, leftOfOrigin, {-1000, 100, 640, 480}},
      {"further left than every screen", {-3000, 100, 640, 480}, leftOfOrigin, {-1280, 100, 640, 480}},
      {"no screen known", {INT_MAX, 5, -1, 7}, {}, {INT_MAX, 5, -1, 7}},
      {"empty screens are no screens", {5000, 5, 640, 480}, {{0, 0, 0, 0}, {0, 0, 1024, 768}}, {384, 5, 640, 480}},
  };
  // SCOPED_TRACE attaches the case name to any failing comparison, and PrintTo prints both
  // rectangles.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PlaceWindow(c.stored, c.screens), c.placed);
  }
}

// The values the last exit stored under the window keys.
WindowRect SavedRect(const std::string& ini) {
  auto value = [&](const char* key) { return GetInifileInt("Tolvane", key, -12345, ini.c_str()); };
  return {value("POS_X"), value("POS_Y"), value("WIDTH"), value("HEIGHT")};
}

// POS_X and POS_Y sit at the 32-bit limits, WIDTH is negative and HEIGHT does not fit an int, so
// every stored window value is unusable at once.
TEST_F(FrameTest, GarbageWindowSettingsOpenOnTheScreenAndAreSavedSane) {
  m_temp.AddFile("Vantrel.ini",
                 "[Tolvane]\r\nPOS_X=2147483647\r\nPOS_Y=-2147483648\r\nWIDTH=-5\r\nHEIGHT=99999999999\r\n"
                 "LEFT_WIDTH=-2147483648\r\nRESULT_HEIGHT=2147483647\r\n");
  CMainFrame& frame = Start();
  // The window (its frame's position with its size) lies on the screen, at
  // the first-start size.
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_TRUE(screen.contains(QRect(frame.pos(), frame.size())))
      << frame.pos().x() << "," << frame.pos().y() << " " << frame.width() << "x" << frame.height();
  EXPECT_EQ(frame.size(), QSize(640, 480));
  // A pane size below zero or beyond the window gives the pane its smallest
  // size or everything but its neighbour's smallest size.
  EXPECT_EQ(frame.OuterSplitter()->sizes().first(), frame.OuterSplitter()->widget(0)->minimumWidth());
  EXPECT_EQ(frame.InnerSplitter()->sizes().last(), frame.InnerSplitter()->widget(1)->minimumHeight());
  const QPoint opened = frame.pos();
  Close();
  Exit();
  // Exit writes back the rectangle the window opened with, not the garbage read at start.
  EXPECT_EQ(SavedRect(Base() + "Vantrel.ini"), (WindowRect{opened.x(), opened.y(), 640, 480}));
}

TEST_F(FrameTest, ClosingWhileMaximisedSavesTheNormalFrameRectangle) {
  m_temp.AddFile("Vantrel.ini", "[Tolvane]\r\nPOS_X=30\r\nPOS_Y=40\r\nWIDTH=500\r\nHEIGHT=400\r\n");
  CMainFrame& frame = Start();
  ASSERT_EQ(frame.pos(), QPoint(30, 40));
  frame.showMaximized();
  // Waiting for the size to change as well makes sure the frame really maximised before closing,
  // so the check below tests the normal rectangle and not an unchanged window.
  ASSERT_TRUE(WaitFor([&] { return frame.isMaximized() && frame.size() != QSize(500, 400); }));
  Close();
  Exit();
  EXPECT_EQ(SavedRect(Base() + "Vantrel.ini"), (WindowRect{30, 40, 500, 400}));
}

}  // namespace
