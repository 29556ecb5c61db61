#pragma once
// The settings record of the program: window and pane sizes, two switches and
// the parameters of the current connection, kept in section "Tolvane" of the
// settings file ("Vantrel.ini" on the base folder). Loaded once at start-up,
// saved at exit and when the settings dialog is confirmed; in between the
// fields are live state that the frame, the views, the settings dialog and
// connection management write into. UI thread only.

#include <string>
#include <string_view>

class CSettings {
 public:
  // Section of the settings file that holds the record.
  static constexpr const char* kSection = "Tolvane";
  // Strings are read into a buffer of this many bytes, so a stored value
  // comes back cut to kStringBufferSize - 1 bytes.
  static constexpr int kStringBufferSize = 260;

  // Reads every key from the file at path; a missing file or key gives the
  // default of that field. A protected password that cannot be opened (key
  // missing or damaged) gives an empty one and PasswordUnreadable().
  void Load(const std::string& path);

  // Writes every key to the file at path in the record's fixed order, the
  // password protected for the current user. A server or database value that
  // is a connection string is written without its password attributes. Write
  // errors are ignored (the file keeps its old content). The clear password
  // is never written: when the password is empty or cannot be protected, a
  // stored password that could not be opened at Load is written back as it
  // was, else an empty one.
  void Save(const std::string& path) const;

  // True when Load found a protected password it could not open; it stays
  // stored until a password is saved in its place.
  bool PasswordUnreadable() const { return !m_unreadablePassword.empty(); }

  // The password as it is written under "PASS": the protected form of the
  // password cut to kStringBufferSize - 1 bytes, or "" for an empty password
  // or when it cannot be protected.
  static std::string ProtectPassword(std::string_view password);

  int m_posX = 0;                    // "POS_X": left edge of the main window
  int m_posY = 0;                    // "POS_Y": top edge of the main window
  int m_width = 640;                 // "WIDTH": main window width
  int m_height = 480;                // "HEIGHT": main window height
  int m_leftWidth = 200;             // "LEFT_WIDTH": width of the object-tree pane
  int m_resultHeight = 280;          // "RESULT_HEIGHT": height of the result pane
  int m_logTabActive = 1;            // "LogTabActive": 1 brings the log tab to the front on each log line
  int m_incrementalSearch = 1;       // "InclimentalSearch": 1 for incremental search in the tree
  std::string m_user = "sa";         // "USER": user of the current or last attempted connection
  std::string m_password;            // "PASS": its password (protected on disk)
  std::string m_database;            // "DB": current database, data-source database or file
  std::string m_server = "(local)";  // "SERVER": server or data-source name

 private:
  // The stored "PASS" value Load could not open; cleared once Save has
  // written a password in its place.
  mutable std::string m_unreadablePassword;
};
