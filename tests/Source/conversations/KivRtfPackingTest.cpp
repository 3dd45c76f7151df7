// The writer's RTF travels packed: packing and reading the wire item keeps
// every byte, and the reader gives back the text.
#include "KivRtfReader.h"
#include "KivRtfWriter.h"
#include "RichTextRuns.h"

#include "connection_record.h"
#include "functions.h"
#include "richtext_pack.h"

#include <QTextDocument>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The text mixes bold Cyrillic with an emoji outside the basic plane, so the writer has to escape
// more than plain Latin letters before packing.
TEST(RtfPacking, PackThenReadKeepsTheBytes) {
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    QTextDocument document;
    buildDocument(document, {{"Привет, ", bold}, {"мир 😀\n", {}}});
    QByteArray rtf = KivRtfWriter::write(document);

    // Borrows the bytes of rtf, which must stay alive and unchanged until pack_rtf returns.
    const TDovRTF packedFrom{rtf.data(), 0x00336699};
    char* packed = pack_rtf(&packedFrom);
    ASSERT_NE(packed, nullptr);
    const size_t packedLen = strlen(packed);
    // Laid out as a length of 4 bytes, the packed text without its terminating zero, and 4 spare
    // bytes. The spare ones stay unread: pos must stop at 4 + packedLen.
    std::vector<unsigned char> wire(4 + packedLen + 4);
    pack_int(wire.data(), unsigned(packedLen));
    memcpy(wire.data() + 4, packed, packedLen);
    free(packed);

    TDovConnection connection;
    connection.ibuf = wire.data();
    connection.isize = int(wire.size());
    int pos = 0;
    int err = 0;
    TDovRTF unpacked{nullptr, 0};
    char* raw = nullptr;
    int rawLen = 0;
    ASSERT_EQ(get_rtf(&connection, &pos, int(wire.size()), &err, &unpacked, &raw, &rawLen), 1);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(pos, int(4 + packedLen));
    ASSERT_NE(unpacked.text, nullptr);
    EXPECT_EQ(QByteArray(unpacked.text), rtf);
    // The colour comes back although only the packed string was sent, so it travels inside it.
    EXPECT_EQ(unpacked.back, 0x00336699u);

    QTextDocument readBack;
    EXPECT_EQ(KivRtfReader().read(unpacked.text, &readBack), KivRtfReadStatus::Ok);
    EXPECT_EQ(readBack.toPlainText(), document.toPlainText());
    // Freed only after the reader has used it.
    free(unpacked.text);
}

}  // namespace
