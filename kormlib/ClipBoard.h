#pragma once
// Putting text on the system clipboard.

#include "kormlib/KormTypes.h"

class QWidget;

// Puts the UTF-8 text on the clipboard. byteCount counts the closing zero, as
// the callers pass it; the text ends at byteCount - 1 bytes or at its first
// zero, whichever comes first. owner is not needed on this platform. Returns
// FALSE when text is null, byteCount is not positive or there is no clipboard.
// Any thread (the clipboard itself is used on the UI thread).
BOOL SetTextToClipBoard(QWidget* owner, const char* text, int byteCount);
