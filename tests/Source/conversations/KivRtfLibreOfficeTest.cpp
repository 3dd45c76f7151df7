// The codec against LibreOffice in both directions: our RTF converted by it to
// HTML, and RTF it writes read by our reader. LibreOffice is too heavy for CI:
// without `soffice` the test is skipped; scripts/rtf-interop-libreoffice.sh
// installs it and runs this test.
#include "InteropSupport.h"
#include "KivRtfReader.h"
#include "KivRtfWriter.h"
#include "RichTextRuns.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

constexpr int kConversionTimeoutMs = 180000;

class RtfInteropLibreOffice : public ::testing::Test {
  protected:
    void SetUp() override {
        soffice_ = QStandardPaths::findExecutable("soffice");
        if (soffice_.isEmpty()) GTEST_SKIP() << "soffice is not installed";
        ASSERT_TRUE(dir_.isValid());
    }

    // Converts the file name in the temporary directory to the given target
    // and returns the path of the result.
    QString convert(const QString& name, const QString& target, const QString& extension) {
        const QString profile = QUrl::fromLocalFile(dir_.filePath("profile")).toString();
        const QStringList arguments = {"-env:UserInstallation=" + profile,
                                       "--headless",
                                       "--convert-to",
                                       target,
                                       "--outdir",
                                       dir_.filePath("out"),
                                       name};
        EXPECT_TRUE(runProgram(soffice_, arguments, dir_.path(), kConversionTimeoutMs, nullptr));
        return dir_.filePath("out/" + QFileInfo(name).completeBaseName() + "." + extension);
    }

    QString soffice_;
    QTemporaryDir dir_;
};

TEST_F(RtfInteropLibreOffice, ReadsOurRtf) {
    QTextDocument sample;
    buildInteropSample(sample);
    writeFile(dir_.filePath("ours.rtf"), KivRtfWriter::write(sample));
    const QString html = QString::fromUtf8(readFile(convert("ours.rtf", "html", "html")));
    ASSERT_FALSE(html.isEmpty());
    EXPECT_TRUE(html.contains(QString("<a href=\"") + kInteropLink + "\"")) << html.toStdString();

    QTextDocument converted;
    converted.setHtml(html);
    expectInteropSample(converted);
    const int linkAt = int(documentText(converted).indexOf("link"));
    ASSERT_GE(linkAt, 0);
    EXPECT_EQ(attributesAt(converted, linkAt).href.toStdString(), kInteropLink);
}

TEST_F(RtfInteropLibreOffice, WeReadItsRtf) {
    writeFile(dir_.filePath("theirs.html"),
              QString("<html><head><meta charset=\"utf-8\"></head><body><p>plain <b>bold</b> "
                      "<font color=\"#ff0000\">red</font> Привет <a href=\"%1\">link</a></p>"
                      "</body></html>")
                  .arg(kInteropLink)
                  .toUtf8());
    const QByteArray rtf = readFile(convert("theirs.html", "rtf:Rich Text Format", "rtf"));
    ASSERT_FALSE(rtf.isEmpty());

    QTextDocument document;
    ASSERT_EQ(KivRtfReader().read(rtf, &document), KivRtfReadStatus::Ok);
    expectInteropSample(document);
    const int linkAt = int(documentText(document).indexOf("link"));
    ASSERT_GE(linkAt, 0);
    EXPECT_EQ(attributesAt(document, linkAt).href.toStdString(), kInteropLink);
}

}  // namespace
