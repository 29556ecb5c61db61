#pragma once
// A view of the document: a pane that the document informs of changes. A view
// class is usually also a QWidget; it joins a document with
// Document::AddView and leaves it when destroyed. Views are command targets:
// the active view is the first that the command router asks. UI thread only.

#include <string>

#include "platform/docview/CommandTarget.h"

class QWidget;

namespace vantrel::docview {

class Document;

class View : public CommandTarget {
 public:
  View() = default;
  // Leaves the document, if any.
  ~View() override;

  // The document this view belongs to, or null before AddView and after the
  // document went away.
  Document* GetDocument() const { return m_document; }

  // Called once the view is in its document and its window exists (and again
  // when the document is reset). The default runs OnUpdate(nullptr, 0, nullptr).
  virtual void OnInitialUpdate();

  // Called by Document::UpdateAllViews on every view but the sender. hint is
  // one of the program's hint numbers; object is the hint's string or null,
  // valid only during the call. The default does nothing.
  virtual void OnUpdate(View* sender, int hint, const std::string* object);

  // The view that is widget or contains it (the nearest one up the parent
  // chain), or null when there is none; for finding the active view from the
  // widget that has the focus.
  static View* Containing(QWidget* widget);

 private:
  friend class Document;
  Document* m_document = nullptr;
};

}  // namespace vantrel::docview
