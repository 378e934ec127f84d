// Printing the book tree from the main view: real PDF jobs (pages, footers, collapsed branches,
// a page that holds exactly the tree), the page loop on a 600 dpi device, and an empty tree.
#include "tests/menus/menus_fixture.h"
#include "tests/menus/pdftext.h"

#include <QFile>
#include <QPageSize>
#include <QPaintEngine>
#include <QPrinter>
#include <QRegularExpression>
#include <QTextItem>
#include <QTreeWidgetItemIterator>

#include <string>
#include <vector>

namespace {

using menustest::BookTreeTest;

// Every item text of the tree in pre-order, collapsed branches included.
QStringList allItemTexts(QTreeWidget* tree)
{
    QStringList texts;
    // A QTreeWidgetItemIterator built with only the tree uses its default flags, so it walks every
    // item in pre-order whatever the expansion state. That is why the collapse loop in the first
    // test still yields all 69 texts.
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        texts << (*it)->text(0);
    return texts;
}

QString noSpaces(QString s)
{
    // The regex is built once and reused. Removing every whitespace character lets item texts be
    // matched against the PDF page texts, which the footer check "Page%1of%2" shows are compared
    // without spaces.
    static const QRegularExpression blank(QStringLiteral("\\s"));
    return s.remove(blank);
}

QString pdfPath(const std::filesystem::path& dir, const char* name)
{
    return QString::fromStdString((dir / name).string());
}

// Makes the printer write the PDF file.
void printToPdf(QPrinter& printer, const QString& file)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
}

// Runs a print job of the view without the print dialog; the job's print info.
CQvsBrowserCView::CPrintInfo printDirect(CQvsBrowserCView& view, QPrinter& printer, BOOL* ran)
{
    CQvsBrowserCView::CPrintInfo info;
    // The job draws on this printer, so the page size and resolution each test sets decide how
    // many lines fit on a page.
    info.m_pPrinter = &printer;
    info.m_bDirect = 1;
    *ran = view.RunPrintJob(&info);
    return info;
}

TEST_F(BookTreeTest, PdfJobPrintsEveryItemWithPageFooters)
{
    // Collapse everything: collapsed branches still print.
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        (*it)->setExpanded(false);
    const QStringList items = allItemTexts(tree);
    // The fixture's tree holds 69 items, and the page arithmetic below depends on that count.
    ASSERT_EQ(items.size(), 69);

    // HighResolution keeps the printer at its own device resolution rather than 96 dpi, so the
    // line height is scaled below instead of assumed.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    const QString file = pdfPath(dir, "tree.pdf");
    printToPdf(printer, file);
    BOOL ran = FALSE;
    const CQvsBrowserCView::CPrintInfo info = printDirect(view, printer, &ran);
    ASSERT_TRUE(ran);

    // A 16-pixel line at 96 dpi is scaled to the printer's dpi. For example, at 1200 dpi it is
    // 1200 * 16 / 96 = 200 units.
    const int lineHeight = printer.logicalDpiY() * 16 / 96;
    // Two line heights per page carry no item: one at the top and one for the footer, as the 600
    // dpi test checks from the drawn positions.
    const int perPage = printer.height() / lineHeight - 2;
    // This is ceiling division. With 20 lines per page, (69 + 19) / 20 = 4 pages, the last one
    // partly filled.
    const int pages = (69 + perPage - 1) / perPage;
    EXPECT_EQ(int(info.m_nMaxPage), pages);

    const pdftext::Document doc = pdftext::read(file);
    // Both the PDF's own page count and the number of extracted page texts must agree, so indexing
    // pageTexts by page cannot run past its end.
    ASSERT_EQ(doc.pageCount, pages);
    ASSERT_EQ(doc.pageTexts.size(), pages);
    for (int p = 1; p <= pages; ++p) {
        SCOPED_TRACE(p);
        EXPECT_TRUE(doc.pageTexts[p - 1].contains(QStringLiteral("Page%1of%2").arg(p).arg(pages)));
    }
    EXPECT_TRUE(doc.pageTexts.first().contains(noSpaces(items[2])));  // the first book
    // The last pre-order item sits on the last page. This shows that the children of collapsed
    // branches were printed through to the end.
    EXPECT_TRUE(doc.pageTexts.last().contains(noSpaces(items.last())));
    EXPECT_FALSE(ctrl().IsPrinting()) << "the printing flag is off after the job";
}

// At 96 dpi a line is 16 pixels; a page of 1136 pixels holds 71 - 2 = 69 item lines.
TEST_F(BookTreeTest, ExactlyAPageOfLinesAndOneMore)
{
    struct Case {
        const char* what;
        double heightPoints;  // 1136 or 1120 pixels at 96 dpi
        int pages;
    } cases[] = {
        {"69 lines: one page", 852, 1},
        {"68 lines: the last book on a second page", 840, 2},
    };
    // The tree is not changed between cases, so one list of texts serves both.
    const QStringList items = allItemTexts(tree);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QPrinter printer(QPrinter::HighResolution);
        // Each case writes its own file, so the two-page case never reads the one-page PDF.
        const QString file = pdfPath(dir, c.pages == 1 ? "one.pdf" : "two.pdf");
        printToPdf(printer, file);
        // At 96 dpi one line is exactly 16 * 96 / 96 = 16 units, which gives the exact line counts
        // in the case table.
        printer.setResolution(96);
        // With a full page, height() is the whole paper without margins, so the height in points
        // converts straight to pixels.
        printer.setFullPage(true);
        // ExactMatch keeps the custom 600-point-wide size instead of letting Qt snap it to a
        // nearby standard size.
        printer.setPageSize(QPageSize(QSizeF(600, c.heightPoints), QPageSize::Point, QString(),
                                      QPageSize::ExactMatch));
        // Here 852 * 96 / 72 = 1136, so 71 lines hold 69 items on one page. And 840 * 96 / 72 =
        // 1120, so 70 lines hold 68 items and the 69th spills onto page 2.
        ASSERT_EQ(printer.height(), int(c.heightPoints * 96 / 72));
        BOOL ran = FALSE;
        const CQvsBrowserCView::CPrintInfo info = printDirect(view, printer, &ran);
        ASSERT_TRUE(ran);
        EXPECT_EQ(int(info.m_nMaxPage), c.pages);
        const pdftext::Document doc = pdftext::read(file);
        ASSERT_EQ(doc.pageCount, c.pages);
        ASSERT_EQ(doc.pageTexts.size(), c.pages);
        // Only the last item overflows. Page 2 holds it and not the item before it, which shows
        // the page break falls after exactly 68 lines.
        if (c.pages == 2) {
            const QString second = doc.pageTexts[1];
            EXPECT_TRUE(second.contains(noSpaces(items.last())));
            EXPECT_FALSE(second.contains(noSpaces(items[items.size() - 2])));
            EXPECT_TRUE(second.contains(QStringLiteral("Page2of2")));
        }
    }
}

TEST_F(BookTreeTest, EmptyTreeHasNoPages)
{
    ctrl().ClearTree();
    ASSERT_EQ(tree->topLevelItemCount(), 0);
    QPrinter printer(QPrinter::HighResolution);
    const QString file = pdfPath(dir, "empty.pdf");
    printToPdf(printer, file);
    BOOL ran = FALSE;
    const CQvsBrowserCView::CPrintInfo info = printDirect(view, printer, &ran);
    // The job still reports success on an empty tree; it only ends with zero pages.
    EXPECT_TRUE(ran);
    EXPECT_EQ(info.m_nMaxPage, 0u);
    // With no pages, the test expects no PDF file to appear at all.
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(BookTreeTest, PrintBracketsKeepTheSelectedItem)
{
    tree->setCurrentItem(genesis());
    // BeginTreePrint hands back the tree's current item, and GetPrintItem keeps returning that
    // same item until EndTreePrint clears the printing flag.
    EXPECT_EQ(ctrl().BeginTreePrint(), genesis());
    EXPECT_TRUE(ctrl().IsPrinting());
    EXPECT_EQ(ctrl().GetPrintItem(), genesis());
    ctrl().EndTreePrint();
    EXPECT_FALSE(ctrl().IsPrinting());
}

// ---- The page loop on a device that records what is drawn ----------------------------------

struct DrawnText {
    // This is the point Qt passes to drawTextItem for the text, in device units.
    QPointF at;
    QString text;
    QFont font;
};

// The engine draws nothing. It only keeps each text item in draw order, so a test can check
// positions, strings and fonts without rendering.
class RecordingEngine : public QPaintEngine {
public:
    // Claiming every feature keeps QPainter from putting its emulation engine in front, so text
    // reaches drawTextItem directly.
    RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    // Returning true from begin lets QPainter become active on the device.
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawTextItem(const QPointF& p, const QTextItem& item) override
    {
        texts.push_back({p, item.text(), item.font()});
    }
    Type type() const override { return QPaintEngine::User; }

    std::vector<DrawnText> texts;
};

// A page of width x height units at dpi dots per inch.
class RecordingDevice : public QPaintDevice {
public:
    RecordingDevice(int width, int height, int dpi) : m_width(width), m_height(height), m_dpi(dpi) {}
    ~RecordingDevice() override = default;
    // m_engine is mutable, so this const override can return a non-const engine pointer.
    QPaintEngine* paintEngine() const override { return &m_engine; }
    const std::vector<DrawnText>& texts() const { return m_engine.texts; }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return m_width;
        case PdmHeight: return m_height;
        // Millimetres are computed in integers as units * 25.4 / dpi. For example, 4000 * 254 /
        // 6000 = 169 mm.
        case PdmWidthMM: return m_width * 254 / (10 * m_dpi);
        case PdmHeightMM: return m_height * 254 / (10 * m_dpi);
        case PdmNumColors: return 0x7FFFFFFF;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return m_dpi;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        // Any other metric is answered with 0.
        default: return 0;
        }
    }

private:
    int m_width, m_height, m_dpi;
    mutable RecordingEngine m_engine;
};

TEST_F(BookTreeTest, SecondOfFourPagesAt600Dpi)
{
    QFont font = tree->font();
    // A 14-pixel font at 96 dpi is the base the printed size is checked against below.
    font.setPixelSize(14);
    tree->setFont(font);
    const QStringList items = allItemTexts(tree);

    // Lines of 100 units; 2200 units give 22 - 2 = 20 item lines, so 69 items make 4 pages.
    RecordingDevice device(4000, 2200, 600);
    CQvsBrowserCView::CPrintInfo info;
    // Page 2 at 20 item lines per page starts at item index 20, so the page should show items 20
    // to 39.
    info.m_nCurPage = 2;
    info.m_nMaxPage = 4;
    // The draw rectangle covers the whole device, so all 22 line heights of 100 units are
    // available.
    info.m_rectDraw = RECT{0, 0, 4000, 2200};
    {
        // The painter's scope ends before the recorded texts are read.
        QPainter dc(&device);
        // OnPrint draws only the page named by m_nCurPage.
        view.OnPrint(&dc, &info);
    }
    const std::vector<DrawnText>& drawn = device.texts();
    ASSERT_EQ(drawn.size(), 21u) << "the footer and 20 item lines";
    // The footer is drawn before any item line.
    EXPECT_EQ(drawn[0].text, QStringLiteral("Page 2 of 4"));
    EXPECT_GT(drawn[0].at.y(), 2100) << "the footer takes the last line height";
    for (size_t i = 1; i < drawn.size(); ++i) {
        SCOPED_TRACE(i);
        // drawn[0] is the footer, so drawn[i] is item 20 + i - 1. For example, drawn[1] is
        // items[20] and drawn[20] is items[39].
        EXPECT_EQ(drawn[i].text, items[int(20 + i - 1)]);
        // The font's pixel size is scaled from 96 dpi to the device and given 2 extra pixels: (14
        // + 2) * 600 / 96 = 100, the same as the line height.
        EXPECT_EQ(drawn[i].font.pixelSize(), (14 + 2) * 600 / 96);
        if (i > 1) {
            EXPECT_DOUBLE_EQ(drawn[i].at.y() - drawn[i - 1].at.y(), 100.0);
        }
    }
    // Line 1 starts one line height down; the items of page 2 are books of one testament.
    EXPECT_GT(drawn[1].at.y(), 100);
    EXPECT_LT(drawn[1].at.y(), 200);
    // Both lines start at the same x, which shows equal indentation for items at the same depth.
    EXPECT_DOUBLE_EQ(drawn[1].at.x(), drawn[2].at.x());
}

}  // namespace
