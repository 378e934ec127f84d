// Rich text as the reader leaves it before it touches any document: paragraphs of formatted runs.
// Reading first into this form lets a damaged file fail without harming the open document.
#pragma once

#include "app/panes/rtfeditor.h"

#include <QString>

#include <memory>
#include <string>
#include <vector>

class QTextDocument;

namespace richedit {

// What stands in the text as one object character (U+FFFC) instead of letters.
struct RtfItem {
    enum Kind {
        Picture,     // a PNG or JPEG picture
        Group,       // a group the editor cannot show (an object, a picture of another kind),
                     // kept whole and written back as it was read
        FileObject,  // a file inserted as an object of the document
        Hidden,      // hidden text
    };
    Kind kind = Group;
    QByteArray data;  // Picture: the image file; Group: the group's rich text; FileObject: the file
    QByteArray type;  // Picture: "png" or "jpeg"
    QString text;     // FileObject: the file's name; Hidden: the hidden text
    int width = 0;    // Picture: the shown size in twips
    int height = 0;
    int uc = 1;       // Group: the characters a \uN skips where the group's text begins
};

struct RtfRun {
    QString text;       // one U+FFFC when item is set
    CHARFORMAT format;  // every CFM_ALL field valid
    std::shared_ptr<RtfItem> item;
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
// open them), that nest groups too deeply or whose binary data (\bin) runs past their end;
// content is then empty.
bool readRtf(const QByteArray& bytes, RtfContent& content, QString* error);
// Replaces the document's content by the paragraphs.
void buildDocument(const RtfContent& content, QTextDocument* doc);
// 8-bit text of a Windows code page (1252, 932, 936, 949, 950, 125x, 437, 850, 874, 10000 or
// 65001); a byte sequence that does not decode becomes U+FFFD.
QString decodeBytes(const std::string& bytes, int codePage);
// The object data of a file inserted as an object: an embedded "Package" object as rich text
// carries it (version 1 object header and the package's native data), and its reading back.
// The name is written in UTF-8; read back, a name that is no UTF-8 is taken in codePage (how
// other programs write it). FALSE for data that is no package.
QByteArray packageObjectData(const QString& name, const QByteArray& data);
bool readPackageObjectData(const QByteArray& bytes, int codePage, QString* name, QByteArray* data);
// Replaces the document's content by plain text (CR LF, CR and LF all end a paragraph), in the
// format of the document's first character.
void buildPlainDocument(const QString& text, QTextDocument* doc);

}  // namespace richedit
