#include "app/shell/Settings.h"

#include <cstddef>
#include <string>
#include <vector>

#include "app/connection/PasswordAttributes.h"
#include "kormlib/IniFile.h"
#include "platform/core/ProtectedData.h"
#include "platform/core/TextCodec.h"

namespace {

// A protected value of a password of kStringBufferSize - 1 bytes is about 405
// bytes; this buffer holds it with room to spare, so the protected value is
// never cut (a cut one could not be read back).
constexpr int kProtectedBufferSize = 1024;

std::string CutToBuffer(std::string_view text) {
  return std::string(text.substr(0, vantrel::codec::Utf8CutLength(text, CSettings::kStringBufferSize - 1)));
}

std::string ReadString(const char* key, const char* defaultValue, int bufferSize, const std::string& path) {
  std::vector<char> buffer(static_cast<std::size_t>(bufferSize), '\0');
  GetInifileString(CSettings::kSection, key, defaultValue, buffer.data(), bufferSize, path.c_str());
  return std::string(buffer.data());
}

}  // namespace

std::string CSettings::ProtectPassword(std::string_view password) {
  if (password.empty()) {
    return {};
  }
  // The password is cut before it is protected, as a plain value would be cut
  // when read back, so that the protected value itself never has to be cut.
  std::string stored;
  if (!vantrel::protect::ProtectText(CutToBuffer(password), stored)) {
    return {};
  }
  return stored;
}

void CSettings::Load(const std::string& path) {
  const char* file = path.c_str();
  m_posX = GetInifileInt(kSection, "POS_X", 0, file);
  m_posY = GetInifileInt(kSection, "POS_Y", 0, file);
  m_width = GetInifileInt(kSection, "WIDTH", 640, file);
  m_height = GetInifileInt(kSection, "HEIGHT", 480, file);
  m_leftWidth = GetInifileInt(kSection, "LEFT_WIDTH", 200, file);
  m_resultHeight = GetInifileInt(kSection, "RESULT_HEIGHT", 280, file);
  m_logTabActive = GetInifileInt(kSection, "LogTabActive", 1, file);
  m_incrementalSearch = GetInifileInt(kSection, "InclimentalSearch", 1, file);
  m_user = ReadString("USER", "sa", kStringBufferSize, path);
  const std::string storedPassword = ReadString("PASS", "", kProtectedBufferSize, path);
  std::string plain;
  const bool opened = vantrel::protect::UnprotectText(storedPassword, plain);
  m_password = opened ? CutToBuffer(plain) : std::string();
  m_unreadablePassword = opened ? std::string() : storedPassword;
  m_database = ReadString("DB", "", kStringBufferSize, path);
  m_server = ReadString("SERVER", "(local)", kStringBufferSize, path);
}

void CSettings::Save(const std::string& path) const {
  std::string storedPassword = ProtectPassword(m_password);
  if (!storedPassword.empty()) {
    m_unreadablePassword.clear();
  } else if (!m_unreadablePassword.empty()) {
    storedPassword = m_unreadablePassword;
  }
  // One replace of the file: a program killed while saving leaves the old
  // record or the new one, never a mix of the two. A password typed into a
  // connection string reaches the connection but is never kept in the clear.
  const std::vector<IniEntry> entries = {
      {kSection, "POS_X", std::to_string(m_posX)},
      {kSection, "POS_Y", std::to_string(m_posY)},
      {kSection, "WIDTH", std::to_string(m_width)},
      {kSection, "HEIGHT", std::to_string(m_height)},
      {kSection, "LEFT_WIDTH", std::to_string(m_leftWidth)},
      {kSection, "RESULT_HEIGHT", std::to_string(m_resultHeight)},
      {kSection, "LogTabActive", std::to_string(m_logTabActive)},
      {kSection, "InclimentalSearch", std::to_string(m_incrementalSearch)},
      {kSection, "USER", m_user},
      {kSection, "PASS", storedPassword},
      {kSection, "DB", vantrel::connection::WithoutPasswordAttributes(m_database)},
      {kSection, "SERVER", vantrel::connection::WithoutPasswordAttributes(m_server)},
  };
  WriteInifileEntries(entries, path.c_str());
}
