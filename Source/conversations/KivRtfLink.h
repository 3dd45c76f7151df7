// Link targets in rich text. Only web, file-transfer and mail addresses become
// links; anything else (script, file or local addresses) stays plain text.
#pragma once

#include <QString>

// The encoded form of target when it is a valid http, https, ftp or mailto
// address, else an empty string.
QString kivSafeLinkTarget(const QString& target);

// The safe target of a HYPERLINK field instruction such as
// `HYPERLINK "http://example.com/" \o "tip"`; empty for other fields, local
// anchors (\l) and unsafe targets.
QString kivHyperlinkFieldTarget(const QString& instruction);
