// The RTF reader on peer RTF: any bytes end in a document, within the limits.
#include <QByteArrayView>
#include <QGuiApplication>
#include <QTextDocument>
#include <cstdint>

#include <cstdlib>

#include "KivRtfReader.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const KivRtfLimits limits;
    QTextDocument document;
    KivRtfReader(limits).read(QByteArrayView(data, qsizetype(size)), &document);
    // The limit is on characters; a document adds one block separator per paragraph.
    if (document.characterCount() > 2 * limits.maxTextLength + 1) abort();
    return 0;
}
