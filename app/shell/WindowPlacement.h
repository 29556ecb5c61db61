#pragma once
// Where the main window opens: the rectangle stored at the last exit when a
// user can still reach and use it there, otherwise one moved and shrunk onto
// the nearest screen. Settings files can hold anything (a screen that is gone,
// a hand-edited height of -5, offsets near the integer limits), so the
// arithmetic never overflows whatever the stored values are.

#include <vector>

// A rectangle in screen pixels: left and top edge, width and height.
struct WindowRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;

  friend bool operator==(const WindowRect&, const WindowRect&) = default;
};

// Smallest stored size taken as it is; a smaller one (zero or negative
// included) is replaced by the first-start size.
inline constexpr int kMinWindowWidth = 120;
inline constexpr int kMinWindowHeight = 80;
// The size of the window on the first start, used in place of an unusable one.
inline constexpr int kDefaultWindowWidth = 640;
inline constexpr int kDefaultWindowHeight = 480;

// The rectangle to open the window at. stored is the saved rectangle (left,
// top, width, height); screens are the available areas of the screens
// (without panels and docks). stored comes back unchanged when its size is
// at least the minimum, it fits the screen it is on, and the strip along its
// top edge (where the title bar is) lies on that screen with enough of its
// width to grab. Otherwise it goes to the screen it overlaps most, or the
// nearest one when it overlaps none: a usable size is kept, a smaller one
// becomes the first-start size, either is cut to the screen, and the window
// is moved as little as needed to lie wholly on the screen. With no screen
// known (or only empty ones) stored comes back unchanged.
WindowRect PlaceWindow(const WindowRect& stored, const std::vector<WindowRect>& screens);

// The available areas of the screens the application knows. UI thread only.
std::vector<WindowRect> AvailableScreenAreas();
