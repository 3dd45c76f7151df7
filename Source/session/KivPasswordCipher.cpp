/*
 * Turns a password into a self-contained text and back. Both directions derive the AES key anew
 * from the configured key and the random salt carried in the text, then run GCM with the version
 * prefix as associated data. The sizes, the iteration count and the order of the parts are not
 * recorded in the text, so encrypt and decrypt must agree on them through the constants here.
 * Failures come back as nullopt, with no reason given.
 */
#include "KivPasswordCipher.h"

#include <QByteArray>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace KivPasswordCipher {
namespace {

// Marks the form and is also authenticated, so texts made with a different prefix do not decrypt.
constexpr QLatin1String kPrefix("v1:");
constexpr int kSaltSize = 16;
// Twelve bytes is OpenSSL's default nonce length for GCM, which is why no call sets the length.
constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;
constexpr int kKeySize = 32;
// Changing this count gives other keys, and passwords already saved could no longer be decrypted.
constexpr int kIterations = 100000;

struct CipherContextDeleter {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter>;

// Wipes the derived key and plain texts when they go out of scope.
struct SecretBytes {
    QByteArray bytes;
    ~SecretBytes() { OPENSSL_cleanse(bytes.data(), static_cast<size_t>(bytes.size())); }
};

std::optional<SecretBytes> deriveKey(const Key& key, const QByteArray& randomSalt) {
    SecretBytes phrase{key.passPhrase.toUtf8()};
    // The configured salt comes first, then the random one. The order matters, since decrypt must
    // rebuild exactly the same bytes.
    QByteArray salt = key.salt.toUtf8() + randomSalt;
    SecretBytes derived{QByteArray(kKeySize, '\0')};
    if (PKCS5_PBKDF2_HMAC(phrase.bytes.constData(), static_cast<int>(phrase.bytes.size()),
                          reinterpret_cast<const unsigned char*>(salt.constData()),
                          static_cast<int>(salt.size()), kIterations, EVP_sha256(), kKeySize,
                          reinterpret_cast<unsigned char*>(derived.bytes.data())) != 1)
        return std::nullopt;
    // SecretBytes declares a destructor and so has no implicit move: this returns a copy that
    // shares the bytes. The data() call in the destructor detaches first, so wiping the local one
    // leaves the returned key intact.
    return derived;
}

unsigned char* bytesOf(QByteArray& array) {
    return reinterpret_cast<unsigned char*>(array.data());
}

// The version prefix is authenticated with the cipher text.
bool addPrefixAsAssociatedData(EVP_CIPHER_CTX* context) {
    int length = 0;
    // A null output buffer tells OpenSSL that the input is associated data. This has to follow the
    // key and nonce setup and precede the cipher text, in both directions.
    return EVP_CipherUpdate(context, nullptr, &length,
                            reinterpret_cast<const unsigned char*>(kPrefix.data()),
                            static_cast<int>(kPrefix.size())) == 1;
}

}  // namespace

bool isEncryptedForm(const QString& stored) {
    if (!stored.startsWith(kPrefix)) return false;
    // Strict decoding: a stray character rejects the text instead of being skipped.
    auto decoded = QByteArray::fromBase64Encoding(stored.mid(kPrefix.size()).toLatin1(),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    // At least 16 + 12 + 16 = 44 bytes. Exactly 44 is valid: it is an empty password, with no
    // cipher text.
    return decoded && decoded.decoded.size() >= kSaltSize + kNonceSize + kTagSize;
}

std::optional<QString> encrypt(const QString& password, const Key& key) {
    QByteArray salt(kSaltSize, '\0');
    QByteArray nonce(kNonceSize, '\0');
    if (RAND_bytes(bytesOf(salt), kSaltSize) != 1 || RAND_bytes(bytesOf(nonce), kNonceSize) != 1)
        return std::nullopt;
    std::optional<SecretBytes> derived = deriveKey(key, salt);
    CipherContext context(EVP_CIPHER_CTX_new());
    if (!derived || context == nullptr) return std::nullopt;
    SecretBytes plain{password.toUtf8()};
    QByteArray cipherText(plain.bytes.size() + 16, '\0');
    QByteArray tag(kTagSize, '\0');
    int length = 0;
    int finalLength = 0;
    // The tag exists only after the final step, so it is fetched last.
    if (EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, bytesOf(derived->bytes),
                           bytesOf(nonce)) != 1 ||
        !addPrefixAsAssociatedData(context.get()) ||
        EVP_EncryptUpdate(context.get(), bytesOf(cipherText), &length, bytesOf(plain.bytes),
                          static_cast<int>(plain.bytes.size())) != 1 ||
        EVP_EncryptFinal_ex(context.get(), bytesOf(cipherText) + length, &finalLength) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, bytesOf(tag)) != 1)
        return std::nullopt;
    cipherText.truncate(length + finalLength);
    // An 8-byte password gives 16 + 12 + 8 + 16 = 52 bytes, 72 characters of Base64 and 75 with
    // the prefix.
    return kPrefix + QString::fromLatin1((salt + nonce + cipherText + tag).toBase64());
}

std::optional<QString> decrypt(const QString& stored, const Key& key) {
    // This check also guarantees the 44 bytes that the slicing below relies on; the cipher text
    // length cannot become negative.
    if (!isEncryptedForm(stored)) return std::nullopt;
    QByteArray raw = QByteArray::fromBase64(stored.mid(kPrefix.size()).toLatin1());
    QByteArray salt = raw.left(kSaltSize);
    QByteArray nonce = raw.mid(kSaltSize, kNonceSize);
    QByteArray tag = raw.right(kTagSize);
    QByteArray cipherText =
        raw.mid(kSaltSize + kNonceSize, raw.size() - kSaltSize - kNonceSize - kTagSize);
    std::optional<SecretBytes> derived = deriveKey(key, salt);
    CipherContext context(EVP_CIPHER_CTX_new());
    if (!derived || context == nullptr) return std::nullopt;
    SecretBytes plain{QByteArray(cipherText.size() + 16, '\0')};
    int length = 0;
    int finalLength = 0;
    // The tag must be set before the final step, which compares it. Until that succeeds the
    // decrypted bytes are unverified, so no part of them is returned on failure.
    if (EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, bytesOf(derived->bytes),
                           bytesOf(nonce)) != 1 ||
        !addPrefixAsAssociatedData(context.get()) ||
        EVP_DecryptUpdate(context.get(), bytesOf(plain.bytes), &length, bytesOf(cipherText),
                          static_cast<int>(cipherText.size())) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, bytesOf(tag)) != 1 ||
        EVP_DecryptFinal_ex(context.get(), bytesOf(plain.bytes) + length, &finalLength) != 1)
        return std::nullopt;
    // The explicit length leaves out the 16 spare bytes of the buffer.
    return QString::fromUtf8(plain.bytes.constData(), length + finalLength);
}

}  // namespace KivPasswordCipher
