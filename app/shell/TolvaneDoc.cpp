/*
 * A new document takes the disconnected title before the views' initial update runs.
 */
#include "app/shell/TolvaneDoc.h"

CTolvaneDoc::CTolvaneDoc(QObject* parent) : Document(parent) {}

bool CTolvaneDoc::OnNewDocument() {
  SetTitle(kDisconnectedTitle);
  SendInitialUpdate();
  return true;
}
