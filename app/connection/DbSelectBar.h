#pragma once
// The database selector bar: the server's databases in a sorted drop-down
// list and the buttons "選択(&S)", "master(&m)" and "DB一覧更新(&R)". It has no
// behaviour of its own: its controls are commands of the main frame, bound to
// the frame's command states. UI thread only.

#include <string>
#include <vector>

#include <QWidget>

class QComboBox;
class QPushButton;

class CDbSelectBar : public QWidget {
  Q_OBJECT

 public:
  static constexpr int IDD = 128;

  explicit CDbSelectBar(QWidget* parent = nullptr);

  // The control with the given id (1004, 1006, 1035, 1036); null for another.
  QWidget* Control(int id) const;
  QComboBox* List() const { return m_list; }

  // List operations the frame and its database-list worker use (the worker
  // through SendToUi).
  // Adds name at its sorted place (ASCII case ignored, as the list sorts).
  void AddName(const std::string& name);
  std::vector<std::string> Names() const;
  // The selected entry's text; false when none is selected.
  bool GetSelectedText(std::string& text) const;
  // Selects the entry equal to name, ASCII case ignored; false (selection
  // unchanged) when there is none.
  bool SelectExact(const std::string& name);
  // Selects the first entry after index `after`, wrapping around, whose text
  // begins with prefix (ASCII case ignored); false when none does.
  bool SelectString(int after, const std::string& prefix);
  void ResetContent();

 private:
  // Selects entry index; false (selection unchanged) for -1.
  bool Select(int index);

  QComboBox* m_list = nullptr;
  QPushButton* m_select = nullptr;
  QPushButton* m_master = nullptr;
  QPushButton* m_refresh = nullptr;
};
