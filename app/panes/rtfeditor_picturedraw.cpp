// Drawing the document's pictures. Qt's own image handler makes a pixmap of the picture's full
// size at every repaint, which for a picture with an alpha channel means converting every pixel
// (some 170 ms for 4000 x 3000) however small the picture is shown. Here a picture is drawn from
// a pixmap of the size it covers on the device, made once and kept with the document's layout.
#include "app/panes/rtfeditor_formats.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <list>

namespace richedit {

namespace {

// Bytes of pixmaps that one document keeps at most: some screens full of pictures at twice the
// screen's scale. The ones drawn least recently go first.
constexpr qint64 kKeptBytes = qint64(128) << 20;

// What Qt shows for a picture whose resource is missing, read once.
const QImage& missingPicture()
{
    static const QImage image(
        QStringLiteral(":/qt-project.org/styles/commonstyle/images/file-16.png"));
    return image;
}

bool onGuiThread()
{
    return QCoreApplication::instance() &&
           QCoreApplication::instance()->thread() == QThread::currentThread();
}

// Resource names as Qt's text classes take them: a program resource path becomes a qrc: URL.
QUrl urlOf(QString name)
{
    if (name.startsWith(QLatin1String(":/")))
        name.prepend(QLatin1String("qrc"));
    return QUrl(name);
}

// A picture's resource as the document holds it. Only its identity and size are read at first:
// the pixels are needed only when a pixmap is made.
class Source {
public:
    Source(QTextDocument* doc, const QString& name)
    {
        const QVariant v = doc->resource(QTextDocument::ImageResource, urlOf(name));
        switch (v.userType()) {
        case QMetaType::QImage:
            m_image = v.value<QImage>();
            m_key = m_image.cacheKey();
            m_pixels = m_image.size();
            m_size = m_image.deviceIndependentSize();
            break;
        case QMetaType::QPixmap:
            m_pixmap = v.value<QPixmap>();
            m_key = m_pixmap.cacheKey();
            m_pixels = m_pixmap.size();
            m_size = m_pixmap.deviceIndependentSize();
            break;
        case QMetaType::QByteArray: {
            m_bytes = v.toByteArray();
            m_key = qint64(qHash(m_bytes));
            QBuffer buffer(&m_bytes);
            buffer.open(QIODevice::ReadOnly);
            m_pixels = QImageReader(&buffer).size();
            if (!m_pixels.isValid()) {
                // A format whose header does not tell the size.
                m_image = QImage::fromData(m_bytes);
                m_pixels = m_image.size();
            }
            m_size = m_pixels;
            break;
        }
        default:
            break;
        }
        if (m_pixels.isEmpty()) {
            *this = Source();
            m_image = missingPicture();
            m_key = m_image.cacheKey();
            m_pixels = m_image.size();
            m_size = m_image.deviceIndependentSize();
        }
    }

    bool isNull() const { return m_pixels.isEmpty(); }
    qint64 key() const { return m_key; }
    QSize pixels() const { return m_pixels; }
    QSizeF size() const { return m_size; }  // in the layout's units, as Qt sizes the picture

    // The picture at the size in pixels (its own size or smaller).
    QPixmap pixmap(const QSize& size) const
    {
        if (!m_pixmap.isNull() && size == m_pixels)
            return m_pixmap;
        QImage image = m_image;
        if (!m_pixmap.isNull())
            image = m_pixmap.toImage();
        else if (image.isNull() && !m_bytes.isEmpty())
            image = QImage::fromData(m_bytes);
        if (image.isNull())
            return {};
        if (size != image.size())
            image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        return QPixmap::fromImage(std::move(image));
    }

private:
    Source() = default;

    QImage m_image;
    QPixmap m_pixmap;
    QByteArray m_bytes;
    qint64 m_key = 0;
    QSize m_pixels;
    QSizeF m_size;
};

// The size of a picture in the document: the format's width and height, the picture's own size
// for what the format leaves out (keeping its aspect when one of them is given), scaled to the
// resolution of the device the layout is made for.
QSizeF shownSize(QTextDocument* doc, const QTextImageFormat& format)
{
    const bool hasWidth = format.hasProperty(QTextFormat::ImageWidth);
    const bool hasHeight = format.hasProperty(QTextFormat::ImageHeight);
    const int width = qRound(format.width());
    const int height = qRound(format.height());
    QSize size(width, height);
    const QPaintDevice* device = doc->documentLayout()->paintDevice();
    if (!hasWidth || !hasHeight || device) {
        const Source source(doc, format.name());
        const QSizeF own = source.size();
        if (!hasWidth) {
            size.setWidth(!hasHeight ? int(own.width())
                          : own.isEmpty() ? 0 : qRound(height * (own.width() / own.height())));
        }
        if (!hasHeight) {
            size.setHeight(!hasWidth ? int(own.height())
                           : own.isEmpty() ? 0 : qRound(width * (own.height() / own.width())));
        }
        // Whole units, as Qt's handler gives them.
        if (device && !source.isNull())
            return QSizeF(size * (qreal(device->logicalDpiY()) / 96.0));
    }
    return QSizeF(size);
}

// Draws the document's pictures from pixmaps of their size on the device, kept per document.
class PictureHandler : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    PictureHandler(QAbstractTextDocumentLayout* layout, QTextObjectInterface* qtHandler)
        : QObject(layout),
          m_qtHandler(qtHandler),
          m_qtHandlerObject(dynamic_cast<QObject*>(qtHandler))
    {
        // A document emptied (cleared before a file is read into it) has let its pictures go.
        if (QTextDocument* doc = layout->document()) {
            connect(doc, &QTextDocument::contentsChange, this, [this, doc] {
                if (doc->isEmpty())
                    forgetAll();
            });
        }
    }

    QSizeF intrinsicSize(QTextDocument* doc, int position, const QTextFormat& format) override
    {
        // QPixmap belongs to the GUI thread; elsewhere Qt's handler draws from images.
        if (!onGuiThread())
            return qtHandler() ? qtHandler()->intrinsicSize(doc, position, format) : QSizeF();
        return shownSize(doc, format.toImageFormat());
    }

    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* doc, int position,
                    const QTextFormat& format) override
    {
        if (!onGuiThread()) {
            if (qtHandler())
                qtHandler()->drawObject(painter, rect, doc, position, format);
            return;
        }
        const QString name = format.toImageFormat().name();
        const Source source(doc, name);
        if (source.isNull() || rect.isEmpty())
            return;
        // The device pixels the picture covers: its rectangle through the painter's whole
        // transformation, which holds the device's scale. A picture is never made larger than its
        // own pixels: a printer of high resolution gets them all, and the device scales them up.
        const QTransform t = painter->deviceTransform();
        QSize pixels = source.pixels();
        if (t.type() <= QTransform::TxScale) {
            const QSizeF covered = t.mapRect(rect).size();
            pixels = QSize(std::clamp(qRound(covered.width()), 1, pixels.width()),
                           std::clamp(qRound(covered.height()), 1, pixels.height()));
        }
        const QPixmap pm = pixmapOf(name, source, pixels);
        painter->drawPixmap(rect, pm, QRectF(pm.rect()));
    }

private:
    struct Kept {
        QString name;     // the resource's name
        qint64 source;    // the resource's identity when the pixmap was made
        QPixmap pixmap;   // at the size it is drawn at, in device pixels
    };

    QTextObjectInterface* qtHandler() const { return m_qtHandlerObject ? m_qtHandler : nullptr; }

    static qint64 bytesOf(const QPixmap& pm)
    {
        return qint64(pm.width()) * pm.height() * std::max(1, pm.depth() / 8);
    }

    QPixmap pixmapOf(const QString& name, const Source& source, const QSize& pixels)
    {
        for (auto it = m_kept.begin(); it != m_kept.end(); ++it) {
            if (it->name == name && it->source == source.key() && it->pixmap.size() == pixels) {
                m_kept.splice(m_kept.begin(), m_kept, it);
                return it->pixmap;
            }
        }
        // The pixmaps of a resource since replaced under the same name are never drawn again.
        for (auto it = m_kept.begin(); it != m_kept.end();) {
            if (it->name == name && it->source != source.key()) {
                m_bytes -= bytesOf(it->pixmap);
                it = m_kept.erase(it);
            } else {
                ++it;
            }
        }
        const QPixmap pm = source.pixmap(pixels);
        m_kept.push_front({name, source.key(), pm});
        m_bytes += bytesOf(pm);
        while (m_bytes > kKeptBytes && m_kept.size() > 1) {
            m_bytes -= bytesOf(m_kept.back().pixmap);
            m_kept.pop_back();
        }
        return pm;
    }

    void forgetAll()
    {
        m_kept.clear();
        m_bytes = 0;
    }

    QTextObjectInterface* m_qtHandler;    // Qt's image handler, for other threads; may be null
    QPointer<QObject> m_qtHandlerObject;  // the same, to know whether it still lives
    std::list<Kept> m_kept;               // most recently drawn first
    qint64 m_bytes = 0;                   // of the pixmaps in m_kept
};

}  // namespace

void registerPictureHandler(QTextDocument* doc)
{
    if (!doc || !doc->documentLayout())
        return;
    QAbstractTextDocumentLayout* layout = doc->documentLayout();
    QTextObjectInterface* current = layout->handlerForObject(QTextFormat::ImageObject);
    if (dynamic_cast<PictureHandler*>(current))
        return;
    layout->registerHandler(QTextFormat::ImageObject, new PictureHandler(layout, current));
}

}  // namespace richedit

#include "rtfeditor_picturedraw.moc"
