// The encrypted form of a saved password, used only where no secret store
// runs: a key derived with PBKDF2-HMAC-SHA256 from the configured pass phrase
// and salt plus a random salt of its own, AES-256-GCM, and the whole kept as
// one Base64 text: "v1:" then Base64 of salt, nonce, cipher text and tag.
#pragma once

#include <QString>

#include <optional>

namespace KivPasswordCipher {

constexpr const char* kDefaultPassPhrase = "Kite.Xo Pumba";
constexpr const char* kDefaultSalt = "vortal";

struct Key {
    QString passPhrase = QString::fromLatin1(kDefaultPassPhrase);
    QString salt = QString::fromLatin1(kDefaultSalt);
};

// The stored text, or nothing when the cipher library fails.
std::optional<QString> encrypt(const QString& password, const Key& key);
// The password, or nothing when `stored` is not this form, was made with
// another pass phrase or salt, or was changed.
std::optional<QString> decrypt(const QString& stored, const Key& key);
// Whether `stored` has the form encrypt() gives (whatever its key).
bool isEncryptedForm(const QString& stored);

}  // namespace KivPasswordCipher
