#pragma once
// The line-numbered plain editor: the text starts right at the gutter and
// keeps 2 pixels to the right edge; without the gutter it keeps 2 pixels on
// both sides. UI thread only.

#include "controls/LineNumberedEdit.h"

class CEditEx : public LineNumberedEdit {
  Q_OBJECT

 public:
  explicit CEditEx(QWidget* parent = nullptr);
  ~CEditEx() override;

 protected:
  QMargins TextMargins(int gutterWidth) const override;
};
