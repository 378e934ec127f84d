// The editor's formats as Qt stores them. The exact twips values live in user properties of the
// formats so that they survive a round trip unchanged; the Qt properties beside them are only
// what the layout draws.
#pragma once

#include "app/panes/rtfeditor.h"

#include <QTextBlock>
#include <QImage>
#include <QTextCharFormat>

namespace richedit {

enum FormatProperty : int {
    kOffsetTwips = QTextFormat::UserProperty + 0x5201,  // int, baseline offset in twips
    kProtected = QTextFormat::UserProperty + 0x5202,    // bool
    kCharSet = QTextFormat::UserProperty + 0x5203,      // int
    kPitchFamily = QTextFormat::UserProperty + 0x5204,  // int
    kStartIndent = QTextFormat::UserProperty + 0x5211,  // int, twips (first line)
    kRightIndent = QTextFormat::UserProperty + 0x5212,  // int, twips
    kOffsetIndent = QTextFormat::UserProperty + 0x5213, // int, twips (later lines vs first)
    kTabStops = QTextFormat::UserProperty + 0x5214,     // QList<int>, twips
    kFaceKey = QTextFormat::UserProperty + 0x5205,      // QString, the face again (see below)
    kItemData = QTextFormat::UserProperty + 0x5221,     // QByteArray, an item's data
    kItemType = QTextFormat::UserProperty + 0x5222,     // QByteArray, a picture's type
    kItemText = QTextFormat::UserProperty + 0x5223,     // QString, an object's name, hidden text
    kItemStorage = QTextFormat::UserProperty + 0x5224,  // QString, an object's storage folder
    kItemSkipCount = QTextFormat::UserProperty + 0x5225,  // int, a kept group's \uc (see RtfItem)
};

// Object types of the items that stand in the text as U+FFFC (pictures are image formats).
enum ItemObjectType : int {
    kGroupObject = QTextFormat::UserObject + 0x52,   // a kept group, shown as a marker
    kFileObject = QTextFormat::UserObject + 0x53,    // an inserted file, shown as icon and name
    kHiddenObject = QTextFormat::UserObject + 0x54,  // hidden text, not shown
};

struct RtfItem;

// The format of an item's object character on top of base (pictures become resources of doc).
QTextCharFormat itemFormat(const RtfItem& item, const QTextCharFormat& base, QTextDocument* doc);
// The item of an object character's format; FALSE for a format that holds none.
bool itemOf(const QTextCharFormat& format, const QTextDocument* doc, RtfItem* item);
// Shows the editor's file objects and kept groups (icon and name) and its pictures in the
// document's layout.
void registerItemHandlers(QTextDocument* doc);
// Draws the document's pictures from pixmaps made once at the size they are shown at on each
// device (called by registerItemHandlers).
void registerPictureHandler(QTextDocument* doc);
// Draws an object's icon and name into a picture (what other programs show for it).
QImage objectIconImage(const QString& name);

// Twips <-> layout units of the document (the screen's logical pixels).
qreal twipsToLayout(int twips);
int layoutToTwips(qreal units);

// The whole character record of one format; the document's default font fills what the format
// leaves unset. Every CFM_ALL bit is valid in the result.
CHARFORMAT charRecordOf(const QTextCharFormat& format, const QTextDocument* doc);
// Whether two records hold the same format: the same fields valid, and equal. Records are never
// compared byte for byte: their padding is never set.
bool sameCharRecord(const CHARFORMAT& a, const CHARFORMAT& b);
// Writes the valid fields of rec into format (auto colour clears the foreground).
void applyCharRecord(const CHARFORMAT& rec, QTextCharFormat& format);
// The paragraph record of one block (numbering from its list); every PFM_ALL bit valid.
PARAFORMAT paraRecordOf(const QTextBlock& block);
// Writes the valid fields of rec except numbering into format.
void applyParaRecord(const PARAFORMAT& rec, QTextBlockFormat& format);
// Turns bullets on or off for the blocks between the two positions (inclusive).
void setBullets(QTextDocument* doc, int from, int to, bool on);

}  // namespace richedit
