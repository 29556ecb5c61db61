/*
 * Static helpers and overridable hooks for Qt widgets: stepping a scroll bar by code, filtering
 * dialog keys, fitting list columns, setting toolbar icons from an image strip, finding the top
 * widget, tooltips and submenu popups. SaveExceptLog sorts an exception into file, memory or other
 * and cuts its message with Utf8CutLength against a limit of 1023 bytes. It then asks the matching
 * virtual hook, which may edit the message and returns whether to write it; each default hook
 * returns 1. Tooltip text comes from the GetToolTipText hook, and the OnPopupMenuState hook can
 * cancel a popup.
 */
#include "controls/AbstractWnd.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <ios>
#include <new>
#include <vector>

#include <unistd.h>

#include <QAbstractItemView>
#include <QAction>
#include <QBitmap>
#include <QEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QPixmap>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QToolBar>
#include <QToolTip>
#include <QTreeView>

#include "common/log/AppLogWriter.h"
#include "platform/core/TextCodec.h"

namespace {

// The message buffer of the exception log holds 1024 bytes with its end mark.
constexpr size_t kMaxExceptionMessage = 1023;
// A tooltip request holds 80 characters with its end mark.
constexpr int kMaxToolTipLength = 79;

// Works out the next value from the code and the bar's range, sets it, and reads it back into pos.
// For example, range 0..100, page step 10 and value 95 with kScrollPageDown give min(100, 105) =
// 100. An unknown code sets the current value again.
void ApplyScroll(int code, int& pos, QScrollBar* bar) {
  if (bar == nullptr) {
    return;
  }
  const int minimum = bar->minimum();
  const int maximum = bar->maximum();
  const int current = bar->value();
  int next = current;
  switch (code) {
    case CAbstractWnd::kScrollLineUp:
      next = current > minimum ? current - 1 : current;
      break;
    case CAbstractWnd::kScrollLineDown:
      next = current < maximum ? current + 1 : current;
      break;
    case CAbstractWnd::kScrollPageUp:
      next = std::max(minimum, current - bar->pageStep());
      break;
    case CAbstractWnd::kScrollPageDown:
      next = std::min(maximum, current + bar->pageStep());
      break;
    case CAbstractWnd::kScrollThumbPosition:
    case CAbstractWnd::kScrollThumbTrack:
      next = pos;
      break;
    case CAbstractWnd::kScrollTop:
      next = minimum;
      break;
    case CAbstractWnd::kScrollBottom:
      next = maximum;
      break;
    default:
      break;
  }
  bar->setValue(next);
  pos = bar->value();
}

// Tables and trees expose their header directly. For other views the direct children are searched
// for a horizontal header, and null means none was found.
QHeaderView* ColumnHeader(QAbstractItemView* list) {
  if (auto* table = qobject_cast<QTableView*>(list)) {
    return table->horizontalHeader();
  }
  if (auto* tree = qobject_cast<QTreeView*>(list)) {
    return tree->header();
  }
  // Any other list with a column header keeps it as a child of its own.
  for (auto* header : list->findChildren<QHeaderView*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (header->orientation() == Qt::Horizontal) return header;
  }
  return nullptr;
}

// The button images of a strip, or an empty list when it cannot be used.
QList<QIcon> CutImages(const tagTBIMGINFO& info) {
  // A missing path or a cell size that is not positive gives no images, and the strip must hold at
  // least one whole cell.
  if (info.pszBitmap == nullptr || info.cx <= 0 || info.cy <= 0) {
    return {};
  }
  const QImage strip(QString::fromUtf8(info.pszBitmap));
  if (strip.isNull() || strip.width() < info.cx || strip.height() < info.cy) {
    return {};
  }
  QList<QIcon> icons;
  // Cuts cells from left to right, one every cx pixels, and drops a partial cell at the edge. For
  // example, width 100 with cx 16 gives 6 images, and the last 4 pixels are unused.
  for (int x = 0; x + info.cx <= strip.width(); x += info.cx) {
    QPixmap image = QPixmap::fromImage(strip.copy(x, 0, info.cx, info.cy));
    image.setMask(image.createMaskFromColor(QColor::fromRgb(info.crMask), Qt::MaskInColor));
    icons.append(QIcon(image));
  }
  return icons;
}

}  // namespace

CAbstractWnd::~CAbstractWnd() = default;

int CAbstractWnd::IsWindowSafe(const QPointer<QWidget>& wnd) { return wnd.isNull() ? 0 : 1; }

void CAbstractWnd::HScrollFunc(int code, int& pos, QScrollBar* bar) { ApplyScroll(code, pos, bar); }

void CAbstractWnd::VScrollFunc(int code, int& pos, QScrollBar* bar) { ApplyScroll(code, pos, bar); }

int CAbstractWnd::DlgKeyCancel(const QWidget* wnd, const QObject* receiver, const QEvent* event) {
  // Only a key press sent to the dialog itself counts; events on child widgets give 0.
  if (wnd == nullptr || event == nullptr || receiver != wnd || event->type() != QEvent::KeyPress) {
    return 0;
  }
  const int key = static_cast<const QKeyEvent*>(event)->key();
  return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape ? 1 : 0;
}

void CAbstractWnd::SetColumnWidthLC(QAbstractItemView* list) {
  QHeaderView* header = list != nullptr ? ColumnHeader(list) : nullptr;
  if (header == nullptr || list->model() == nullptr) {
    return;
  }
  // Each column takes the wider of its header hint and its content hint; for example, 60 and 120
  // give 120.
  const int columns = list->model()->columnCount(list->rootIndex());
  for (int column = 0; column < columns; ++column) {
    const int headerWidth = header->sectionSizeHint(column);
    const int contentWidth = list->sizeHintForColumn(column);
    header->resizeSection(column, std::max(headerWidth, contentWidth));
  }
}

int CAbstractWnd::SetToolbarImg(const tagTBIMGINFO* info) {
  if (info == nullptr || info->pToolBarCtrl == nullptr) {
    return 0;
  }
  QToolBar* toolbar = info->pToolBarCtrl;
  const QScreen* screen = toolbar->screen() != nullptr ? toolbar->screen() : QGuiApplication::primaryScreen();
  // When the screen's depth is no more than nColorBits, nothing is loaded and 1 is returned; for
  // example, depth 24 with nColorBits 24.
  if (screen == nullptr || screen->depth() <= info->nColorBits) {
    return 1;
  }
  try {
    const QList<QIcon> icons = CutImages(*info);
    // An unusable strip writes a fixed message to the application log and returns 0. The catch
    // below does the same for any exception thrown while loading.
    if (icons.isEmpty()) {
      vantrel::applog::WriteAppLog("ツールバーイメージの読み込み中にエラー発生");
      return 0;
    }
    // Buttons take the images in order; separators have none.
    int next = 0;
    for (QAction* action : toolbar->actions()) {
      if (!action->isSeparator() && next < icons.size()) {
        action->setIcon(icons[next++]);
      }
    }
    toolbar->setIconSize(QSize(info->cx, info->cy));
    return 1;
  } catch (...) {
    vantrel::applog::WriteAppLog("ツールバーイメージの読み込み中にエラー発生");
    return 0;
  }
}

QWidget* CAbstractWnd::GetTopParent(const QWidget* wnd) {
  if (wnd == nullptr) {
    return nullptr;
  }
  // Starts from the parent, so a widget without one gives null rather than itself.
  QWidget* top = wnd->parentWidget();
  while (top != nullptr && top->parentWidget() != nullptr) {
    top = top->parentWidget();
  }
  return top;
}

void CAbstractWnd::SaveExceptLog(const std::exception& e) noexcept {
  try {
    std::string message = e.what();
    message.resize(vantrel::codec::Utf8CutLength(message, kMaxExceptionMessage));
    int write = 0;
    // A hook that returns 0 stops the line; a hook may also rewrite the message before it is
    // written.
    if (dynamic_cast<const std::filesystem::filesystem_error*>(&e) != nullptr ||
        dynamic_cast<const std::ios_base::failure*>(&e) != nullptr) {
      write = OnFileExceptionLog(e, message);
    } else if (dynamic_cast<const std::bad_alloc*>(&e) != nullptr) {
      write = OnMemoryExceptionLog(e, message);
    } else {
      write = OnExceptionLog(e, message);
    }
    if (write != 0) {
      vantrel::applog::WriteExceptionLog(message.c_str());
    }
  } catch (...) {
    // Logging an exception must not raise another one.
  }
}

int CAbstractWnd::OnFileExceptionLog(const std::exception&, std::string&) { return 1; }

int CAbstractWnd::OnMemoryExceptionLog(const std::exception&, std::string&) { return 1; }

int CAbstractWnd::OnExceptionLog(const std::exception&, std::string&) { return 1; }

void CAbstractWnd::GetToolTipText(QWidget*, std::string& text) { text.clear(); }

int CAbstractWnd::OnPopupMenuState(QMenu*) { return 1; }

void CAbstractWnd::GetModuleFileName(std::string& path) {
  try {
    // A failed read, or one that fills the whole PATH_MAX buffer, leaves path empty.
    path.assign(PATH_MAX, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
    path.resize(n > 0 && static_cast<size_t>(n) < path.size() ? static_cast<size_t>(n) : 0);
  } catch (...) {
    path.clear();
  }
}

int CAbstractWnd::OnToolTioNotifyFunc(QWidget* owner, const QHelpEvent* event) {
  if (owner == nullptr || event == nullptr) {
    return 0;
  }
  // The tooltip belongs to the child under the cursor; a point over no child returns 0.
  QWidget* tool = owner->childAt(event->pos());
  if (tool == nullptr) {
    return 0;
  }
  std::string text;
  GetToolTipText(tool, text);
  QString shown = QString::fromStdString(text);
  // Text is cut to 79 UTF-16 units. If unit 78, the last one kept, is a high surrogate, only 78
  // are kept.
  if (shown.size() > kMaxToolTipLength) {
    // Never half of a surrogate pair.
    const bool splitsPair = shown.at(kMaxToolTipLength - 1).isHighSurrogate();
    shown.truncate(splitsPair ? kMaxToolTipLength - 1 : kMaxToolTipLength);
  }
  // Empty text hides any tooltip that is showing; once a child was found, 1 is returned either
  // way.
  if (shown.isEmpty()) {
    QToolTip::hideText();
  } else {
    QToolTip::showText(event->globalPos(), shown, tool);
  }
  return 1;
}

int CAbstractWnd::ShowPopupMenu(const QPoint& point, const QWidget* menu, QWidget* owner, int index) {
  if (menu == nullptr) {
    return 0;
  }
  const QList<QAction*> items = menu->actions();
  // index chooses an item of menu. It must be in range and carry a submenu, else 0 is returned.
  if (index < 0 || index >= items.size() || items[index]->menu() == nullptr) {
    return 0;
  }
  // A popup of its own for the owner, destroyed afterwards; the items are the
  // submenu's actions, so a chosen item triggers what they are connected to.
  QMenu popup(owner);
  popup.addActions(items[index]->menu()->actions());
  // The hook receives the filled popup and can return 0 to cancel it before it is shown.
  if (OnPopupMenuState(&popup) == 0) {
    return 0;
  }
  // exec blocks until the popup closes; 1 is returned whether or not an item was chosen.
  popup.exec(point);
  return 1;
}
