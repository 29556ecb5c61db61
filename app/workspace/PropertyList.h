#pragma once
// The list both property pages are made of: a report list with grid lines
// and whole-row selection whose first two columns are "名前" and "値", each
// as wide as its header. UI thread only.

#include "app/execution/MarkListCtrl.h"

class CPropertyList : public CMarkListCtrl {
  Q_OBJECT

 public:
  static constexpr const char* kNameHeader = "名前";
  static constexpr const char* kValueHeader = "値";

  explicit CPropertyList(QWidget* parent = nullptr);
  ~CPropertyList() override;
};
