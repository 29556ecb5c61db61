#pragma once
// Message boxes behind a replaceable handler. The flag and result numbers are
// those of the Windows message box, so callers can pass the same combinations
// (MB_OKCANCEL | MB_ICONQUESTION) and compare with IDOK, IDYES and so on.
// Production shows a QMessageBox; tests install a handler that answers from a
// script and records what was shown.

#include <functional>
#include <string>

class QWidget;

namespace vantrel::ui {

// Buttons (the low four bits of the flags).
inline constexpr unsigned MB_OK = 0x0;
inline constexpr unsigned MB_OKCANCEL = 0x1;
inline constexpr unsigned MB_YESNOCANCEL = 0x3;
inline constexpr unsigned MB_YESNO = 0x4;
inline constexpr unsigned MB_TYPEMASK = 0xF;
// Icons.
inline constexpr unsigned MB_ICONERROR = 0x10;
inline constexpr unsigned MB_ICONSTOP = MB_ICONERROR;
inline constexpr unsigned MB_ICONQUESTION = 0x20;
inline constexpr unsigned MB_ICONWARNING = 0x30;
inline constexpr unsigned MB_ICONEXCLAMATION = MB_ICONWARNING;
inline constexpr unsigned MB_ICONINFORMATION = 0x40;
inline constexpr unsigned MB_ICONASTERISK = MB_ICONINFORMATION;
inline constexpr unsigned MB_ICONMASK = 0xF0;
// Default button.
inline constexpr unsigned MB_DEFBUTTON1 = 0x000;
inline constexpr unsigned MB_DEFBUTTON2 = 0x100;
inline constexpr unsigned MB_DEFBUTTON3 = 0x200;
inline constexpr unsigned MB_DEFMASK = 0xF00;

// Results.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// What one message box shows. Texts are UTF-8.
struct MessageBoxRequest {
  QWidget* parent = nullptr;
  std::string text;
  std::string caption;
  unsigned flags = MB_OK;
};

// Answers a message box with one of the ID results (0 when it could not be shown).
using MessageBoxHandler = std::function<int(const MessageBoxRequest&)>;

// Shows text with caption and the buttons and icon of flags; returns the button
// the user chose (IDOK, IDCANCEL, IDYES, IDNO). Closing the box counts as
// Cancel, or as No for MB_YESNO, or as OK for MB_OK. An empty caption shows the
// application's name. Returns 0 when the box cannot be shown (no application
// object). Any thread; the production box runs modally on the UI thread.
int MessageBox(QWidget* parent, const std::string& text, const std::string& caption, unsigned flags);

// Installs handler for every later MessageBox call and returns the one it
// replaces; an empty handler brings back the production one. Any thread.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

// The answer that closing a box with these flags (Escape, the window's close
// button) gives.
int CloseAnswer(unsigned flags);

}  // namespace vantrel::ui
