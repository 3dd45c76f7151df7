/*
 * Builds the text that a publisher's signature covers and checks an Ed25519 signature over it with
 * OpenSSL. The two functions are chained: signedText() answers an unreadable file with an empty
 * text, and verify() rejects an empty text, so a read failure ends as a failed check.
 */
#include "KivUpdateSignature.h"

#include <QCryptographicHash>
#include <QFile>

#include <openssl/evp.h>

#include <memory>

namespace KivUpdateSignature {

// For build 91222 the result is "kiv-update", "91222" and 64 hex digits, separated by newlines.
// The file is hashed from the device rather than loaded whole.
QByteArray signedText(const QString& archivePath, int build) {
    QFile file(archivePath);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash digest(QCryptographicHash::Sha256);
    if (!digest.addData(&file)) return {};
    return "kiv-update\n" + QByteArray::number(build) + '\n' + digest.result().toHex();
}

bool verify(const QByteArray& publicKey, const QByteArray& text, const QByteArray& signature) {
    constexpr int kKeySize = 32, kSignatureSize = 64;
    // The sizes are checked before the raw pointers go to OpenSSL; a key that was not set fails
    // here too.
    if (publicKey.size() != kKeySize || signature.size() != kSignatureSize || text.isEmpty())
        return false;
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                    reinterpret_cast<const unsigned char*>(publicKey.constData()),
                                    kKeySize),
        &EVP_PKEY_free);
    if (!key) return false;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                    &EVP_MD_CTX_free);
    // The digest argument stays null because Ed25519 does its own hashing; it also requires the
    // one-shot verify call below.
    if (!context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    // Only 1 means a match. A mismatch gives 0 and other errors may be negative, so testing for
    // nonzero would accept them.
    return EVP_DigestVerify(
               context.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
               signature.size(), reinterpret_cast<const unsigned char*>(text.constData()),
               text.size()) == 1;
}

}  // namespace KivUpdateSignature
