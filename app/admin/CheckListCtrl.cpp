/*
 * A proxy model over CMarkListCtrl's own model adds a check state to column 0 of every row. The
 * states are kept in a vector<bool> that follows the source's row insertions, removals and resets.
 * CCheckListCtrl installs the proxy as the view's model and forwards its check calls to it. Key
 * presses are first offered to KeyDown listeners, which can take them over.
 */
#include "app/admin/CheckListCtrl.h"

#include <vector>

#include <QHeaderView>
#include <QKeyEvent>

// The list's model with a check state per row on column 0.
class CCheckListModel : public QIdentityProxyModel {
 public:
  explicit CCheckListModel(QObject* parent) : QIdentityProxyModel(parent) {}

  void setSourceModel(QAbstractItemModel* source) override {
    QIdentityProxyModel::setSourceModel(source);
    // Every row starts unchecked, and any states held before are dropped.
    m_checked.assign(static_cast<std::size_t>(source->rowCount()), false);
    connect(source, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) {
      // For rows first=2 to last=4, three false entries are inserted at index 2, so the later
      // states move down with their rows.
      m_checked.insert(m_checked.begin() + first, static_cast<std::size_t>(last - first + 1), false);
    });
    connect(source, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex&, int first, int last) {
      // last is inclusive, hence the +1.
      m_checked.erase(m_checked.begin() + first, m_checked.begin() + last + 1);
    });
    connect(source, &QAbstractItemModel::modelReset, this,
            [this, source] { m_checked.assign(static_cast<std::size_t>(source->rowCount()), false); });
  }

  Qt::ItemFlags flags(const QModelIndex& index) const override {
    Qt::ItemFlags flags = QIdentityProxyModel::flags(index);
    // Only column 0 gets a check box.
    if (index.column() == 0) flags |= Qt::ItemIsUserCheckable;
    return flags;
  }

  QVariant data(const QModelIndex& index, int role) const override {
    if (role == Qt::CheckStateRole && index.column() == 0) {
      return IsChecked(index.row()) ? Qt::Checked : Qt::Unchecked;
    }
    return QIdentityProxyModel::data(index, role);
  }

  bool setData(const QModelIndex& index, const QVariant& value, int role) override {
    if (role != Qt::CheckStateRole || index.column() != 0) return QIdentityProxyModel::setData(index, value, role);
    // Only Qt::Checked sets the check; any other value, partial included, clears it.
    SetChecked(index.row(), value.toInt() == Qt::Checked);
    return true;
  }

  bool IsChecked(int row) const {
    // Rows out of range, -1 among them, read as unchecked.
    return row >= 0 && static_cast<std::size_t>(row) < m_checked.size() && m_checked[static_cast<std::size_t>(row)];
  }

  void SetChecked(int row, bool checked) {
    // Rows out of range are ignored without a signal.
    if (row < 0 || static_cast<std::size_t>(row) >= m_checked.size()) return;
    m_checked[static_cast<std::size_t>(row)] = checked;
    const QModelIndex cell = index(row, 0);
    // Without this signal the view would not repaint the box.
    emit dataChanged(cell, cell, {Qt::CheckStateRole});
  }

 private:
  std::vector<bool> m_checked;
};

CCheckListCtrl::CCheckListCtrl(QWidget* parent) : CMarkListCtrl(parent), m_checks(new CCheckListModel(this)) {
  // The list's own model becomes the proxy's source, and the view shows the proxy, so rows still
  // come from CMarkListCtrl.
  m_checks->setSourceModel(Model());
  setModel(m_checks);
  setShowGrid(true);
  horizontalHeader()->setStretchLastSection(true);
}

CCheckListCtrl::~CCheckListCtrl() = default;

bool CCheckListCtrl::GetCheck(int row) const { return m_checks->IsChecked(row); }

void CCheckListCtrl::SetCheck(int row, bool checked) { m_checks->SetChecked(row, checked); }

int CCheckListCtrl::GetSelectionMark() const { return currentIndex().isValid() ? currentIndex().row() : -1; }

// A proxy index, for use with the view itself rather than with the source model.
QModelIndex CCheckListCtrl::ViewIndex(int row, int column) const { return m_checks->index(row, column); }

void CCheckListCtrl::keyPressEvent(QKeyEvent* event) {
  bool handled = false;
  // Listeners in the same thread run before emit returns, so handled is final when it is checked.
  emit KeyDown(event->key(), &handled);
  if (handled) {
    event->accept();
    return;
  }
  CMarkListCtrl::keyPressEvent(event);
}
