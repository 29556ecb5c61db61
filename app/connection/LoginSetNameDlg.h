#pragma once
// Asks for the name of a login set (new set, or the new name of a renamed
// set). OK is refused, with a message, for a name that could not be a set
// file's name in the base folder. UI thread only.

#include <string>

#include <QDialog>

class QLineEdit;

class CLoginSetNameDlg : public QDialog {
 public:
  static constexpr int IDD = 146;
  static constexpr int IDC_SETNAME = 1031;
  static constexpr int kMaxNameLength = 255;

  // The message shown when OK is pressed with a name that cannot be used.
  static constexpr const char* kInvalidNameMessage =
      "このログインセット名は使えません。\n空の名前、「.」「..」、「/」を含む名前、"
      "ファイル名として長すぎる名前は指定できません。";

  // name: the name the edit starts with (empty for a new set).
  explicit CLoginSetNameDlg(QWidget* parent, const std::string& name = {});

  // The name; after OK the validated name the user entered.
  const std::string& Name() const { return m_name; }

  // The name edit (id 1031).
  QLineEdit* NameEdit() const { return m_nameEdit; }

  void accept() override;

 private:
  std::string m_name;
  QLineEdit* m_nameEdit = nullptr;
};
