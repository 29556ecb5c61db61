#pragma once
// The login dialog of the connect command: database type, server or data
// source, user, password, database or database file, whether to choose the
// database after logging in, and the ODBC back-end. It offers the names typed
// before and keeps named login sets (see CLoginSet) that the user can create,
// rename, delete, load by selecting and save on request. The caller runs it
// modally and, after OK, reads the result values to connect. UI thread only.

#include <functional>
#include <string>
#include <vector>

#include <QDialog>

#include "app/connection/LoginSet.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

class CLoginDlg : public QDialog {
 public:
  static constexpr int IDD = 131;

  // Control ids.
  static constexpr int IDC_SERVER = 1000;
  static constexpr int IDC_USER = 1001;
  static constexpr int IDC_PASSWORD = 1002;
  static constexpr int IDC_DATABASE = 1004;
  static constexpr int IDC_ODBCTYPE = 1005;
  static constexpr int IDC_DBSELECT = 1007;
  static constexpr int IDC_DBTYPE = 1008;
  static constexpr int IDC_LOGINSET_LIST = 1026;
  static constexpr int IDC_NEW_LOGINSET = 1029;
  static constexpr int IDC_DELETE_LOGINSET = 1030;
  static constexpr int IDC_RENAME_LOGINSET = 1032;
  static constexpr int IDC_SELECT_MDB = 1049;
  static constexpr int IDC_NOTICE = 1051;
  static constexpr int IDC_OK = 1;
  static constexpr int IDC_CANCEL = 2;

  // Entries of the type combo box, by index.
  static constexpr int kTypeSqlServer = 0;
  static constexpr int kTypeOdbc = 1;
  static constexpr int kTypeAccess = 2;

  // Texts the dialog shows.
  static constexpr const char* kSqlServerNotice =
      "NT認証の場合、ユーザー名/パスワードを空にしてください。\r\n"
      "SQLServer認証の場合は、任意のユーザー名/パスワードにして下さい。\r\n"
      "※SQLServer/MSDEで設定した認証方法でログインしてください";
  static constexpr const char* kOdbcNotice = "ODBC接続は、十分検証していません。\r\n一部の機能が利用できません。。\r\n";
  static constexpr const char* kAccessNotice =
      "DB/データソースにファイル名(MDB)を設定してください。\r\n一部の機能が利用できません。";
  static constexpr const char* kSaveChangedQuestion = "設定が変更されています。保存しますか？";
  static constexpr const char* kSaveOnOkQuestion = "設定が変更されています。保存しますか？\nログイン設定名 : %s";
  static constexpr const char* kNoSetNameMessage =
      "ログイン設定名が指定されていません。\nログイン設定名を指定してください。";
  static constexpr const char* kMissingItemMessage = "設定されていない項目があります";
  static constexpr const char* kNameExistsMessage = "既に存在する名前です";
  static constexpr const char* kDeleteQuestion = "設定を削除しますか？";
  // Failures of the set files; %s is the set name, the reason follows on a
  // line of its own.
  static constexpr const char* kSaveFailedMessage = "ログイン設定「%s」を保存できませんでした。";
  static constexpr const char* kRenameFailedMessage = "ログイン設定「%s」の名前を変更できませんでした。";
  static constexpr const char* kDeleteFailedMessage = "ログイン設定「%s」を削除できませんでした。";
  // Stored passwords that could not be opened, and a key file that others
  // could read; the key file's path follows on a line of its own.
  static constexpr const char* kUnreadablePasswordMessage =
      "保存されているパスワードを読み取れませんでした（鍵ファイルが見つからないか、壊れています）。\n"
      "パスワードを入力し直してください。";
  static constexpr const char* kKeyTightenedMessage =
      "鍵ファイルが他のユーザーから読める状態だったため、所有者だけが読めるように変更しました。\n"
      "保存されているパスワードが知られた可能性があります。";

  // What the caller hands in: the application's three remembered-name lists,
  // the calls that load them from and save them to their files, and the
  // initial values from the settings record. The lists must outlive the
  // dialog. A missing load or save call is skipped.
  struct Inputs {
    std::vector<std::string>& databaseNames;  // DBList.dat
    std::vector<std::string>& serverNames;    // ServerList.dat
    std::vector<std::string>& userNames;      // UserList.dat
    std::function<void()> loadNameLists;      // loads all three lists
    std::function<void()> saveDatabaseNames;
    std::function<void()> saveServerNames;
    std::function<void()> saveUserNames;
    std::string password;  // PASS
    std::string server;    // SERVER
    std::string user;      // USER
    std::string database;  // DB
    // The settings record held a protected password that could not be opened.
    bool passwordUnreadable = false;
  };

  CLoginDlg(QWidget* parent, Inputs inputs);

  // The values after OK, as the connect command reads them.
  const std::string& Password() const { return m_password; }
  const std::string& Server() const { return m_server; }
  const std::string& User() const { return m_user; }
  const std::string& Database() const { return m_database; }
  int ChooseDatabase() const { return m_chooseDatabase; }  // 0 or 1
  int TypeIndex() const { return m_typeIndex; }            // kType..., -1 for none
  const std::string& OdbcType() const { return m_odbcType; }
  // The set selected when the values were last read, and the set whose
  // values were last loaded.
  const std::string& SetName() const { return m_setName; }
  const std::string& CurrentSetName() const { return m_currentSetName; }
  const std::string& Notice() const { return m_notice; }

  // The control with the given id; null for an unknown id.
  QWidget* Control(int id) const;

  // Saves the dialog's values (as last read from the controls) as set name.
  // On failure (invalid name, password that cannot be protected, file not
  // written) tells the user what failed and returns false.
  bool SaveLoginSet(const std::string& name);
  // The stored values of set name, defaults for whatever is missing; a
  // stored password that cannot be opened reads empty and sets *unreadable.
  CLoginSet::Values LoadLoginSet(const std::string& name, bool* unreadable = nullptr) const;
  // True when the dialog's values differ from those stored as set name; an
  // empty name never differs.
  bool IsLoginSetChanged(const std::string& name) const;

  // OK: checks the values, remembers new names, offers to save the set, and
  // closes the dialog unless it has to stay open.
  void accept() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void BuildControls();
  void OnInitDialog();
  void OnSelchangeLoginSetList();
  void OnSelchangeDbType();
  void OnClickDbSelect();
  void OnNewLoginSet();
  void OnRenameLoginSet();
  void OnDeleteLoginSet();
  void OnSelectMdb();

  // Reads the controls into the dialog values (true) or writes the values to
  // the controls (false).
  void UpdateData(bool readControls);
  void ApplyChooseDatabase();
  void ApplyType();
  // The text of the selected type entry; empty when none is selected.
  std::string TypeText() const;
  CLoginSet::Values DialogValues() const;
  // Adds name to the remembered list when its combo box has no equal entry.
  void RememberName(const std::string& name, QComboBox* combo, std::vector<std::string>& list,
                    const std::function<void()>& save);
  int FindLoginSet(const std::string& name) const;
  std::string SelectedLoginSet() const;
  void SelectLoginSet(int row);
  // Tells the user, once per dialog, that stored passwords could not be read,
  // and that the key file was narrowed to its owner.
  void TellPasswordProblems(bool unreadable);
  // The default size: the notice and a database file path shown whole.
  void SizeToContents();

  Inputs m_inputs;
  bool m_started = false;
  bool m_toldUnreadable = false;

  std::string m_password;
  std::string m_server;
  std::string m_user;
  std::string m_database;
  int m_chooseDatabase = 0;
  int m_typeIndex = -1;
  std::string m_setName;
  std::string m_odbcType;
  std::string m_notice;
  std::string m_currentSetName;

  QListWidget* m_setList = nullptr;
  QPushButton* m_newButton = nullptr;
  QPushButton* m_renameButton = nullptr;
  QPushButton* m_deleteButton = nullptr;
  QComboBox* m_typeCombo = nullptr;
  QComboBox* m_serverCombo = nullptr;
  QComboBox* m_userCombo = nullptr;
  QLineEdit* m_passwordEdit = nullptr;
  QCheckBox* m_dbSelectCheck = nullptr;
  QComboBox* m_databaseCombo = nullptr;
  QPushButton* m_selectMdbButton = nullptr;
  QComboBox* m_odbcCombo = nullptr;
  QPlainTextEdit* m_noticeEdit = nullptr;
  QPushButton* m_okButton = nullptr;
  QPushButton* m_cancelButton = nullptr;
};
