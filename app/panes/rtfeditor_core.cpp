// The editor's start and end, its unit conversions, the editor widget with rich text on the
// clipboard and the pictures that pasted text names, and the queries that the document commands'
// states are made of.
#include "app/panes/rtfeditor.h"

#include "app/panes/rtfeditor_formats.h"
#include "app/panes/rtfeditor_rtf.h"
#include "platform/globalmem.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImageReader>
#include <QMimeData>
#include <QPaintDevice>
#include <QScreen>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QUrl>

#include <cstring>
#include <memory>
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

// The pictures that pasted text names by a local file are read once, as the editor opens files,
// and become part of the document as pictures of rich text are: no later drawing, printing or
// copying of the document reads the file again. A picture that cannot be read so (a FIFO, a
// device, a folder, a file larger than the editor opens, a file that holds no picture) is left
// out, and the text around it stays.
void takeInLocalPictures(QTextDocument* part, QTextDocument* doc)
{
    struct Picture {
        int position;
        int length;
        QTextImageFormat format;
    };
    std::vector<Picture> pictures;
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
        richedit::RtfItem item;
        item.kind = richedit::RtfItem::Picture;
        QImage image;
        if (RtfReadFile(path, &item.data))
            image = QImage::fromData(item.data);
        if (image.isNull()) {
            c.removeSelectedText();
            continue;
        }
        QBuffer in(&item.data);
        in.open(QIODevice::ReadOnly);
        item.type = QImageReader::imageFormat(&in);
        if (item.type != "png" && item.type != "jpeg") {
            item.data.clear();
            QBuffer out(&item.data);
            out.open(QIODevice::WriteOnly);
            image.save(&out, "PNG");
            item.type = "png";
        }
        c.setCharFormat(richedit::itemFormat(item, p->format, doc));
    }
}

// The editor widget: Qt's text edit that also carries rich text through the clipboard.
class RichEditWidget : public QTextEdit {
public:
    explicit RichEditWidget(QWidget* parent) : QTextEdit(parent) {}

    // Qt reads a local file that the text names (a picture, a style sheet) whole, whatever it
    // is: /dev/zero until memory runs out, a FIFO without a writer for ever. The editor reads it
    // as it opens files; a file it refuses gives nothing.
    QVariant loadResource(int type, const QUrl& name) override
    {
        const QString path = localFileOf(name);
        if (path.isNull())
            return QTextEdit::loadResource(type, name);
        QByteArray bytes;
        RtfReadFile(path, &bytes);
        return bytes;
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
        // through this editor (loadResource).
        QTextDocument part(this);
        if (!readRichText(source, &part)) {
            QTextEdit::insertFromMimeData(source);
            return;
        }
        takeInLocalPictures(&part, document());
        textCursor().insertFragment(QTextDocumentFragment(&part));
        ensureCursorVisible();
    }

private:
    // The rich text of the data in part as Qt's text edit chooses it: Markdown when it comes
    // first, else Qt's rich text or HTML when the editor takes rich text. FALSE for plain text
    // and for an editor that cannot be edited.
    bool readRichText(const QMimeData* source, QTextDocument* part) const
    {
        if (!(textInteractionFlags() & Qt::TextEditable))
            return false;
        const QStringList formats = source->formats();
        if (!formats.isEmpty() && formats.first() == QLatin1String("text/markdown")) {
            part->setMarkdown(QString::fromUtf8(source->data(QStringLiteral("text/markdown"))));
            return true;
        }
        if (!acceptRichText())
            return false;
        QString html;
        if (source->hasFormat(QStringLiteral("application/x-qrichtext")))
            html = QStringLiteral("<meta name=\"qrichtext\" content=\"1\" />") +
                   QString::fromUtf8(source->data(QStringLiteral("application/x-qrichtext")));
        else if (source->hasHtml())
            html = source->html();
        else
            return false;
        QTextCursor(part).insertFragment(QTextDocumentFragment::fromHtml(html, document()));
        return true;
    }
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
