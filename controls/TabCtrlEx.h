#pragma once
// CTabCtrlEx: a tab control that paints its own labels — the selected one in
// black, the others in grey — over tab shapes the style draws. Its strip of
// tabs (a QTabBar) sits at the top, or at the bottom with the bottom style,
// and the rest of the control is the page area. Each tab carries a page
// widget as its item data; this class only keeps it, the page-hosting
// subclasses show and hide it (CHwndTabCtrl, CWndTabCtrl). The control does
// not own the pages in the sense of deciding when they go: whoever created a
// page deletes it (as a child widget it would also go with the control).
//
// The tool tip of a tab is its label. When the tabs do not fit, the strip
// scrolls with the platform's arrow buttons, left where the platform puts them.
// UI thread only.

#include <string>
#include <string_view>
#include <vector>

#include <QPointer>
#include <QString>
#include <QWidget>

class QFontMetrics;
class QPainter;
class QTabBar;

class CTabCtrlEx : public QWidget {
  Q_OBJECT

 public:
  // Style bits, numbered as the old tab control numbered them.
  static constexpr unsigned TCS_BOTTOM = 0x2;        // tabs below the page area
  static constexpr unsigned TCS_BUTTONS = 0x100;     // tabs look like push buttons
  static constexpr unsigned TCS_FIXEDWIDTH = 0x400;  // every tab has one width
  // Labels are read with a buffer of this many characters (one for the end).
  static constexpr int kLabelBufferSize = 260;
  // A tool tip shows at most this many characters of the label.
  static constexpr int kToolTipMaxChars = 79;
  // Width of a tab with the fixed-width style until SetItemWidth says otherwise.
  static constexpr int kDefaultFixedWidth = 96;
  // Colour of the labels of tabs that are not selected.
  static constexpr unsigned kInactiveTextRgb = 0x666666;

  explicit CTabCtrlEx(QWidget* parent = nullptr, unsigned style = 0);
  ~CTabCtrlEx() override;

  unsigned GetStyle() const { return m_style; }
  void SetStyle(unsigned style);
  // Width of every tab with the fixed-width style.
  void SetItemWidth(int width);

  QTabBar* TabBar() const;

  // ---- tab items ----------------------------------------------------------
  int GetItemCount() const;
  // Inserts a tab before index (past the end, or -1, appends) with the label
  // and page as its item data. Returns the new tab's index, -1 on failure.
  // The selection changes only when the control had no tab.
  int InsertItem(int index, std::string_view label, QWidget* page);
  bool DeleteItem(int index);
  void DeleteAllItems();
  // The label as the old control gave it: at most kLabelBufferSize - 1
  // characters. Empty for an index out of range.
  std::string GetItemText(int index) const;
  bool SetItemText(int index, std::string_view label);
  // A tool tip of its own for a tab (a file's full path, say); empty gives
  // the label back as the tip.
  bool SetItemTip(int index, std::string_view tip);
  // The page of a tab; null when out of range or the page is gone.
  QWidget* GetItemPage(int index) const;
  // The selected tab, -1 when none.
  int GetCurSel() const;
  // Selects a tab without telling anyone (no TabSelChange, no page switch).
  // Returns the tab selected before, -1 for an index out of range.
  int SetCurSel(int index);
  // The tab at a point of the control (its own coordinates), or -1.
  int HitTest(const QPoint& point) const;

  // ---- geometry -----------------------------------------------------------
  // Label rectangle of a tab in the control's coordinates: its item
  // rectangle with left + 3, top + 2, right - 3, and bottom - 2 with the
  // buttons or the bottom style. False for an index out of range.
  bool GetTabRect(int index, QRect& rect) const;
  // The item rectangle of a tab in the control's coordinates (empty when out of range).
  QRect GetItemRect(int index) const;
  // Where pages go. With the buttons style: the client area less the height
  // of tab 0 (at the top, or at the bottom with the bottom style); otherwise
  // the display area inside the frame, 2 pixels in from each side.
  virtual void GetPageRect(QRect& rect) const;

  // ---- pages, tool tips, hover ---------------------------------------------
  // Shows a page; nothing here, see the page-hosting subclasses.
  virtual void SetActivePage(int page);
  // Kept for callers of the old interface: returns 1 and changes nothing.
  int SetIsHoverTab(int index, unsigned long flags);
  // The tab a tool tip at a point of the tab strip would describe, or -1.
  int OnToolHitTest(const QPoint& stripPoint) const;
  // The tool tip text the last mouse move over the strip chose (the label of
  // the tab under the mouse, empty over no tab).
  const std::string& ToolTipText() const { return m_strToolTip; }
  // A hover at a point of the control during a drag: a tab other than the
  // selected one is selected and its page activated.
  virtual void OnMouseHover(const QPoint& point);

  // The label as it was painted last time (after shortening), for checking
  // what the user sees. Empty before the first paint.
  QString PaintedLabel(int index) const;

  // label shortened from the front: characters are dropped from its start,
  // a surrogate pair counting as one, until "…" and the rest fit into width;
  // the whole label when it fits, "…" alone when nothing else fits.
  static QString ElideFront(const QString& label, const QFontMetrics& metrics, int width);

 signals:
  // The user changed the selection (click, key, hover during a drag); the
  // new page is already active.
  void TabSelChange(int index);

 protected:
  class TabStrip;

  // The user changed the selection. The base only reports it.
  virtual void OnSelChange(int index);
  // A tab was deleted; indexes after it moved down by one.
  virtual void OnItemDeleted(int /*index*/) {}
  // Draws one label over its tab's shape. itemRect is the tab's rectangle
  // in the strip's coordinates; returns the text as drawn.
  virtual QString DrawLabel(QPainter& painter, int index, const QRect& itemRect, bool selected);
  // The tool tip text of a tab: its own tip, or its label cut to the label buffer.
  virtual std::string ToolTipFor(int index) const;
  // Tool tip text of the last mouse move, set by the strip.
  virtual void SetToolTipText(const std::string& text) { m_strToolTip = text; }

  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

  // The strip's rectangle in the control.
  QRect StripRect() const;
  // Puts the strip at the top or bottom edge at its preferred height.
  void LayoutStrip();

  std::vector<QPointer<QWidget>> m_pages;  // item data, one per tab

 private:
  friend class TabStrip;
  void OnStripCurrentChanged(int index);

  TabStrip* m_strip = nullptr;
  unsigned m_style = 0;
  int m_fixedWidth = kDefaultFixedWidth;
  int m_quietSelection = 0;  // > 0 while the selection changes without the user
  std::string m_strToolTip;
  std::vector<QString> m_painted;
};
