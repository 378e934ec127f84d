// The editor's start and end, its unit conversions, the editor widget with rich text on the
// clipboard and the pictures that pasted text names, and the queries that the document commands'
// states are made of.
#include "app/panes/rtfeditor.h"

#include "app/panes/rtfeditor_formats.h"
#include "app/panes/rtfeditor_html.h"
#include "app/panes/rtfeditor_rtf.h"
#include "platform/globalmem.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImageReader>
#include <QMimeData>
#include <QPaintDevice>
#include <QPixmap>
#include <QScopeGuard>
#include <QScreen>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QUrl>

#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace {

bool g_formatsNamed = false;

struct ClipboardFormat {
    const char* name;
    const char* mime;
};
// The order is the order in which pasting prefers them.
constexpr ClipboardFormat kFormats[] = {
    {"Rich Text Format", "text/rtf"},
    {"RichEdit Text and Objects", "text/html"},
    {"Embedded Object", "application/x-qvs-embedded-object"},
};

// Rounded a * b / c as the system's MulDiv does (halves away from zero); -1 for c == 0.
int mulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    long long p = static_cast<long long>(a) * b;
    const bool negative = (p < 0) != (c < 0);
    p = p < 0 ? -p : p;
    const long long d = c < 0 ? -static_cast<long long>(c) : c;
    const long long q = (p + d / 2) / d;
    return int(negative ? -q : q);
}

int logicalDpi(QPaintDevice* dc, bool horizontal)
{
    int dpi = 96;
    if (dc) {
        dpi = horizontal ? dc->logicalDpiX() : dc->logicalDpiY();
    } else if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) &&
               QGuiApplication::primaryScreen()) {
        const QScreen* s = QGuiApplication::primaryScreen();
        dpi = qRound(horizontal ? s->logicalDotsPerInchX() : s->logicalDotsPerInchY());
    }
    return dpi >= 1 ? dpi : 1;
}

// The local file that Qt's text classes would read for a resource name: a file: URL, or a name
// without a scheme (a path; relative ones from the working folder). A null string for names that
// no file stands behind: data: URLs, the program's own resources (qrc: and ":/"), other schemes.
QString localFileOf(const QUrl& name)
{
    if (name.isLocalFile())
        return name.toLocalFile();
    if (!name.scheme().isEmpty())
        return {};
    const QString path = name.path(QUrl::FullyDecoded);
    return path.isEmpty() || path.startsWith(QLatin1String(":/")) ? QString() : path;
}

// The local files that one paste reads, held for the length of the paste. Each file is read once,
// whatever names lead to it (links, other paths, the query strings and fragments of its URL), and
// all of them together within the editor's file limit: a page that names one large file under
// many names, or many large files, costs no more than one file the editor opens. A file past the
// limit is left out as an unreadable one is.
class PasteFiles {
public:
    // A file's picture, decoded once for all its names.
    struct Picture {
        QImage image;
        QPixmap pixmap;      // the image as Qt draws it, made when first asked for
        QByteArray data;     // the file as the document keeps it: PNG or JPEG
        QByteArray type;     // "png" or "jpeg"
        QTextCharFormat own; // the picture's own format in the editor's document, once made
    };

    // The file's bytes; empty when it cannot be read.
    QByteArray bytes(const QString& path)
    {
        QByteArray out;
        RtfReadFileOnce(path, &m_reads, &out);
        return out;
    }

    // The file's picture; nullptr when the file cannot be read or holds no picture.
    Picture* picture(const QString& path)
    {
        QByteArray data;
        RtfFileId id;
        if (!RtfReadFileOnce(path, &m_reads, &data, &id))
            return nullptr;
        const auto known = m_pictures.find(id);
        if (known != m_pictures.end())
            return known->second ? &*known->second : nullptr;
        std::optional<Picture>& made = m_pictures[id];
        QImage image = QImage::fromData(data);
        if (image.isNull())
            return nullptr;
        made.emplace();
        made->image = std::move(image);
        QBuffer in(&data);
        in.open(QIODevice::ReadOnly);
        made->type = QImageReader::imageFormat(&in);
        made->data = std::move(data);
        if (made->type != "png" && made->type != "jpeg") {
            made->data.clear();
            QBuffer out(&made->data);
            out.open(QIODevice::WriteOnly);
            made->image.save(&out, "PNG");
            made->type = "png";
        }
        return &*made;
    }

    // A style sheet's text, the first time its file is named as one: from then on its rules are
    // in the paste, and reading them again would only cost (Qt reads a sheet of 16 MiB in some
    // seconds and 700 MB).
    QByteArray styleSheet(const QString& path)
    {
        QByteArray out;
        RtfFileId id;
        if (!RtfReadFileOnce(path, &m_reads, &out, &id) || !m_sheets.insert(id).second)
            return {};
        return out;
    }

private:
    RtfFileReads m_reads;
    std::map<RtfFileId, std::optional<Picture>> m_pictures;  // empty: the file holds no picture
    std::set<RtfFileId> m_sheets;                            // files given as style sheets
};

// The pictures that pasted text names by a local file are read as the editor opens files, and
// become part of the document as pictures of rich text are: no later drawing, printing or
// copying of the document reads the file again. A picture that cannot be read so (a FIFO, a
// device, a folder, a file larger than the editor opens, a file that holds no picture) is left
// out, and the text around it stays.
void takeInLocalPictures(QTextDocument* part, QTextDocument* doc, PasteFiles& files)
{
    struct Placed {
        int position;
        int length;
        QTextImageFormat format;
    };
    std::vector<Placed> pictures;
    for (QTextBlock block = part->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (f.isValid() && f.charFormat().isImageFormat())
                pictures.push_back({f.position(), f.length(), f.charFormat().toImageFormat()});
        }
    }
    // From the end, so that leaving a picture out moves none of those still to come.
    for (auto p = pictures.rbegin(); p != pictures.rend(); ++p) {
        const QString path = localFileOf(QUrl(p->format.name()));
        if (path.isNull())
            continue;
        QTextCursor c(part);
        c.setPosition(p->position);
        c.setPosition(p->position + p->length, QTextCursor::KeepAnchor);
        PasteFiles::Picture* picture = files.picture(path);
        if (!picture) {
            c.removeSelectedText();
            continue;
        }
        if (!picture->own.isImageFormat()) {
            richedit::RtfItem item;
            item.kind = richedit::RtfItem::Picture;
            item.data = picture->data;
            item.type = picture->type;
            picture->own = richedit::itemFormat(item, QTextCharFormat(), nullptr);
            // The document shows the picture as decoded here: made from the item's bytes, it
            // would be decoded once more.
            const QUrl name(picture->own.toImageFormat().name());
            if (!doc->resource(QTextDocument::ImageResource, name).isValid())
                doc->addResource(QTextDocument::ImageResource, name, picture->image);
        }
        // The place's own format (its size, its font) under the picture's.
        QTextCharFormat format = p->format;
        format.merge(picture->own);
        c.setCharFormat(format);
    }
}

// The editor widget: Qt's text edit that also carries rich text through the clipboard.
class RichEditWidget : public QTextEdit {
public:
    explicit RichEditWidget(QWidget* parent) : QTextEdit(parent) {}

    // Qt reads a local file that the text names (a picture, a style sheet) whole, whatever it
    // is: /dev/zero until memory runs out, a FIFO without a writer for ever. The editor reads it
    // as it opens files, during a paste once for all the names of the file; a file it refuses
    // gives nothing.
    QVariant loadResource(int type, const QUrl& name) override
    {
        const QString path = localFileOf(name);
        if (path.isNull())
            return QTextEdit::loadResource(type, name);
        if (!m_paste) {
            QByteArray bytes;
            RtfReadFile(path, &bytes);
            return bytes;
        }
        switch (type) {
        case QTextDocument::ImageResource: {
            PasteFiles::Picture* picture = m_paste->picture(path);
            if (!picture)
                return QByteArray();
            // One pixmap for all the names: Qt would make one of the image for each.
            if (picture->pixmap.isNull())
                picture->pixmap = QPixmap::fromImage(picture->image);
            return picture->pixmap;
        }
        case QTextDocument::StyleSheetResource:
            return m_paste->styleSheet(path);
        default:
            return m_paste->bytes(path);
        }
    }

protected:
    QMimeData* createMimeDataFromSelection() const override
    {
        // Qt's own selection data lists a fixed set of formats, so its data is copied into
        // plain mime data that can carry rich text beside it.
        std::unique_ptr<QMimeData> own(QTextEdit::createMimeDataFromSelection());
        auto* data = new QMimeData;
        for (const QString& format : own->formats())
            data->setData(format, own->data(format));
        QTextDocument part;
        QTextCursor(&part).insertFragment(textCursor().selection());
        data->setData(QStringLiteral("text/rtf"), RtfGenerate(&part));
        return data;
    }

    bool canInsertFromMimeData(const QMimeData* source) const override
    {
        return source->hasFormat(QStringLiteral("text/rtf")) ||
               QTextEdit::canInsertFromMimeData(source);
    }

    void insertFromMimeData(const QMimeData* source) override
    {
        if (source->hasFormat(QStringLiteral("text/rtf"))) {
            QTextDocument part;
            if (RtfParse(source->data(QStringLiteral("text/rtf")), &part, nullptr)) {
                textCursor().insertFragment(QTextDocumentFragment(&part));
                ensureCursorVisible();
                return;
            }
        }
        // Other rich text is read as Qt reads it, into a document of its own first, whose
        // pictures are taken in before the text joins the editor's document. Its resources load
        // through this editor (loadResource), from the files of this paste.
        PasteFiles files;
        m_paste = &files;
        const auto pasted = qScopeGuard([this] { m_paste = nullptr; });
        QTextDocument part(this);
        QString plain;
        switch (readRichText(source, &part, &plain)) {
        case Rich::None:
            QTextEdit::insertFromMimeData(source);
            return;
        case Rich::TooLarge:
            textCursor().insertText(plain);
            break;
        case Rich::Read:
            takeInLocalPictures(&part, document(), files);
            textCursor().insertFragment(QTextDocumentFragment(&part));
            break;
        }
        ensureCursorVisible();
    }

private:
    enum class Rich {
        None,      // plain text, or an editor that takes none
        Read,      // read into the part
        TooLarge,  // nests too deep or weighs too much for the editor: its plain text instead
    };

    // The rich text of the data in part as Qt's text edit chooses it: Markdown when it comes
    // first, else Qt's rich text or HTML when the editor takes rich text. Rich text that Qt cannot
    // read safely or lay out in a few seconds is not read; *plain is then its plain text: the
    // data's own when it has some, else the Markdown as it is or the text of the HTML.
    Rich readRichText(const QMimeData* source, QTextDocument* part, QString* plain) const
    {
        if (!(textInteractionFlags() & Qt::TextEditable))
            return Rich::None;
        const QStringList formats = source->formats();
        if (!formats.isEmpty() && formats.first() == QLatin1String("text/markdown")) {
            const QString markdown =
                QString::fromUtf8(source->data(QStringLiteral("text/markdown")));
            if (!richedit::htmlFitsEditor(markdown)) {
                *plain = source->hasText() ? source->text() : markdown;
                return Rich::TooLarge;
            }
            part->setMarkdown(markdown);
            return Rich::Read;
        }
        if (!acceptRichText())
            return Rich::None;
        QString html;
        if (source->hasFormat(QStringLiteral("application/x-qrichtext")))
            html = QStringLiteral("<meta name=\"qrichtext\" content=\"1\" />") +
                   QString::fromUtf8(source->data(QStringLiteral("application/x-qrichtext")));
        else if (source->hasHtml())
            html = source->html();
        else
            return Rich::None;
        if (!richedit::htmlFitsEditor(html)) {
            *plain = source->hasText() ? source->text() : richedit::plainTextOfHtml(html);
            return Rich::TooLarge;
        }
        QTextCursor(part).insertFragment(QTextDocumentFragment::fromHtml(html, document()));
        return Rich::Read;
    }

    PasteFiles* m_paste = nullptr;  // the files of the paste under way, set by insertFromMimeData
};

}  // namespace

int TwipsToPixels(QPaintDevice* dc, int twips, BOOL horizontal)
{
    return mulDiv(twips, logicalDpi(dc, horizontal), 1440);
}

int PixelsToTwips(QPaintDevice* dc, int pixels, BOOL horizontal)
{
    return mulDiv(pixels, 1440, logicalDpi(dc, horizontal));
}

int PointsToPixels(QPaintDevice* dc, int points)
{
    return mulDiv(points, logicalDpi(dc, false), 72);
}

int PixelsToPoints(QPaintDevice* dc, int pixels)
{
    return mulDiv(pixels, 72, logicalDpi(dc, false));
}

int TwipsToPoints(QPaintDevice* dc, int twips)
{
    return PixelsToPoints(dc, TwipsToPixels(dc, twips, FALSE));
}

int PointsToTwips(QPaintDevice* dc, int points)
{
    return PixelsToTwips(dc, PointsToPixels(dc, points), FALSE);
}

BOOL RtfEditorInit()
{
    g_formatsNamed = true;
    return TRUE;
}

void RtfEditorTerm()
{
    g_formatsNamed = false;
}

QString RtfClipboardFormat(const QString& name)
{
    if (!g_formatsNamed)
        return {};
    for (const ClipboardFormat& f : kFormats) {
        if (name == QLatin1String(f.name))
            return QString::fromLatin1(f.mime);
    }
    return {};
}

QTextEdit* RtfCreateEditor(QWidget* parent)
{
    QTextEdit* edit = new RichEditWidget(parent);
    edit->setAcceptRichText(true);
    edit->setTabChangesFocus(false);
    richedit::registerItemHandlers(edit->document());
    RtfResetFormat(edit);
    return edit;
}

BOOL RtfHasSelection(QTextEdit* edit, CHARRANGE* range)
{
    if (!edit) {
        if (range)
            *range = {};
        return FALSE;
    }
    const QTextCursor c = edit->textCursor();
    if (range)
        *range = {LONG(c.selectionStart()), LONG(c.selectionEnd())};
    return c.selectionStart() != c.selectionEnd();
}

LONG RtfGetTextLength(QTextEdit* edit)
{
    if (!edit)
        return 0;
    // The document's last paragraph mark is not text.
    return std::max(0, edit->document()->characterCount() - 1);
}

HGLOBAL RtfGetText(QTextEdit* edit, char16_t** text)
{
    if (text)
        *text = nullptr;
    if (!edit || !text)
        return nullptr;
    const LONG length = RtfGetTextLength(edit);
    HGLOBAL h = platform::globalAlloc(platform::GMEM_MOVEABLE | platform::GMEM_ZEROINIT,
                                      (size_t(length) + 1) * sizeof(char16_t));
    if (!h)
        return nullptr;
    auto* p = static_cast<char16_t*>(platform::globalLock(h));
    if (!p) {
        platform::globalFree(h);
        return nullptr;
    }
    // Positions stay those of the editor: paragraph marks read as CR, line breaks as VT.
    const QString raw = edit->document()->toRawText();
    const LONG n = std::min<LONG>(length, LONG(raw.size()));
    for (LONG i = 0; i < n; ++i) {
        const char16_t c = raw.at(i).unicode();
        p[i] = c == 0x2029 ? u'\r' : c == 0x2028 ? u'\v' : c;
    }
    p[n] = 0;
    *text = p;
    return h;
}

void FreeGlobalPointer(void* p)
{
    if (!p)
        return;
    HGLOBAL h = platform::globalHandle(p);
    if (!h)
        return;
    while (platform::globalUnlock(h)) {
    }
    platform::globalFree(h);
}

BOOL RtfCanPaste(QTextEdit* edit)
{
    return edit && !edit->isReadOnly() && edit->canPaste();
}

UINT RtfGetPasteFormat(QTextEdit* edit)
{
    if (!RtfCanPaste(edit))
        return 0;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data)
        return 0;
    UINT n = 1;
    for (const ClipboardFormat& f : kFormats) {
        if (data->hasFormat(QString::fromLatin1(f.mime)))
            return n;
        ++n;
    }
    return 0;
}

UINT RtfChoosePasteFormat(QTextEdit*)
{
    return 0;
}

BOOL RtfIsReadOnly(QTextEdit* edit)
{
    return edit && edit->isReadOnly();
}

BOOL RtfIsModified(QTextEdit* edit)
{
    return edit && edit->document()->isModified();
}

void RtfSetModified(QTextEdit* edit, BOOL modified)
{
    if (edit)
        edit->document()->setModified(modified);
}

UINT RtfGetCommandState(QTextEdit* edit, UINT id)
{
    if (!edit)
        return 1;
    switch (id) {
    case 443: case 444: case 445: case 446: case 457: case 460: case 461: case 462:
    case 510: case 511: case 534: case 551: case 552: case 553: case 554: case 555: case 681:
        return 0;
    case 451:
        return edit->document()->isUndoAvailable() ? 0 : 1;
    case 452: case 453: case 456:
        return edit->textCursor().hasSelection() ? 0 : 1;
    case 454:
        return RtfCanPaste(edit) ? 0 : 1;
    case 455:
        return RtfGetPasteFormat(edit) ? 0 : 1;
    case 463: case 464: case 504: case 505: case 530: case 531: case 532: case 533: case 680:
    case 682:
        return edit->isReadOnly() ? 1 : 0;
    case 535: case 536: case 537: case 538: case 539: case 540: {
        static constexpr struct {
            DWORD mask;
            LONG effect;
        } kEffects[] = {{CFM_BOLD, CFE_BOLD},           {CFM_ITALIC, CFE_ITALIC},
                        {CFM_UNDERLINE, CFE_UNDERLINE}, {CFM_STRIKEOUT, CFE_STRIKEOUT},
                        {CFM_OFFSET, -1},               {CFM_OFFSET, 1}};
        CHARFORMAT cf;
        RtfGetSelCharFormat(edit, &cf);
        const auto& e = kEffects[id - 535];
        return RtfGetEffectState(edit, &cf, e.mask, e.effect) == 0 ? 8 : 0;
    }
    default:
        return 1;
    }
}
