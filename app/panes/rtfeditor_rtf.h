// Rich text as the reader leaves it before it touches any document: paragraphs of formatted runs.
// Reading first into this form lets a damaged file fail without harming the open document.
#pragma once

#include "app/panes/rtfeditor.h"

#include <QString>

#include <string>
#include <vector>

class QTextDocument;

namespace richedit {

struct RtfRun {
    QString text;
    CHARFORMAT format;  // every CFM_ALL field valid
};

struct RtfParagraph {
    PARAFORMAT format;  // every PFM_ALL field valid
    CHARFORMAT markFormat;  // the format of the paragraph mark (keeps an empty line's height)
    std::vector<RtfRun> runs;
};

struct RtfContent {
    std::vector<RtfParagraph> paragraphs;
};

// Reads rich text. FALSE with *error (when given) for bytes that are not rich text ("{\rtf" must
// open them) or that nest groups too deeply; content is then empty.
bool readRtf(const QByteArray& bytes, RtfContent& content, QString* error);
// Replaces the document's content by the paragraphs.
void buildDocument(const RtfContent& content, QTextDocument* doc);
// 8-bit text of a Windows code page (1252, 932, 936, 949, 950, 125x, 437, 850, 874, 10000 or
// 65001); a byte sequence that does not decode becomes U+FFFD.
QString decodeBytes(const std::string& bytes, int codePage);
// Replaces the document's content by plain text (CR LF, CR and LF all end a paragraph), in the
// format of the document's first character.
void buildPlainDocument(const QString& text, QTextDocument* doc);

}  // namespace richedit
