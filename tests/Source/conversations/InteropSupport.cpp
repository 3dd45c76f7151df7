/*
 * Supports round trips through other programs. A test builds the sample, exchanges files with a
 * child process started by runProgram(), and passes the document it gets back to
 * expectInteropSample(), which looks for the same words and formats that buildInteropSample()
 * wrote.
 */
#include "InteropSupport.h"

#include "RichTextRuns.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

void buildInteropSample(QTextDocument& document) {
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    QTextCharFormat red;
    red.setForeground(QColor(255, 0, 0));
    buildDocument(document, {{"plain ", {}},
                             {"bold", bold},
                             {" ", {}},
                             {"red", red},
                             {" Привет ", {}},
                             {"link", linkFormat(kInteropLink)}});
}

bool runProgram(const QString& program, const QStringList& arguments, const QString& directory,
                int timeoutMs, QByteArray* output) {
    QProcess process;
    process.setWorkingDirectory(directory);
    process.start(program, arguments);
    // Also false when the program couldn't be started, so a missing program and a timeout both end
    // here, with `output` untouched.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        // Gives the killed process up to five seconds to end before the QProcess is destroyed.
        process.waitForFinished(5000);
        return false;
    }
    if (output != nullptr) *output = process.readAllStandardOutput();
    // The exit code means something only after a normal exit, so a crash is ruled out first.
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // A failed assertion leaves this function only; the calling test runs on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    // A file that can't be opened gives the same empty result as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void expectInteropSample(const QTextDocument& document) {
    const QString text = document.toPlainText();
    EXPECT_TRUE(text.contains("plain bold red Привет")) << text.toStdString();
    const int boldAt = int(text.indexOf("bold"));
    const int redAt = int(text.indexOf("red"));
    ASSERT_GE(boldAt, 0);
    ASSERT_GE(redAt, 0);
    EXPECT_TRUE(attributesAt(document, boldAt).bold);
    // Two characters back is the "n" of "plain" (index 4 when "bold" starts at 6), which shows
    // that the bold didn't spread to the text before it.
    EXPECT_FALSE(attributesAt(document, boldAt - 2).bold);
    EXPECT_EQ(attributesAt(document, redAt).foreground, QColor(255, 0, 0));
}
