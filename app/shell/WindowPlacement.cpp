#include "app/shell/WindowPlacement.h"

#include <algorithm>
#include <cstdint>

#include <QGuiApplication>
#include <QRect>
#include <QScreen>

namespace {

// Height of the strip along the window's top edge that must lie on a screen,
// and how much of its width must, so that the title bar can be grabbed.
constexpr std::int64_t kGripHeight = 24;
constexpr std::int64_t kGripWidth = 64;

// Edges in 64 bits: x + width of two ints cannot overflow there.
struct Span {
  std::int64_t left, top, right, bottom;  // right and bottom exclusive
};

Span ToSpan(const WindowRect& rect) {
  return {rect.x, rect.y, std::int64_t{rect.x} + std::max(rect.width, 0),
          std::int64_t{rect.y} + std::max(rect.height, 0)};
}

std::int64_t Overlap(std::int64_t begin1, std::int64_t end1, std::int64_t begin2, std::int64_t end2) {
  return std::max<std::int64_t>(0, std::min(end1, end2) - std::max(begin1, begin2));
}

// Gap between two ranges along one axis, 0 when they meet or overlap.
std::int64_t Gap(std::int64_t begin1, std::int64_t end1, std::int64_t begin2, std::int64_t end2) {
  if (end1 <= begin2) return begin2 - end1;
  if (end2 <= begin1) return begin1 - end2;
  return 0;
}

bool SizeUsable(const WindowRect& rect) {
  return rect.width >= kMinWindowWidth && rect.height >= kMinWindowHeight;
}

bool UsableOn(const WindowRect& rect, const WindowRect& screen) {
  if (!SizeUsable(rect) || rect.width > screen.width || rect.height > screen.height) return false;
  const Span window = ToSpan(rect);
  const Span area = ToSpan(screen);
  if (window.top < area.top || window.top + kGripHeight > area.bottom) return false;
  return Overlap(window.left, window.right, area.left, area.right) >= kGripWidth;
}

// The screen the window overlaps most; when it overlaps none, the one with
// the smallest gap (across plus down: squares of gaps near 2^33 would not
// fit in 64 bits).
const WindowRect& TargetScreen(const WindowRect& rect, const std::vector<WindowRect>& screens) {
  const Span window = ToSpan(rect);
  const WindowRect* best = &screens.front();
  std::int64_t bestOverlap = -1;
  for (const WindowRect& screen : screens) {
    const Span area = ToSpan(screen);
    const std::int64_t overlap = Overlap(window.left, window.right, area.left, area.right) *
                                 Overlap(window.top, window.bottom, area.top, area.bottom);
    if (overlap > bestOverlap) {
      best = &screen;
      bestOverlap = overlap;
    }
  }
  if (bestOverlap > 0) return *best;
  std::int64_t bestDistance = INT64_MAX;
  for (const WindowRect& screen : screens) {
    const Span area = ToSpan(screen);
    const std::int64_t dx = Gap(window.left, window.right, area.left, area.right);
    const std::int64_t dy = Gap(window.top, window.bottom, area.top, area.bottom);
    if (dx + dy < bestDistance) {
      best = &screen;
      bestDistance = dx + dy;
    }
  }
  return *best;
}

// start moved as little as needed for [start, start + length) to lie in
// [begin, begin + room); length is at most room.
int Fit(int start, int length, int begin, int room) {
  const std::int64_t last = std::int64_t{begin} + room - length;
  return static_cast<int>(std::clamp<std::int64_t>(start, begin, last));
}

}  // namespace

WindowRect PlaceWindow(const WindowRect& stored, const std::vector<WindowRect>& allScreens) {
  std::vector<WindowRect> screens;
  for (const WindowRect& screen : allScreens) {
    if (screen.width > 0 && screen.height > 0) screens.push_back(screen);
  }
  if (screens.empty()) return stored;
  for (const WindowRect& screen : screens) {
    if (UsableOn(stored, screen)) return stored;
  }
  const WindowRect& screen = TargetScreen(stored, screens);
  WindowRect placed = stored;
  if (!SizeUsable(stored)) {
    placed.width = kDefaultWindowWidth;
    placed.height = kDefaultWindowHeight;
  }
  placed.width = std::min(placed.width, screen.width);
  placed.height = std::min(placed.height, screen.height);
  placed.x = Fit(stored.x, placed.width, screen.x, screen.width);
  placed.y = Fit(stored.y, placed.height, screen.y, screen.height);
  return placed;
}

std::vector<WindowRect> AvailableScreenAreas() {
  std::vector<WindowRect> areas;
  for (const QScreen* screen : QGuiApplication::screens()) {
    const QRect area = screen->availableGeometry();
    if (!area.isEmpty()) areas.push_back({area.x(), area.y(), area.width(), area.height()});
  }
  return areas;
}
