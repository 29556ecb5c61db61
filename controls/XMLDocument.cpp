/*
 * Holds one QDomDocument and the CXMLItem tree copied from it. Initalize must succeed before
 * LoadXML, and Release undoes it. LoadXML reads its limits and default address from the settings
 * file, then fetches the bytes, parses them and copies the root element into m_rootItem, all under
 * one deadline. The loading methods report 1 or 0 and catch any exception.
 */
#include "controls/XMLDocument.h"

#include <vector>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDomDocument>

#include "controls/BaseData.h"
#include "controls/XmlParse.h"
#include "controls/XmlSource.h"
#include "kormlib/IniFile.h"

namespace {

constexpr int kAddressBufferSize = 2048;

}  // namespace

CXMLDocument::CXMLDocument() = default;

CXMLDocument::~CXMLDocument() { Release(); }

int CXMLDocument::Initalize() {
  try {
    // Only the first successful call checks for the application object; later ones just replace
    // the document.
    if (m_bInitialized == 0) {
      // Downloads run on Qt's event machinery, which needs the application object.
      if (QCoreApplication::instance() == nullptr) {
        return 0;
      }
      m_bInitialized = 1;
    }
    Release();
    m_pDocument = std::make_unique<QDomDocument>();
    return 1;
  } catch (...) {
    Release();
    return 0;
  }
}

int CXMLDocument::LoadXML(const char* address) {
  if (m_bInitialized == 0 || !m_pDocument) {
    return 0;
  }
  try {
    // Both are emptied first, so a failed load leaves nothing from an earlier one.
    m_rootItem.Clear();
    m_pDocument->clear();

    const std::string settings = SettingsFile();
    vantrel::xml::FetchLimits limits;
    limits.timeoutMs = GetInifileInt(kSettingsSection, kTimeOutKey, kDefaultTimeOutMs, settings.c_str());
    // A zero or negative time-out, or size, falls back to its default.
    if (limits.timeoutMs <= 0) {
      limits.timeoutMs = kDefaultTimeOutMs;
    }
    const int maxSize = GetInifileInt(kSettingsSection, kMaxSizeKey, kDefaultMaxSize, settings.c_str());
    limits.maxBytes = maxSize > 0 ? maxSize : kDefaultMaxSize;

    std::string target = address != nullptr ? address : "";
    if (target.empty()) {
      std::vector<char> base(kAddressBufferSize, '\0');
      GetInifileString(kSettingsSection, kBaseAddressKey, "", base.data(), kAddressBufferSize, settings.c_str());
      target = base.data();
      if (target.empty()) {
        return 0;
      }
      // Example: BaseAddress "/srv/info" becomes "/srv/info/NewInfo.xml"; a trailing slash is not
      // doubled.
      if (target.back() != '/') {
        target += '/';
      }
      target += kDocumentName;
    }

    // One time-out for the whole load: fetch, parse and the item tree.
    const QDeadlineTimer deadline(limits.timeoutMs);
    QByteArray bytes;
    if (!vantrel::xml::FetchDocument(target, limits, bytes) ||
        !vantrel::xml::ParseDocument(bytes, *m_pDocument, deadline)) {
      return 0;
    }
    if (m_rootItem.SetNode(m_pDocument->documentElement(), deadline) == 0) {
      // A load that fails leaves no tree, not part of one.
      m_rootItem.Clear();
      return 0;
    }
    return 1;
  } catch (...) {
    return 0;
  }
}

int CXMLDocument::SaveXML(const char*) { return m_bInitialized != 0 ? 1 : 0; }

int CXMLDocument::Release() {
  m_rootItem.Clear();
  // With the document gone, LoadXML refuses until Initalize runs again.
  m_pDocument.reset();
  return 1;
}

void CXMLDocument::SetSettingsFile(const char* path) {
  try {
    m_strSettingsFile = path != nullptr ? path : "";
  } catch (...) {
    m_strSettingsFile.clear();
  }
}

CXMLItem* CXMLDocument::GetRootItem() { return &m_rootItem; }

const CXMLItem* CXMLDocument::GetRootItem() const { return &m_rootItem; }

std::string CXMLDocument::SettingsFile() const {
  // An empty path, the default, defers to CBaseData's settings file at each call.
  return m_strSettingsFile.empty() ? std::string(CBaseData::GetInifilePath()) : m_strSettingsFile;
}
