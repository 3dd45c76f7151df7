// The authenticity of a downloaded update: the publisher signs, with its
// Ed25519 key, the text "kiv-update\n<build>\n<SHA-256 of the archive, hex>".
// Binding the build number stops an old signed archive from being offered
// again as a newer build.
#pragma once

#include <QByteArray>
#include <QString>

namespace KivUpdateSignature {

// The signed text for an archive file; empty when the file cannot be read.
QByteArray signedText(const QString& archivePath, int build);

// True only for a valid signature by `publicKey` (32 raw bytes).
bool verify(const QByteArray& publicKey, const QByteArray& text, const QByteArray& signature);

}  // namespace KivUpdateSignature
