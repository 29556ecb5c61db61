/*
 * Tests how a Document passes UpdateAllViews calls to its registered Views, skipping the sender,
 * and what happens when a view joins or leaves during the broadcast. It also tests that views and
 * documents detach from each other when either is destroyed or a view moves, along with the
 * initial update, the title signal, the frame caption and View::Containing. RecordingView writes
 * each OnUpdate as "receiver<-sender:hint:object" into a shared Calls vector. Its optional
 * callback lets a view change the document in the middle of a broadcast.
 */
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <QWidget>

#include "app/shell/Hints.h"
#include "platform/docview/Document.h"
#include "platform/docview/View.h"
#include "tests/support/QtTestApp.h"

namespace {

using vantrel::docview::Document;
using vantrel::docview::View;

// What one OnUpdate call received, as text: "receiver<-sender:hint:object".
using Calls = std::vector<std::string>;

class RecordingView : public View {
 public:
  RecordingView(std::string name, Calls& calls) : m_name(std::move(name)), m_calls(calls) {}

  void OnUpdate(View* sender, int hint, const std::string* object) override {
    // dynamic_cast gives null for a null sender, which is logged as "null".
    const auto* from = dynamic_cast<RecordingView*>(sender);
    m_calls.push_back(m_name + "<-" + (from != nullptr ? from->m_name : "null") + ":" + std::to_string(hint) + ":" +
                      (object != nullptr ? *object : "(none)"));
    // The callback runs after the call is logged, so a view that closes others still records its
    // own update.
    if (m_onUpdate) {
      m_onUpdate();
    }
  }

  std::string m_name;
  // The vector belongs to the test and must outlive every view that writes to it.
  Calls& m_calls;
  std::function<void()> m_onUpdate;
};

TEST(DocumentTest, UpdateReachesEveryViewButTheSenderInCreationOrder) {
  Calls calls;
  Document document;
  RecordingView tree("tree", calls);
  RecordingView result("result", calls);
  RecordingView workspace("workspace", calls);
  for (View* view : {static_cast<View*>(&tree), static_cast<View*>(&result), static_cast<View*>(&workspace)}) {
    document.AddView(view);
  }
  const std::string line = "SQLの実行が完了しました";

  struct Case {
    View* sender;
    int hint;
    const std::string* object;
    Calls expected;
  };
  // Each sender is left out of its own broadcast, and a null sender reaches every view. The hint
  // numbers are the Hints.h values written by std::to_string.
  const Case cases[] = {
      {nullptr, HINT_CONNECT, nullptr, {"tree<-null:1:(none)", "result<-null:1:(none)", "workspace<-null:1:(none)"}},
      {&result, HINT_LOG, &line, {"tree<-result:4:" + line, "workspace<-result:4:" + line}},
      {&tree, HINT_CLOSING, nullptr, {"result<-tree:-1:(none)", "workspace<-tree:-1:(none)"}},
      {&workspace, HINT_SQL_FILES_CHANGED, &line, {"tree<-workspace:10:" + line, "result<-workspace:10:" + line}},
  };
  for (const Case& c : cases) {
    calls.clear();
    document.UpdateAllViews(c.sender, c.hint, c.object);
    EXPECT_EQ(calls, c.expected) << "hint " << c.hint;
  }
}

TEST(DocumentTest, UpdateSkipsViewsThatLeftAndDefersViewsThatJoinedDuringIt) {
  Calls calls;
  Document document;
  RecordingView first("first", calls);
  auto second = std::make_unique<RecordingView>("second", calls);
  RecordingView third("third", calls);
  RecordingView late("late", calls);
  document.AddView(&first);
  document.AddView(second.get());
  document.AddView(&third);
  // The first view closes the second and opens another, as a pane replaced on
  // a hint would.
  first.m_onUpdate = [&] {
    second.reset();
    document.AddView(&late);
    first.m_onUpdate = nullptr;
  };

  document.UpdateAllViews(nullptr, HINT_DISCONNECT);
  // The destroyed second view is skipped, and late, which joined during the broadcast, is not
  // called until the next one.
  EXPECT_EQ(calls, (Calls{"first<-null:2:(none)", "third<-null:2:(none)"}));

  calls.clear();
  document.UpdateAllViews(nullptr, HINT_DISCONNECT);
  EXPECT_EQ(calls, (Calls{"first<-null:2:(none)", "third<-null:2:(none)", "late<-null:2:(none)"}));
}

TEST(DocumentTest, ViewsAndDocumentsMayGoInEitherOrder) {
  Calls calls;
  RecordingView survivor("survivor", calls);
  {
    Document document;
    auto shortLived = std::make_unique<RecordingView>("short", calls);
    document.AddView(&survivor);
    document.AddView(shortLived.get());
    document.AddView(&survivor);  // already there: no second entry
    EXPECT_EQ(shortLived->GetDocument(), &document);
    // Destroying a view takes it off the document's list.
    shortLived.reset();
    ASSERT_EQ(document.GetViews(), (std::vector<View*>{&survivor}));
  }
  // The document went first: the view is detached, and its own destruction
  // later touches nothing.
  EXPECT_EQ(survivor.GetDocument(), nullptr);

  Document from;
  Document to;
  from.AddView(&survivor);
  // Adding the view to a second document moves it, so it leaves the first document's list.
  to.AddView(&survivor);
  EXPECT_TRUE(from.GetViews().empty());
  EXPECT_EQ(survivor.GetDocument(), &to);
  from.UpdateAllViews(nullptr, HINT_CONNECT);
  // from has no views left, so its broadcast records nothing.
  EXPECT_TRUE(calls.empty());
}

TEST(DocumentTest, InitialUpdateRunsOnEveryViewInOrderAndDefaultsToAnEmptyUpdate) {
  Calls calls;
  Document document;
  RecordingView tree("tree", calls);
  RecordingView result("result", calls);
  document.AddView(&tree);
  document.AddView(&result);
  document.SendInitialUpdate();
  // An initial update reaches every view with a null sender, hint 0 and no object.
  EXPECT_EQ(calls, (Calls{"tree<-null:0:(none)", "result<-null:0:(none)"}));
}

TEST(DocumentTest, TitleChangesAreSignalledAndMakeTheFrameCaption) {
  vantrel::test::QtTestApp::Create();
  Document document;
  std::vector<std::string> signalled;
  QObject::connect(&document, &Document::TitleChanged,
                   [&signalled](const std::string& title) { signalled.push_back(title); });

  // With no title, the caption is just the application name; otherwise it is "title - name".
  EXPECT_EQ(document.FrameTitle("Vantrel"), "Vantrel");
  document.SetTitle("切断");
  // Setting the same title twice signals only once, as the check below shows.
  document.SetTitle("切断");
  EXPECT_EQ(document.FrameTitle("Vantrel"), "切断 - Vantrel");
  document.SetTitle("master");
  EXPECT_EQ(document.GetTitle(), "master");
  EXPECT_EQ(signalled, (std::vector<std::string>{"切断", "master"}));
}

// View is mixed into a QWidget so that Containing can find it among a widget's parents.
class WidgetView : public QWidget, public View {};

TEST(DocumentTest, ContainingFindsTheViewAroundAWidget) {
  vantrel::test::QtTestApp::Create();
  QWidget frame;
  auto* view = new WidgetView;
  view->setParent(&frame);
  auto* inner = new QWidget(view);
  auto* outside = new QWidget(&frame);
  // The lookup walks up the parents from a child and counts the widget itself. A sibling outside
  // the view and a null widget both give null.
  EXPECT_EQ(View::Containing(inner), view);
  EXPECT_EQ(View::Containing(view), view);
  EXPECT_EQ(View::Containing(outside), nullptr);
  EXPECT_EQ(View::Containing(nullptr), nullptr);
}

}  // namespace
