/*
 * Maps Windows-style message box flags onto a QMessageBox, and the button clicked back onto an ID
 * result. It keeps a HandlerSlot whose production handler shows that box, so SetMessageBoxHandler
 * can put a test handler in its place. MessageBox takes a copy of the current handler under the
 * slot's lock and calls it outside the lock. The production handler builds and runs the whole box
 * inside SendToUi, and the calling thread waits until the user answers. Each flag helper reads one
 * masked field: the low four bits for the buttons, the next four for the icon, the next four for
 * the default button.
 */
#include "platform/ui/MessageBox.h"

#include <utility>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <QWidget>

#include "platform/ui/HandlerSlot.h"
#include "platform/ui/UiThread.h"

namespace vantrel::ui {
namespace {

// Any other button code, MB_OK included, falls back to a single OK button; 0x2 or 0x5, for
// example, show OK only.
QMessageBox::StandardButtons ButtonsFor(unsigned flags) {
  switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL:
      return QMessageBox::Ok | QMessageBox::Cancel;
    case MB_YESNOCANCEL:
      return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MB_YESNO:
      return QMessageBox::Yes | QMessageBox::No;
    default:
      return QMessageBox::Ok;
  }
}

QMessageBox::StandardButton DefaultButtonFor(unsigned flags) {
  // The default-button field is a zero-based index into the row of buttons: MB_DEFBUTTON2 (0x100)
  // gives 1, which picks No for MB_YESNOCANCEL. An index past the last button falls back to the
  // first; MB_DEFBUTTON3 with MB_OKCANCEL gives Ok.
  const int index = static_cast<int>((flags & MB_DEFMASK) >> 8);
  switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL:
      return index == 1 ? QMessageBox::Cancel : QMessageBox::Ok;
    case MB_YESNOCANCEL:
      return index == 1 ? QMessageBox::No : index == 2 ? QMessageBox::Cancel : QMessageBox::Yes;
    case MB_YESNO:
      return index == 1 ? QMessageBox::No : QMessageBox::Yes;
    default:
      return QMessageBox::Ok;
  }
}

// The program speaks Japanese, so its boxes do too, whatever the locale.
void SetButtonTexts(QMessageBox& box) {
  const std::pair<QMessageBox::StandardButton, const char*> texts[] = {
      {QMessageBox::Ok, "OK"},
      {QMessageBox::Cancel, "キャンセル"},
      {QMessageBox::Yes, "はい"},
      {QMessageBox::No, "いいえ"},
  };
  // box.button returns null for a button this box does not show, so only the buttons present get
  // new text.
  for (const auto& [which, text] : texts) {
    if (QAbstractButton* button = box.button(which)) button->setText(QString::fromUtf8(text));
  }
}

// MB_ICONSTOP, MB_ICONEXCLAMATION and MB_ICONASTERISK have the same values as these cases, so they
// map the same way.
QMessageBox::Icon IconFor(unsigned flags) {
  switch (flags & MB_ICONMASK) {
    case MB_ICONERROR:
      return QMessageBox::Critical;
    case MB_ICONQUESTION:
      return QMessageBox::Question;
    case MB_ICONWARNING:
      return QMessageBox::Warning;
    case MB_ICONINFORMATION:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
  }
}

int ShowQMessageBox(const MessageBoxRequest& request) {
  // Stays 0 when SendToUi returns without running the lambda (no application object, or an
  // abandoned worker). That is the result for a box that could not be shown.
  int answer = 0;
  // Capturing by reference works because SendToUi does not return until the lambda has run or has
  // been dropped.
  SendToUi([&request, &answer] {
    QString caption = QString::fromStdString(request.caption);
    if (caption.isEmpty()) {
      caption = QApplication::applicationDisplayName();
    }
    QMessageBox box(IconFor(request.flags), caption, QString::fromStdString(request.text), ButtonsFor(request.flags),
                    request.parent);
    box.setDefaultButton(DefaultButtonFor(request.flags));
    SetButtonTexts(box);
    // Qt picks the Escape button itself (Cancel, else No, else the only
    // button), which gives the same answers as CloseAnswer.
    switch (box.exec()) {
      case QMessageBox::Ok:
        answer = IDOK;
        break;
      case QMessageBox::Cancel:
        answer = IDCANCEL;
        break;
      case QMessageBox::Yes:
        answer = IDYES;
        break;
      case QMessageBox::No:
        answer = IDNO;
        break;
      default:
        // Any other exec() result falls back to the answer that closing the box gives for these
        // flags.
        answer = CloseAnswer(request.flags);
        break;
    }
  });
  return answer;
}

// The function-local static is built once, on first use, even when several threads reach it at the
// same time. ShowQMessageBox is its production handler.
HandlerSlot<int(const MessageBoxRequest&)>& Slot() {
  static HandlerSlot<int(const MessageBoxRequest&)> slot(ShowQMessageBox);
  return slot;
}

}  // namespace

// Follows Qt's own choice of Escape button: Cancel when the box has one, No for Yes/No, OK
// otherwise. A scripted handler can therefore answer a closed box the way the real box would.
int CloseAnswer(unsigned flags) {
  switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL:
    case MB_YESNOCANCEL:
      return IDCANCEL;
    case MB_YESNO:
      return IDNO;
    default:
      return IDOK;
  }
}

int MessageBox(QWidget* parent, const std::string& text, const std::string& caption, unsigned flags) {
  // Current() hands out a copy, so a handler swapped in during this call does not affect the call
  // already running.
  return Slot().Current()(MessageBoxRequest{parent, text, caption, flags});
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) { return Slot().Exchange(std::move(handler)); }

}  // namespace vantrel::ui
