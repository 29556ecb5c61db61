#pragma once
// CRichEditViewEx: a rich text view for other programs to build on. It adds
// nothing to Qt's rich text editor and draws nothing of its own. UI thread only.

#include <QTextEdit>

class CRichEditViewEx : public QTextEdit {
  Q_OBJECT

 public:
  explicit CRichEditViewEx(QWidget* parent = nullptr);
  ~CRichEditViewEx() override;
};
