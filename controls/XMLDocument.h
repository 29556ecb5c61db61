#pragma once
// CXMLDocument: loads an XML document, from a web server or a local file, and
// copies it into a tree of CXMLItem objects for reading.
//
// Where LoadXML reads from, and its limits, are settings in section
// "XMLDocument" of a settings file (by default the one CBaseData names, after
// CBaseData::SetPath has run; SetSettingsFile names another):
//
//   BaseAddress=https://example.org/info/   folder or web address holding NewInfo.xml
//   TimeOut=10000                           milliseconds for the whole load
//   MaxSize=4194304                         bytes; a larger document is refused
//
// A load gives up with 0 on any network or file error, a status other than
// 2xx, the time-out (over the fetch, the parse and the item tree alike), a
// document over the size limit, one that is not well-formed, one with a
// DOCTYPE (so no entity ever reads a local file), or one with an element of
// more than 256 attributes (see XmlParse.h).
// Downloads need a QCoreApplication; while one runs, the calling thread runs a
// local event loop that takes no user input. One thread at a time; any thread.

#include <memory>
#include <string>

#include "controls/XMLItem.h"

class QDomDocument;

class CXMLDocument {
 public:
  // Section and keys of the settings file.
  static constexpr const char* kSettingsSection = "XMLDocument";
  static constexpr const char* kBaseAddressKey = "BaseAddress";
  static constexpr const char* kTimeOutKey = "TimeOut";
  static constexpr const char* kMaxSizeKey = "MaxSize";
  // The file LoadXML reads under the base address.
  static constexpr const char* kDocumentName = "NewInfo.xml";
  static constexpr int kDefaultTimeOutMs = 10000;
  static constexpr int kDefaultMaxSize = 4 * 1024 * 1024;

  CXMLDocument();
  virtual ~CXMLDocument();
  CXMLDocument(const CXMLDocument&) = delete;
  CXMLDocument& operator=(const CXMLDocument&) = delete;

  // Sets up the document (dropping one held from before). 1 on success; 0
  // when there is no QCoreApplication on the first call, or memory runs out.
  int Initalize();

  // Loads the document and rebuilds the item tree from its root element
  // (whatever comments or declaration come first). address, when not null or
  // empty, names the document: an http or https address, a file: URL or a
  // local path; otherwise the document is NewInfo.xml under the configured
  // base address. Any earlier tree is dropped first. 1 on success; 0 before
  // Initalize, after Release, without a configured address, or when the
  // document is refused (see above).
  int LoadXML(const char* address);

  // Saves nothing; 1 once Initalize has succeeded, else 0.
  int SaveXML(const char* address);

  // Drops the document and the item tree. Always 1. A later LoadXML needs a
  // new Initalize.
  int Release();

  // The settings file to read the base address and limits from; null or ""
  // goes back to CBaseData's.
  void SetSettingsFile(const char* path);

  // The item of the root element of the last load (empty when none).
  CXMLItem* GetRootItem();
  const CXMLItem* GetRootItem() const;

 private:
  std::string SettingsFile() const;

  int m_bInitialized = 0;
  std::unique_ptr<QDomDocument> m_pDocument;
  CXMLItem m_rootItem;
  std::string m_strSettingsFile;
};
