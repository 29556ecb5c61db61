/*
 * Detaches a view from its document when the view is destroyed, and finds the view that owns a
 * widget by walking up the widget's parents.
 */
#include "platform/docview/View.h"

#include <QWidget>

#include "platform/docview/Document.h"

namespace vantrel::docview {

View::~View() {
  if (m_document != nullptr) {
    m_document->RemoveView(this);
  }
}

void View::OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }

void View::OnUpdate(View* /*sender*/, int /*hint*/, const std::string* /*object*/) {}

View* View::Containing(QWidget* widget) {
  for (QWidget* current = widget; current != nullptr; current = current->parentWidget()) {
    // The cross-cast finds objects whose class derives from both QWidget and View.
    if (auto* view = dynamic_cast<View*>(current)) {
      return view;
    }
  }
  return nullptr;
}

}  // namespace vantrel::docview
