// Small helpers of the conversation tests: documents written as text, and a
// document read back as text in which each picture shows as [file name].
#pragma once

#include <QString>

class QTextDocument;

namespace kivtest {

// The document's text; a picture is written as "[name]".
QString describe(const QTextDocument& document);

}  // namespace kivtest
