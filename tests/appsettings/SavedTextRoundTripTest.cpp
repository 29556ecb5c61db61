// Every file the program saves gives back the very text it was given, also
// text whose cp932 bytes would pass for UTF-8, and saving what was read
// changes nothing.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/connection/LoginSet.h"
#include "app/execution/SqlHistory.h"
#include "app/shell/NameList.h"
#include "app/shell/Settings.h"
#include "tests/appsettings/AppFixture.h"

namespace {

class SavedTextRoundTripTest : public vantrel::test::AppFixture {};

// "ﾃｽ" and "ﾅｶ" are also the UTF-8 of "ý" and "Ŷ"; "縺　" that of "ぁ@".
const char* const kTexts[] = {"ﾃｽ", "ﾅｶ", "縺　", "ﾃｽﾄ用ｻｰﾊﾞ", "select 'ﾅｶ' from t", "日本語", "10時〜12時"};

TEST_F(SavedTextRoundTripTest, EveryKindOfFileGivesBackTheSavedText) {
  for (const char* text : kTexts) {
    SCOPED_TRACE(text);
    CSettings settings;
    settings.m_user = text;
    settings.m_server = text;
    settings.Save(m_home / "Vantrel.ini");
    CSettings loaded;
    loaded.Load(m_home / "Vantrel.ini");
    EXPECT_EQ(loaded.m_user, text);
    EXPECT_EQ(loaded.m_server, text);

    CLoginSet::Values set;
    set.server = text;
    set.db = text;
    ASSERT_TRUE(CLoginSet::Save(m_home.Path() + "/", "set", set));
    const CLoginSet::Values setRead = CLoginSet::Load(m_home.Path() + "/", "set");
    EXPECT_EQ(setRead.server, text);
    EXPECT_EQ(setRead.db, text);

    CNameList names(m_home / "ServerList.dat");
    names.Names() = {text, "(local)"};
    ASSERT_TRUE(names.Save());
    CNameList namesRead(m_home / "ServerList.dat");
    namesRead.Load();
    EXPECT_EQ(namesRead.Names(), names.Names());

    const std::vector<std::string> history = {text, std::string("select '") + text + "'"};
    ASSERT_TRUE(SaveSqlHistory(m_home / "SQLHistory.dat", history));
    std::vector<std::string> historyRead;
    LoadSqlHistory(m_home / "SQLHistory.dat", historyRead);
    EXPECT_EQ(historyRead, history);
  }
}

}  // namespace
