// Drawing the editor's pictures: from a pixmap of the size they cover on the device, made once
// and again only for another size, another scale or another picture; looking as Qt drew them,
// sized as Qt sizes them, and printed with all the detail the printer can show.
#include "app/panes/editprint.h"
#include "app/panes/rtfeditor.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPixmap>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextImageFormat>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

QByteArray pngOf(const QImage& image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// A picture with an alpha channel that changes smoothly: red to blue across, half to nearly
// full cover down. Nowhere white, even over white.
QImage smoothPicture(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int across = 255 * x / std::max(1, width - 1);
            const int down = 120 * y / std::max(1, height - 1);
            image.setPixel(x, y, qRgba(255 - across, 40, across, 128 + down));
        }
    }
    return image;
}

// Upright stripes two pixels wide, dark and light blue, with an alpha channel: detail that a
// picture made at a quarter of its size loses.
QImage stripedPicture(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, (x / 2) % 2 ? qRgba(20, 20, 120, 250) : qRgba(140, 180, 250, 250));
    }
    return image;
}

// An editor holding only the picture, shown at the size in twips.
std::unique_ptr<QTextEdit> editorWith(const QImage& picture, int widthTwips, int heightTwips)
{
    auto edit = std::unique_ptr<QTextEdit>(RtfCreateEditor(nullptr));
    edit->resize(600, 400);
    const QByteArray rtf =
        "{\\rtf1\\ansi{\\pict\\pngblip\\picw" + QByteArray::number(picture.width()) + "\\pich" +
        QByteArray::number(picture.height()) + "\\picwgoal" + QByteArray::number(widthTwips) +
        "\\pichgoal" + QByteArray::number(heightTwips) + " " + pngOf(picture).toHex() + "}}";
    QString error;
    EXPECT_TRUE(RtfStreamIn(edit.get(), rtf, SF_RTF, &error)) << error.toStdString();
    // Laid out as the editor shows it.
    edit->show();
    return edit;
}

// The position and format of the document's picture.
QTextImageFormat pictureFormat(QTextDocument* doc, int* position = nullptr)
{
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().isImageFormat()) {
                if (position)
                    *position = it.fragment().position();
                return it.fragment().charFormat().toImageFormat();
            }
        }
    }
    ADD_FAILURE() << "no picture in the document";
    return {};
}

// The document drawn through its layout onto white, at the device pixel ratio.
QImage drawn(QTextDocument* doc, qreal dpr)
{
    const QSizeF size = doc->size();
    QImage image((size * dpr).toSize() + QSize(2, 2), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::white);
    QPainter p(&image);
    doc->documentLayout()->draw(&p, QAbstractTextDocumentLayout::PaintContext());
    p.end();
    return image;
}

// The smallest rectangle that holds every pixel that is not white.
QRect inkOf(const QImage& image)
{
    QRect ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                ink |= QRect(x, y, 1, 1);
        }
    }
    return ink;
}

// The picture scaled smoothly to the size over white: what it should look like there.
QImage reference(const QImage& picture, const QSize& size)
{
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::white);
    QPainter p(&out);
    p.drawImage(QPoint(0, 0),
                picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    p.end();
    return out;
}

// The largest difference of one colour channel between the two pictures of the same size.
int largestDifference(const QImage& a, const QImage& b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)),
                                std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    }
    return largest;
}

// ---- A paint device that notes the pixmaps and images drawn on it ----

struct Drawn {
    qint64 key;
    QSize size;
    QImage pixels;
};

class NotingEngine : public QPaintEngine {
public:
    NotingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap& pm, const QRectF&) override
    {
        drawn.push_back({pm.cacheKey(), pm.size(), pm.toImage()});
    }
    void drawImage(const QRectF&, const QImage& image, const QRectF&,
                   Qt::ImageConversionFlags) override
    {
        drawn.push_back({image.cacheKey(), image.size(), image});
    }
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawTextItem(const QPointF&, const QTextItem&) override {}
    Type type() const override { return QPaintEngine::User; }

    std::vector<Drawn> drawn;
};

class NotingDevice : public QPaintDevice {
public:
    NotingDevice(QSize size, qreal dpr) : m_size(size), m_dpr(dpr) {}
    QPaintEngine* paintEngine() const override { return &m_engine; }
    std::vector<Drawn>& drawn() { return m_engine.drawn; }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return m_size.width();
        case PdmHeight: return m_size.height();
        case PdmWidthMM: return m_size.width() * 254 / 960;
        case PdmHeightMM: return m_size.height() * 254 / 960;
        case PdmNumColors: return INT_MAX;
        case PdmDepth: return 32;
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return int(m_dpr);
        case PdmDevicePixelRatioScaled: return int(m_dpr * devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    QSize m_size;
    qreal m_dpr;
    mutable NotingEngine m_engine;
};

// What one drawing of the document at the scale drew: the one picture.
Drawn drawOnce(QTextDocument* doc, qreal dpr)
{
    NotingDevice device(doc->size().toSize() + QSize(2, 2), dpr);
    QPainter p(&device);
    doc->documentLayout()->draw(&p, QAbstractTextDocumentLayout::PaintContext());
    p.end();
    EXPECT_EQ(device.drawn().size(), 1u);
    return device.drawn().empty() ? Drawn{} : device.drawn().front();
}

// A picture of 800 x 600 pixels shown at 200 x 150 is drawn from a pixmap of the 200 x 150 (or
// 400 x 300 at twice the scale) pixels it covers; a repaint draws that same pixmap again, and
// only another scale, another shown size or another picture under the same name makes a new one.
TEST(RtfPictureDrawTest, PicturesAreDrawnFromAPixmapMadeOnceForEachSizeAndScale)
{
    auto edit = editorWith(smoothPicture(800, 600), 3000, 2250);
    QTextDocument* doc = edit->document();
    int position = 0;
    const QTextImageFormat shown = pictureFormat(doc, &position);
    const QSizeF size(shown.width(), shown.height());
    ASSERT_GT(size.width(), 10);

    auto resize = [&](qreal factor) {
        QTextImageFormat f = pictureFormat(doc);
        f.setWidth(size.width() * factor);
        f.setHeight(size.height() * factor);
        QTextCursor c(doc);
        c.setPosition(position);
        c.setPosition(position + 1, QTextCursor::KeepAnchor);
        c.setCharFormat(f);
    };
    auto replacePicture = [&] {
        QImage other(800, 600, QImage::Format_ARGB32);
        other.fill(qRgba(0, 160, 0, 255));
        doc->addResource(QTextDocument::ImageResource, QUrl(pictureFormat(doc).name()), other);
        doc->markContentsDirty(0, doc->characterCount());
    };

    struct Step {
        const char* name;
        std::function<void()> change;  // may be empty
        qreal dpr;
        qreal shownFactor;  // of the first shown size, in device pixels
        bool sameAsBefore;  // the pixmap of the step before
    };
    const Step steps[] = {
        {"first drawing", {}, 1, 1, false},
        {"repaint", {}, 1, 1, true},
        {"another repaint", {}, 1, 1, true},
        {"twice the scale", {}, 2, 2, false},
        {"repaint at twice the scale", {}, 2, 2, true},
        {"shown larger", [&] { resize(1.5); }, 1, 1.5, false},
        {"repaint of the larger one", {}, 1, 1.5, true},
        {"another picture under the same name", replacePicture, 1, 1.5, false},
    };
    qint64 before = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.change)
            step.change();
        const Drawn d = drawOnce(doc, step.dpr);
        const QSize pixels = (size * step.shownFactor).toSize();
        EXPECT_EQ(d.size, pixels);
        if (step.sameAsBefore)
            EXPECT_EQ(d.key, before);
        else
            EXPECT_NE(d.key, before);
        before = d.key;
    }
    const Drawn last = drawOnce(doc, 1);
    ASSERT_FALSE(last.pixels.isNull());
    EXPECT_EQ(last.pixels.pixel(last.pixels.rect().center()), qRgb(0, 160, 0));
}

// On the screen, at either scale, the picture looks as the picture scaled to its shown size.
TEST(RtfPictureDrawTest, PicturesLookAsThePictureScaledToTheirShownSize)
{
    const QImage picture = smoothPicture(600, 400);
    auto edit = editorWith(picture, 2250, 1500);
    const QTextImageFormat shown = pictureFormat(edit->document());
    for (const qreal dpr : {1.0, 2.0}) {
        SCOPED_TRACE(dpr);
        const QImage image = drawn(edit->document(), dpr);
        const QRect ink = inkOf(image);
        EXPECT_EQ(ink.size(), (QSizeF(shown.width(), shown.height()) * dpr).toSize());
        EXPECT_LE(largestDifference(image.copy(ink), reference(picture, ink.size())), 12);
    }
}

// Printed at four times the screen's resolution, a picture of 400 x 300 pixels shown at 100 x 75
// screen pixels covers all its 400 x 300 pixels on the page: every stripe is printed, not the
// blur of a picture made for the screen.
TEST(RtfPictureDrawTest, PrintingDrawsPicturesAtThePrintersResolution)
{
    const QImage picture = stripedPicture(400, 300);
    auto edit = editorWith(picture, 1500, 1125);
    const QTextImageFormat shown = pictureFormat(edit->document());
    ASSERT_EQ(QSizeF(shown.width(), shown.height()), QSizeF(100, 75)) << "a screen of 96 dpi";
    // Drawn on the screen first, so that what the screen needed is made.
    drawn(edit->document(), 1);

    constexpr int kDpi = 384;
    QImage page(500, 400, QImage::Format_ARGB32_Premultiplied);
    page.setDotsPerMeterX(qRound(kDpi / 0.0254));
    page.setDotsPerMeterY(qRound(kDpi / 0.0254));
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.scale(kDpi / 1440.0, kDpi / 1440.0);
    FORMATRANGE fr;
    fr.hdc = &painter;
    fr.rc = {0, 0, 500 * 1440 / kDpi, 400 * 1440 / kDpi};
    fr.rcPage = fr.rc;
    fr.chrg.cpMin = 0;
    fr.chrg.cpMax = -1;
    RtfFormatRange(edit.get(), TRUE, &fr);
    RtfFormatRange(edit.get(), TRUE, nullptr);
    painter.end();

    const QRect ink = inkOf(page);
    EXPECT_EQ(ink.size(), QSize(400, 300));
    EXPECT_LE(largestDifference(page.copy(ink), reference(picture, ink.size())), 12);
}

// Sized as Qt's own image handler sizes pictures: the format's width and height, the picture's
// own size for what the format leaves out, with its aspect kept when only one of them is given,
// a missing picture as Qt's placeholder, and all of it scaled for the device the layout is for.
TEST(RtfPictureDrawTest, PicturesTakeTheSizeQtGivesThem)
{
    QImage picture = smoothPicture(120, 60);
    picture.setDevicePixelRatio(2);
    struct Case {
        const char* name;
        qreal width;   // 0: not given
        qreal height;  // 0: not given
        bool missing;  // the resource is not there
    };
    const Case cases[] = {
        {"width and height", 33.4, 21.6, false},
        {"width only", 30, 0, false},
        {"height only", 0, 45, false},
        {"neither", 0, 0, false},
        {"missing, neither", 0, 0, true},
        {"missing, width and height", 50, 40, true},
    };
    QImage printer(10, 10, QImage::Format_ARGB32_Premultiplied);
    printer.setDotsPerMeterX(qRound(300 / 0.0254));
    printer.setDotsPerMeterY(qRound(300 / 0.0254));
    for (QPaintDevice* device : {static_cast<QPaintDevice*>(nullptr),
                                 static_cast<QPaintDevice*>(&printer)}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (device ? " on a printer" : " on the screen"));
            QTextImageFormat format;
            format.setName(QStringLiteral("rtfpict:sized"));
            if (c.width > 0)
                format.setWidth(c.width);
            if (c.height > 0)
                format.setHeight(c.height);
            QTextDocument plain;
            auto edit = std::unique_ptr<QTextEdit>(RtfCreateEditor(nullptr));
            for (QTextDocument* doc : {&plain, edit->document()}) {
                if (!c.missing)
                    doc->addResource(QTextDocument::ImageResource, QUrl(format.name()), picture);
                doc->documentLayout()->setPaintDevice(device);
                QTextCursor(doc).insertImage(format);
            }
            auto sizeIn = [&](QTextDocument* doc) {
                return doc->documentLayout()->handlerForObject(QTextFormat::ImageObject)
                    ->intrinsicSize(doc, 0, format);
            };
            EXPECT_EQ(sizeIn(edit->document()), sizeIn(&plain));
        }
    }
}

}  // namespace
