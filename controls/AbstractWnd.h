#pragma once
// CAbstractWnd: small helpers for windows of other programs: static window
// utilities (scroll requests, Enter and Escape in dialogs, list column widths,
// toolbar images, the top-level ancestor) and, for a class that derives from
// it next to its Qt widget base, the exception log, tooltip texts for child
// widgets and context menus with a hook to set item states first.
// UI thread only, except SaveExceptLog and GetModuleFileName (any thread).

#include <exception>
#include <string>

#include <QPointer>
#include <QRgb>

#include "controls/BaseData.h"

class QAbstractItemView;
class QEvent;
class QHelpEvent;
class QMenu;
class QObject;
class QPoint;
class QScrollBar;
class QToolBar;
class QWidget;

// Input of CAbstractWnd::SetToolbarImg.
struct tagTBIMGINFO {
  // Image file or Qt resource (":/...") holding the button images side by
  // side, each cx by cy, in the order of the toolbar's buttons.
  const char* pszBitmap = nullptr;
  // The images are replaced only when the screen has more bits per pixel.
  int nColorBits = 0;
  // Colour that becomes transparent.
  QRgb crMask = 0;
  // The toolbar whose buttons get the images.
  QToolBar* pToolBarCtrl = nullptr;
  // Capacity hint of the image list the images came in; Qt's icons need none.
  int nImages = 0;
  int cx = 0;
  int cy = 0;
};

class CAbstractWnd : public CBaseData {
 public:
  // Scroll requests for HScrollFunc and VScrollFunc.
  enum {
    kScrollLineUp = 0,
    kScrollLineDown = 1,
    kScrollPageUp = 2,
    kScrollPageDown = 3,
    kScrollThumbPosition = 4,
    kScrollThumbTrack = 5,
    kScrollTop = 6,
    kScrollBottom = 7,
    kScrollEnd = 8,
  };

  ~CAbstractWnd() override;

  // 1 when wnd is not null, and, for a widget held by a QPointer, has not
  // been deleted since; else 0.
  static int IsWindowSafe(const QPointer<QWidget>& wnd);

  // Applies a scroll request to bar: a line is one step, a page the bar's
  // page step, clamped to its range; thumb position and track go to pos; top
  // and bottom to the range's ends; kScrollEnd and unknown codes change
  // nothing. pos receives the bar's resulting position. A null bar does nothing.
  static void HScrollFunc(int code, int& pos, QScrollBar* bar);
  static void VScrollFunc(int code, int& pos, QScrollBar* bar);

  // 1 when event is a key press of Enter (either key) or Escape that receiver
  // gets and receiver is wnd itself (not one of its children), else 0; for a
  // dialog's event filter that swallows those keys.
  static int DlgKeyCancel(const QWidget* wnd, const QObject* receiver, const QEvent* event);

  // Makes each column of a table or tree view as wide as the larger of its
  // header text and its content. Views without a header or model are left alone.
  static void SetColumnWidthLC(QAbstractItemView* list);

  // Replaces the toolbar's button images with those of info->pszBitmap when
  // the toolbar's screen has more than info->nColorBits bits per pixel, and
  // gives 1 (also when nothing needed changing). 0 for a null record or
  // toolbar, and, after the line "ツールバーイメージの読み込み中にエラー発生" went
  // to the application log, for an image that cannot be read or cut; the
  // toolbar is then unchanged.
  static int SetToolbarImg(const tagTBIMGINFO* info);

  // The outermost ancestor of wnd, or null when wnd is null or has no parent.
  static QWidget* GetTopParent(const QWidget* wnd);

 protected:
  // Writes the message of e (at most 1023 bytes) to the exception log when
  // the hook for its kind returns non-zero: OnFileExceptionLog for file and
  // stream errors (std::filesystem::filesystem_error, std::ios_base::failure),
  // OnMemoryExceptionLog for std::bad_alloc, OnExceptionLog for any other.
  // Never throws.
  void SaveExceptLog(const std::exception& e) noexcept;

  // Hooks of SaveExceptLog; message may be edited. Non-zero writes it. 1 here.
  virtual int OnFileExceptionLog(const std::exception& e, std::string& message);
  virtual int OnMemoryExceptionLog(const std::exception& e, std::string& message);
  virtual int OnExceptionLog(const std::exception& e, std::string& message);

  // The text of the tooltip for tool, a child widget of the owner; "" (no
  // tooltip) here.
  virtual void GetToolTipText(QWidget* tool, std::string& text);

  // Hook run on the popup before it shows, to enable or check its items;
  // non-zero shows it. 1 here.
  virtual int OnPopupMenuState(QMenu* menu);

  // Full path of the running executable; "" when it cannot be read.
  static void GetModuleFileName(std::string& path);

  // For a tooltip event of owner: 0 when no child widget is under the
  // pointer (the owner's own tooltip handling goes on); otherwise shows the
  // text from GetToolTipText, cut to 79 characters, for that child (none for
  // an empty text) and gives 1, meaning the event is handled.
  int OnToolTioNotifyFunc(QWidget* owner, const QHelpEvent* event);

  // Shows the submenu at index of menu (a QMenuBar or QMenu whose actions
  // hold submenus) as a popup of owner at the screen point, after
  // OnPopupMenuState agreed; a chosen item triggers its action. Returns 1
  // once the popup has closed; 0 when the submenu does not exist or the hook
  // refused.
  int ShowPopupMenu(const QPoint& point, const QWidget* menu, QWidget* owner, int index);
};
