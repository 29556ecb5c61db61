#pragma once
// The program's document: no data of its own, only the title the main window
// shows in front of the program's name — the current database, an empty text,
// or "切断" while disconnected. UI thread only.

#include "platform/docview/Document.h"

class CTolvaneDoc : public vantrel::docview::Document {
  Q_OBJECT

 public:
  // Title of a document with no connection.
  static constexpr const char* kDisconnectedTitle = "切断";

  explicit CTolvaneDoc(QObject* parent = nullptr);

  // A new document: the title becomes "切断" and the views run their initial
  // update again. Always succeeds.
  bool OnNewDocument();
};
