#pragma once
// The find bar under an editor's text: the text to find, the three options
// 「大文字と小文字を区別」「単語単位」「正規表現」, previous and next, the
// 「n / m」 label and a close button; with the replace row shown, also the
// replacing text, 「置換」 and 「すべて置換」. It only holds what the user
// entered and says what was asked for; EditorFind does the searching.
// Enter and Shift+Enter in the find field ask for the next and previous
// match, Enter in the replace field for a replace, Escape for closing. UI
// thread only.

#include <QString>
#include <QWidget>

#include "controls/TextSearch.h"

class QAbstractButton;
class QCheckBox;
class QLabel;
class QLineEdit;

class FindBar : public QWidget {
  Q_OBJECT

 public:
  explicit FindBar(QWidget* parent = nullptr);
  ~FindBar() override;

  // Shows the bar with or without the replace row and puts the focus in the
  // find field, its text selected. A non-null text replaces the field's.
  void Open(bool replace, const QString& text = QString());
  bool IsReplaceShown() const;

  QString FindText() const;
  QString ReplaceText() const;
  TextSearch::Options Options() const;
  // The label's text; error marks it (and the find field) as an error.
  void SetStatus(const QString& text, bool error = false);
  QString StatusText() const;
  bool IsErrorShown() const { return m_error; }

  QLineEdit* FindEdit() const { return m_findEdit; }
  QLineEdit* ReplaceEdit() const { return m_replaceEdit; }
  QCheckBox* CaseBox() const { return m_caseBox; }
  QCheckBox* WordBox() const { return m_wordBox; }
  QCheckBox* RegexBox() const { return m_regexBox; }
  QAbstractButton* NextButton() const { return m_nextButton; }
  QAbstractButton* PreviousButton() const { return m_previousButton; }
  QAbstractButton* ReplaceButton() const { return m_replaceButton; }
  QAbstractButton* ReplaceAllButton() const { return m_replaceAllButton; }
  QAbstractButton* CloseButton() const { return m_closeButton; }

 signals:
  // The find text or an option changed.
  void SearchChanged();
  void NextRequested();
  void PreviousRequested();
  void ReplaceRequested();
  void ReplaceAllRequested();
  void CloseRequested();

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QLineEdit* m_findEdit = nullptr;
  QLineEdit* m_replaceEdit = nullptr;
  QCheckBox* m_caseBox = nullptr;
  QCheckBox* m_wordBox = nullptr;
  QCheckBox* m_regexBox = nullptr;
  QAbstractButton* m_nextButton = nullptr;
  QAbstractButton* m_previousButton = nullptr;
  QAbstractButton* m_replaceButton = nullptr;
  QAbstractButton* m_replaceAllButton = nullptr;
  QAbstractButton* m_closeButton = nullptr;
  QLabel* m_status = nullptr;
  QWidget* m_replaceRow = nullptr;
  QLabel* m_replaceLabel = nullptr;
  bool m_error = false;
};
