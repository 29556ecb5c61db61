#pragma once
// Passwords kept in files protected for the current user: the stand-in for a
// per-user data-protection service. A random per-user key lives in
// UserConfigFolder() + "protect.key" (mode 0600, folder 0700) and is made on
// first use; a protected value is "ENC1:" + base64(nonce + secretbox
// ciphertext). Any thread; no Qt. No function here logs or prints a value.

#include <string>
#include <string_view>

namespace vantrel::protect {

// The prefix that tells a protected value from a plain one.
inline constexpr std::string_view kProtectedPrefix = "ENC1:";

// Protects plain for the current user, creating the key on first use. Returns
// false (stored left unchanged) when the key cannot be read or created; the
// caller must then not store the password at all.
bool ProtectText(std::string_view plain, std::string& stored);

// The password held by a stored value. A value without the prefix is the
// plain password of an older file and comes back as it is. A damaged value
// (bad base64, too short, wrong key, altered) gives false and an empty plain,
// never the stored text.
bool UnprotectText(std::string_view stored, std::string& plain);

// True when stored carries the prefix of a protected value.
bool IsProtected(std::string_view stored);

// Path of the current user's key file (it may not exist yet).
std::string KeyFilePath();

// A key file found readable by other users is narrowed to mode 0600 before it
// is used; one owned by another user, or not a regular file, is refused like
// a damaged one. True once after such a narrowing (the flag is cleared), so
// that the user can be told.
bool TakeKeyTightenedNotice();

}  // namespace vantrel::protect
