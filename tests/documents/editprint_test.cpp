// Printing the editor's text: the page layout, the page-break loop, real print jobs into PDF files
// (pages, page ranges, selections, where the glyphs land, aborted and failed jobs), the printer
// kept for the run and the print preview.
#include "app/panes/editprint.h"

#include "app/panes/cprintpreviewdialog.h"
#include "app/panes/rtfeditor.h"
#include "app/panes/ruler.h"
#include "tests/support/sandbox.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// ---- A small reader of the PDF files that Qt writes: pages and where each glyph is drawn ----

struct Affine {
    // The coefficients are in PDF order: a, b, c and d scale and rotate, e and f translate, and
    // points are row vectors.
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    // this applied first, then m.
    Affine then(const Affine& m) const
    {
        // This is the row-vector product this × m. Example: this is a translation with e = 10 and
        // m is a scale with a = d = 2; the result has a = d = 2 and e = 20, so map(0, 0) lands at
        // x = 20.
        return Affine{a * m.a + b * m.c,         a * m.b + b * m.d,         c * m.a + d * m.c,
                      c * m.b + d * m.d,         e * m.a + f * m.c + m.e, e * m.b + f * m.d + m.f};
    }
    // Computes x' = a·x + c·y + e and y' = b·x + d·y + f, which is how PDF maps user space.
    QPointF map(double x, double y) const { return QPointF(a * x + c * y + e, b * x + d * y + f); }
};

struct PdfPage {
    // The top of the page's MediaBox, in points. It is used to flip PDF's bottom-up y axis.
    double heightPoints = 0;
    std::vector<QPointF> glyphs;  // glyph origins in twips from the paper's top-left corner
};

// Decompresses a zlib stream with qUncompress, which wants the expected output size as a four-byte
// big-endian prefix. The size given is an estimate: 32 times the input plus 1024, so 4224 for 100
// bytes.
QByteArray inflate(const QByteArray& data)
{
    QByteArray prefixed(4, '\0');
    const quint32 guess = quint32(data.size()) * 32 + 1024;
    prefixed[0] = char(guess >> 24);
    prefixed[1] = char(guess >> 16);
    prefixed[2] = char(guess >> 8);
    prefixed[3] = char(guess);
    return qUncompress(prefixed + data);
}

// Walks a content stream one whitespace-separated token at a time. Numbers collect as operands,
// and names and hex strings are skipped. Every other token is treated as an operator that uses the
// collected operands and then discards them. Only q, Q, cm, Tm, Td and Tj change the state.
std::vector<QPointF> glyphsOf(const QByteArray& content, double pageHeight)
{
    std::vector<QPointF> glyphs;
    std::vector<Affine> stack;
    Affine ctm, tm;
    std::vector<double> operands;
    // simplified() turns every whitespace run, newlines included, into one space, so split(' ')
    // separates the tokens.
    const QList<QByteArray> tokens = content.simplified().split(' ');
    for (const QByteArray& token : tokens) {
        bool number = false;
        const double value = token.toDouble(&number);
        if (number) {
            operands.push_back(value);
            continue;
        }
        if (token.startsWith('/') || token.startsWith('<'))
            continue;
        // Reads the last six operands; each caller checks first that at least six are there.
        auto matrix = [&] {
            const size_t n = operands.size();
            return Affine{operands[n - 6], operands[n - 5], operands[n - 4],
                          operands[n - 3], operands[n - 2], operands[n - 1]};
        };
        if (token == "q") {
            // q saves the graphics matrix and Q restores it. An unmatched Q is ignored rather than
            // popping an empty stack.
            stack.push_back(ctm);
        } else if (token == "Q" && !stack.empty()) {
            ctm = stack.back();
            stack.pop_back();
        } else if (token == "cm" && operands.size() >= 6) {
            // cm prepends: the new matrix is applied before the current one, as PDF concatenation
            // requires.
            ctm = matrix().then(ctm);
        } else if (token == "Tm" && operands.size() >= 6) {
            tm = matrix();
        } else if (token == "Td" && operands.size() >= 2) {
            const size_t n = operands.size();
            // Td moves the text origin by (tx, ty) in text space, so the translation comes before
            // the current text matrix.
            tm = Affine{1, 0, 0, 1, operands[n - 2], operands[n - 1]}.then(tm);
        } else if (token == "Tj") {
            // Each Tj records one point: the text-space origin mapped by the text matrix and then
            // by the graphics matrix.
            const QPointF p = tm.then(ctm).map(0, 0);
            // Converts points to twips (×20) and measures y from the top. On an 842-point page, y
            // = 800 becomes (842 − 800) × 20 = 840.
            glyphs.push_back(QPointF(p.x() * 20, (pageHeight - p.y()) * 20));
        }
        // Clears the operands after every operator, known or not, so stale numbers never feed the
        // next one.
        operands.clear();
    }
    return glyphs;
}

// Finds each page dictionary, its content stream object and its height, then decodes the glyph
// positions in that stream. A file that cannot be read yields no pages.
std::vector<PdfPage> readPdf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray pdf = file.readAll();
    // Latin-1 maps each byte to one character, so offsets found in text index the same bytes in
    // pdf.
    const QString text = QString::fromLatin1(pdf);
    std::vector<PdfPage> pages;
    // Expects /Contents before /MediaBox inside one page dictionary. The [^>]*? parts keep a match
    // from running past the end of the dictionary.
    static const QRegularExpression pageRe(
        QStringLiteral("/Type /Page\\n[^>]*?/Contents (\\d+) 0 R[^>]*?/MediaBox \\[0 0 [\\d.]+ "
                       "([\\d.]+)\\]"));
    for (auto it = pageRe.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        PdfPage page;
        page.heightPoints = m.captured(2).toDouble();
        // The header of the content stream's object, for example "\n12 0 obj\n" when the contents
        // are object 12.
        const QString object = QStringLiteral("\n%1 0 obj\n").arg(m.captured(1));
        const qsizetype at = text.indexOf(object);
        // The +7 skips "stream\n". If "stream" is not found, indexOf gives −1 and begin becomes 6,
        // which the check below rejects.
        const qsizetype begin = text.indexOf(QStringLiteral("stream\n"), at) + 7;
        const qsizetype end = text.indexOf(QStringLiteral("endstream"), begin);
        // A page whose stream cannot be located is still counted, with no glyphs.
        if (at >= 0 && begin > 7 && end > begin)
            page.glyphs = glyphsOf(inflate(pdf.mid(begin, end - begin)), page.heightPoints);
        pages.push_back(page);
    }
    return pages;
}

// Runs answer on the next modal dialog of type T (polled for at most about 5 s).
template <typename T, typename F>
void whenModal(F answer)
{
    auto* timer = new QTimer(qApp);
    // The count lives in a shared_ptr because the lambda's captures are const copies. 500 ticks of
    // 10 ms give the 5 s limit.
    auto tries = std::make_shared<int>(0);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, tries, answer] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        // Stops on the first dialog found or after the limit, so answer runs at most once.
        if (dialog || ++*tries > 500) {
            timer->stop();
            timer->deleteLater();
        }
        if (dialog)
            answer(dialog);
    });
    timer->start();
}

// ---- Fixture: an editor with numbered lines, its ruler, and PDF printers ----

constexpr int kLines = 150;

QString lineText(int n)
{
    return QStringLiteral("Line %1 of the printed test document").arg(n, 3, 10, QLatin1Char('0'));
}

class EditPrint : public ::testing::Test {
protected:
    // Resets the global page setup and drops any printer kept by an earlier test. Each test
    // therefore starts with the default page and no saved printer.
    void SetUp() override
    {
        PageSetupInit(PageGetGlobal());
        RulerRegisterClass();
        RtfFreePrinterSettings();
        host = std::make_unique<QWidget>();
        host->resize(800, 600);
        edit = RtfCreateEditor(host.get());
        QStringList lines;
        for (int i = 1; i <= kLines; ++i)
            lines << lineText(i);
        // 150 lines, enough to run over several A4 pages.
        edit->setPlainText(lines.join(QLatin1Char('\n')));
        ruler = RulerCreate(host.get(), 43);
        ASSERT_NE(ruler, nullptr);
        // Each test prints into its own temporary folder.
        dir = QString::fromStdString(testsupport::makeTempDir("editprint").string());
    }

    // Returns an A4 PDF printer, made with new, that writes into the test folder.
    QPrinter* pdfPrinter(const QString& name)
    {
        auto* printer = new QPrinter(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(dir + QLatin1Char('/') + name);
        printer->setPageSize(QPageSize(QPageSize::A4));
        return printer;
    }

    // Prints the editor through the ruler's page on a printer from pdfPrinter. It returns
    // RtfPrintPages' result, which the tests compare with the page count.
    int print(const QString& name, BOOL pageRange = FALSE, BOOL selection = FALSE, int from = 0,
              int to = 0)
    {
        return RtfPrintPages(host.get(), edit, ruler, QStringLiteral("Test"), pdfPrinter(name),
                             pageRange, selection, FALSE, TRUE, from, to, 1);
    }

    // Lists files ending in .part, hidden ones included, left in the test folder. A finished or
    // abandoned job should leave none.
    QStringList leftovers() const
    {
        return QDir(dir).entryList(QStringList{QStringLiteral("*.part")},
                                   QDir::Files | QDir::Hidden);
    }

    static size_t glyphCount(const std::vector<PdfPage>& pages)
    {
        size_t n = 0;
        for (const PdfPage& p : pages)
            n += p.glyphs.size();
        return n;
    }

    std::unique_ptr<QWidget> host;
    QTextEdit* edit = nullptr;
    RulerWindow* ruler = nullptr;
    QString dir;
};

// ---- Page layout and the page loop ----

TEST(EditPrintLayout, DerivesTheTextRectangleFromTheMargins)
{
    PageSetup page;
    PageSetupInit(&page);  // left and right 1800, top and bottom 1440
    struct Case {
        const char* name;
        int32_t w, h, ox, oy;
        RECT pageRect, textRect;
    };
    // pageRect is the paper less twice the unprintable offset, and each margin shrinks by that
    // offset, stopping at zero. Example: offsets 360 and 300 give a page of 11906 − 720 = 11186 by
    // 16838 − 600 = 16238, with text from 1440 and 1140 to 11186 − 1440 = 9746 and 16238 − 1140 =
    // 15098. When the paper is smaller than both margins plus 1440 (5000 < 5040, 4000 < 4320),
    // that direction uses the whole page.
    const Case cases[] = {
        {"A4 without unprintable border", 11906, 16838, 0, 0, {0, 0, 11906, 16838},
         {1800, 1440, 10106, 15398}},
        {"the unprintable border moves the margins", 11906, 16838, 360, 300,
         {0, 0, 11186, 16238}, {1440, 1140, 9746, 15098}},
        {"negative offsets count as none", 11906, 16838, -50, -50, {0, 0, 11906, 16838},
         {1800, 1440, 10106, 15398}},
        {"a page narrower than both margins and an inch prints across", 5000, 16838, 0, 0,
         {0, 0, 5000, 16838}, {0, 1440, 5000, 15398}},
        {"a page shorter than both margins and an inch prints down", 11906, 4000, 0, 0,
         {0, 0, 11906, 4000}, {1800, 0, 10106, 4000}},
        {"an offset beyond the margin starts at the edge", 11906, 16838, 2000, 0,
         {0, 0, 7906, 16838}, {0, 1440, 7906, 15398}},
    };
    for (const Case& c : cases) {
        RECT pageRect, textRect;
        RtfLayoutPage(&page, c.w, c.h, c.ox, c.oy, &pageRect, &textRect);
        // pageRect is compared whole, but textRect edge by edge, so a failure names the edge.
        EXPECT_EQ(std::memcmp(&pageRect, &c.pageRect, sizeof pageRect), 0) << c.name;
        EXPECT_EQ(textRect.left, c.textRect.left) << c.name;
        EXPECT_EQ(textRect.top, c.textRect.top) << c.name;
        EXPECT_EQ(textRect.right, c.textRect.right) << c.name;
        EXPECT_EQ(textRect.bottom, c.textRect.bottom) << c.name;
    }
}

TEST(EditPrintLoop, MeasuresDrawsAndBreaksPages)
{
    // Five pages of 100 characters; the last page reports one past the end.
    struct Case {
        const char* name;
        BOOL pageRange;
        int from, to;
        LONG stallAt;    // measure does not advance from here (-1: never)
        int abortAfter;  // aborted after this many page breaks (-1: never)
        const char* events;
    };
    // Events per page: M measured, D drawn, B page break. A page is measured even outside the
    // range, and no break follows the last page drawn. Example: for pages 2 to 3, page 1 is only
    // measured (M), page 2 is drawn and broken (MDB), and page 3 is drawn (MD). A measure that
    // returns its own start ends the loop before drawing. An abort is noticed after the break.
    const Case cases[] = {
        {"whole document", FALSE, 0, 0, -1, -1, "MDB MDB MDB MDB MD"},
        {"pages 2 to 3", TRUE, 2, 3, -1, -1, "M MDB MD"},
        {"pages 4 to 9 end with the text", TRUE, 4, 9, -1, -1, "M M M MDB MD"},
        {"a range past the text draws nothing", TRUE, 7, 8, -1, -1, "M M M M M"},
        {"a page that does not advance ends the job", FALSE, 0, 0, 200, -1, "MDB MDB M"},
        {"an aborted job stops after the page", FALSE, 0, 0, -1, 2, "MDB MDB"},
    };
    for (const Case& c : cases) {
        std::string events;
        int breaks = 0;
        PrintPageOps ops;
        // Takes the start of a page and returns the start of the next one, 100 characters on, or
        // 501 once the end at 500 is reached.
        ops.measure = [&](LONG start) {
            if (!events.empty())
                events += ' ';
            events += 'M';
            if (start == c.stallAt)
                return start;
            return start + 100 >= 500 ? LONG(501) : start + 100;
        };
        ops.drawBand = [&] { events += 'D'; };
        ops.nextPage = [&] {
            events += 'B';
            ++breaks;
        };
        // Becomes true once the number of breaks reaches abortAfter.
        ops.aborted = [&] { return c.abortAfter >= 0 && breaks >= c.abortAfter; };
        // Runs the loop over characters 0 to 500 with this case's range and callbacks.
        RtfRunPageLoop(0, 500, c.pageRange, c.from, c.to, ops);
        EXPECT_EQ(events, c.events) << c.name;
    }
}

// ---- Print jobs ----

TEST_F(EditPrint, PrintsEveryLineOnceAcrossPages)
{
    // RtfPrintPages returns the number of pages printed, which must match the number of pages in
    // the file.
    const int printed = print(QStringLiteral("all.pdf"));
    const std::vector<PdfPage> pages = readPdf(dir + QStringLiteral("/all.pdf"));
    ASSERT_GE(pages.size(), 3u);
    EXPECT_EQ(printed, int(pages.size()));
    // Every line has the same length, so the total glyph count is 150 times one line's characters.
    EXPECT_EQ(glyphCount(pages), size_t(kLines * lineText(1).size()))
        << "nothing lost or printed twice at the page breaks";
    // After a successful job, no partial file remains and the abort dialog is gone.
    EXPECT_TRUE(leftovers().isEmpty());
    EXPECT_EQ(RtfAbortDialog(), nullptr);
}

TEST_F(EditPrint, TextLandsInsideTheMargins)
{
    RulerData* d = RulerGetData(ruler);
    // Left margin 2 inches, top 1.5 inches, right and bottom 1 inch, in twips.
    d->page.left.twips = 2880;
    d->page.top.twips = 2160;
    d->page.right.twips = 1440;
    d->page.bottom.twips = 1440;
    print(QStringLiteral("margins.pdf"));
    const std::vector<PdfPage> pages = readPdf(dir + QStringLiteral("/margins.pdf"));
    ASSERT_GE(pages.size(), 2u);
    // A4 is 595 points wide; times 20 gives twips. The height comes from the page's MediaBox.
    const double width = 595 * 20.0, height = pages[0].heightPoints * 20;
    for (size_t p = 0; p < pages.size(); ++p) {
        ASSERT_FALSE(pages[p].glyphs.empty()) << "page " << p + 1;
        for (const QPointF& g : pages[p].glyphs) {
            // Allows one twip of slack for rounding at the left edge.
            EXPECT_GE(g.x(), 2880 - 1) << "page " << p + 1;
            EXPECT_LE(g.x(), width - 1440) << "page " << p + 1;
            EXPECT_GE(g.y(), 2160) << "page " << p + 1;
            EXPECT_LE(g.y(), height - 1440) << "page " << p + 1;
        }
        // Each page starts at the top-left corner of the text rectangle.
        EXPECT_NEAR(pages[p].glyphs.front().x(), 2880, 60) << "page " << p + 1;
        // Glyph origins sit on the baseline, so the first line's origin lies a little below the
        // top margin. 400 twips bounds that distance.
        EXPECT_LT(pages[p].glyphs.front().y(), 2160 + 400) << "page " << p + 1;
    }
}

TEST_F(EditPrint, PrintsAPageRange)
{
    print(QStringLiteral("all.pdf"));
    const std::vector<PdfPage> all = readPdf(dir + QStringLiteral("/all.pdf"));
    ASSERT_GE(all.size(), 3u);
    // Printing pages 2 to 3 gives two pages, each with the same text as the matching page of the
    // full print.
    EXPECT_EQ(print(QStringLiteral("range.pdf"), TRUE, FALSE, 2, 3), 2);
    const std::vector<PdfPage> range = readPdf(dir + QStringLiteral("/range.pdf"));
    ASSERT_EQ(range.size(), 2u);
    EXPECT_EQ(range[0].glyphs.size(), all[1].glyphs.size());
    EXPECT_EQ(range[1].glyphs.size(), all[2].glyphs.size());
}

TEST_F(EditPrint, PrintsOnlyTheSelection)
{
    QTextCursor c(edit->document()->findBlockByNumber(99));
    c.setPosition(edit->document()->findBlockByNumber(101).position() + lineText(102).size(),
                  QTextCursor::KeepAnchor);
    edit->setTextCursor(c);
    EXPECT_EQ(print(QStringLiteral("selection.pdf"), FALSE, TRUE), 1);
    const std::vector<PdfPage> pages = readPdf(dir + QStringLiteral("/selection.pdf"));
    ASSERT_EQ(pages.size(), 1u);
    // Three whole lines fit on one page.
    EXPECT_EQ(pages[0].glyphs.size(), size_t(3 * lineText(1).size()));
}

TEST_F(EditPrint, AnAbortedJobLeavesNoFileAndKeepsAnOldOne)
{
    // An existing file at the target must survive an aborted job.
    const QString target = dir + QStringLiteral("/aborted.pdf");
    {
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("the previous print");
    }
    bool clicked = false;
    // Runs once the job's event loop turns, while the abort dialog is up, and clicks the dialog's
    // button with window id 2.
    QTimer::singleShot(0, [&] {
        if (QWidget* dialog = RtfAbortDialog()) {
            for (QPushButton* b : dialog->findChildren<QPushButton*>()) {
                if (platform::windowId(b) == 2) {
                    b->click();
                    clicked = true;
                }
            }
        }
    });
    // An aborted job reports no pages, leaves the old file unchanged and leaves no .part file
    // behind.
    EXPECT_EQ(print(QStringLiteral("aborted.pdf")), 0);
    EXPECT_TRUE(clicked);
    EXPECT_TRUE(RtfPrintAborted());
    EXPECT_EQ(RtfAbortDialog(), nullptr);
    QFile kept(target);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("the previous print"));
    EXPECT_TRUE(leftovers().isEmpty());

    // The next job runs again.
    EXPECT_GE(print(QStringLiteral("after.pdf")), 3);
    // The abort flag is cleared for the new job.
    EXPECT_FALSE(RtfPrintAborted());
}

TEST_F(EditPrint, AJobThatCannotStartSaysSoAndWritesNothing)
{
    QString shown;
    // Closes the first modal widget that appears and records its title, which must be the caption
    // passed to the job.
    QTimer::singleShot(0, [&] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            shown = box->windowTitle();
            box->close();
        }
    });
    auto* printer = pdfPrinter(QString());
    // The folder does not exist, so the output file cannot be opened and the job cannot start.
    printer->setOutputFileName(dir + QStringLiteral("/missing/folder/out.pdf"));
    EXPECT_EQ(RtfPrintPages(host.get(), edit, ruler, QStringLiteral("Caption"), printer, FALSE,
                            FALSE, FALSE, TRUE, 0, 0, 1),
              0);
    EXPECT_EQ(shown, QStringLiteral("Caption"));
    EXPECT_FALSE(QFile::exists(dir + QStringLiteral("/missing/folder/out.pdf")));
    EXPECT_EQ(RtfAbortDialog(), nullptr);
}

TEST_F(EditPrint, NeedsTheRulersPageAndAnEditor)
{
    // Without a ruler, and then without an editor, nothing is printed and no file is written.
    EXPECT_EQ(RtfPrintPages(host.get(), edit, nullptr, QString(), pdfPrinter(QStringLiteral("a.pdf")),
                            FALSE, FALSE, FALSE, TRUE, 0, 0, 1),
              0);
    EXPECT_EQ(RtfPrintPages(host.get(), nullptr, ruler, QString(), pdfPrinter(QStringLiteral("b.pdf")),
                            FALSE, FALSE, FALSE, TRUE, 0, 0, 1),
              0);
    EXPECT_FALSE(QFile::exists(dir + QStringLiteral("/a.pdf")));
    EXPECT_FALSE(QFile::exists(dir + QStringLiteral("/b.pdf")));
}

TEST_F(EditPrint, AnEmptyDocumentPrintsOneBlankPage)
{
    edit->clear();
    // An empty document still produces one page, with no glyphs on it.
    EXPECT_EQ(print(QStringLiteral("empty.pdf")), 1);
    const std::vector<PdfPage> pages = readPdf(dir + QStringLiteral("/empty.pdf"));
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(pages[0].glyphs.empty());
}

// ---- The printer kept for the run ----

TEST_F(EditPrint, AppliesTheChosenPrintersPaper)
{
    // SetUp freed the saved printer, so none is kept yet.
    EXPECT_FALSE(RtfHasSavedPrinter());
    std::unique_ptr<QPrinter> letter(pdfPrinter(QStringLiteral("letter.pdf")));
    letter->setPageSize(QPageSize(QPageSize::Letter));
    letter->setPageOrientation(QPageLayout::Landscape);
    RtfSavePrinter(letter.get());
    ASSERT_TRUE(RtfHasSavedPrinter());
    // Letter is 8.5 × 11 inches, or 12240 × 15840 twips at 1440 per inch. Width and height stay in
    // portrait order, and landscape is recorded in orientation.
    RtfApplyPrinterPage(edit, ruler);
    EXPECT_EQ(PageGetGlobal()->paperWidth.twips, 12240);
    EXPECT_EQ(PageGetGlobal()->paperHeight.twips, 15840);
    EXPECT_EQ(PageGetGlobal()->orientation, PAGE_LANDSCAPE);
    EXPECT_EQ(RulerGetData(ruler)->page.paperWidth.twips, 12240);
    EXPECT_EQ(RulerGetData(ruler)->page.orientation, PAGE_LANDSCAPE);
    EXPECT_FALSE(RtfPrinterDeviceName().isEmpty());

    // A new printer rebuilt from the saved one, keeping its output file and orientation.
    std::unique_ptr<QPrinter> again = RtfCreateSavedPrinter();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->outputFileName(), dir + QStringLiteral("/letter.pdf"));
    EXPECT_EQ(again->pageLayout().orientation(), QPageLayout::Landscape);

    std::unique_ptr<QPrinter> custom(pdfPrinter(QStringLiteral("custom.pdf")));
    custom->setPageSize(QPageSize(QSizeF(100, 200), QPageSize::Millimeter));
    RtfSavePrinter(custom.get());
    // With no editor or ruler, only the global page setup changes. 100 × 200 mm is 100 / 25.4 ×
    // 1440 = 5669.3 by 11338.6 twips, kept as 5669 and 11338.
    RtfApplyPrinterPage(nullptr, nullptr);
    EXPECT_EQ(PageGetGlobal()->paperWidth.twips, 5669);
    EXPECT_EQ(PageGetGlobal()->paperHeight.twips, 11338);

    // With no saved printer, nothing can be rebuilt and the page falls back to A4. 210 mm is
    // 11905.5 twips, kept as 11905.
    RtfFreePrinterSettings();
    EXPECT_EQ(RtfCreateSavedPrinter(), nullptr);
    RtfApplyPrinterPage(nullptr, nullptr);
    EXPECT_EQ(PageGetGlobal()->paperWidth.twips, 11905) << "A4 without a printer";
}

TEST_F(EditPrint, ThePrintDialogPrintsOnTheChosenPrinterAndKeepsIt)
{
    std::unique_ptr<QPrinter> chosen(pdfPrinter(QStringLiteral("dialog.pdf")));
    RtfSavePrinter(chosen.get());
    // Rejecting the dialog cancels the job: RtfPrint returns 0 and writes nothing.
    whenModal<QPrintDialog>([](QPrintDialog* dialog) { dialog->reject(); });
    EXPECT_EQ(RtfPrint(host.get(), edit, ruler, QStringLiteral("Test")), 0);
    EXPECT_FALSE(QFile::exists(dir + QStringLiteral("/dialog.pdf"))) << "cancelled";

    // Accepting prints the whole document on the saved PDF printer and keeps that printer, with
    // the flags and from-page asserted below.
    whenModal<QPrintDialog>([](QPrintDialog* dialog) { dialog->accept(); });
    RtfPrint(host.get(), edit, ruler, QStringLiteral("Test"));
    EXPECT_GE(readPdf(dir + QStringLiteral("/dialog.pdf")).size(), 3u);
    EXPECT_TRUE(RtfHasSavedPrinter());
    EXPECT_EQ(RtfSavedPrintFlags() & (PD_PAGENUMS | PD_SELECTION), 0u);
    EXPECT_EQ(RtfSavedFromPage(), 0xFFFF);
    EXPECT_EQ(PageGetGlobal()->paperWidth.twips, 11905) << "the printer's paper was applied";
}

TEST_F(EditPrint, PrintSetupChoosesThePrinterAndShowsTheRulersMargins)
{
    std::unique_ptr<QPrinter> chosen(pdfPrinter(QStringLiteral("setup.pdf")));
    RtfSavePrinter(chosen.get());
    RulerData* data = RulerGetData(ruler);
    ASSERT_NE(data, nullptr);
    // 2160 twips is 1.5 inches, or 108 points; 720 twips is 0.5 inch, or 36 points. The dialog's
    // printer must show these margins.
    TwipsToMeasure(&data->page.left, 2160, PAGE_UNIT_INCHES);
    TwipsToMeasure(&data->page.top, 720, PAGE_UNIT_INCHES);
    const PageSetup before = data->page;
    QMarginsF shown;
    QString title;
    whenModal<QPrintDialog>([&](QPrintDialog* dialog) {
        // A printer dialog: the printer can be chosen here.
        title = dialog->windowTitle();
        shown = dialog->printer()->pageLayout().margins(QPageLayout::Point);
        dialog->accept();
    });
    // Accepting without changes keeps the saved printer and leaves the ruler's margins as they
    // were.
    EXPECT_EQ(RtfPrintSetup(host.get(), edit, ruler), 0);
    EXPECT_EQ(title, QStringLiteral("Print Setup"));
    EXPECT_DOUBLE_EQ(shown.left(), 108.0) << "the margins the page setup sheet holds";
    EXPECT_DOUBLE_EQ(shown.top(), 36.0);
    EXPECT_TRUE(RtfHasSavedPrinter());
    EXPECT_EQ(data->page.left.twips, before.left.twips) << "nothing typed: the margins stay";
    EXPECT_EQ(data->page.top.twips, before.top.twips);
}

// ---- The preview ----

TEST_F(EditPrint, PreviewPagesThroughTheDocument)
{
    // The printed page count is the reference for the preview's page count.
    print(QStringLiteral("all.pdf"));
    const size_t printedPages = readPdf(dir + QStringLiteral("/all.pdf")).size();
    std::unique_ptr<QPrinter> printer(pdfPrinter(QStringLiteral("preview.pdf")));
    CPrintPreviewDialog dialog(nullptr);
    dialog.m_strTitle = QStringLiteral("Notes");
    // Starts the preview on page 1; the two command states are those asserted for the first page.
    ASSERT_TRUE(dialog.StartFormatting(edit, ruler, nullptr, printer.get(), FALSE));
    EXPECT_EQ(dialog.Caption(), QStringLiteral("Preview page 1 of 'Notes'"));
    EXPECT_EQ(dialog.GetCommandState(CPrintPreviewDialog::IDC_PREVIOUS), 1u);
    EXPECT_EQ(dialog.GetCommandState(CPrintPreviewDialog::ID_PRINT), 0u);

    // Formats each page and steps forward while another page follows, counting the pages
    // formatted.
    ASSERT_TRUE(dialog.FormatPage(FALSE));
    size_t pages = 1;
    while (dialog.CanGoNext()) {
        dialog.NextPage();
        ASSERT_TRUE(dialog.FormatPage(FALSE));
        ++pages;
    }
    EXPECT_EQ(pages, printedPages);
    EXPECT_EQ(dialog.GetCommandState(CPrintPreviewDialog::IDC_NEXT), 1u);

    // Page Down on the last page stays there.
    const LONG last = dialog.m_nPage;
    // The next-page command on the last page leaves the page number unchanged.
    dialog.OnCommand(CPrintPreviewDialog::IDC_NEXT);
    EXPECT_EQ(dialog.m_nPage, last);

    // Going back and forward again revisits the last page, which must not raise the count of known
    // pages.
    dialog.PreviousPage();
    EXPECT_EQ(dialog.m_nPage, last - 1);
    EXPECT_EQ(dialog.Caption(), QStringLiteral("Preview page %1 of 'Notes'").arg(last - 1));
    dialog.FormatPage(FALSE);
    EXPECT_TRUE(dialog.CanGoNext());
    dialog.NextPage();
    EXPECT_EQ(dialog.m_nPage, last);
    EXPECT_EQ(dialog.m_nPagesKnown, last) << "a page seen again is not counted twice";
    // After EndFormatting, no next page is offered.
    dialog.EndFormatting();
    EXPECT_FALSE(dialog.CanGoNext());
}

TEST_F(EditPrint, PreviewDrawsThePageAndEndsWithItsCommand)
{
    std::unique_ptr<QPrinter> printer(pdfPrinter(QStringLiteral("preview.pdf")));
    CPrintPreviewDialog dialog(nullptr);
    // The members are set directly, and show() then displays page 1 from them, as the title
    // confirms.
    dialog.m_hRichEdit = edit;
    dialog.m_hRuler = ruler;
    dialog.m_pPrinterDC = printer.get();
    dialog.m_strTitle = QStringLiteral("Notes");
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Preview page 1 of 'Notes'"));
    const QImage image = dialog.grab().toImage();
    // Counts pixels darker than gray 64 on every second row and column; more than 50 means text
    // was drawn.
    int dark = 0;
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2)
            dark += qGray(image.pixel(x, y)) < 64;
    }
    EXPECT_GT(dark, 50) << "the text is drawn on the page";
    EXPECT_TRUE(dialog.CanGoNext());

    auto press = [&](int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(&dialog, &event);
    };
    // Page Down goes to page 2, and Home followed by Page Up ends on page 1. Ctrl+P then closes
    // the dialog with ID_PRINT as its result.
    press(Qt::Key_PageDown);
    EXPECT_EQ(dialog.m_nPage, 2);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Preview page 2 of 'Notes'"));
    press(Qt::Key_Home);
    press(Qt::Key_PageUp);
    EXPECT_EQ(dialog.m_nPage, 1);
    press(Qt::Key_P, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(dialog.result(), int(CPrintPreviewDialog::ID_PRINT));
    EXPECT_EQ(dialog.m_nState, 0);
}

TEST(EditPrintPreview, ZoomsToTheLargestWholePercentThatFits)
{
    struct Case {
        int pageW, pageH, clientW, clientH, zoom;
    };
    // The cases fit the page into the client area less 8 pixels each way and take the smaller
    // ratio: 408 × 2000 leaves 400 / 800 = 50%. A 10 × 10 client still gives 5%, and a small page
    // zooms up to 2000%.
    const Case cases[] = {
        {800, 1000, 808, 1008, 100}, {800, 1000, 408, 2000, 50}, {800, 1000, 2000, 508, 50},
        {800, 1000, 10, 10, 5},      {100, 100, 2008, 2008, 2000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CPrintPreviewDialog::ZoomPercent(c.pageW, c.pageH, c.clientW, c.clientH), c.zoom)
            << c.clientW << "x" << c.clientH;
}

}  // namespace
