// The update description document: which build is offered for this client,
// whether it installs without asking, and where its archive, its signature
// and its release notes are.
//   <updates>
//     <update client="...">
//       <info build="91222" force="no" title="..." signature="BASE64"/>
//       <urls application="http://.../kiv.zip" html="http://.../notes.html"/>
//     </update>
//   </updates>
// The signature is the publisher's Ed25519 signature (see KivUpdateSignature)
// over the archive's digest and the build number.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

struct KivUpdateDescription {
    int build = 0;
    bool force = false;
    QString title;
    QByteArray signature;  // raw bytes; empty when the document has none
    QUrl application;
    QUrl html;

    // The offer for `client`: the first `update` element with that client,
    // its last `info` and last `urls`. None (with `error` set) for a damaged
    // document, no such element or no `info`.
    static std::optional<KivUpdateDescription> parse(const QByteArray& document,
                                                     const QString& client,
                                                     QString* error = nullptr);
    // "yes", "y" (any case) or the integer 1.
    static bool isYes(const QString& text);
};
