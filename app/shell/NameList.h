#pragma once
// A remembered-name list: the names the login dialog offers for one field
// (databases, servers or users), kept one name a line in a text file on the
// base folder. UI thread only.

#include <string>
#include <vector>

class CNameList {
 public:
  // A list kept in the file at path; empty until Load.
  explicit CNameList(std::string path);

  // Fills the list from its file: every line becomes an entry as it is (an
  // empty line an empty entry). A missing or unreadable file leaves the list
  // unchanged, without a message.
  void Load();

  // Rewrites the file from the list, in order, one entry a line (CR LF, cp932
  // when every character fits), skipping entries that are empty after
  // trimming white space and writing the others untrimmed, without any
  // password attribute of a connection string (PWD, Password). The file is
  // replaced atomically. Returns false when it could not be written (callers
  // ignore this; the old file stays whole).
  bool Save() const;

  const std::string& Path() const { return m_path; }
  std::vector<std::string>& Names() { return m_names; }
  const std::vector<std::string>& Names() const { return m_names; }

 private:
  std::string m_path;
  std::vector<std::string> m_names;
};
