/*
 * Builds a tab control from a QTabBar subclass (TabStrip) and an owning widget that draws the page
 * frame. The strip calls back into the owner for the fixed tab width, for drawing labels and for
 * tool tips. The owner keeps m_pages parallel to tab indexes and m_painted as the labels last
 * drawn. m_quietSelection, a counter, marks selection changes made by the code itself, so that
 * only the user's changes reach OnSelChange and TabSelChange. LayoutStrip places the strip again
 * after resizes, style changes and every change to the strip's tabs.
 */
#include "controls/TabCtrlEx.h"

#include <algorithm>

#include <QEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStyleOptionTab>
#include <QStyleOptionTabWidgetFrame>
#include <QStylePainter>
#include <QTabBar>
#include <QToolTip>

// The strip of tabs: the style draws each tab's shape without its text, and
// the control draws the label over it.
class CTabCtrlEx::TabStrip : public QTabBar {
 public:
  explicit TabStrip(CTabCtrlEx* owner) : QTabBar(owner), m_owner(owner) {
    // Mouse tracking sends move events even with no button held, so the tool tip text follows the
    // cursor. Elision is turned off because DrawLabel shortens fixed-width labels itself.
    setMouseTracking(true);
    setUsesScrollButtons(true);
    setExpanding(false);
    setDrawBase(false);
    setElideMode(Qt::ElideNone);
  }

 protected:
  QSize tabSizeHint(int index) const override {
    QSize size = QTabBar::tabSizeHint(index);
    // Only the width is overridden; the style still decides the height.
    if ((m_owner->m_style & TCS_FIXEDWIDTH) != 0) size.setWidth(m_owner->m_fixedWidth);
    return size;
  }
  // Making the minimum equal to the hint stops the strip from squeezing tabs below their width; it
  // scrolls instead.
  QSize minimumTabSizeHint(int index) const override { return tabSizeHint(index); }

  void paintEvent(QPaintEvent* /*event*/) override {
    QStylePainter painter(this);
    painter.setFont(font());
    const bool buttons = (m_owner->m_style & TCS_BUTTONS) != 0;
    const int selected = currentIndex();
    // Unselected tabs first, so that the selected one overlaps its neighbours.
    for (int pass = 0; pass < 2; ++pass) {
      for (int i = 0; i < count(); ++i) {
        // Pass 0 draws every tab except the selected one, and pass 1 draws only the selected one.
        if ((i == selected) != (pass == 1)) continue;
        const QRect item = tabRect(i);
        // Tabs scrolled out of view are skipped, so m_painted keeps the label from their last
        // visible paint.
        if (!item.intersects(rect())) continue;
        if (buttons) {
          QStyleOptionButton option;
          option.initFrom(this);
          option.rect = item.adjusted(1, 1, -1, -1);
          option.state |= i == selected ? QStyle::State_Sunken | QStyle::State_On : QStyle::State_Raised;
          painter.drawPrimitive(QStyle::PE_PanelButtonCommand, option);
        } else {
          QStyleOptionTab option;
          initStyleOption(&option, i);
          // The text is cleared so the style draws only the shape, and DrawLabel can then draw a
          // label in its own colour and shortened form.
          option.text.clear();
          painter.drawControl(QStyle::CE_TabBarTabShape, option);
        }
        const QString drawn = m_owner->DrawLabel(painter, i, item, i == selected);
        // m_painted grows to the tab count on demand; insert, delete and selection changes clear
        // it so its indexes never refer to other tabs.
        if (static_cast<int>(m_owner->m_painted.size()) < count()) m_owner->m_painted.resize(count());
        m_owner->m_painted[i] = drawn;
      }
    }
  }

  bool event(QEvent* event) override {
    if (event->type() == QEvent::ToolTip) {
      // The event carries strip coordinates; the tip names the tab there.
      const auto* help = static_cast<QHelpEvent*>(event);
      const int index = m_owner->OnToolHitTest(help->pos());
      m_owner->SetToolTipText(index < 0 ? std::string() : m_owner->ToolTipFor(index));
      // Over no tab, any tip on show is hidden and the event is still consumed.
      if (index < 0) {
        QToolTip::hideText();
        event->ignore();
        return true;
      }
      // Example: a 100-character path shows as its first 79 characters.
      const QString tip = QString::fromStdString(m_owner->m_strToolTip).left(kToolTipMaxChars);
      QToolTip::showText(help->globalPos(), tip, this, tabRect(index));
      return true;
    }
    return QTabBar::event(event);
  }

  void mouseMoveEvent(QMouseEvent* event) override {
    const int index = m_owner->OnToolHitTest(event->position().toPoint());
    // The tool tip text is kept up to date on every move, so ToolTipText answers even when no tip
    // is on show.
    m_owner->SetToolTipText(index < 0 ? std::string() : m_owner->ToolTipFor(index));
    QTabBar::mouseMoveEvent(event);
  }

  void tabLayoutChange() override {
    QTabBar::tabLayoutChange();
    // The strip's preferred height can change with its tabs, for example from 0 to a full tab
    // height when the first tab arrives, so the owner places it again.
    m_owner->LayoutStrip();
  }
  void tabInserted(int index) override {
    QTabBar::tabInserted(index);
    m_owner->LayoutStrip();
  }
  void tabRemoved(int index) override {
    QTabBar::tabRemoved(index);
    m_owner->LayoutStrip();
  }

 private:
  CTabCtrlEx* m_owner;
};

CTabCtrlEx::CTabCtrlEx(QWidget* parent, unsigned style) : QWidget(parent) {
  m_strip = new TabStrip(this);
  // The connection is made before any tab exists, so the automatic selection of the first inserted
  // tab also goes through OnStripCurrentChanged.
  connect(m_strip, &QTabBar::currentChanged, this, [this](int index) { OnStripCurrentChanged(index); });
  SetStyle(style);
}

CTabCtrlEx::~CTabCtrlEx() = default;

void CTabCtrlEx::SetStyle(unsigned style) {
  m_style = style;
  m_strip->setShape((style & TCS_BOTTOM) != 0 ? QTabBar::RoundedSouth : QTabBar::RoundedNorth);
  LayoutStrip();
  update();
}

void CTabCtrlEx::SetItemWidth(int width) {
  // Zero or a negative width becomes 1, so a fixed-width tab never has an empty or inverted size.
  m_fixedWidth = std::max(1, width);
  // The strip recomputes its tab sizes when its font or style changes.
  m_strip->setFont(m_strip->font());
  m_strip->update();
  LayoutStrip();
}

QTabBar* CTabCtrlEx::TabBar() const { return m_strip; }

int CTabCtrlEx::GetItemCount() const { return m_strip->count(); }

int CTabCtrlEx::InsertItem(int index, std::string_view label, QWidget* page) {
  const int count = m_strip->count();
  // Example: with 3 tabs, both -1 and 7 insert at 3, which appends.
  if (index < 0 || index > count) index = count;
  const QString text = QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size()));
  // Inserting into an empty strip makes QTabBar select the new tab; the counter keeps that from
  // being reported as a user change.
  ++m_quietSelection;
  const int inserted = m_strip->insertTab(index, text);
  --m_quietSelection;
  if (inserted < 0) return -1;
  // The page goes in at the index QTabBar returned, so m_pages stays parallel to the tabs.
  // QPointer makes a deleted page read back as null.
  m_pages.insert(m_pages.begin() + inserted, QPointer<QWidget>(page));
  m_painted.clear();
  return inserted;
}

bool CTabCtrlEx::DeleteItem(int index) {
  if (index < 0 || index >= m_strip->count()) return false;
  // Removing the selected tab moves the selection; that move is not reported either.
  ++m_quietSelection;
  m_strip->removeTab(index);
  --m_quietSelection;
  m_pages.erase(m_pages.begin() + index);
  m_painted.clear();
  // The hook runs after both lists have shrunk, so a subclass sees the new indexes.
  OnItemDeleted(index);
  return true;
}

void CTabCtrlEx::DeleteAllItems() {
  while (m_strip->count() > 0) DeleteItem(m_strip->count() - 1);
}

std::string CTabCtrlEx::GetItemText(int index) const {
  if (index < 0 || index >= m_strip->count()) return {};
  // Example: a 300-character label comes back as its first 259 characters, as through a
  // 260-character buffer with its terminator.
  return m_strip->tabText(index).left(kLabelBufferSize - 1).toStdString();
}

bool CTabCtrlEx::SetItemText(int index, std::string_view label) {
  if (index < 0 || index >= m_strip->count()) return false;
  m_strip->setTabText(index, QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size())));
  return true;
}

bool CTabCtrlEx::SetItemTip(int index, std::string_view tip) {
  if (index < 0 || index >= m_strip->count()) return false;
  // The tip is stored as the tab's data; ToolTipFor falls back to the label when it is empty.
  m_strip->setTabData(index, QString::fromUtf8(tip.data(), static_cast<qsizetype>(tip.size())));
  return true;
}

QWidget* CTabCtrlEx::GetItemPage(int index) const {
  if (index < 0 || index >= static_cast<int>(m_pages.size())) return nullptr;
  return m_pages[index].data();
}

int CTabCtrlEx::GetCurSel() const { return m_strip->currentIndex(); }

int CTabCtrlEx::SetCurSel(int index) {
  if (index < 0 || index >= m_strip->count()) return -1;
  const int previous = m_strip->currentIndex();
  ++m_quietSelection;
  m_strip->setCurrentIndex(index);
  --m_quietSelection;
  return previous;
}

// The point moves from control coordinates into strip coordinates before the strip's hit test.
int CTabCtrlEx::HitTest(const QPoint& point) const { return m_strip->tabAt(point - m_strip->pos()); }

QRect CTabCtrlEx::GetItemRect(int index) const {
  if (index < 0 || index >= m_strip->count()) return {};
  return m_strip->tabRect(index).translated(m_strip->pos());
}

bool CTabCtrlEx::GetTabRect(int index, QRect& rect) const {
  if (index < 0 || index >= m_strip->count()) return false;
  const QRect item = GetItemRect(index);
  const bool trimBottom = (m_style & (TCS_BUTTONS | TCS_BOTTOM)) != 0;
  // Example: item (0,0)-(95,23) in the top style gives (3,2)-(92,23); with the buttons or bottom
  // style the bottom becomes 21.
  rect = QRect(QPoint(item.left() + 3, item.top() + 2), QPoint(item.right() - 3, item.bottom() - (trimBottom ? 2 : 0)));
  return true;
}

void CTabCtrlEx::GetPageRect(QRect& rect) const {
  const QRect client = this->rect();
  const bool bottom = (m_style & TCS_BOTTOM) != 0;
  if ((m_style & TCS_BUTTONS) != 0) {
    // With no tabs the page area is the whole client area.
    const int tabHeight = m_strip->count() > 0 ? m_strip->tabRect(0).height() : 0;
    rect = bottom ? client.adjusted(0, 0, 0, -tabHeight) : client.adjusted(0, tabHeight, 0, 0);
    return;
  }
  const QRect strip = StripRect();
  QRect display = bottom ? client.adjusted(0, 0, 0, -strip.height()) : client.adjusted(0, strip.height(), 0, 0);
  const int frame = std::max(1, style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this));
  display.adjust(frame, frame, -frame, -frame);
  // Example: a 200×150 control with a 24-pixel strip on top and a frame of 2 gives (4,28) with
  // size 192×118.
  rect = display.adjusted(2, 2, -2, -2);
}

void CTabCtrlEx::SetActivePage(int /*page*/) {}

int CTabCtrlEx::SetIsHoverTab(int /*index*/, unsigned long /*flags*/) { return 1; }

int CTabCtrlEx::OnToolHitTest(const QPoint& stripPoint) const { return m_strip->tabAt(stripPoint); }

void CTabCtrlEx::OnMouseHover(const QPoint& point) {
  const int index = HitTest(point);
  // Hovering over no tab, or over the tab already selected, changes nothing, so a drag resting in
  // one place does not repeat the switch.
  if (index < 0 || index == GetCurSel()) return;
  SetCurSel(index);
  SetActivePage(index);
  // SetCurSel is quiet, so the signal is sent here explicitly, after the subclass has had the
  // chance to activate the page.
  emit TabSelChange(index);
}

QString CTabCtrlEx::PaintedLabel(int index) const {
  if (index < 0 || index >= static_cast<int>(m_painted.size())) return {};
  return m_painted[index];
}

QString CTabCtrlEx::ElideFront(const QString& label, const QFontMetrics& metrics, int width) {
  // A label that already fits is returned unchanged, with no ellipsis.
  if (metrics.horizontalAdvance(label) <= width) return label;
  const QString ellipsis = QString::fromUtf8("…");
  qsizetype start = 0;
  while (start < label.size()) {
    // A character outside the basic plane is two QChars and goes as one.
    start += label.at(start).isHighSurrogate() && start + 1 < label.size() ? 2 : 1;
    const QString candidate = ellipsis + label.mid(start);
    if (metrics.horizontalAdvance(candidate) <= width) return candidate;
  }
  return ellipsis;
}

void CTabCtrlEx::OnSelChange(int index) { emit TabSelChange(index); }

QString CTabCtrlEx::DrawLabel(QPainter& painter, int index, const QRect& itemRect, bool selected) {
  const bool buttons = (m_style & TCS_BUTTONS) != 0;
  const bool trimBottom = (m_style & (TCS_BUTTONS | TCS_BOTTOM)) != 0;
  QRect text(QPoint(itemRect.left() + 3, itemRect.top() + 2),
             QPoint(itemRect.right() - 3, itemRect.bottom() - (trimBottom ? 2 : 0)));
  // A pressed-looking button tab moves its label one pixel right and down.
  if (selected && buttons) text.adjust(1, 1, 0, -1);
  painter.setPen(selected ? QColor(Qt::black) : QColor::fromRgb(kInactiveTextRgb));
  QString label = m_strip->tabText(index).left(kLabelBufferSize - 1);
  const QFontMetrics metrics(painter.font());
  // Only fixed-width tabs need shortening; otherwise QTabBar sizes each tab to its text.
  if ((m_style & TCS_FIXEDWIDTH) != 0) label = ElideFront(label, metrics, text.width());
  // TextDontClip allows a label wider than its rectangle to run past it rather than be cut.
  painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip, label);
  return label;
}

std::string CTabCtrlEx::ToolTipFor(int index) const {
  const QString tip = m_strip->tabData(index).toString();
  // The label fallback goes through GetItemText and so is cut to the label buffer.
  return tip.isEmpty() ? GetItemText(index) : tip.toStdString();
}

void CTabCtrlEx::paintEvent(QPaintEvent* /*event*/) {
  // Button-style tabs have no page frame to draw.
  if ((m_style & TCS_BUTTONS) != 0) return;
  QPainter painter(this);
  QStyleOptionTabWidgetFrame option;
  option.initFrom(this);
  const QRect strip = StripRect();
  const bool bottom = (m_style & TCS_BOTTOM) != 0;
  // The frame covers the whole control except the strip, on whichever edge the strip sits.
  option.rect = bottom ? rect().adjusted(0, 0, 0, -strip.height()) : rect().adjusted(0, strip.height(), 0, 0);
  option.shape = m_strip->shape();
  option.tabBarSize = strip.size();
  style()->drawPrimitive(QStyle::PE_FrameTabWidget, &option, &painter, this);
}

void CTabCtrlEx::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  LayoutStrip();
}

QRect CTabCtrlEx::StripRect() const {
  // With no tabs the strip has zero height, so the page area fills the control.
  const int height = m_strip->count() > 0 ? m_strip->sizeHint().height() : 0;
  const bool bottom = (m_style & TCS_BOTTOM) != 0;
  return QRect(0, bottom ? this->height() - height : 0, width(), height);
}

void CTabCtrlEx::LayoutStrip() {
  // The strip lays itself out while it is being made, before it is ours.
  if (m_strip == nullptr) return;
  const QRect strip = StripRect();
  // The geometry is set only when it changes, so calls that come back from the strip's own layout
  // hooks do no more work.
  if (m_strip->geometry() != strip) m_strip->setGeometry(strip);
  // Raising keeps the strip above the page widgets, which are children of the control too.
  m_strip->raise();
}

void CTabCtrlEx::OnStripCurrentChanged(int index) {
  // Any selection change changes the colours, so the painted labels are recorded again on the next
  // paint.
  m_painted.clear();
  // Quiet changes and -1 (the last tab removed) are not reported.
  if (m_quietSelection > 0 || index < 0) return;
  OnSelChange(index);
}
