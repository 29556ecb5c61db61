/*
 * Keeps the list of views and each view's back pointer in step: AddView, RemoveView and the
 * destructor set View::m_document together with the list. The update broadcasts walk snapshots of
 * the list and recheck membership, because a view's handler may change the list.
 */
#include "platform/docview/Document.h"

#include <algorithm>

#include "platform/docview/View.h"

namespace vantrel::docview {

Document::Document(QObject* parent) : QObject(parent) {}

Document::~Document() {
  // Clearing the back pointers keeps a later ~View from calling RemoveView on a document that no
  // longer exists.
  for (View* view : m_views) {
    view->m_document = nullptr;
  }
}

void Document::AddView(View* view) {
  if (view == nullptr || view->m_document == this) {
    return;
  }
  // A view belongs to at most one document, so moving it first removes it from the old list, which
  // would otherwise keep an entry for a view it no longer owns.
  if (view->m_document != nullptr) {
    view->m_document->RemoveView(view);
  }
  m_views.push_back(view);
  view->m_document = this;
}

void Document::RemoveView(View* view) {
  const auto found = std::find(m_views.begin(), m_views.end(), view);
  if (found == m_views.end()) {
    return;
  }
  m_views.erase(found);
  view->m_document = nullptr;
}

bool Document::Contains(const View* view) const {
  return std::find(m_views.begin(), m_views.end(), view) != m_views.end();
}

void Document::UpdateAllViews(View* sender, int hint, const std::string* object) {
  // A view's OnUpdate may close another view (the window closing, a pane
  // being replaced), so walk a copy and skip views that have left since.
  const std::vector<View*> views = m_views;
  for (View* view : views) {
    if (view != sender && Contains(view)) {
      view->OnUpdate(sender, hint, object);
    }
  }
}

void Document::SendInitialUpdate() {
  // The same copy-and-recheck as UpdateAllViews, because OnInitialUpdate may also close or replace
  // views.
  const std::vector<View*> views = m_views;
  for (View* view : views) {
    if (Contains(view)) {
      view->OnInitialUpdate();
    }
  }
}

void Document::SetTitle(const std::string& title) {
  if (title == m_title) {
    return;
  }
  m_title = title;
  emit TitleChanged(m_title);
}

std::string Document::FrameTitle(std::string_view program) const {
  // With the title "Orders" and the program "Tool", the caption is "Orders - Tool"; with an empty
  // title it is "Tool".
  if (m_title.empty()) {
    return std::string(program);
  }
  std::string caption = m_title;
  caption += " - ";
  caption += program;
  return caption;
}

}  // namespace vantrel::docview
