#pragma once
// The main tool bar's pictures, drawn by the program at 16 x 16 (and 32 x 32
// for scaled screens). Drawing them is far cheaper at start-up than searching
// the icon theme's folders, and they look the same on every desktop.
// UI thread only.

#include <QIcon>

// The picture of a tool bar command (ID_...); a null icon for a command
// without one.
QIcon ToolBarImage(int commandId);
