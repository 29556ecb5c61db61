#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDomDocument>

#include "controls/XMLDocument.h"
#include "controls/XMLItem.h"
#include "controls/XmlParse.h"
#include "kormlib/IniFile.h"
#include "tests/controls/LocalHttpServer.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempFolder.h"

using vantrel::test::LocalHttpServer;
using vantrel::test::TempFolder;

namespace {

// Text sits before, between and after the two item elements, so tree tests can check that text
// gets no item while the nested sub element does.
const char kNews[] =
    "<news version=\"2\" lang=\"ja\">heading<item id=\"1\">first<sub/></item> between <item id=\"2\"/>tail</news>";

// Collects the tag names of an item's direct children in index order.
std::vector<std::string> ChildNames(const CXMLItem& item) {
  std::vector<std::string> names;
  for (int i = 0; i < item.GetChildCount(); ++i) {
    names.emplace_back(item.GetChildItem(i)->GetTagName());
  }
  return names;
}

class XMLDocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vantrel::test::QtTestApp::Create();
    // Each test points the document at its own settings file, which does not exist until a test
    // writes a key, so nothing is configured at first.
    m_document.SetSettingsFile(m_settings.c_str());
  }

  // ASSERT_TRUE in a helper returns only from the helper: a failed write is reported, but the
  // calling test goes on.
  void SetSetting(const char* key, const std::string& value) {
    ASSERT_TRUE(WriteInifileString(CXMLDocument::kSettingsSection, key, value.c_str(), m_settings.c_str()));
  }

  // Writes content to a file in the test's folder and gives its path.
  std::string File(const std::string& name, const std::string& content) {
    // Tests reuse one name across cases and rely on each call replacing the file's content.
    m_folder.AddFile(name, content);
    return m_folder / name;
  }

  // Also called after failed loads and after Release, where the root item still exists but has an
  // empty tag name.
  std::string RootName() const { return m_document.GetRootItem()->GetTagName(); }

  TempFolder m_folder;
  // m_folder is declared first, so it already exists when this initializer builds the settings
  // path from it.
  std::string m_settings = m_folder / "app.ini";
  CXMLDocument m_document;
};

// Each test runs in a process of its own under CTest; run together, this one
// comes first, before any application object exists.
TEST(XMLDocumentWithoutApplicationTest, InitalizeNeedsTheApplicationObject) {
  if (QCoreApplication::instance() != nullptr) {
    GTEST_SKIP() << "an application object exists already";
  }
  TempFolder folder;
  folder.AddFile("doc.xml", "<r/>");
  CXMLDocument document;
  // Without an application object, Initalize, LoadXML and even SaveXML with a null path all give
  // 0.
  EXPECT_EQ(document.Initalize(), 0);
  EXPECT_EQ(document.LoadXML((folder / "doc.xml").c_str()), 0);
  EXPECT_EQ(document.SaveXML(nullptr), 0);
  // The same document object succeeds once the application object exists.
  vantrel::test::QtTestApp::Create();
  EXPECT_EQ(document.Initalize(), 1);
  EXPECT_EQ(document.LoadXML((folder / "doc.xml").c_str()), 1);
}

TEST_F(XMLDocumentTest, LoadNeedsInitalizeAndSaveWritesNothing) {
  const std::string path = File("doc.xml", kNews);
  // Before Initalize, loading and saving both give 0, even for an existing file.
  EXPECT_EQ(m_document.LoadXML(path.c_str()), 0);
  EXPECT_EQ(m_document.SaveXML(path.c_str()), 0);

  ASSERT_EQ(m_document.Initalize(), 1);
  EXPECT_EQ(m_document.LoadXML(path.c_str()), 1);
  EXPECT_EQ(RootName(), "news");

  const std::string target = m_folder / "saved.xml";
  // SaveXML reports success, yet no file appears.
  EXPECT_EQ(m_document.SaveXML(target.c_str()), 1);
  EXPECT_FALSE(std::filesystem::exists(target));

  // Release drops the tree; loading again needs a new Initalize.
  EXPECT_EQ(m_document.Release(), 1);
  // After Release the root item remains but is empty.
  EXPECT_EQ(RootName(), "");
  EXPECT_EQ(m_document.LoadXML(path.c_str()), 0);
  ASSERT_EQ(m_document.Initalize(), 1);
  EXPECT_EQ(m_document.LoadXML(path.c_str()), 1);
}

// The item tree: names, attributes as text, children without text nodes.
TEST_F(XMLDocumentTest, ItemTreeFollowsTheDocument) {
  // One document: a label for the trace, the XML text, the expected root tag and the tags of its
  // direct children.
  struct Case {
    const char* name;
    std::string xml;
    std::string root;
    std::vector<std::string> children;
  };
  // Declarations, comments and instructions before the root are left out of the tree. Inside the
  // root, a comment, a CDATA section and an instruction become children named "#comment",
  // "#cdata-section" and the instruction's target, the names QDom gives such nodes, while text
  // gives no child.
  const std::vector<Case> cases = {
      {"element with text and two children", kNews, "news", {"item", "item"}},
      {"declaration and comment before the root",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- made by hand -->\n<?style x?>\n" + std::string(kNews),
       "news",
       {"item", "item"}},
      {"comment, CDATA and instruction are children",
       "<r><!--c--><![CDATA[raw <text>]]><?target data?><e/></r>",
       "r",
       {"#comment", "#cdata-section", "target", "e"}},
      {"prefixed names stay as written", "<ns:r xmlns:ns=\"urn:x\"><ns:e/><f/></ns:r>", "ns:r", {"ns:e", "f"}},
      {"Japanese names", "<お知らせ><項目/></お知らせ>", "お知らせ", {"項目"}},
      {"Japanese names in Shift_JIS",
       "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><\x82\xa8\x92\x6d\x82\xe7\x82\xb9><\x8d\x80\x96\xda/>"
       "</\x82\xa8\x92\x6d\x82\xe7\x82\xb9>",
       "お知らせ",
       {"項目"}},
      {"empty root", "<r/>", "r", {}},
  };
  ASSERT_EQ(m_document.Initalize(), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case writes the same file name, so each load reads only that case's content.
    const std::string path = File("case.xml", c.xml);
    ASSERT_EQ(m_document.LoadXML(path.c_str()), 1);
    EXPECT_EQ(RootName(), c.root);
    EXPECT_EQ(ChildNames(*m_document.GetRootItem()), c.children);
  }
}

// Character and entity references in values come back resolved, and a non-ASCII attribute name is
// found by its exact text.
TEST_F(XMLDocumentTest, AttributesAreReadByExactName) {
  const std::string path =
      File("attrs.xml", "<r a=\"1\" b=\"x &amp; y\" c=\"&#x3042;&lt;\" 名前=\"値\" empty=\"\"><e id=\"7\"/></r>");
  ASSERT_EQ(m_document.Initalize(), 1);
  ASSERT_EQ(m_document.LoadXML(path.c_str()), 1);
  const CXMLItem& root = *m_document.GetRootItem();
  EXPECT_STREQ(root.GetAttrValue("a"), "1");
  EXPECT_STREQ(root.GetAttrValue("b"), "x & y");
  EXPECT_STREQ(root.GetAttrValue("c"), "あ<");
  EXPECT_STREQ(root.GetAttrValue("名前"), "値");
  EXPECT_STREQ(root.GetAttrValue("empty"), "");
  // Lookup is case-sensitive, a child's attributes are not visible on its parent, and a null name
  // gives nullptr; an empty value gives "" instead.
  EXPECT_EQ(root.GetAttrValue("A"), nullptr);
  EXPECT_EQ(root.GetAttrValue("id"), nullptr);
  EXPECT_EQ(root.GetAttrValue(nullptr), nullptr);
  EXPECT_STREQ(root.GetChildItem(0)->GetAttrValue("id"), "7");
  // The root has one child, so index 1 and index -1 are both out of range.
  EXPECT_EQ(root.GetChildItem(1), nullptr);
  EXPECT_EQ(root.GetChildItem(-1), nullptr);
}

// A second load shows only the second document; a failed load leaves nothing.
TEST_F(XMLDocumentTest, EachLoadReplacesTheTree) {
  const std::string first = File("first.xml", "<one a=\"1\"><x/><y/></one>");
  const std::string second = File("second.xml", "<two b=\"2\"><z/></two>");
  ASSERT_EQ(m_document.Initalize(), 1);
  ASSERT_EQ(m_document.LoadXML(first.c_str()), 1);
  ASSERT_EQ(m_document.LoadXML(second.c_str()), 1);
  // This reference is taken once, and the failed load at the end empties the same object, so the
  // document clears its root in place rather than replacing it.
  const CXMLItem& root = *m_document.GetRootItem();
  EXPECT_EQ(RootName(), "two");
  EXPECT_EQ(root.GetAttrValue("a"), nullptr);
  EXPECT_STREQ(root.GetAttrValue("b"), "2");
  EXPECT_EQ(ChildNames(root), std::vector<std::string>{"z"});

  EXPECT_EQ(m_document.LoadXML((m_folder / "missing.xml").c_str()), 0);
  EXPECT_EQ(RootName(), "");
  EXPECT_EQ(root.GetChildCount(), 0);
}

// SetNode builds an item tree straight from a QDom element, without a CXMLDocument.
TEST_F(XMLDocumentTest, ItemReleaseAndDestructorFreeTheChildren) {
  QDomDocument dom;
  ASSERT_TRUE(dom.setContent(QByteArray("<r><a><b><c/></b></a><d/></r>")));
  {
    CXMLItem item;
    ASSERT_EQ(item.SetNode(dom.documentElement()), 1);
    ASSERT_EQ(item.GetChildCount(), 2);
    // Release frees the children but keeps the item's own tag name.
    item.Release();
    EXPECT_EQ(item.GetChildCount(), 0);
    EXPECT_STREQ(item.GetTagName(), "r");
  }
  // Without Release the destructor frees the whole tree: the leak checker of
  // the sanitizer build fails the run otherwise.
  auto item = std::make_unique<CXMLItem>();
  ASSERT_EQ(item->SetNode(dom.documentElement()), 1);
  EXPECT_EQ(item->GetChildItem(0)->GetChildItem(0)->GetChildItem(0)->GetTagName(), std::string("c"));
  item.reset();

  CXMLItem empty;
  EXPECT_EQ(empty.SetNode(QDomNode()), 0);
}

// The address comes from the settings file unless the argument names one.
TEST_F(XMLDocumentTest, AddressFromSettingsOrArgument) {
  LocalHttpServer server;
  server.Serve("/feed/NewInfo.xml", 200, kNews);
  server.Serve("/other.xml", 200, "<other/>");
  ASSERT_TRUE(server.Start());
  ASSERT_EQ(m_document.Initalize(), 1);

  // Nothing configured: nothing to load.
  EXPECT_EQ(m_document.LoadXML(nullptr), 0);
  EXPECT_EQ(m_document.LoadXML(""), 0);

  // The base works with and without a trailing slash; the document appends NewInfo.xml itself and
  // reaches /feed/NewInfo.xml either way.
  for (const std::string& base : {server.Address() + "/feed", server.Address() + "/feed/"}) {
    SCOPED_TRACE(base);
    SetSetting(CXMLDocument::kBaseAddressKey, base);
    ASSERT_EQ(m_document.LoadXML(""), 1);
    EXPECT_EQ(RootName(), "news");
    EXPECT_EQ(ChildNames(*m_document.GetRootItem()), (std::vector<std::string>{"item", "item"}));
    EXPECT_STREQ(m_document.GetRootItem()->GetAttrValue("version"), "2");
  }

  struct Case {
    std::string address;
    int result;
    const char* root;
  };
  const std::string local = File("local.xml", "<local/>");
  // The file looked for under a folder base address, used at the end of the test.
  File("base/NewInfo.xml", "<fromfolder/>");
  const std::vector<Case> cases = {
      {server.Address() + "/other.xml", 1, "other"},
      {"HTTP://127.0.0.1:" + server.Address().substr(17) + "/other.xml", 1, "other"},
      {local, 1, "local"},
      {"file://" + local, 1, "local"},
      {m_folder / "missing.xml", 0, ""},
      {m_folder.Path(), 0, ""},
      {"ftp://127.0.0.1/other.xml", 0, ""},
      {"http://", 0, ""},
  };
  // Each failure also empties the root, so no earlier tree survives a failed load.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    EXPECT_EQ(m_document.LoadXML(c.address.c_str()), c.result);
    EXPECT_EQ(RootName(), c.root);
  }

  // A local folder as base address.
  SetSetting(CXMLDocument::kBaseAddressKey, m_folder / "base");
  EXPECT_EQ(m_document.LoadXML(nullptr), 1);
  EXPECT_EQ(RootName(), "fromfolder");
}

// Faults of the server or the transfer end the load with 0 and an empty tree,
// a slow or silent server after the configured time-out.
TEST_F(XMLDocumentTest, ServerFaultsGiveZero) {
  // big is 2,007 bytes (3 for "<r>", 2,000 spaces and 4 for "</r>"), over the 1,000 set as the
  // size limit below.
  const QByteArray big = "<r>" + QByteArray(2000, ' ') + "</r>";
  LocalHttpServer server;
  server.Serve("/missing.xml", 404, "<error/>");
  server.Serve("/broken.xml", 500, "<error/>");
  // Silent and Trickle answers must be cut off by the 300 ms time-out set below instead of
  // stalling the load.
  server.Serve("/silent.xml", {LocalHttpServer::Mode::Silent, 200, {}, {}, true});
  server.Serve("/trickle.xml", {LocalHttpServer::Mode::Trickle, 200, {}, {}, true});
  server.Serve("/big.xml", 200, big);
  // The same 2,007 bytes with the last answer field false, the case named unsized, are refused as
  // well, so the limit holds whichever way that field is set.
  server.Serve("/big-unsized.xml", {LocalHttpServer::Mode::Answer, 200, big, {}, false});
  // big.left(1000) keeps "<r>" and 997 spaces, chopped(4) drops 4 spaces, and "</r>" adds 4 bytes
  // back: 1,000 bytes, exactly at the limit, which is accepted.
  server.Serve("/fits.xml", 200, big.left(1000).chopped(4) + "</r>");
  // A redirect to another path on the same server is followed and loads the 1,000-byte document.
  server.Serve("/redirect.xml", {LocalHttpServer::Mode::Answer, 302, {}, "Location: /fits.xml\r\n", true});
  server.Serve("/to-file.xml",
               {LocalHttpServer::Mode::Answer, 302, {}, "Location: file://" + QByteArray(m_settings.c_str()) + "\r\n",
                true});
  ASSERT_TRUE(server.Start());

  // Starting and then stopping a second server yields an address whose server is gone, for a load
  // that cannot connect.
  LocalHttpServer closed;
  ASSERT_TRUE(closed.Start());
  const std::string closedAddress = closed.Address();
  closed.Stop();

  SetSetting(CXMLDocument::kTimeOutKey, "300");
  SetSetting(CXMLDocument::kMaxSizeKey, "1000");
  ASSERT_EQ(m_document.Initalize(), 1);

  struct Case {
    std::string path;
    int result;
  };
  const std::vector<Case> cases = {
      {"/fits.xml", 1},       {"/redirect.xml", 1},   {"/missing.xml", 0},     {"/broken.xml", 0},
      {"/silent.xml", 0},     {"/trickle.xml", 0},    {"/big.xml", 0},         {"/big-unsized.xml", 0},
      {"/to-file.xml", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const std::string address = server.Address() + c.path;
    EXPECT_EQ(m_document.LoadXML(address.c_str()), c.result);
    EXPECT_EQ(RootName(), c.result == 1 ? "r" : "");
  }
  EXPECT_EQ(m_document.LoadXML((closedAddress + "/x.xml").c_str()), 0);
}

// Documents from outside are read only when well-formed, small enough and
// free of any DOCTYPE, so an entity can never pull in a local file.
TEST_F(XMLDocumentTest, RefusedDocuments) {
  // A real file that the refused documents try to reach through an entity or an external DTD.
  const std::string secret = File("secret.txt", "top secret");
  const std::string external = "<!DOCTYPE r [<!ENTITY x SYSTEM \"file://" + secret + "\">]><r a=\"&x;\">&x;</r>";
  std::string deep;
  // 300 nested d elements; since 200 levels must still load below, the depth limit lies above 200
  // and below 300.
  for (int i = 0; i < 300; ++i) deep += "<d>";
  for (int i = 0; i < 300; ++i) deep += "</d>";

  struct Case {
    const char* name;
    std::string xml;
  };
  const std::vector<Case> cases = {
      {"external entity naming a local file", external},
      {"external DTD", "<!DOCTYPE r SYSTEM \"file://" + secret + "\"><r/>"},
      {"internal entities only", "<!DOCTYPE r [<!ENTITY x \"y\">]><r>&x;</r>"},
      {"nested entity expansion",
       "<!DOCTYPE r [<!ENTITY a \"aaaa\"><!ENTITY b \"&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;\">]><r>&c;</r>"},
      {"undeclared entity", "<r>&x;</r>"},
      {"unclosed element", "<r><e></r>"},
      {"two roots", "<r/><s/>"},
      {"text only", "just text"},
      {"empty", ""},
      {"nesting too deep", deep},
      {"bytes not valid in the declared encoding", "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><r>\x81</r>"},
      {"bytes not valid UTF-8", "<r>\xE3\x81</r>"},
      {"unknown encoding", "<?xml version=\"1.0\" encoding=\"x-unknown\"?><r/>"},
  };
  // Every case is served at a path made of its index, and the same bytes are also written to a
  // local file.
  LocalHttpServer server;
  for (size_t i = 0; i < cases.size(); ++i) {
    server.Serve("/" + std::to_string(i), 200, QByteArray::fromStdString(cases[i].xml));
  }
  ASSERT_TRUE(server.Start());
  ASSERT_EQ(m_document.Initalize(), 1);
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(m_document.LoadXML((server.Address() + "/" + std::to_string(i)).c_str()), 0);
    EXPECT_EQ(RootName(), "");
    // The same bytes from a local file are refused alike.
    EXPECT_EQ(m_document.LoadXML(File("refused.xml", cases[i].xml).c_str()), 0);
  }

  // The depth limit leaves ordinary nesting alone.
  std::string fine;
  for (int i = 0; i < 200; ++i) fine += "<d>";
  for (int i = 0; i < 200; ++i) fine += "</d>";
  EXPECT_EQ(m_document.LoadXML(File("fine.xml", fine).c_str()), 1);
}

// An element may have up to kMaxXmlAttributes attributes, counted in the
// characters the reader sees whatever the encoding; only '=' between
// attributes counts.
TEST_F(XMLDocumentTest, AttributeLimitPerElement) {
  // ' a0="0" a1="1" ...', names made of prefix and number.
  const auto attributes = [](int count, const std::string& prefix = "a") {
    std::string xml;
    for (int i = 0; i < count; ++i) xml += " " + prefix + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
    return xml;
  };
  // Wraps count attributes in an r element, with optional child markup inside.
  const auto element = [&](int count, const std::string& prefix = "a", const std::string& children = "") {
    return "<r" + attributes(count, prefix) + ">" + children + "</r>";
  };
  // Re-encodes the same text as UTF-16 behind the byte-order mark FF FE, two bytes for every
  // 16-bit unit, so the count must work on decoded characters and not on raw bytes.
  const auto utf16 = [](const std::string& xml) {
    const QString text = QString::fromStdString(xml);
    std::string bytes = "\xFF\xFE";
    bytes.append(reinterpret_cast<const char*>(text.utf16()), static_cast<size_t>(text.size()) * 2);
    return bytes;
  };
  // The size check keeps this case above a million bytes, so the limit is tested on a large input.
  const std::string hundredThousand = element(100000);
  ASSERT_GT(hundredThousand.size(), 1000000u);
  std::string manyElements;
  // 1,000 elements with 100 attributes each make 100,000 in total, which load because the limit
  // counts per element.
  for (int i = 0; i < 1000; ++i) manyElements += "<e" + attributes(100) + "/>";
  // Every '=' here sits in a quoted value, text, a comment, CDATA, an instruction or a child's
  // value, and none separates attributes. The document loads, and its root gets 4 children: the
  // comment, the CDATA section, the instruction and e.
  const std::string equalsElsewhere = "<r a=\"x=y>z\" b='=\"=>'>" + std::string(300, '=') + "<!--" +
                                      std::string(300, '=') + "--><![CDATA[" + std::string(300, '=') +
                                      "]]><?pi " + std::string(300, '=') + "?><e c=\"" + std::string(300, '=') +
                                      "\"/></r>";
  const std::string shiftJisName = "\x96\xbc";  // 名

  struct Case {
    const char* name;
    std::string xml;
    int result;
    int children;
  };
  const std::vector<Case> cases = {
      {"100,000 on one element", hundredThousand, 0, 0},
      {"100,000 on one element in UTF-16", utf16(hundredThousand), 0, 0},
      {"100,000 Japanese names on one element in Shift_JIS",
       "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>" + element(100000, shiftJisName), 0, 0},
      {"one over the limit", element(vantrel::xml::kMaxXmlAttributes + 1), 0, 0},
      {"one over the limit on a child", element(1, "a", element(vantrel::xml::kMaxXmlAttributes + 1)), 0, 0},
      {"a repeated name", "<r a=\"1\" b=\"2\" a=\"3\"/>", 0, 0},
      {"at the limit", element(vantrel::xml::kMaxXmlAttributes), 1, 0},
      {"at the limit in UTF-16", utf16(element(vantrel::xml::kMaxXmlAttributes)), 1, 0},
      {"100,000 over 1,000 elements", "<r>" + manyElements + "</r>", 1, 1000},
      {"'=' in values, text, comments, CDATA and instructions", equalsElsewhere, 1, 4},
  };
  ASSERT_EQ(m_document.Initalize(), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(m_document.LoadXML(File("attributes.xml", c.xml).c_str()), c.result);
    const CXMLItem& root = *m_document.GetRootItem();
    EXPECT_EQ(root.GetChildCount(), c.children);
    // For an accepted single element, the first and the last allowed attribute are read back: a0
    // with "0", and with limit k, a(k-1) with "k-1".
    if (c.result == 1 && c.children == 0) {
      EXPECT_STREQ(root.GetAttrValue("a0"), "0");
      const std::string last = std::to_string(vantrel::xml::kMaxXmlAttributes - 1);
      EXPECT_STREQ(root.GetAttrValue(("a" + last).c_str()), last.c_str());
    }
  }
  // After the loop the document still holds the last case, so these checks read '=' back unchanged
  // from quoted values.
  const CXMLItem& root = *m_document.GetRootItem();
  EXPECT_STREQ(root.GetAttrValue("b"), "=\"=>");
  EXPECT_STREQ(root.GetChildItem(3)->GetAttrValue("c"), std::string(300, '=').c_str());
}

// The time-out covers reading the document too, not only fetching it.
TEST_F(XMLDocumentTest, TimeOutCoversTheParse) {
  std::string xml = "<r>";
  for (int i = 0; i < 50000; ++i) xml += "<e a=\"" + std::to_string(i) + "\"/>";
  xml += "</r>";
  const std::string path = File("long.xml", xml);
  ASSERT_EQ(m_document.Initalize(), 1);
  // A 600,000 ms time-out gives the whole document time to load.
  SetSetting(CXMLDocument::kTimeOutKey, "600000");
  ASSERT_EQ(m_document.LoadXML(path.c_str()), 1);
  EXPECT_EQ(m_document.GetRootItem()->GetChildCount(), 50000);
  // No machine reads 50,000 elements in a millisecond.
  SetSetting(CXMLDocument::kTimeOutKey, "1");
  // Under a 1 ms time-out the same file fails, and nothing of the partly read tree is kept.
  EXPECT_EQ(m_document.LoadXML(path.c_str()), 0);
  EXPECT_EQ(RootName(), "");

  QDomDocument dom;
  ASSERT_TRUE(dom.setContent(QByteArray("<r><a/></r>")));
  CXMLItem item;
  // QDeadlineTimer(0) has already expired, so SetNode gives 0 and adds no children.
  EXPECT_EQ(item.SetNode(dom.documentElement(), QDeadlineTimer(0)), 0);
  EXPECT_EQ(item.GetChildCount(), 0);
}

// The object works on whichever thread uses it.
TEST_F(XMLDocumentTest, LoadsOnAWorkerThread) {
  LocalHttpServer server;
  server.Serve("/NewInfo.xml", 200, kNews);
  ASSERT_TRUE(server.Start());
  SetSetting(CXMLDocument::kBaseAddressKey, server.Address());

  int initalized = 0;
  int loaded = 0;
  std::string root;
  // The document is made, configured, used and destroyed on the worker thread; results go to
  // locals captured by reference and are read only after join.
  std::thread worker([&] {
    CXMLDocument document;
    document.SetSettingsFile(m_settings.c_str());
    initalized = document.Initalize();
    loaded = document.LoadXML(nullptr);
    // The tag name is copied into a std::string before the document is destroyed at the end of the
    // lambda.
    root = document.GetRootItem()->GetTagName();
  });
  worker.join();
  EXPECT_EQ(initalized, 1);
  EXPECT_EQ(loaded, 1);
  EXPECT_EQ(root, "news");
}

}  // namespace
