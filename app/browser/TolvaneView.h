#pragma once
// The left pane of the main window: the object tree of the connected database.
// It takes the frame's busy state through EnableTree and stores its width in
// the settings when it is destroyed. UI thread only.

#include <QWidget>

#include "platform/docview/View.h"

class QTreeWidget;

class CTolvaneView : public QWidget, public vantrel::docview::View {
  Q_OBJECT

 public:
  explicit CTolvaneView(QWidget* parent = nullptr);
  // Stores the pane's width as LEFT_WIDTH.
  ~CTolvaneView() override;

  // Enables or disables the tree (the frame locks it while a worker runs).
  void EnableTree(bool enable);

  QTreeWidget* Tree() const { return m_tree; }

  void OnUpdate(vantrel::docview::View* sender, int hint, const std::string* object) override;

 private:
  QTreeWidget* m_tree = nullptr;
};
