/*
 * The login dialog builds its widgets in code and fills them from its Inputs on first show. Those
 * Inputs hold the name histories, the previous server, user and database, and the login sets found
 * in the base folder. Member strings mirror the controls. UpdateData(true) reads the controls into
 * the members, and UpdateData(false) writes the members back. ApplyType and ApplyChooseDatabase
 * read the controls, set which ones are enabled and which notice shows, then write back. accept
 * refuses to close without a type. It then records newly typed names through the save callbacks
 * and may offer to save the login set before the dialog closes.
 */
#include "app/connection/LoginDlg.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTextDocument>
#include <QTextLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "app/connection/ComboSearch.h"
#include "app/connection/LoginDlgSupport.h"
#include "app/connection/PasswordAttributes.h"
#include "kormlib/FileDialogEx.h"
#include "platform/core/BaseFolder.h"
#include "platform/core/ProtectedData.h"
#include "platform/ui/MessageBox.h"

namespace {

using logindlg::Ask;
using logindlg::Tell;
using logindlg::ToQt;
using logindlg::ToStd;
using logindlg::WithName;
using vantrel::ui::IDYES;
using vantrel::ui::MB_YESNO;

// Shows text in a drop-down list: the first entry that begins with it (ASCII
// case ignored), or no entry when the text is empty or nothing matches.
void SelectByPrefix(QComboBox* combo, const std::string& text) {
  // Stays -1 for empty text or no match, so setCurrentIndex clears the choice. Otherwise the first
  // matching entry wins.
  int found = -1;
  if (!text.empty()) {
    for (int i = 0; i < combo->count() && found < 0; ++i) {
      if (StartsWithNoCase(ToStd(combo->itemText(i)), text)) found = i;
    }
  }
  combo->setCurrentIndex(found);
}

QComboBox* MakeNameCombo(QWidget* parent, int id) {
  auto* combo = new QComboBox(parent);
  // The object name is the numeric control id, the same one Control accepts.
  combo->setObjectName(QString::number(id));
  combo->setEditable(true);
  // The box is a history: typing neither inserts entries nor completes them.
  combo->setInsertPolicy(QComboBox::NoInsert);
  // Removing the completer stops an editable box from completing text typed from its entries.
  combo->setCompleter(nullptr);
  return combo;
}

}  // namespace

// The members take the given values here, but the controls show them only from OnInitDialog, on
// first show.
CLoginDlg::CLoginDlg(QWidget* parent, Inputs inputs)
    : QDialog(parent),
      m_inputs(std::move(inputs)),
      m_password(m_inputs.password),
      m_server(m_inputs.server),
      m_user(m_inputs.user),
      m_database(m_inputs.database) {
  BuildControls();
}

void CLoginDlg::BuildControls() {
  setWindowTitle(QStringLiteral("ログイン"));

  auto* setGroup = new QGroupBox(QStringLiteral("ログイン設定"), this);
  m_setList = new QListWidget(setGroup);
  m_setList->setObjectName(QString::number(IDC_LOGINSET_LIST));
  // One login set at a time: the handlers below read a single selected set.
  m_setList->setSelectionMode(QAbstractItemView::SingleSelection);
  m_newButton = new QPushButton(QStringLiteral("新規(&N)"), setGroup);
  m_renameButton = new QPushButton(QStringLiteral("変更(&M)"), setGroup);
  m_deleteButton = new QPushButton(QStringLiteral("削除(&D)"), setGroup);
  m_newButton->setObjectName(QString::number(IDC_NEW_LOGINSET));
  m_renameButton->setObjectName(QString::number(IDC_RENAME_LOGINSET));
  m_deleteButton->setObjectName(QString::number(IDC_DELETE_LOGINSET));
  auto* setButtons = new QHBoxLayout;
  setButtons->addWidget(m_newButton);
  setButtons->addWidget(m_renameButton);
  setButtons->addWidget(m_deleteButton);
  auto* setLayout = new QVBoxLayout(setGroup);
  setLayout->addWidget(m_setList, 1);
  setLayout->addLayout(setButtons);

  m_typeCombo = new QComboBox(this);
  m_typeCombo->setObjectName(QString::number(IDC_DBTYPE));
  m_typeCombo->addItems({QStringLiteral("SQLServer/MSDE"), QStringLiteral("ODBC接続"), QStringLiteral("ACCESS")});
  // No type is chosen yet. OnInitDialog picks the SQL Server entry after writing the members.
  m_typeCombo->setCurrentIndex(-1);
  m_serverCombo = MakeNameCombo(this, IDC_SERVER);
  m_userCombo = MakeNameCombo(this, IDC_USER);
  m_passwordEdit = new QLineEdit(this);
  m_passwordEdit->setObjectName(QString::number(IDC_PASSWORD));
  m_passwordEdit->setEchoMode(QLineEdit::Password);
  m_dbSelectCheck = new QCheckBox(QStringLiteral("ログイン後、DBを選択する"), this);
  m_dbSelectCheck->setObjectName(QString::number(IDC_DBSELECT));
  m_databaseCombo = MakeNameCombo(this, IDC_DATABASE);
  m_selectMdbButton = new QPushButton(QStringLiteral("..."), this);
  m_selectMdbButton->setObjectName(QString::number(IDC_SELECT_MDB));
  // A narrow button, so that a file path keeps most of the row.
  m_selectMdbButton->setFixedWidth(m_selectMdbButton->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 24);
  m_odbcCombo = new QComboBox(this);
  m_odbcCombo->setObjectName(QString::number(IDC_ODBCTYPE));
  m_noticeEdit = new QPlainTextEdit(this);
  m_noticeEdit->setObjectName(QString::number(IDC_NOTICE));
  m_noticeEdit->setReadOnly(true);

  auto* form = new QGridLayout;
  int row = 0;
  // addRow puts a label in column 0 with its field as buddy, so the label's mnemonic focuses the
  // field. Column 1 gets the field, or the field with the extra widget beside it, where the field
  // takes the stretch. The row counter then advances.
  auto addRow = [&](const QString& label, QWidget* field, QWidget* extra = nullptr) {
    auto* text = new QLabel(label, this);
    text->setBuddy(field);
    form->addWidget(text, row, 0);
    if (extra != nullptr) {
      auto* line = new QHBoxLayout;
      line->addWidget(field, 1);
      line->addWidget(extra);
      form->addLayout(line, row, 1);
    } else {
      form->addWidget(field, row, 1);
    }
    ++row;
  };
  addRow(QStringLiteral("種別(&T):"), m_typeCombo);
  addRow(QStringLiteral("サーバー(&S):"), m_serverCombo);
  addRow(QStringLiteral("ユーザー名(&N):"), m_userCombo);
  addRow(QStringLiteral("パスワード(&P):"), m_passwordEdit);
  // Left-aligned: a check box wider than its text would not react to a
  // click on the empty part anyway.
  form->addWidget(m_dbSelectCheck, row++, 1, Qt::AlignLeft);
  // The database row shares its line with the "..." file button, which ApplyType enables only for
  // the Access type.
  addRow(QStringLiteral("DB/ﾃﾞｰﾀｿｰｽ:"), m_databaseCombo, m_selectMdbButton);
  addRow(QStringLiteral("ODBC接続先DB"), m_odbcCombo);
  // The notice box spans both columns, under every field.
  form->addWidget(m_noticeEdit, row++, 0, 1, 2);
  form->setColumnStretch(1, 1);

  m_okButton = new QPushButton(QStringLiteral("OK"), this);
  m_cancelButton = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
  m_okButton->setObjectName(QString::number(IDC_OK));
  m_cancelButton->setObjectName(QString::number(IDC_CANCEL));
  // The default button: Enter in a field presses OK, which runs the checks in accept.
  m_okButton->setDefault(true);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(m_okButton);
  buttons->addWidget(m_cancelButton);
  buttons->addStretch(1);

  auto* layout = new QHBoxLayout(this);
  // The login-set group and the form share extra width 2 to 3; the button column keeps its natural
  // width.
  layout->addWidget(setGroup, 2);
  layout->addLayout(form, 3);
  layout->addLayout(buttons);
  // Sized after every widget exists and is laid out, since SizeToContents measures the notice box
  // and the database box.
  SizeToContents();

  // The selection, not the current row: a mouse press moves the current row
  // before it changes the selection, keys and setCurrentRow after.
  connect(m_setList, &QListWidget::itemSelectionChanged, this, [this] { OnSelchangeLoginSetList(); });
  // activated comes from the user only, as a selection-change notification does.
  connect(m_typeCombo, &QComboBox::activated, this, [this] { OnSelchangeDbType(); });
  // clicked comes from the user only, unlike toggled, so UpdateData's setChecked does not call
  // this back.
  connect(m_dbSelectCheck, &QCheckBox::clicked, this, [this] { OnClickDbSelect(); });
  connect(m_newButton, &QPushButton::clicked, this, [this] { OnNewLoginSet(); });
  connect(m_renameButton, &QPushButton::clicked, this, [this] { OnRenameLoginSet(); });
  connect(m_deleteButton, &QPushButton::clicked, this, [this] { OnDeleteLoginSet(); });
  connect(m_selectMdbButton, &QPushButton::clicked, this, [this] { OnSelectMdb(); });
  // This goes through CLoginDlg::accept, so OK is checked before the dialog can close.
  connect(m_okButton, &QPushButton::clicked, this, [this] { accept(); });
  connect(m_cancelButton, &QPushButton::clicked, this, [this] { reject(); });
}

void CLoginDlg::SizeToContents() {
  // The notice box shows every notice whole: its longest line unwrapped and
  // all its lines without scrolling. Lines are measured as laid out, since
  // Japanese text comes from a fallback font with lines of its own height.
  const QFont font = m_noticeEdit->font();
  // Maximums over all three notices, so a change of type never needs a larger box.
  qreal widest = 0;
  qreal tallest = 0;
  for (const char* notice : {kSqlServerNotice, kOdbcNotice, kAccessNotice}) {
    qreal height = 0;
    // Notices break lines with CRLF, so each piece is one line.
    for (const QString& line : ToQt(notice).split(QStringLiteral("\r\n"))) {
      QTextLayout layout(line, font);
      layout.beginLayout();
      QTextLine laidOut = layout.createLine();
      // A width far beyond any notice: the line never wraps, and naturalTextWidth is its full
      // unwrapped width.
      laidOut.setLineWidth(1e6);
      layout.endLayout();
      widest = std::max(widest, laidOut.naturalTextWidth());
      height += laidOut.height();
    }
    tallest = std::max(tallest, height);
  }
  // The frame and document margin on both sides, plus 2 pixels each side. A frame of 1 and a
  // margin of 4 give 2 * (1 + 4 + 2) = 14.
  const int margin =
      2 * (m_noticeEdit->frameWidth() + static_cast<int>(m_noticeEdit->document()->documentMargin()) + 2);
  // One extra average character covers the width lost when widest is cut down to an int.
  m_noticeEdit->setMinimumWidth(static_cast<int>(widest) + margin + m_noticeEdit->fontMetrics().averageCharWidth());
  m_noticeEdit->setFixedHeight(static_cast<int>(tallest) + margin + 2);
  // The database box holds a file path as well as a name: room for a path
  // of some depth (60 characters) besides the arrow before it has to scroll.
  const QFontMetrics pathMetrics = m_databaseCombo->fontMetrics();
  // The width of 60 'x' characters, plus three line heights for the arrow and frame.
  m_databaseCombo->setMinimumWidth(pathMetrics.horizontalAdvance(QString(60, QLatin1Char('x'))) +
                                   pathMetrics.height() * 3);
  // The dialog opens at least 600 by 400, even when its size hint is smaller.
  resize(sizeHint().expandedTo(QSize(600, 400)));
}

QWidget* CLoginDlg::Control(int id) const {
  switch (id) {
    case IDC_SERVER:
      return m_serverCombo;
    case IDC_USER:
      return m_userCombo;
    case IDC_PASSWORD:
      return m_passwordEdit;
    case IDC_DATABASE:
      return m_databaseCombo;
    case IDC_ODBCTYPE:
      return m_odbcCombo;
    case IDC_DBSELECT:
      return m_dbSelectCheck;
    case IDC_DBTYPE:
      return m_typeCombo;
    case IDC_LOGINSET_LIST:
      return m_setList;
    case IDC_NEW_LOGINSET:
      return m_newButton;
    case IDC_DELETE_LOGINSET:
      return m_deleteButton;
    case IDC_RENAME_LOGINSET:
      return m_renameButton;
    case IDC_SELECT_MDB:
      return m_selectMdbButton;
    case IDC_NOTICE:
      return m_noticeEdit;
    case IDC_OK:
      return m_okButton;
    case IDC_CANCEL:
      return m_cancelButton;
    default:
      return nullptr;
  }
}

void CLoginDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The dialog is started once, however often it is shown.
  if (!m_started) {
    m_started = true;
    OnInitDialog();
  }
}

void CLoginDlg::OnInitDialog() {
  // The members are written first. The type is then forced to SQL Server, whatever index the
  // members held.
  UpdateData(false);
  m_typeCombo->setCurrentIndex(kTypeSqlServer);

  // The loader is optional: nothing reloads when it was not given.
  if (m_inputs.loadNameLists) m_inputs.loadNameLists();
  // AddSorted keeps the text UpdateData just wrote, because these boxes have no selection yet.
  for (const std::string& name : m_inputs.databaseNames) AddSorted(m_databaseCombo, name);
  for (const std::string& name : m_inputs.serverNames) AddSorted(m_serverCombo, name);
  for (const std::string& name : m_inputs.userNames) AddSorted(m_userCombo, name);

  // Each non-empty previous value is selected in its box, and added to the box first when it is
  // missing.
  const std::pair<QComboBox*, const std::string*> initial[] = {
      {m_serverCombo, &m_server}, {m_databaseCombo, &m_database}, {m_userCombo, &m_user}};
  for (const auto& [combo, value] : initial) {
    if (value->empty()) continue;
    int index = FindExact(combo, *value);
    if (index < 0) index = AddSorted(combo, *value);
    combo->setCurrentIndex(index);
  }

  // The ODBC kinds start with none chosen; SelectByPrefix picks one later only when m_odbcType
  // matches.
  m_odbcCombo->addItems({QStringLiteral("Microsoft"), QStringLiteral("DB2"), QStringLiteral("Oracle")});
  m_odbcCombo->setCurrentIndex(-1);

  {
    // The blocker keeps each insert from calling the selection handler; the handler runs once
    // below.
    const QSignalBlocker blocker(m_setList);
    for (const std::string& name : CLoginSet::ListNames(vantrel::paths::BaseFolder())) {
      // The same placement as AddSorted: after every name that compares lower or equal with ASCII
      // case ignored.
      int at = 0;
      while (at < m_setList->count() && CompareNoCase(ToStd(m_setList->item(at)->text()), name) <= 0) ++at;
      m_setList->insertItem(at, ToQt(name));
    }
  }

  m_setList->setFocus();
  // With no sets, -1 selects nothing, so no change may be signalled. The handler is called
  // directly so that it always runs once.
  SelectLoginSet(m_setList->count() > 0 ? 0 : -1);
  OnSelchangeLoginSetList();
  TellPasswordProblems(m_inputs.passwordUnreadable);
}

void CLoginDlg::TellPasswordProblems(bool unreadable) {
  // Each password message below ends with this line giving the key file's path.
  const std::string keyLine = "\n鍵ファイル: " + vantrel::protect::KeyFilePath();
  if (vantrel::protect::TakeKeyTightenedNotice()) Tell(this, kKeyTightenedMessage + keyLine);
  // m_toldUnreadable shows the unreadable-password message at most once per dialog.
  if (unreadable && !m_toldUnreadable) {
    m_toldUnreadable = true;
    Tell(this, kUnreadablePasswordMessage + keyLine);
  }
}

void CLoginDlg::OnClickDbSelect() { ApplyChooseDatabase(); }

void CLoginDlg::ApplyChooseDatabase() {
  UpdateData(true);
  // The database name box is disabled while the database is to be chosen after login (the check
  // box is set).
  m_databaseCombo->setEnabled(m_chooseDatabase == 0);
}

void CLoginDlg::OnSelchangeDbType() { ApplyType(); }

void CLoginDlg::ApplyType() {
  UpdateData(true);
  // m_typeIndex comes from the UpdateData(true) just above. -1, when no type is chosen, falls to
  // default.
  switch (m_typeIndex) {
    case kTypeSqlServer:
      m_serverCombo->setEnabled(true);
      m_dbSelectCheck->setEnabled(true);
      // SQL Server alone ties the database box to the check box, the same rule as
      // ApplyChooseDatabase.
      m_databaseCombo->setEnabled(m_chooseDatabase == 0);
      m_odbcCombo->setEnabled(false);
      m_selectMdbButton->setEnabled(false);
      m_notice = kSqlServerNotice;
      break;
    case kTypeOdbc:
      m_serverCombo->setEnabled(true);
      m_dbSelectCheck->setEnabled(false);
      m_databaseCombo->setEnabled(true);
      m_odbcCombo->setEnabled(true);
      m_selectMdbButton->setEnabled(false);
      m_notice = kOdbcNotice;
      break;
    case kTypeAccess:
      m_serverCombo->setEnabled(false);
      m_dbSelectCheck->setEnabled(false);
      m_databaseCombo->setEnabled(true);
      m_odbcCombo->setEnabled(false);
      m_selectMdbButton->setEnabled(true);
      m_notice = kAccessNotice;
      break;
    default:
      // With no type chosen, only the file button changes, and the notice box is emptied.
      m_selectMdbButton->setEnabled(false);
      m_notice.clear();
      break;
  }
  // This writes back the values just read, so typed text survives and only the notice box changes.
  UpdateData(false);
}

void CLoginDlg::OnSelectMdb() {
  // Besides Access files, the database files met on this platform are SQLite.
  static const std::string filter(
      "MDBファイル\0*.mdb\0SQLiteファイル\0*.db;*.sqlite;*.sqlite3\0\0",
      sizeof("MDBファイル\0*.mdb\0SQLiteファイル\0*.db;*.sqlite;*.sqlite3\0\0") - 1);
  // The filter's length comes from sizeof, so its embedded NUL separators and closing double NUL
  // stay in the string. Constructing it from a char pointer would stop at the first NUL.
  CFileDialogEx chooser(this, nullptr, "", nullptr, filter, 0, nullptr, "MDBの選択", "mdb");
  // Only a result of 1 goes on to use the file; any other result leaves the box as it was.
  if (chooser.DoModal() != 1) return;
  // The chosen file name goes into the database box in sorted order and becomes the shown entry.
  m_databaseCombo->setCurrentIndex(AddSorted(m_databaseCombo, chooser.GetFileName()));
}

void CLoginDlg::accept() {
  UpdateData(true);
  // With no type chosen, a message is shown and the dialog stays open.
  if (m_typeIndex < 0) {
    Tell(this, kMissingItemMessage);
    return;
  }

  // Each typed name that is new joins its history list, and that list's save callback runs.
  RememberName(m_database, m_databaseCombo, m_inputs.databaseNames, m_inputs.saveDatabaseNames);
  RememberName(m_server, m_serverCombo, m_inputs.serverNames, m_inputs.saveServerNames);
  RememberName(m_user, m_userCombo, m_inputs.userNames, m_inputs.saveUserNames);

  // Saving is offered when the selected name matches no listed set (FindLoginSet returns -1), or
  // when IsLoginSetChanged reports changes to the current set.
  if (FindLoginSet(m_setName) < 0 || IsLoginSetChanged(m_currentSetName)) {
    if (Ask(this, WithName(kSaveOnOkQuestion, m_setName), MB_YESNO) == IDYES) {
      // Yes with no set name shows a message and leaves the dialog open, so nothing is saved or
      // connected.
      if (m_setName.empty()) {
        Tell(this, kNoSetNameMessage);
        return;
      }
      // The user asked for the set to be kept: a failure leaves the dialog open.
      if (!SaveLoginSet(m_setName)) return;
    }
  }
  // The dialog closes only after the type check and any save the user asked for have succeeded.
  QDialog::accept();
}

void CLoginDlg::RememberName(const std::string& typed, QComboBox* combo, std::vector<std::string>& list,
                             const std::function<void()>& save) {
  // A password typed into a connection string goes to the connection only.
  const std::string name = vantrel::connection::WithoutPasswordAttributes(typed);
  // Names of only spaces or tabs are skipped, as are names already in the box: "  " finds no other
  // character and gives npos.
  if (name.find_first_not_of(" \t") == std::string::npos || FindExact(combo, name) >= 0) return;
  // OK can be pressed again after the dialog stayed open; the name is in the
  // list by then though not in the box.
  for (const std::string& known : list) {
    // The list check ignores ASCII case, as FindExact does, so "Sales" and "SALES" are one entry.
    if (CompareNoCase(known, name) == 0) return;
  }
  // The save callback is optional, and it runs only when a name was actually added.
  list.push_back(name);
  if (save) save();
}

void CLoginDlg::UpdateData(bool readControls) {
  if (readControls) {
    m_password = ToStd(m_passwordEdit->text());
    m_server = ToStd(m_serverCombo->currentText());
    m_user = ToStd(m_userCombo->currentText());
    m_database = ToStd(m_databaseCombo->currentText());
    // The check box's state becomes 1 or 0.
    m_chooseDatabase = m_dbSelectCheck->isChecked() ? 1 : 0;
    m_typeIndex = m_typeCombo->currentIndex();
    m_setName = SelectedLoginSet();
    // With no ODBC kind chosen, the value is empty rather than whatever text the box holds.
    m_odbcType = m_odbcCombo->currentIndex() >= 0 ? ToStd(m_odbcCombo->currentText()) : std::string();
    // The notice box is read-only: it always shows the notice value.
    return;
  }
  m_passwordEdit->setText(ToQt(m_password));
  // setEditText writes the text into the editable box without touching its list.
  m_serverCombo->setEditText(ToQt(m_server));
  m_userCombo->setEditText(ToQt(m_user));
  m_databaseCombo->setEditText(ToQt(m_database));
  m_dbSelectCheck->setChecked(m_chooseDatabase != 0);
  // An index of -1 leaves no type chosen.
  m_typeCombo->setCurrentIndex(m_typeIndex);
  // An entry of exactly this name first: files whose names differ only in
  // case can both be listed.
  int setRow = -1;
  for (int i = 0; i < m_setList->count() && setRow < 0; ++i) {
    if (ToStd(m_setList->item(i)->text()) == m_setName) setRow = i;
  }
  // FindLoginSet is the fallback for a name with no exact row; -1 selects nothing.
  SelectLoginSet(setRow >= 0 ? setRow : FindLoginSet(m_setName));
  SelectByPrefix(m_odbcCombo, m_odbcType);
  QString notice = ToQt(m_notice);
  // The notices use CRLF breaks; the plain-text box gets single \n line breaks.
  notice.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  m_noticeEdit->setPlainText(notice);
}

std::string CLoginDlg::TypeText() const {
  // An index of -1, or one beyond the entries, gives an empty string.
  return m_typeIndex >= 0 && m_typeIndex < m_typeCombo->count() ? ToStd(m_typeCombo->itemText(m_typeIndex))
                                                                 : std::string();
}
