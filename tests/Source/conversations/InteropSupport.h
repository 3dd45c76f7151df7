// Test helpers for checking the codec against independent RTF programs run as
// child processes in a private temporary directory.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTextDocument>

// The sample every interoperability check writes: plain, bold, red and
// Cyrillic text and a link.
void buildInteropSample(QTextDocument& document);
inline constexpr const char* kInteropLink = "http://example.com/page?id=7";

// Runs program with arguments in directory; fills output with its standard
// output and returns true when it exited with 0 within timeoutMs.
bool runProgram(const QString& program, const QStringList& arguments, const QString& directory,
                int timeoutMs, QByteArray* output);

void writeFile(const QString& path, const QByteArray& bytes);
QByteArray readFile(const QString& path);

// Checks a document made from the sample by another program: the text, the
// bold and the red survived.
void expectInteropSample(const QTextDocument& document);
