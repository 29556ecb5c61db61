#pragma once
// The program's one document: it holds no data, only its views (in the order
// they joined) and a title that the frame shows before the program's name.
// Views talk to each other through UpdateAllViews. UI thread only.

#include <string>
#include <string_view>
#include <vector>

#include <QObject>

namespace vantrel::docview {

class View;

class Document : public QObject {
  Q_OBJECT

 public:
  explicit Document(QObject* parent = nullptr);
  // Views still attached are detached (their GetDocument becomes null); they
  // are not destroyed.
  ~Document() override;

  // Appends view to the views, taking it from its previous document first.
  // Adding a view that is already here changes nothing.
  void AddView(View* view);
  // Removes view; a view that is not here is ignored.
  void RemoveView(View* view);
  // The views in the order they were added.
  const std::vector<View*>& GetViews() const { return m_views; }

  // Calls OnUpdate(sender, hint, object) on every view but sender, in the
  // order the views were added, and returns when all have run. sender may be
  // null (every view is called). object is the hint's string or null; it
  // must stay valid during the call. A view removed by an earlier view's
  // OnUpdate is not called; a view added meanwhile is called from the next
  // update on.
  void UpdateAllViews(View* sender, int hint = 0, const std::string* object = nullptr);

  // Calls OnInitialUpdate on every view, in order.
  void SendInitialUpdate();

  const std::string& GetTitle() const { return m_title; }
  // Sets the title (UTF-8); emits TitleChanged when it differs from the old one.
  void SetTitle(const std::string& title);
  // The frame's caption: "title - program", or the program alone while the
  // title is empty.
  std::string FrameTitle(std::string_view program) const;

 signals:
  void TitleChanged(const std::string& title);

 private:
  bool Contains(const View* view) const;

  std::vector<View*> m_views;
  std::string m_title;
};

}  // namespace vantrel::docview
