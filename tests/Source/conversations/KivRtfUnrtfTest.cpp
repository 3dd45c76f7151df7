// The writer's RTF read by an independent reader, the unrtf converter.
#include "InteropSupport.h"
#include "KivRtfWriter.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

TEST(RtfInteropUnrtf, TextBoldColourAndLinkSurvive) {
    const QString unrtf = QStandardPaths::findExecutable("unrtf");
    ASSERT_FALSE(unrtf.isEmpty()) << "unrtf is not installed (scripts/bootstrap installs it)";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QTextDocument sample;
    buildInteropSample(sample);
    writeFile(dir.filePath("sample.rtf"), KivRtfWriter::write(sample));

    QByteArray html;
    ASSERT_TRUE(runProgram(unrtf, {"--html", "sample.rtf"}, dir.path(), 30000, &html));
    // unrtf writes the field's target into the anchor (with its quotes) and
    // its own word in place of the field's text.
    const QString htmlText = QString::fromUtf8(html);
    EXPECT_TRUE(htmlText.contains(QString("<a href=\"") + "\"" + kInteropLink))
        << htmlText.toStdString();

    QTextDocument converted;
    converted.setHtml(htmlText);
    expectInteropSample(converted);
}

}  // namespace
