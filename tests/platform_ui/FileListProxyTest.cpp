// The file list of the choosers: Japanese type and time texts over Qt's file
// model, whatever the system locale, and the model's own sorting.

#include <fstream>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <QDateTime>
#include <QFileSystemModel>
#include <QLocale>
#include <QTest>

#include "platform/ui/FileListProxy.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempFolder.h"

namespace {

class FileListProxyTest : public ::testing::Test {
 protected:
  // The suite only creates the application, and only when none exists yet; nothing here destroys
  // it.
  static void SetUpTestSuite() { vantrel::test::QtTestApp::Create(); }

  FileListProxyTest() {
    // Three entries in all: one folder and two files. Loaded waits for exactly three rows, so
    // adding an entry here means changing that count.
    mkdir((m_folder / "b-folder").c_str(), 0700);
    std::ofstream(m_folder / "a.sql") << "select 1";
    std::ofstream(m_folder / "c.sql") << "select 2";
    // A fixed time whose month an English locale would name.
    const utimbuf times{m_modified.toSecsSinceEpoch(), m_modified.toSecsSinceEpoch()};
    // Both the access and the modification time become m_modified. The member is already
    // initialised here, because it is declared before the constructor body runs.
    utime((m_folder / "a.sql").c_str(), &times);
    // Qt's file model fills its rows asynchronously. The root index is taken right after this
    // call, but its rows appear only later, through the event loop.
    m_files.setRootPath(QString::fromStdString(m_folder.Path()));
    m_root = m_files.index(QString::fromStdString(m_folder.Path()));
    m_proxy.setSourceModel(&m_files);
  }
  // Restores the C locale as the default, so a Japanese default set by one test does not carry
  // over into the next.
  ~FileListProxyTest() override { QLocale::setDefault(QLocale::c()); }

  // Spins the event loop for up to 5000 ms until the file model has listed all three entries. It
  // returns false on timeout, which the tests turn into a failed assertion.
  bool Loaded() {
    return QTest::qWaitFor([&] { return m_files.rowCount(m_root) == 3; }, 5000);
  }
  // Looks up the file model's index by full path and column, then maps it through the proxy. In
  // Qt's file model, column 2 is the type and column 3 is the modification time.
  QModelIndex Row(const char* name, int column) {
    const QModelIndex source = m_files.index(QString::fromStdString(m_folder / name), column);
    return m_proxy.mapFromSource(source);
  }

  vantrel::test::TempFolder m_folder;
  const QDateTime m_modified = QDateTime(QDate(2026, 12, 17), QTime(10, 45));
  QFileSystemModel m_files;
  QModelIndex m_root;
  vantrel::ui::FileListProxy m_proxy;
};

TEST_F(FileListProxyTest, FolderTypeAndTimeFollowTheProgramsLocale) {
  // The locale is set before loading, so the proxy's folder and time texts follow Qt's default
  // locale rather than the system locale.
  QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
  ASSERT_TRUE(Loaded());
  EXPECT_EQ(Row("b-folder", 2).data().toString(), QStringLiteral("フォルダ"));
  const QString time = Row("a.sql", 3).data().toString();
  EXPECT_EQ(time, QLocale(QLocale::Japanese, QLocale::Japan).toString(m_modified, QLocale::ShortFormat));
  EXPECT_FALSE(time.contains(QStringLiteral("Dec"))) << time.toStdString();
  // The other columns and roles are the file model's.
  EXPECT_EQ(Row("a.sql", 0).data().toString(), QStringLiteral("a.sql"));
  // For a file, column 2 is passed through unchanged; only the folder's type text at 248 is the
  // proxy's own.
  EXPECT_EQ(Row("a.sql", 2).data(), m_files.index(QString::fromStdString(m_folder / "a.sql"), 2).data());
  EXPECT_EQ(Row("a.sql", 3).data(Qt::TextAlignmentRole), m_files.index(QString::fromStdString(m_folder / "a.sql"), 3).data(Qt::TextAlignmentRole));
}

TEST_F(FileListProxyTest, SortingIsTheFileModels) {
  ASSERT_TRUE(Loaded());
  const auto names = [&] {
    QStringList list;
    const QModelIndex root = m_proxy.mapFromSource(m_root);
    for (int row = 0; row < m_proxy.rowCount(root); ++row) list << m_proxy.index(row, 0, root).data().toString();
    return list;
  };
  // The expected lists put the folder first in ascending order and last in descending order,
  // unlike plain name order. They match only if the sort is the file model's own.
  m_proxy.sort(0, Qt::DescendingOrder);
  // The order is polled because the file model may settle its sort only after events have run.
  EXPECT_TRUE(QTest::qWaitFor([&] { return names() == QStringList({"c.sql", "a.sql", "b-folder"}); }, 5000))
      << names().join(' ').toStdString();
  m_proxy.sort(0, Qt::AscendingOrder);
  EXPECT_TRUE(QTest::qWaitFor([&] { return names() == QStringList({"b-folder", "a.sql", "c.sql"}); }, 5000))
      << names().join(' ').toStdString();
}

}  // namespace
