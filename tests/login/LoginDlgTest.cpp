/*
 * Exercises the login dialog through a real Qt event loop. Each test writes login-set files (a
 * "[LOGINSET]" header followed by key=value lines, named "<set>.lsd") into a temporary folder that
 * VANTREL_HOME points at. It then opens a CLoginDlg on the fixture's remembered-name vectors and
 * counting callbacks, and drives it with simulated mouse and key events. Message boxes and file
 * choosers are answered by ScriptedDialogs, whose answers must be queued before the click that
 * raises them; the modal set-name dialog is answered by a timer that polls for it. Results are
 * read from widget state, the dialog's accessors, the set files on disk and the callback counters.
 */
#include "app/connection/LoginDlg.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextBlock>
#include <QTextLayout>
#include <QTest>
#include <QTimer>

#include "app/connection/LoginSetNameDlg.h"
#include "platform/core/ProtectedData.h"
#include "tests/support/ReadFile.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempFolder.h"

namespace {

using vantrel::test::ReadFile;

using vantrel::test::QtTestApp;
using vantrel::test::ScopedEnvironment;
using vantrel::test::ScriptedDialogs;
using vantrel::test::TempFolder;
namespace ui = vantrel::ui;

// Every test gets a fresh temporary folder and environment. m_dialog holds at most one dialog, so
// each Open replaces the last one, which lets a test reopen the dialog to see what an earlier one
// saved.
class LoginDlgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A Qt application object must exist before any widget is built.
    QtTestApp::Create();
    // The folder is given with a trailing slash, the same form the tests pass to CLoginSet::Load
    // and Save as m_temp.Path() + "/".
    m_env.Set("VANTREL_HOME", m_temp.Path() + "/");
    // Keeps anything written under the user's configuration folder inside the temporary folder.
    m_env.Set("XDG_CONFIG_HOME", m_temp / "config");
  }

  // Opens the dialog with the settings record's values; remembered names are
  // whatever the lists hold when it starts.
  CLoginDlg& Open(std::string server = "(local)", std::string user = "sa", std::string password = {},
                  std::string database = {}) {
    // Designated initializers must follow the member order of Inputs. The dialog appends new names
    // to these fixture vectors (OkRemembersOnlyNewNames reads them back afterwards), and each
    // callback only counts its calls so tests can assert how often lists were loaded or saved.
    CLoginDlg::Inputs inputs{
        .databaseNames = m_databases,
        .serverNames = m_servers,
        .userNames = m_users,
        .loadNameLists = [this] { ++m_loads; },
        .saveDatabaseNames = [this] { ++m_databaseSaves; },
        .saveServerNames = [this] { ++m_serverSaves; },
        .saveUserNames = [this] { ++m_userSaves; },
        .password = std::move(password),
        .server = std::move(server),
        .user = std::move(user),
        .database = std::move(database),
    };
    // The assignment destroys the dialog of an earlier Open once the new one exists.
    m_dialog = std::make_unique<CLoginDlg>(nullptr, std::move(inputs));
    m_dialog->show();
    // Waiting for exposure gives the widgets real geometry, which mouse clicks on list items
    // (visualItemRect) depend on.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(m_dialog.get()));
    return *m_dialog;
  }

  template <typename Widget>
  Widget* Get(int id) {
    // dynamic_cast gives null for a wrong id or widget class; the expectation reports the id
    // before the caller uses the null.
    auto* widget = dynamic_cast<Widget*>(m_dialog->Control(id));
    EXPECT_NE(widget, nullptr) << id;
    return widget;
  }
  QComboBox* Combo(int id) { return Get<QComboBox>(id); }
  QListWidget* Sets() { return Get<QListWidget>(CLoginDlg::IDC_LOGINSET_LIST); }
  // Going through QAbstractButton lets the same helper click push buttons and the check box.
  void Click(int id) { QTest::mouseClick(Get<QAbstractButton>(id), Qt::LeftButton); }
  bool Enabled(int id) { return m_dialog->Control(id)->isEnabled(); }

  // Picks a type as the user does, with the keyboard.
  void ChooseType(int index) {
    // Arrow keys on the closed combo raise the same signals a user's choice does, unlike setting
    // the index in code. The index must be a valid row, or the Down loop never reaches it; from no
    // selection (-1) the first Down lands on row 0.
    QComboBox* type = Combo(CLoginDlg::IDC_DBTYPE);
    while (type->currentIndex() < index) QTest::keyClick(type, Qt::Key_Down);
    while (type->currentIndex() > index) QTest::keyClick(type, Qt::Key_Up);
  }

  // The ways a set gets selected; each reaches the list by other signals.
  enum class Way { Mouse, Keys, Program };
  // Tests loop over this array so each check runs once per route of selection.
  static constexpr Way kWays[] = {Way::Mouse, Way::Keys, Way::Program};
  static const char* WayName(Way way) {
    return way == Way::Mouse ? "mouse" : way == Way::Keys ? "arrow keys" : "setCurrentRow";
  }

  // Selects a login set in the list: a click on its item, the arrow keys, or
  // the program setting the current row.
  // Unless moved is false (the dialog is to refuse the move), checks that the
  // set became the selected one.
  void ClickSet(int row, Way way = Way::Mouse, bool moved = true) {
    QListWidget* list = Sets();
    switch (way) {
      case Way::Mouse:
        // The click goes to the viewport at the centre of the item's rectangle, which is in
        // viewport coordinates.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
        break;
      case Way::Keys:
        // Key events only move the current row while the list has focus.
        list->setFocus();
        // At most 50 presses, so a dialog that refuses the move and puts the row back cannot keep
        // the loop running.
        for (int guard = 0; guard < 50 && list->currentRow() != row; ++guard) {
          QTest::keyClick(list, list->currentRow() < row ? Qt::Key_Down : Qt::Key_Up);
        }
        break;
      case Way::Program:
        // Moves the row with no input event at all, only the list's own change signals.
        list->setCurrentRow(row);
        break;
    }
    // A refused move is checked by the caller instead, through the set that stays selected.
    if (!moved) return;
    EXPECT_EQ(list->currentRow(), row);
    EXPECT_TRUE(list->item(row)->isSelected());
  }

  // Types text as key presses; characters beyond ASCII come as key text.
  static void TypeText(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
      // ASCII characters are sent as ordinary key clicks. Others, such as "日", have no key code,
      // so they go as an unknown key whose event text is the character, which a QLineEdit inserts.
      if (c.unicode() < 0x80) {
        QTest::keyClick(widget, static_cast<char>(c.unicode()));
      } else {
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
      }
    }
  }

  void TypeInto(int id, const QString& text) {
    // Only the password is a plain line edit; the other ids are editable combo boxes whose line
    // edit takes the typing.
    QLineEdit* edit = id == CLoginDlg::IDC_PASSWORD ? Get<QLineEdit>(id) : Combo(id)->lineEdit();
    // Selecting all first makes typing replace the text, so an empty string clears the field.
    edit->selectAll();
    TypeText(edit, text);
  }

  // Answers the next set name dialog: types name and presses OK (or Cancel).
  // A dialog that stays open after OK is cancelled and counted.
  void AnswerNameDialog(const QString& name, bool ok = true) {
    // The name dialog runs its own modal loop inside the button click, so the answer is scheduled
    // before Click and runs once that loop is spinning.
    QTimer::singleShot(0, [this, name, ok] { FillNameDialog(name, ok, 0); });
  }
  void FillNameDialog(const QString& name, bool ok, int attempt) {
    // Polls every 10 ms, up to 100 more tries; if no name dialog appears the answer is dropped
    // without a failure.
    auto* dialog = dynamic_cast<CLoginSetNameDlg*>(QApplication::activeModalWidget());
    if (dialog == nullptr) {
      if (attempt < 100) QTimer::singleShot(10, [=, this] { FillNameDialog(name, ok, attempt + 1); });
      return;
    }
    // Kept so a test can check which name the dialog started with, such as the current name on
    // rename.
    m_nameDialogStart = dialog->NameEdit()->text();
    dialog->NameEdit()->selectAll();
    TypeText(dialog->NameEdit(), name);
    if (!ok) {
      dialog->reject();
      return;
    }
    // Return presses the dialog's default OK button.
    QTest::keyClick(dialog->NameEdit(), Qt::Key_Return);
    // Still visible means OK was refused (the name was rejected); it is closed so the click that
    // opened it returns, and counted.
    if (dialog->isVisible()) {
      ++m_nameDialogsLeftOpen;
      dialog->reject();
    }
  }

  std::vector<std::string> MessageTexts() const {
    std::vector<std::string> texts;
    // Texts come in the order the messages were shown, across every dialog of the test.
    for (const auto& message : m_dialogs.Messages()) texts.push_back(message.text);
    return texts;
  }

  void WriteSet(const std::string& name, const std::string& body) {
    // The header and every line use CRLF, so each body entry must end with "\r\n" itself; an empty
    // body gives a set with only the header.
    m_temp.AddFile(name + ".lsd", "[LOGINSET]\r\n" + body);
  }

  TempFolder m_temp;
  ScopedEnvironment m_env;
  ScriptedDialogs m_dialogs;
  std::vector<std::string> m_databases;
  std::vector<std::string> m_servers;
  std::vector<std::string> m_users;
  // Call counts of the four Inputs callbacks.
  int m_loads = 0;
  int m_databaseSaves = 0;
  int m_serverSaves = 0;
  int m_userSaves = 0;
  // Text the last answered name dialog held when it opened.
  QString m_nameDialogStart;
  // Name dialogs that stayed open after OK and had to be cancelled.
  int m_nameDialogsLeftOpen = 0;
  std::unique_ptr<CLoginDlg> m_dialog;
};

TEST_F(LoginDlgTest, StartsWithTheSettingsAndRememberedNamesWhenNoSetExists) {
  // Unsorted, with "MyServer" differing only in case from the server passed to Open.
  m_servers = {"zeta", "MyServer", "alpha"};
  m_users = {"sa"};
  m_databases = {"sales"};
  CLoginDlg& dialog = Open("myserver", "admin", "pw", "");

  // Opening loads the name lists exactly once.
  EXPECT_EQ(m_loads, 1);
  QComboBox* server = Combo(CLoginDlg::IDC_SERVER);
  // Sorted ignoring case; the remembered entry of other case is the one shown.
  ASSERT_EQ(server->count(), 3);
  EXPECT_EQ(server->itemText(0), "alpha");
  EXPECT_EQ(server->itemText(1), "MyServer");
  EXPECT_EQ(server->currentText(), "MyServer");
  QComboBox* user = Combo(CLoginDlg::IDC_USER);
  // "admin" is not remembered, so it is added next to "sa", giving two entries.
  EXPECT_EQ(user->count(), 2);
  EXPECT_EQ(user->currentText(), "admin");
  EXPECT_EQ(Combo(CLoginDlg::IDC_DATABASE)->currentText(), "");
  EXPECT_EQ(Get<QLineEdit>(CLoginDlg::IDC_PASSWORD)->text(), "pw");
  EXPECT_EQ(Combo(CLoginDlg::IDC_DBTYPE)->currentIndex(), CLoginDlg::kTypeSqlServer);
  // The ODBC back-end box offers three choices.
  EXPECT_EQ(Combo(CLoginDlg::IDC_ODBCTYPE)->count(), 3);
  EXPECT_EQ(Sets()->count(), 0);
  EXPECT_TRUE(Get<QPlainTextEdit>(CLoginDlg::IDC_NOTICE)->toPlainText().isEmpty());
  EXPECT_EQ(dialog.CurrentSetName(), "");
  EXPECT_EQ(m_dialogs.Messages().size(), 0u);
}

TEST_F(LoginDlgTest, TypeDecidesEnabledControlsAndNotice) {
  // A row holds the type to pick, whether the choose-database flag stays checked, the expected
  // enabled state of five controls, and the notice.
  struct Case {
    int type;
    bool chooseDatabase;
    bool server, dbSelect, database, odbc, mdb;
    const char* notice;
  };
  const Case cases[] = {
      {CLoginDlg::kTypeSqlServer, false, true, true, true, false, false, CLoginDlg::kSqlServerNotice},
      {CLoginDlg::kTypeSqlServer, true, true, true, false, false, false, CLoginDlg::kSqlServerNotice},
      {CLoginDlg::kTypeOdbc, true, true, false, true, true, false, CLoginDlg::kOdbcNotice},
      {CLoginDlg::kTypeAccess, true, false, false, true, false, true, CLoginDlg::kAccessNotice},
  };
  WriteSet("s", "dbtype=SQLServer/MSDE\r\n");
  for (const Case& c : cases) {
    // The trace tells apart rows of the same type, as the two SQL Server rows differ only in the
    // last digit.
    SCOPED_TRACE(c.type * 10 + c.chooseDatabase);
    CLoginDlg& dialog = Open();
    // A set with no dbaftsel entry loads with the flag checked, so the first row clicks it off.
    if (!c.chooseDatabase) Click(CLoginDlg::IDC_DBSELECT);  // the set starts with the flag set
    ChooseType(c.type);
    EXPECT_EQ(Enabled(CLoginDlg::IDC_SERVER), c.server);
    EXPECT_EQ(Enabled(CLoginDlg::IDC_DBSELECT), c.dbSelect);
    EXPECT_EQ(Enabled(CLoginDlg::IDC_DATABASE), c.database);
    EXPECT_EQ(Enabled(CLoginDlg::IDC_ODBCTYPE), c.odbc);
    EXPECT_EQ(Enabled(CLoginDlg::IDC_SELECT_MDB), c.mdb);
    EXPECT_TRUE(Enabled(CLoginDlg::IDC_USER));
    EXPECT_TRUE(Enabled(CLoginDlg::IDC_PASSWORD));
    EXPECT_EQ(dialog.Notice(), c.notice);
    // The notice constants use CRLF line ends, while the text edit returns LF.
    EXPECT_EQ(Get<QPlainTextEdit>(CLoginDlg::IDC_NOTICE)->toPlainText(),
              QString::fromStdString(c.notice).replace("\r\n", "\n"));
  }
}

TEST_F(LoginDlgTest, ChooseDatabaseFlagTogglesTheDatabaseBox) {
  // dbaftsel=0 loads the flag unchecked, so the database box starts enabled.
  WriteSet("s", "dbaftsel=0\r\n");
  Open();
  EXPECT_TRUE(Enabled(CLoginDlg::IDC_DATABASE));
  Click(CLoginDlg::IDC_DBSELECT);
  EXPECT_FALSE(Enabled(CLoginDlg::IDC_DATABASE));
  Click(CLoginDlg::IDC_DBSELECT);
  EXPECT_TRUE(Enabled(CLoginDlg::IDC_DATABASE));
}

TEST_F(LoginDlgTest, UnknownTypeLoadsWithNoTypeAndOkRefuses) {
  // A dbtype value that matches no type by its beginning.
  WriteSet("odd", "dbtype=Nope\r\nserver=s1\r\n");
  CLoginDlg& dialog = Open();
  // No type is selected at all rather than a default.
  EXPECT_EQ(Combo(CLoginDlg::IDC_DBTYPE)->currentIndex(), -1);
  EXPECT_FALSE(Enabled(CLoginDlg::IDC_SELECT_MDB));
  EXPECT_EQ(dialog.Notice(), "");
  Click(CLoginDlg::IDC_OK);
  // OK refuses with exactly one message, stays open, and remembers no server name.
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{CLoginDlg::kMissingItemMessage});
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(m_serverSaves, 0);
}

TEST_F(LoginDlgTest, ListsSetsAndLoadsTheFirst) {
  WriteSet("b", "server=srv-b\r\n");
  // Lower-case "odbc" and "db2" test the case-insensitive match of type and back-end.
  WriteSet("A", "dbtype=odbc\r\nserver=dsn-a\r\nuser=u\r\npass=plainpw\r\ndb=d\r\ndbaftsel=0\r\nodbctype=db2\r\n");
  m_temp.AddFile("c.lsd.lsd", "[LOGINSET]\r\nserver=srv-c\r\n");
  CLoginDlg& dialog = Open();

  QListWidget* list = Sets();
  // Sets are listed sorted ignoring case: "A" comes before "b" although "b" was written first.
  ASSERT_EQ(list->count(), 3);
  EXPECT_EQ(list->item(0)->text(), "A");
  EXPECT_EQ(list->item(1)->text(), "b");
  EXPECT_EQ(list->item(2)->text(), "c.lsd");
  EXPECT_EQ(dialog.CurrentSetName(), "A");
  // The type and back-end are matched by their beginning, ignoring case.
  EXPECT_EQ(Combo(CLoginDlg::IDC_DBTYPE)->currentIndex(), CLoginDlg::kTypeOdbc);
  EXPECT_EQ(Combo(CLoginDlg::IDC_ODBCTYPE)->currentText(), "DB2");
  EXPECT_EQ(Combo(CLoginDlg::IDC_SERVER)->currentText(), "dsn-a");
  EXPECT_EQ(Get<QLineEdit>(CLoginDlg::IDC_PASSWORD)->text(), "plainpw");
  EXPECT_FALSE(Get<QCheckBox>(CLoginDlg::IDC_DBSELECT)->isChecked());
  // The notice follows the type loaded from the set.
  EXPECT_EQ(dialog.Notice(), CLoginDlg::kOdbcNotice);

  // Only the trailing ".lsd" is the extension: c.lsd.lsd is the set "c.lsd".
  ClickSet(2);
  EXPECT_EQ(dialog.CurrentSetName(), "c.lsd");
  EXPECT_EQ(Combo(CLoginDlg::IDC_SERVER)->currentText(), "srv-c");
}

TEST_F(LoginDlgTest, NewSetShowsDefaultsAndIsSavedOnlyWhenChanged) {
  for (const Way way : kWays) {
    SCOPED_TRACE(WayName(way));
    // The previous pass's Yes created this file, so it is removed for each way.
    std::filesystem::remove(m_temp / "fresh.lsd");
    // Messages accumulate over all passes, so counts are taken relative to this.
    const std::size_t shown = m_dialogs.Messages().size();
    CLoginDlg& dialog = Open("srv", "me", "pw", "db1");
    AnswerNameDialog("fresh");
    Click(CLoginDlg::IDC_NEW_LOGINSET);
    ASSERT_EQ(Sets()->count(), 1);
    // A new set is listed but not selected, and has no file until it is saved.
    EXPECT_TRUE(Sets()->selectedItems().isEmpty());
    EXPECT_FALSE(std::filesystem::exists(m_temp / "fresh.lsd"));

    // Selecting it shows the set defaults, not the settings values given to Open ("srv", "me",
    // "pw", "db1").
    ClickSet(0, way);
    EXPECT_EQ(dialog.CurrentSetName(), "fresh");
    EXPECT_EQ(Combo(CLoginDlg::IDC_SERVER)->currentText(), "(local)");
    EXPECT_EQ(Combo(CLoginDlg::IDC_USER)->currentText(), "sa");
    EXPECT_EQ(Get<QLineEdit>(CLoginDlg::IDC_PASSWORD)->text(), "");
    EXPECT_EQ(Combo(CLoginDlg::IDC_DATABASE)->currentText(), "");
    EXPECT_TRUE(Get<QCheckBox>(CLoginDlg::IDC_DBSELECT)->isChecked());
    EXPECT_EQ(Combo(CLoginDlg::IDC_ODBCTYPE)->currentText(), "Microsoft");
    EXPECT_EQ(Combo(CLoginDlg::IDC_DBTYPE)->currentIndex(), CLoginDlg::kTypeSqlServer);

    // Nothing was changed, so OK accepts without a question and writes no file.
    Click(CLoginDlg::IDC_OK);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(m_dialogs.Messages().size(), shown);
    EXPECT_FALSE(std::filesystem::exists(m_temp / "fresh.lsd"));

    // Changed, the new set is offered for saving and Yes creates its file.
    Open("srv", "me", "pw", "db1");
    AnswerNameDialog("fresh");
    Click(CLoginDlg::IDC_NEW_LOGINSET);
    ClickSet(0, way);
    TypeInto(CLoginDlg::IDC_SERVER, "edited-host");
    // Yes is queued for the save question that the following OK raises.
    m_dialogs.AnswerMessage(ui::IDYES);
    Click(CLoginDlg::IDC_OK);
    ASSERT_EQ(m_dialogs.Messages().size(), shown + 1);
    // OK's question ends with the set name after its label.
    EXPECT_EQ(m_dialogs.Messages().back().text, "設定が変更されています。保存しますか？\nログイン設定名 : fresh");
    EXPECT_EQ(CLoginSet::Load(m_temp.Path() + "/", "fresh").server, "edited-host");
  }
}

// OK connects with the set the user selected, however it was selected.
TEST_F(LoginDlgTest, OkUsesTheSetJustSelected) {
  // Three sets; only "c" has a type of its own, matched by its beginning.
  WriteSet("a", "server=a-host\r\n");
  WriteSet("b", "server=b-host\r\n");
  WriteSet("c", "server=c-host\r\ndbtype=ODBC接続\r\n");
  for (const Way way : kWays) {
    SCOPED_TRACE(WayName(way));
    CLoginDlg& dialog = Open();
    ClickSet(2, way);
    // Selecting "c" first loads its values and type into the fields.
    EXPECT_EQ(Combo(CLoginDlg::IDC_SERVER)->currentText(), "c-host");
    ClickSet(1, way);
    EXPECT_EQ(dialog.CurrentSetName(), "b");
    Click(CLoginDlg::IDC_OK);
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Server(), "b-host");
    // "b" has no dbtype, so selecting it must reset the type "c" loaded; nothing from the earlier
    // set lingers.
    EXPECT_EQ(dialog.TypeIndex(), CLoginDlg::kTypeSqlServer);
  }
  // Switching between unchanged sets and OK on them ask no questions.
  EXPECT_TRUE(m_dialogs.Messages().empty());
}

TEST_F(LoginDlgTest, ChangedSetIsSavedOnOkWithThePasswordProtected) {
  // An empty set: after loading it, any typed value counts as a change.
  WriteSet("prod", "");
  CLoginDlg& first = Open();
  TypeInto(CLoginDlg::IDC_PASSWORD, "Top-Secret-1");
  TypeInto(CLoginDlg::IDC_SERVER, "dbhost");
  m_dialogs.AnswerMessage(ui::IDYES);
  Click(CLoginDlg::IDC_OK);
  ASSERT_EQ(first.result(), QDialog::Accepted);
  ASSERT_EQ(m_dialogs.Messages().size(), 1u);
  EXPECT_EQ(m_dialogs.Messages()[0].text, "設定が変更されています。保存しますか？\nログイン設定名 : prod");
  // The save question offers Yes and No.
  EXPECT_EQ(m_dialogs.Messages()[0].flags & ui::MB_TYPEMASK, ui::MB_YESNO);

  const std::string text = ReadFile(m_temp / "prod.lsd");
  // The password is never written in the clear; it is stored with the "ENC1:" prefix.
  EXPECT_EQ(text.find("Top-Secret-1"), std::string::npos);
  EXPECT_NE(text.find("pass=ENC1:"), std::string::npos);
  EXPECT_NE(text.find("server=dbhost"), std::string::npos);

  // Reopening reads the protected password back as typed.
  Open();
  EXPECT_EQ(m_dialog->CurrentSetName(), "prod");
  EXPECT_EQ(Get<QLineEdit>(CLoginDlg::IDC_PASSWORD)->text(), "Top-Secret-1");
  EXPECT_EQ(Combo(CLoginDlg::IDC_SERVER)->currentText(), "dbhost");
  // The loaded values compare equal to the file, so the set counts as unchanged.
  EXPECT_FALSE(m_dialog->IsLoginSetChanged("prod"));
}

TEST_F(LoginDlgTest, OkWithoutASetAsksAndNeedsANameToSave) {
  CLoginDlg& dialog = Open();
  m_dialogs.AnswerMessage(ui::IDYES);
  m_dialogs.AnswerMessage(ui::IDOK);
  Click(CLoginDlg::IDC_OK);
  // With no set, the question's name part is empty; Yes then leads to the no-name message,
  // answered with OK, and the dialog stays open.
  EXPECT_EQ(MessageTexts(), (std::vector<std::string>{"設定が変更されています。保存しますか？\nログイン設定名 : ",
                                                      CLoginDlg::kNoSetNameMessage}));
  EXPECT_TRUE(dialog.isVisible());

  // Declining to save lets OK accept.
  m_dialogs.AnswerMessage(ui::IDNO);
  Click(CLoginDlg::IDC_OK);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  // Every message that appeared had an answer queued for it.
  EXPECT_EQ(m_dialogs.Unscripted(), 0);
}

TEST_F(LoginDlgTest, LeavingAChangedSetAsksWhetherToSaveIt) {
  for (const Way way : kWays) {
    for (const int answer : {ui::IDYES, ui::IDNO}) {
      SCOPED_TRACE(std::string(WayName(way)) + (answer == ui::IDYES ? " yes" : " no"));
      // Both files are rewritten on each pass, so "a" starts with user "ua" whatever an earlier
      // pass saved.
      WriteSet("a", "user=ua\r\n");
      WriteSet("b", "user=ub\r\n");
      CLoginDlg& dialog = Open();
      const std::size_t shown = m_dialogs.Messages().size();
      TypeInto(CLoginDlg::IDC_USER, "changed");
      m_dialogs.AnswerMessage(answer);
      ClickSet(1, way);
      ASSERT_EQ(m_dialogs.Messages().size(), shown + 1);
      // Leaving a set asks kSaveChangedQuestion, not OK's question with the set name.
      EXPECT_EQ(m_dialogs.Messages().back().text, CLoginDlg::kSaveChangedQuestion);
      // The move happens with either answer; only Yes writes the edit into "a".
      EXPECT_EQ(dialog.CurrentSetName(), "b");
      EXPECT_EQ(Combo(CLoginDlg::IDC_USER)->currentText(), "ub");
      EXPECT_EQ(CLoginSet::Load(m_temp.Path() + "/", "a").user, answer == ui::IDYES ? "changed" : "ua");
      EXPECT_EQ(CLoginSet::Load(m_temp.Path() + "/", "b").user, "ub");

      // Going back without changes asks nothing.
      ClickSet(0, way);
      // "a" was reloaded from its file, so returning to it finds no change.
      EXPECT_EQ(m_dialogs.Messages().size(), shown + 1);
    }
  }
}

TEST_F(LoginDlgTest, OkRemembersOnlyNewNames) {
  m_servers = {"MyServer"};
  m_databases = {"sales"};
  CLoginDlg& dialog = Open("MyServer");
  // Differs from the remembered "MyServer" only in case, so it is not added and the server list is
  // not saved.
  TypeInto(CLoginDlg::IDC_SERVER, "myserver");
  TypeInto(CLoginDlg::IDC_DATABASE, "newdb");
  // A cleared user name adds nothing to the user list.
  TypeInto(CLoginDlg::IDC_USER, "");
  m_dialogs.AnswerMessage(ui::IDYES);  // the save question; no set name
  m_dialogs.AnswerMessage(ui::IDOK);
  Click(CLoginDlg::IDC_OK);
  // The no-set-name message keeps the dialog open, but the new database name was already
  // remembered and saved once by then.
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(m_servers, std::vector<std::string>{"MyServer"});
  EXPECT_EQ(m_serverSaves, 0);
  EXPECT_EQ(m_databases, (std::vector<std::string>{"sales", "newdb"}));
  EXPECT_EQ(m_databaseSaves, 1);
  EXPECT_EQ(m_userSaves, 0);

  // Pressed again after staying open, the new name is not added twice.
  m_dialogs.AnswerMessage(ui::IDNO);
  Click(CLoginDlg::IDC_OK);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(m_databases.size(), 2u);
}

TEST_F(LoginDlgTest, ResultValuesAfterOk) {
  WriteSet("dsn", "");
  CLoginDlg& dialog = Open();
  ChooseType(CLoginDlg::kTypeOdbc);
  TypeInto(CLoginDlg::IDC_SERVER, "mydsn");
  TypeInto(CLoginDlg::IDC_USER, "bob");
  TypeInto(CLoginDlg::IDC_PASSWORD, "pw");
  TypeInto(CLoginDlg::IDC_DATABASE, "inventory");
  QComboBox* odbc = Combo(CLoginDlg::IDC_ODBCTYPE);
  // One step down from the first back-end, which the defaults show as "Microsoft", gives "DB2".
  QTest::keyClick(odbc, Qt::Key_Down);
  m_dialogs.AnswerMessage(ui::IDNO);
  Click(CLoginDlg::IDC_OK);

  ASSERT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.TypeIndex(), CLoginDlg::kTypeOdbc);
  EXPECT_EQ(dialog.Server(), "mydsn");
  EXPECT_EQ(dialog.User(), "bob");
  EXPECT_EQ(dialog.Password(), "pw");
  EXPECT_EQ(dialog.Database(), "inventory");
  // The flag was never touched, and sets load with it checked, so the result is 1.
  EXPECT_EQ(dialog.ChooseDatabase(), 1);
  EXPECT_EQ(dialog.OdbcType(), "DB2");
  // No was answered: the set's file keeps its old (empty) content.
  EXPECT_EQ(CLoginSet::Load(m_temp.Path() + "/", "dsn"), CLoginSet::Values{});
}

// One byte over the longest name a set may have in a folder of this machine.
const std::string kLongAscii(CLoginSet::MaxNameBytes("/tmp") + 1, 'n');
const char* const kNameOneByteTooLong = kLongAscii.c_str();
// 80 repetitions of a three-byte UTF-8 character: 240 bytes, though only 80 characters.
const std::string kLongKanji = [] {
  std::string name;
  for (int i = 0; i < 80; ++i) name += "日";
  return name;
}();
const char* const kNameOf80Kanji = kLongKanji.c_str();

TEST_F(LoginDlgTest, NewAndRenameRefuseExistingAndUnsafeNames) {
  WriteSet("a", "");
  WriteSet("b", "");
  Open();
  struct Case {
    int button;
    const char* name;
    const char* message;
  };
  // Existing names are matched ignoring case, for New and Rename alike. The current set is "a", so
  // renaming it to "b" collides, and so does renaming it to "A", its own name in other case.
  // Path-like, empty and overlong names are refused by the name dialog itself.
  const Case cases[] = {
      {CLoginDlg::IDC_NEW_LOGINSET, "B", CLoginDlg::kNameExistsMessage},
      {CLoginDlg::IDC_RENAME_LOGINSET, "b", CLoginDlg::kNameExistsMessage},
      {CLoginDlg::IDC_RENAME_LOGINSET, "A", CLoginDlg::kNameExistsMessage},
      {CLoginDlg::IDC_NEW_LOGINSET, "../x", CLoginSetNameDlg::kInvalidNameMessage},
      {CLoginDlg::IDC_RENAME_LOGINSET, "..", CLoginSetNameDlg::kInvalidNameMessage},
      {CLoginDlg::IDC_NEW_LOGINSET, "", CLoginSetNameDlg::kInvalidNameMessage},
      // Too long for a file name with the room its temporary needs, in bytes.
      {CLoginDlg::IDC_NEW_LOGINSET, kNameOneByteTooLong, CLoginSetNameDlg::kInvalidNameMessage},
      {CLoginDlg::IDC_RENAME_LOGINSET, kNameOf80Kanji, CLoginSetNameDlg::kInvalidNameMessage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t shown = m_dialogs.Messages().size();
    AnswerNameDialog(c.name);
    Click(c.button);
    // Each refusal shows exactly one message.
    ASSERT_EQ(m_dialogs.Messages().size(), shown + 1);
    EXPECT_EQ(m_dialogs.Messages().back().text, c.message);
  }
  // The five invalid-name rows are refused inside the name dialog, which stays open; the three
  // existing-name rows close it before their message.
  EXPECT_EQ(m_nameDialogsLeftOpen, 5);
  ASSERT_EQ(Sets()->count(), 2);
  EXPECT_EQ(Sets()->item(0)->text(), "a");
  EXPECT_EQ(Sets()->item(1)->text(), "b");
  // The "../x" name created nothing above the folder.
  EXPECT_FALSE(std::filesystem::exists(m_temp.Path() + "/../x.lsd"));
}

TEST_F(LoginDlgTest, RenameMovesTheFileAndKeepsThePosition) {
  WriteSet("a", "server=sa-host\r\n");
  WriteSet("m", "server=m-host\r\n");
  CLoginDlg& dialog = Open();
  // Row 1 is "m"; "a" sorts before it.
  ClickSet(1);
  AnswerNameDialog("0first");
  Click(CLoginDlg::IDC_RENAME_LOGINSET);

  // The rename dialog opens with the current set's name.
  EXPECT_EQ(m_nameDialogStart, "m");
  EXPECT_FALSE(std::filesystem::exists(m_temp / "m.lsd"));
  EXPECT_EQ(CLoginSet::Load(m_temp.Path() + "/", "0first").server, "m-host");
  ASSERT_EQ(Sets()->count(), 2);
  // The renamed set keeps row 1, though "0first" would sort before "a".
  EXPECT_EQ(Sets()->item(1)->text(), "0first");
  EXPECT_TRUE(Sets()->item(1)->isSelected());
  EXPECT_EQ(dialog.CurrentSetName(), "0first");
  // SetName and CurrentSetName both give the new name.
  EXPECT_EQ(dialog.SetName(), "0first");
  EXPECT_EQ(Combo(CLoginDlg::IDC_SERVER)->currentText(), "m-host");

  // Cancelling the name dialog changes nothing.
  AnswerNameDialog("zzz", false);
  Click(CLoginDlg::IDC_RENAME_LOGINSET);
  EXPECT_EQ(Sets()->item(1)->text(), "0first");
}

TEST_F(LoginDlgTest, DeleteAsksThenSelectsTheFirstRemainingSet) {
  WriteSet("a", "server=a-host\r\n");
  WriteSet("b", "server=b-host\r\n");
  CLoginDlg& dialog = Open();
  ClickSet(1);

  // Cancel on the OK/Cancel delete question leaves the list and the file alone.
  m_dialogs.AnswerMessage(ui::IDCANCEL);
  Click(CLoginDlg::IDC_DELETE_LOGINSET);
  EXPECT_EQ(m_dialogs.Messages().back().text, CLoginDlg::kDeleteQuestion);
  EXPECT_EQ(m_dialogs.Messages().back().flags & ui::MB_TYPEMASK, ui::MB_OKCANCEL);
  EXPECT_EQ(Sets()->count(), 2);
  EXPECT_TRUE(std::filesystem::exists(m_temp / "b.lsd"));

  m_dialogs.AnswerMessage(ui::IDOK);
  Click(CLoginDlg::IDC_DELETE_LOGINSET);
  EXPECT_FALSE(std::filesystem::exists(m_temp / "b.lsd"));
  ASSERT_EQ(Sets()->count(), 1);
  // After "b" goes, the first remaining set is selected.
  EXPECT_TRUE(Sets()->item(0)->isSelected());
  EXPECT_EQ(dialog.CurrentSetName(), "a");
  // The fields keep the deleted set's values.
  EXPECT_EQ(Combo(CLoginDlg::IDC_SERVER)->currentText(), "b-host");

  m_dialogs.AnswerMessage(ui::IDOK);
  // Deleting the last set leaves no current set.
  Click(CLoginDlg::IDC_DELETE_LOGINSET);
  EXPECT_EQ(Sets()->count(), 0);
  EXPECT_EQ(dialog.CurrentSetName(), "");
  EXPECT_EQ(m_dialogs.Unscripted(), 0);
}

TEST_F(LoginDlgTest, ChoosingADatabaseFile) {
  WriteSet("file", "dbtype=ACCESS\r\n");
  Open();
  ASSERT_TRUE(Enabled(CLoginDlg::IDC_SELECT_MDB));
  // No file chosen, as when the chooser is cancelled: the database box stays as it was.
  m_dialogs.AnswerFile(std::nullopt);
  Click(CLoginDlg::IDC_SELECT_MDB);
  EXPECT_EQ(Combo(CLoginDlg::IDC_DATABASE)->currentText(), "");

  m_dialogs.AnswerFile("/data/shop.sqlite");
  Click(CLoginDlg::IDC_SELECT_MDB);
  EXPECT_EQ(Combo(CLoginDlg::IDC_DATABASE)->currentText(), "/data/shop.sqlite");
  // The chosen path becomes a combo item and the current one, not just typed text.
  EXPECT_EQ(Combo(CLoginDlg::IDC_DATABASE)->findText("/data/shop.sqlite"), Combo(CLoginDlg::IDC_DATABASE)->currentIndex());

  // Every chooser request is recorded; the second is the one that returned the path.
  const auto choosers = m_dialogs.FileChoosers();
  ASSERT_EQ(choosers.size(), 2u);
  const ui::FileChooserRequest& request = choosers.back();
  EXPECT_FALSE(request.save);
  EXPECT_EQ(request.title, "MDBの選択");
  EXPECT_EQ(request.defaultExtension, "mdb");
  ASSERT_EQ(request.filters.size(), 2u);
  EXPECT_EQ(request.filters[0].pattern, "*.mdb");
  EXPECT_EQ(request.filters[1].pattern, "*.db;*.sqlite;*.sqlite3");
}

// Every name the name dialog accepts is saved, listed, loaded, renamed to and
// deleted as that same name.
TEST_F(LoginDlgTest, EveryAcceptedNameRoundTripsAsItself) {
  // The loop adds three-byte characters while they still fit; with a limit of 200 bytes it would
  // stop at 66 characters, 198 bytes.
  std::string longest;
  // As many three-byte characters as the longest name allowed here holds.
  while (longest.size() + 3 <= CLoginSet::MaxNameBytes(m_temp.Path())) longest += "日";
  // Names with ".lsd" inside or at the end, a leading dot, edge spaces, printf and glob
  // characters, a backslash, a name near "tmp", and the longest allowed.
  const std::string names[] = {"x.lsdy", "x.lsd", "a.lsd.lsd", ".hidden", " spaced ", "日本語の設定",
                               "a.LSD",  "%s%n",  "*?[]",     "back\\slash", "tmp2", longest};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    // Made as "tmp" and saved with a server...
    Open();
    AnswerNameDialog("tmp");
    Click(CLoginDlg::IDC_NEW_LOGINSET);
    ClickSet(0);
    TypeInto(CLoginDlg::IDC_SERVER, "srv");
    m_dialogs.AnswerMessage(ui::IDYES);
    // The Yes saves "tmp" with server "srv".
    Click(CLoginDlg::IDC_OK);
    ASSERT_EQ(m_dialog->result(), QDialog::Accepted);

    // ...renamed to the name and saved again with a user...
    Open();
    ASSERT_EQ(m_dialog->CurrentSetName(), "tmp");
    AnswerNameDialog(QString::fromStdString(name));
    Click(CLoginDlg::IDC_RENAME_LOGINSET);
    // No name dialog has stayed open so far, so the rename was accepted.
    ASSERT_EQ(m_nameDialogsLeftOpen, 0);
    EXPECT_EQ(Sets()->item(0)->text().toStdString(), name);
    TypeInto(CLoginDlg::IDC_USER, "u2");
    m_dialogs.AnswerMessage(ui::IDYES);
    Click(CLoginDlg::IDC_OK);
    ASSERT_EQ(m_dialog->result(), QDialog::Accepted);

    // ...comes back under its own name with both values, and is deleted.
    CLoginDlg& dialog = Open();
    ASSERT_EQ(Sets()->count(), 1);
    EXPECT_EQ(Sets()->item(0)->text().toStdString(), name);
    EXPECT_EQ(dialog.CurrentSetName(), name);
    EXPECT_EQ(Combo(CLoginDlg::IDC_SERVER)->currentText(), "srv");
    EXPECT_EQ(Combo(CLoginDlg::IDC_USER)->currentText(), "u2");
    m_dialogs.AnswerMessage(ui::IDOK);
    Click(CLoginDlg::IDC_DELETE_LOGINSET);
    EXPECT_EQ(Sets()->count(), 0);
    // Deletion leaves no set file in the folder.
    EXPECT_TRUE(CLoginSet::ListNames(m_temp.Path() + "/").empty());
  }
  EXPECT_EQ(m_dialogs.Unscripted(), 0);
}

// A set file that cannot be written, renamed or deleted is reported, and the
// dialog keeps what the user had.
TEST_F(LoginDlgTest, SetFileFailuresAreReported) {
  // A folder where the set file should go: saving "held" fails.
  m_temp.AddFolder("held.lsd");
  WriteSet("a", "server=a-host\r\n");
  CLoginDlg& dialog = Open();
  AnswerNameDialog("held");
  Click(CLoginDlg::IDC_NEW_LOGINSET);
  // "held" is row 1, after "a".
  ClickSet(1);
  TypeInto(CLoginDlg::IDC_SERVER, "typed-host");

  // Leaving it with Yes: reported, and the edits stay with their set selected.
  m_dialogs.AnswerMessage(ui::IDYES);
  // Yes to the save question, then OK to the failure report.
  m_dialogs.AnswerMessage(ui::IDOK);
  // The move is refused: "held" stays selected with the typed server.
  ClickSet(0, Way::Mouse, false);
  std::vector<std::string> texts = MessageTexts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_TRUE(texts[1].starts_with("ログイン設定「held」を保存できませんでした。\n")) << texts[1];
  EXPECT_EQ(dialog.CurrentSetName(), "held");
  EXPECT_TRUE(Sets()->item(1)->isSelected());
  EXPECT_EQ(Combo(CLoginDlg::IDC_SERVER)->currentText(), "typed-host");

  // OK with Yes: reported, and the dialog stays open.
  m_dialogs.AnswerMessage(ui::IDYES);
  m_dialogs.AnswerMessage(ui::IDOK);
  // OK's save fails the same way and the dialog stays open.
  Click(CLoginDlg::IDC_OK);
  texts = MessageTexts();
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_TRUE(texts[3].starts_with("ログイン設定「held」を保存できませんでした。\n")) << texts[3];
  EXPECT_TRUE(dialog.isVisible());

  // Renaming "a" onto the folder's name (the edits of "held" dropped first).
  m_dialogs.AnswerMessage(ui::IDNO);
  ClickSet(0);
  m_temp.AddFolder("b.lsd");
  AnswerNameDialog("b");
  // Acknowledges the rename failure report.
  m_dialogs.AnswerMessage(ui::IDOK);
  Click(CLoginDlg::IDC_RENAME_LOGINSET);
  texts = MessageTexts();
  ASSERT_EQ(texts.size(), 6u);
  EXPECT_TRUE(texts[5].starts_with("ログイン設定「a」の名前を変更できませんでした。\n")) << texts[5];
  EXPECT_EQ(Sets()->item(0)->text(), "a");
  // The failed rename leaves "a" listed and its file in place.
  EXPECT_TRUE(std::filesystem::exists(m_temp / "a.lsd"));

  // Deleting a set whose file became a folder meanwhile.
  std::filesystem::remove(m_temp / "a.lsd");
  m_temp.AddFolder("a.lsd");
  // The first OK confirms the delete question, the second acknowledges the failure report.
  m_dialogs.AnswerMessage(ui::IDOK);
  m_dialogs.AnswerMessage(ui::IDOK);
  Click(CLoginDlg::IDC_DELETE_LOGINSET);
  texts = MessageTexts();
  ASSERT_EQ(texts.size(), 8u);
  EXPECT_TRUE(texts[7].starts_with("ログイン設定「a」を削除できませんでした。\n")) << texts[6];
  // Both sets stay listed after the failed delete.
  EXPECT_EQ(Sets()->count(), 2);
  EXPECT_EQ(m_dialogs.Unscripted(), 0);
}

// Stored passwords that cannot be opened read empty, are reported once, and
// saving the set or OK never writes the empty field over them.
TEST_F(LoginDlgTest, UnreadablePasswordsAreReportedOnceAndKept) {
  for (const char* name : {"a", "b"}) {
    CLoginSet::Values values;
    values.server = std::string(name) + "-host";
    values.pass = "pw-of-" + values.server;
    // Saving the sets creates protected passwords.
    ASSERT_TRUE(CLoginSet::Save(m_temp.Path() + "/", name, values));
  }
  const std::string storedA = ReadFile(m_temp / "a.lsd");
  // With the key file gone, neither stored password can be decrypted.
  std::filesystem::remove(vantrel::protect::KeyFilePath());

  CLoginDlg& dialog = Open();
  const std::string expected = std::string(CLoginDlg::kUnreadablePasswordMessage) + "\n鍵ファイル: " +
                               vantrel::protect::KeyFilePath();
  // Opening reports the problem once, with the key file's path; the field reads empty.
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{expected});
  EXPECT_EQ(Get<QLineEdit>(CLoginDlg::IDC_PASSWORD)->text(), "");
  ClickSet(1);
  ClickSet(0);
  // Loading "b" and then "a" again reports nothing more.
  EXPECT_EQ(MessageTexts().size(), 1u);

  // A changed user is saved; the password stays as it was stored.
  TypeInto(CLoginDlg::IDC_USER, "other");
  // Yes saves "a" with its new user.
  m_dialogs.AnswerMessage(ui::IDYES);
  Click(CLoginDlg::IDC_OK);
  ASSERT_EQ(dialog.result(), QDialog::Accepted);
  const std::string after = ReadFile(m_temp / "a.lsd");
  EXPECT_NE(after.find("user=other"), std::string::npos);
  const std::size_t at = storedA.find("pass=");
  // The "pass=" line of the saved file, up to its CR, is still the one stored before.
  EXPECT_NE(after.find(storedA.substr(at, storedA.find('\r', at) - at)), std::string::npos);

  // The settings record's password alone is reported as well.
  std::filesystem::remove(m_temp / "a.lsd");
  std::filesystem::remove(m_temp / "b.lsd");
  // Positional order of Inputs: three name lists, four empty callbacks, then password, server,
  // user and database.
  CLoginDlg::Inputs inputs{m_databases, m_servers, m_users, {}, {}, {}, {}, "", "(local)", "sa", ""};
  inputs.passwordUnreadable = true;
  CLoginDlg fromSettings(nullptr, inputs);
  fromSettings.show();
  // Third message: the open report, OK's save question, and now this one, raised by the flag alone
  // since no set files remain.
  EXPECT_EQ(MessageTexts().size(), 3u);
  EXPECT_EQ(MessageTexts().back(), expected);
}

TEST_F(LoginDlgTest, KeyFileOthersCouldReadIsNarrowedAndReported) {
  CLoginSet::Values values;
  values.pass = "pw";
  ASSERT_TRUE(CLoginSet::Save(m_temp.Path() + "/", "a", values));
  // Taking the notice here leaves only what Open reports after the mode change below.
  vantrel::protect::TakeKeyTightenedNotice();
  // Group read permission is added to the key file.
  ASSERT_EQ(chmod(vantrel::protect::KeyFilePath().c_str(), 0640), 0);
  Open();
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{std::string(CLoginDlg::kKeyTightenedMessage) +
                                                     "\n鍵ファイル: " + vantrel::protect::KeyFilePath()});
  // Opening narrows the key file to owner read and write and says so.
  EXPECT_EQ(std::filesystem::status(vantrel::protect::KeyFilePath()).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  // The password still decrypts after the narrowing.
  EXPECT_EQ(Get<QLineEdit>(CLoginDlg::IDC_PASSWORD)->text(), "pw");
}

// A password inside a connection string goes to the connection, into the set
// only protected, and into the remembered names not at all.
TEST_F(LoginDlgTest, ConnectionStringPasswordIsNeverStoredInTheClear) {
  WriteSet("dsn", "dbtype=ODBC\r\n");
  // A braced password value that itself holds a semicolon.
  const QString typed = QStringLiteral("Driver={PostgreSQL Unicode};Server=h;Pwd={Sec;ret-9};");
  CLoginDlg& dialog = Open();
  TypeInto(CLoginDlg::IDC_SERVER, typed);
  m_dialogs.AnswerMessage(ui::IDYES);
  Click(CLoginDlg::IDC_OK);
  ASSERT_EQ(dialog.result(), QDialog::Accepted);
  // The connection gets the string exactly as typed.
  EXPECT_EQ(dialog.Server(), typed.toStdString());
  // The remembered server name drops the whole Pwd part, braces and inner semicolon included; the
  // list is saved once.
  EXPECT_EQ(m_servers, std::vector<std::string>{"Driver={PostgreSQL Unicode};Server=h;"});
  EXPECT_EQ(m_serverSaves, 1);
  // The set file never holds the password in the clear.
  EXPECT_EQ(ReadFile(m_temp / "dsn.lsd").find("Sec;ret-9"), std::string::npos);

  Open();
  // Reopening restores the full string, password included, and the set counts as unchanged.
  EXPECT_EQ(Combo(CLoginDlg::IDC_SERVER)->currentText(), typed);
  EXPECT_FALSE(m_dialog->IsLoginSetChanged("dsn"));
}

// At its default size the dialog shows the whole notice of every type and a
// database file path of some depth, and fits a 1024 x 768 screen.
TEST_F(LoginDlgTest, DefaultSizeShowsNoticeAndPathWhole) {
  const std::string path = "/home/someone/databases/sales/inventory-2026.sqlite";
  WriteSet("file", "dbtype=ACCESS\r\ndb=" + path + "\r\n");
  CLoginDlg& dialog = Open();
  EXPECT_LE(dialog.width(), 1024);
  EXPECT_LE(dialog.height(), 768);
  QLineEdit* database = Combo(CLoginDlg::IDC_DATABASE)->lineEdit();
  EXPECT_EQ(database->text().toStdString(), path);
  // The path must fit the line edit with more than 4 pixels to spare.
  EXPECT_LT(database->fontMetrics().horizontalAdvance(database->text()), database->contentsRect().width() - 4);

  auto* notice = Get<QPlainTextEdit>(CLoginDlg::IDC_NOTICE);
  for (const int type : {CLoginDlg::kTypeSqlServer, CLoginDlg::kTypeOdbc, CLoginDlg::kTypeAccess}) {
    SCOPED_TRACE(type);
    ChooseType(type);
    // Lets the notice lay out its new text before the scroll bars are read.
    QApplication::processEvents();
    // Zero scroll range in both directions means the whole notice is visible.
    EXPECT_EQ(notice->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(notice->horizontalScrollBar()->maximum(), 0);
    // No line is wrapped: each text line is one line on screen.
    for (QTextBlock block = notice->document()->begin(); block.isValid(); block = block.next()) {
      EXPECT_EQ(block.layout()->lineCount(), 1) << block.text().toStdString();
    }
  }
}

}  // namespace
