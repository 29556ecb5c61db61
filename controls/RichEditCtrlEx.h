#pragma once
// The line-numbered editor the SQL tabs, the log and the procedure page are
// made of: the text starts 2 pixels right of the gutter. UI thread only.

#include "controls/LineNumberedEdit.h"

class CRichEditCtrlEx : public LineNumberedEdit {
  Q_OBJECT

 public:
  explicit CRichEditCtrlEx(QWidget* parent = nullptr);
  ~CRichEditCtrlEx() override;
};
