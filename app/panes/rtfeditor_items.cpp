// The items that stand in the document as one object character: pictures (image formats with
// their file kept beside), files inserted as objects, groups kept whole, hidden text. Also the
// object data of an inserted file as rich text carries it (an embedded "Package" object).
#include "app/panes/rtfeditor_formats.h"
#include "app/panes/rtfeditor_rtf.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QBuffer>
#include <QCryptographicHash>
#include <QFontMetrics>
#include <QIcon>
#include <QMimeDatabase>
#include <QPainter>
#include <QStyle>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>

#include <algorithm>
#include <cstring>

namespace richedit {

namespace {

// Turns items read from rich text into the format of one object character, and back. Pictures
// become image formats whose image is a document resource named after a hash of its bytes; other
// items keep their data and text in user properties under an object type. ObjectHandler,
// registered on the document's layout, sizes and draws file objects and kept groups as an icon
// above a name, and objectIconImage draws the same into an image. packageObjectData and
// readPackageObjectData write and read an embedded package record in little-endian order, the
// writer through putU16 and putU32 and the reader through Cursor.
constexpr int kIconSize = 32;

// Only a file object that has a name shows it; kept groups and nameless files show "Object".
QString shownName(const QTextFormat& f)
{
    const QString name = f.stringProperty(kItemText);
    if (f.objectType() == kFileObject && !name.isEmpty())
        return name;
    return QStringLiteral("Object");
}

QIcon iconFor(const QString& name)
{
    // The icon is chosen by the name's extension alone, so the file is never read; the theme's
    // specific icon is tried first, then its generic one.
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    QIcon icon = QIcon::fromTheme(mime.iconName(), QIcon::fromTheme(mime.genericIconName()));
    // The style's file icon is used only when a QApplication runs, since QApplication::style needs
    // one; otherwise the icon may stay null.
    if (icon.isNull() && qobject_cast<QApplication*>(QCoreApplication::instance()))
        icon = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
    return icon;
}

QSizeF objectSize(const QFont& font, const QString& name)
{
    const QFontMetrics fm(font);
    // The width is the wider of icon and name plus 8, and the height is icon, one text line and 4:
    // a name 50 wide in a font 16 high gives 58 by 52.
    return QSizeF(std::max(kIconSize, fm.horizontalAdvance(name)) + 8, kIconSize + fm.height() + 4);
}

void drawObject(QPainter* p, const QRectF& rect, const QFont& font, const QString& name)
{
    // Saving and restoring keeps the painter's font and pen as the layout left them for what it
    // draws next.
    p->save();
    p->setFont(font);
    const QIcon icon = iconFor(name);
    // The icon is centred across the box 2 below its top, and the name is drawn 2 below the icon.
    const QRectF iconRect(rect.center().x() - kIconSize / 2.0, rect.top() + 2, kIconSize, kIconSize);
    if (!icon.isNull()) {
        icon.paint(p, iconRect.toRect());
    } else {
        // Without an icon, a grey box inset 4 on each side stands in its place.
        p->setPen(QPen(Qt::darkGray, 1));
        p->drawRect(iconRect.adjusted(4, 0, -4, -1));
    }
    p->setPen(Qt::black);
    p->drawText(QRectF(rect.left(), iconRect.bottom() + 2, rect.width(), rect.bottom() - iconRect.bottom()),
                Qt::AlignHCenter | Qt::AlignTop, name);
    p->restore();
}

// Draws file objects and kept groups; hidden text has no handler and takes no room.
class ObjectHandler : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    using QObject::QObject;
    QSizeF intrinsicSize(QTextDocument*, int, const QTextFormat& format) override
    {
        // The size follows the object character's own font, so the box grows with the text around
        // it.
        return objectSize(format.toCharFormat().font(), shownName(format));
    }
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument*, int,
                    const QTextFormat& format) override
    {
        richedit::drawObject(painter, rect, format.toCharFormat().font(), shownName(format));
    }
};

void putU16(QByteArray& out, uint16_t v)
{
    // The low byte comes first, as the package record is little-endian.
    out.append(char(v & 0xFF));
    out.append(char(v >> 8));
}

void putU32(QByteArray& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
}

// Little-endian reads that never pass the end.
struct Cursor {
    // A reference: the Cursor must not outlive the array it reads.
    const QByteArray& in;
    qsizetype pos = 0;
    bool ok = true;
    uint32_t u(int bytes)
    {
        // Once a read fails, ok stays false and every later read gives 0 or empty, so a caller
        // checks ok once after a run of reads.
        if (!ok || pos + bytes > in.size()) {
            ok = false;
            return 0;
        }
        uint32_t v = 0;
        for (int i = 0; i < bytes; ++i)
            v |= uint32_t(uint8_t(in[pos + i])) << (8 * i);
        pos += bytes;
        return v;
    }
    QByteArray take(qsizetype n)
    {
        if (!ok || n < 0 || pos + n > in.size()) {
            ok = false;
            return {};
        }
        const QByteArray b = in.mid(pos, n);
        pos += n;
        return b;
    }
    QByteArray zeroTerminated()
    {
        // A string with no terminating zero fails the cursor.
        const qsizetype end = ok ? in.indexOf('\0', pos) : -1;
        if (end < 0) {
            ok = false;
            return {};
        }
        const QByteArray b = in.mid(pos, end - pos);
        pos = end + 1;
        return b;
    }
};

// A name of a package: the editor writes UTF-8, other programs the document's code page.
QString packageText(const QByteArray& bytes, int codePage)
{
    // Bytes that are no UTF-8 do not come back from it unchanged.
    const QString utf8 = QString::fromUtf8(bytes);
    if (utf8.toUtf8() == bytes)
        return utf8;
    return decodeBytes(bytes.toStdString(), codePage);
}

}  // namespace

QTextCharFormat itemFormat(const RtfItem& item, const QTextCharFormat& base, QTextDocument* doc)
{
    if (item.kind == RtfItem::Picture) {
        QTextImageFormat f;
        f.merge(base);
        // Pictures with the same bytes share one resource name, and the image is decoded and added
        // only when that name has none yet.
        const QString name =
            QStringLiteral("rtfpict:") +
            QString::fromLatin1(QCryptographicHash::hash(item.data, QCryptographicHash::Sha1).toHex());
        if (doc && !doc->resource(QTextDocument::ImageResource, QUrl(name)).isValid())
            doc->addResource(QTextDocument::ImageResource, QUrl(name),
                             QImage::fromData(item.data));
        f.setName(name);
        // A size is set only when positive; otherwise the layout falls back to the image's own
        // size.
        if (item.width > 0)
            f.setWidth(twipsToLayout(item.width));
        if (item.height > 0)
            f.setHeight(twipsToLayout(item.height));
        // The original bytes and type travel with the format so they can be written back as they
        // came in.
        f.setProperty(kItemData, item.data);
        f.setProperty(kItemType, item.type);
        return f;
    }
    QTextCharFormat f = base;
    switch (item.kind) {
    case RtfItem::FileObject: f.setObjectType(kFileObject); break;
    case RtfItem::Hidden: f.setObjectType(kHiddenObject); break;
    default: f.setObjectType(kGroupObject); break;
    }
    f.setProperty(kItemData, item.data);
    f.setProperty(kItemText, item.text);
    // The skip count is stored only when it differs from 1; without it, itemOf leaves uc at
    // RtfItem's default.
    if (item.kind == RtfItem::Group && item.uc != 1)
        f.setProperty(kItemSkipCount, item.uc);
    return f;
}

bool itemOf(const QTextCharFormat& f, const QTextDocument* doc, RtfItem* item)
{
    RtfItem out;
    if (f.isImageFormat()) {
        const QTextImageFormat image = f.toImageFormat();
        out.kind = RtfItem::Picture;
        out.data = image.property(kItemData).toByteArray();
        out.type = image.property(kItemType).toByteArray();
        QImage shown;
        if (doc) {
            const QVariant v = doc->resource(QTextDocument::ImageResource, QUrl(image.name()));
            shown = v.value<QImage>();
            if (shown.isNull())
                shown = v.value<QPixmap>().toImage();
        }
        if (out.data.isEmpty()) {
            // A picture that came in another way (pasted): written as PNG.
            if (shown.isNull())
                return false;
            // The buffer writes straight into out.data.
            QBuffer buffer(&out.data);
            buffer.open(QIODevice::WriteOnly);
            shown.save(&buffer, "PNG");
            out.type = "png";
        }
        // The format's size wins, then the shown image's pixels, then 0: a 96 pixel wide image
        // with no width set gives layoutToTwips(96).
        out.width = image.width() > 0 ? layoutToTwips(image.width())
                                      : (shown.isNull() ? 0 : layoutToTwips(shown.width()));
        out.height = image.height() > 0 ? layoutToTwips(image.height())
                                        : (shown.isNull() ? 0 : layoutToTwips(shown.height()));
    } else {
        switch (f.objectType()) {
        case kGroupObject: out.kind = RtfItem::Group; break;
        case kFileObject: out.kind = RtfItem::FileObject; break;
        case kHiddenObject: out.kind = RtfItem::Hidden; break;
        default: return false;
        }
        out.data = f.property(kItemData).toByteArray();
        out.text = f.stringProperty(kItemText);
        if (f.hasProperty(kItemSkipCount))
            out.uc = f.intProperty(kItemSkipCount);
    }
    // item may be null when the caller only asks whether the format holds an item.
    if (item)
        *item = std::move(out);
    return true;
}

void registerItemHandlers(QTextDocument* doc)
{
    if (!doc || !doc->documentLayout())
        return;
    registerPictureHandler(doc);
    QAbstractTextDocumentLayout* layout = doc->documentLayout();
    // File objects and groups are registered together, so a handler for file objects means both
    // are done and repeated calls add nothing.
    if (layout->handlerForObject(kFileObject))
        return;
    // The handler is a child of the layout and goes with it.
    auto* handler = new ObjectHandler(layout);
    layout->registerHandler(kFileObject, handler);
    layout->registerHandler(kGroupObject, handler);
}

QImage objectIconImage(const QString& name)
{
    // Painting text needs a GUI application; without one the image is null.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return {};
    const QFont font;
    const QSize size = objectSize(font, name).toSize();
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    drawObject(&p, QRectF(QPointF(0, 0), size), font, name);
    p.end();
    return image;
}

QByteArray packageObjectData(const QString& name, const QByteArray& data)
{
    const QByteArray label = name.toUtf8();
    QByteArray native;
    // The name is written three times, as label, source and temporary path, each ending in a zero;
    // the path carries a length that counts its zero, followed by the file's length and bytes.
    putU16(native, 2);
    native += label + '\0';  // the label
    native += label + '\0';  // where the file came from: only its name is told
    putU16(native, 0);
    putU16(native, 3);
    putU32(native, uint32_t(label.size() + 1));
    native += label + '\0';
    putU32(native, uint32_t(data.size()));
    native += data;

    QByteArray out;
    // The header carries a class name "Package" whose length of 8 counts its zero, an empty topic
    // and item, then the length of the native part.
    putU32(out, 0x00000501);  // version
    putU32(out, 2);           // embedded
    putU32(out, 8);
    out += QByteArray("Package", 8);
    putU32(out, 0);  // topic
    putU32(out, 0);  // item
    putU32(out, uint32_t(native.size()));
    out += native;
    return out;
}

bool readPackageObjectData(const QByteArray& bytes, int codePage, QString* name, QByteArray* data)
{
    Cursor c{bytes};
    // The version is read past without being checked.
    c.u(4);
    if (c.u(4) != 2)
        return false;
    const uint32_t classLength = c.u(4);
    // The class length is capped before its bytes are taken, and the name is compared with its
    // zero included.
    if (classLength > 256 || c.take(classLength) != QByteArray("Package", 8))
        return false;
    // Topic and item are skipped by the lengths before them.
    c.take(c.u(4));  // topic
    c.take(c.u(4));  // item
    const uint32_t nativeSize = c.u(4);
    const QByteArray native = c.take(nativeSize);
    // Any short read fails the whole record, so a truncated header yields no name and no data.
    if (!c.ok)
        return false;
    Cursor n{native};
    // The fields between the two strings and the temporary path are read past unchecked; only
    // their lengths must fit.
    n.u(2);
    const QByteArray label = n.zeroTerminated();
    const QByteArray source = n.zeroTerminated();
    n.u(2);
    n.u(2);
    n.take(n.u(4));  // the temporary path
    const QByteArray content = n.take(n.u(4));
    if (!n.ok)
        return false;
    // The label is preferred; an empty one falls back to the source path.
    QString shown = packageText(label.isEmpty() ? source : label, codePage);
    // Only the last part of a path names the file.
    shown = shown.mid(std::max(shown.lastIndexOf(QLatin1Char('/')), shown.lastIndexOf(QLatin1Char('\\'))) + 1);
    if (name)
        *name = shown;
    if (data)
        *data = content;
    return true;
}

}  // namespace richedit

#include "rtfeditor_items.moc"
