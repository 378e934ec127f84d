// Device-independent bitmaps: BMP files written byte by byte into a temporary folder, read back,
// drawn onto QImages and checked pixel by pixel; truncated and lying files are refused.
#include "common/qvs_common.h"

#include "platform/globalmem.h"
#include "tests/support/sandbox.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Opaque ARGB values. kGrey is the canvas colour in drawn(), so a grey pixel means nothing was
// drawn there.
constexpr QRgb kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF,
               kBlack = 0xFF000000, kGrey = 0xFF808080;

// A BMP file as the tests want it, right or wrong.
struct Bmp {
    // When false, the file starts straight at the bitmap header, with no "BM" header before it.
    bool fileHeader = true;
    // A 12-byte core header, with 16-bit width and height and three-byte colour entries, instead
    // of the 40-byte info header with four-byte ones.
    bool core = false;
    int32_t width = 1;
    int32_t height = 1;
    uint16_t planes = 1;
    uint16_t bits = 24;
    uint32_t compression = BI_RGB;
    uint32_t sizeImage = 0;
    uint32_t clrUsed = 0;
    uint32_t headerSize = 0;  // 0: 40, or 12 for a core header
    // Table entries, written blue, green, red, plus a zero byte unless the header is core.
    std::vector<QRgb> colours;
    // The bits exactly as stored; the caller pads each row to 4 bytes.
    std::vector<uint8_t> pixels;
    int32_t offBitsShift = 0;  // added to the true offset of the bits (a gap or a lie)
    std::string gap;           // bytes between the table and the bits
};

// Little-endian, as BMP fields are stored.
void put16(std::string& s, uint32_t v)
{
    s += char(v & 0xFF);
    s += char((v >> 8) & 0xFF);
}
void put32(std::string& s, uint32_t v)
{
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
}

std::string bytesOf(const Bmp& b)
{
    std::string header;
    // An explicit headerSize wins, so the file can claim a size the reader should refuse.
    const uint32_t size = b.headerSize ? b.headerSize : b.core ? 12 : 40;
    put32(header, size);
    if (b.core) {
        // Core fields are 16 bits, so only the low halves of width and height are written.
        put16(header, uint32_t(b.width));
        put16(header, uint32_t(b.height));
        put16(header, b.planes);
        put16(header, b.bits);
    } else {
        put32(header, uint32_t(b.width));
        put32(header, uint32_t(b.height));
        put16(header, b.planes);
        put16(header, b.bits);
        put32(header, b.compression);
        put32(header, b.sizeImage);
        put32(header, 2835);
        put32(header, 2835);
        put32(header, b.clrUsed);
        put32(header, 0);
    }
    // Pads the header out to its declared size; for instance, headerSize 64 adds 24 zero bytes
    // after the 40 written.
    while (header.size() < size)
        header += '\0';
    for (QRgb c : b.colours) {
        header += char(qBlue(c));
        header += char(qGreen(c));
        header += char(qRed(c));
        if (!b.core)
            header += '\0';
    }
    header += b.gap;
    std::string out;
    if (b.fileHeader) {
        const uint32_t offBits = uint32_t(14 + header.size() + b.offBitsShift);
        out = "BM";
        // The size field counts only the bytes actually written. offBitsShift does not change it,
        // so a shifted offset can point past the end of the file.
        put32(out, uint32_t(14 + header.size() + b.pixels.size()));
        put32(out, 0);
        put32(out, offBits);
    }
    out += header;
    out.append(reinterpret_cast<const char*>(b.pixels.data()), b.pixels.size());
    return out;
}

// Each test gets its own temporary folder in SetUp. Every DIB that open() yields is kept and freed
// in TearDown.
class Dib : public ::testing::Test {
protected:
    void SetUp() override { m_dir = testsupport::makeTempDir("dib"); }

    // Overwrites any file of the same name, so the refusal loop reuses "picture.bmp" for every
    // case. The path is returned as UTF-16 for the Dib_ functions.
    std::u16string write(const std::string& bytes, const char* name = "picture.bmp")
    {
        const std::filesystem::path p = m_dir / name;
        std::ofstream(p, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        return p.u16string();
    }

    // The DIB of a file, freed with the fixture.
    HGLOBAL open(const Bmp& b)
    {
        // A failure yields null and is not recorded, so TearDown frees only real blocks.
        HGLOBAL dib = Dib_Open(write(bytesOf(b)).c_str());
        if (dib)
            m_dibs.push_back(dib);
        return dib;
    }

    void TearDown() override
    {
        for (HGLOBAL d : m_dibs)
            platform::globalFree(d);
    }

    // The DIB drawn onto a grey canvas of the given size.
    static QImage drawn(HGLOBAL dib, int w, int h, int srcX = 0, int srcY = 0)
    {
        // The RGB32 canvas is filled grey. The DIB is copied with SRCCOPY from (srcX, srcY) onto
        // the w x h area at the top left, and Dib_Blt must report 1.
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(kGrey);
        QPainter p(&image);
        EXPECT_EQ(Dib_Blt(&p, 0, 0, w, h, dib, srcX, srcY, SRCCOPY), 1);
        return image;
    }

    std::filesystem::path m_dir;
    std::vector<HGLOBAL> m_dibs;
};

// 2 x 2, 24 bits, bottom-up: top row red, green; bottom row blue, white.
Bmp trueColour2x2()
{
    // Three bytes per pixel make six-byte rows, padded to eight, so the bits take 16 bytes. In a
    // bottom-up file the first stored row is the bottom one.
    Bmp b;
    b.width = 2;
    b.height = 2;
    b.pixels = {0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0,   // bottom row: blue, white, padding
                0, 0, 0xFF, 0, 0xFF, 0, 0, 0};        // top row: red, green, padding
    return b;
}

TEST_F(Dib, TrueColourFileIsReadBottomUpAndDrawn)
{
    HGLOBAL dib = open(trueColour2x2());
    ASSERT_NE(dib, nullptr);
    BITMAPINFOHEADER h{};
    ASSERT_EQ(Dib_Info(dib, &h), 1);
    EXPECT_EQ(h.biSize, 40u);
    EXPECT_EQ(h.biSizeImage, 16u) << "filled in from the rows";
    // The block holds the 40-byte header and the 16 bytes of bits; the file header is not kept.
    EXPECT_EQ(platform::globalSize(dib), 40u + 16u);
    const QImage image = drawn(dib, 2, 2);
    EXPECT_EQ(image.pixel(0, 0), kRed);
    EXPECT_EQ(image.pixel(1, 0), kGreen);
    EXPECT_EQ(image.pixel(0, 1), kBlue);
    EXPECT_EQ(image.pixel(1, 1), kWhite);

    BITMAPINFOHEADER fromPath{};
    EXPECT_EQ(Dib_GetBitmapInfo(write(bytesOf(trueColour2x2()), "again.bmp").c_str(), &fromPath), 1);
    EXPECT_EQ(fromPath.biWidth, 2);
    // A missing file reports 0, and a null path opens nothing.
    EXPECT_EQ(Dib_GetBitmapInfo((m_dir / "missing.bmp").u16string().c_str(), &fromPath), 0);
    EXPECT_EQ(Dib_Open(nullptr), nullptr);
}

TEST_F(Dib, BareDibWithoutFileHeaderIsReadFromItsStart)
{
    // Without the 14-byte file header the reader starts at the 40-byte header. The table has
    // biClrUsed = 2 entries. The three one-byte indexes 1, 0, 1 are padded to four bytes and give
    // blue, red, blue.
    Bmp b;
    b.fileHeader = false;
    b.width = 3;
    b.bits = 8;
    b.clrUsed = 2;
    b.colours = {kRed, kBlue};
    b.pixels = {1, 0, 1, 0};
    HGLOBAL dib = open(b);
    ASSERT_NE(dib, nullptr);
    const QImage image = drawn(dib, 3, 1);
    EXPECT_EQ(image.pixel(0, 0), kBlue);
    EXPECT_EQ(image.pixel(1, 0), kRed);
    EXPECT_EQ(image.pixel(2, 0), kBlue);
    EXPECT_EQ(Dib_CreatePalette(dib), (QList<QRgb>{kRed, kBlue}));
}

TEST_F(Dib, CoreHeaderBecomesAnInfoHeaderWithFourByteEntries)
{
    // One bit per pixel, so each row is one byte padded to four. The most significant bit is the
    // leftmost pixel, so 0x0F in the top row gives four black pixels, then four of colour 1.
    Bmp b;
    b.core = true;
    b.width = 8;
    b.height = 2;
    b.bits = 1;
    b.colours = {kBlack, qRgb(10, 20, 30)};
    b.pixels = {0xF0, 0, 0, 0,   // bottom row: four of colour 1, four of colour 0
                0x0F, 0, 0, 0};  // top row
    HGLOBAL dib = open(b);
    ASSERT_NE(dib, nullptr);
    // The stored header is rewritten as a 40-byte info header, and the three-byte core entries are
    // widened to four. The table is then 2 x 4 = 8 bytes, and the second entry starts at byte 44
    // with a zero reserved byte.
    const auto* p = static_cast<const unsigned char*>(platform::globalLock(dib));
    BITMAPINFOHEADER h{};
    std::memcpy(&h, p, sizeof h);
    EXPECT_EQ(h.biSize, 40u);
    EXPECT_EQ(h.biWidth, 8);
    EXPECT_EQ(h.biBitCount, 1);
    EXPECT_EQ(Dib_PaletteSize(&h), 8u);
    RGBQUAD second{};
    std::memcpy(&second, p + 40 + 4, 4);
    EXPECT_EQ(std::vector<int>({second.rgbRed, second.rgbGreen, second.rgbBlue, second.rgbReserved}),
              std::vector<int>({10, 20, 30, 0}));
    // Unlocked before drawing; p must not be used after this.
    platform::globalUnlock(dib);
    const QImage image = drawn(dib, 8, 2);
    EXPECT_EQ(image.pixel(0, 0), kBlack);
    EXPECT_EQ(image.pixel(4, 0), qRgb(10, 20, 30));
    EXPECT_EQ(image.pixel(0, 1), qRgb(10, 20, 30));
}

TEST_F(Dib, TopDownRowsAndAGapBeforeTheBits)
{
    Bmp b;
    b.width = 1;
    // A negative height makes the rows top-down. One 24-bit pixel is 3 bytes padded to 4, so two
    // rows take 8.
    b.height = -2;
    b.pixels = {0, 0, 0xFF, 0, 0, 0xFF, 0, 0};  // top red, then green
    b.gap = "JUNK";
    b.offBitsShift = 0;  // the file header names the bits after the gap
    HGLOBAL dib = open(b);
    ASSERT_NE(dib, nullptr);
    const QImage image = drawn(dib, 1, 2);
    EXPECT_EQ(image.pixel(0, 0), kRed);
    EXPECT_EQ(image.pixel(0, 1), kGreen);

    const std::u16string path = write(bytesOf(b), "gap.bmp");
    // Dib_ReadBitmapInfo reads from a POSIX descriptor. It leaves the position at the bits, past
    // the file header, the 40-byte header and the gap.
    const int fd = ::open(std::filesystem::path(path).c_str(), O_RDONLY);
    HGLOBAL info = Dib_ReadBitmapInfo(fd);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 14 + 40 + 4) << "the position stands at the bits";
    ::close(fd);
    platform::globalFree(info);
}

TEST_F(Dib, TruncatedAndLyingFilesAreRefused)
{
    // One byte short of the 16 the rows need.
    auto truncated = [] {
        Bmp b = trueColour2x2();
        b.pixels.pop_back();
        return b;
    };
    // Each case starts from the valid 2 x 2 file and changes one thing.
    auto with = [](auto change) {
        Bmp b = trueColour2x2();
        change(b);
        return b;
    };
    struct Case {
        const char* name;
        Bmp bmp;
    } cases[] = {
        {"bits cut short", truncated()},
        {"colour count beyond the file", with([](Bmp& b) { b.bits = 8; b.clrUsed = 0x10000000; b.pixels.resize(8); })},
        {"8-bit table missing", with([](Bmp& b) { b.bits = 8; b.pixels.resize(8); })},
        {"image size beyond the file", with([](Bmp& b) { b.sizeImage = 1000; })},
        {"image size below the rows", with([](Bmp& b) { b.sizeImage = 8; })},
        {"bits offset past the end", with([](Bmp& b) { b.offBitsShift = 100; })},
        {"width times height beyond the file", with([](Bmp& b) { b.width = 0x7FFFFFFF; b.height = 0x7FFFFFFF; })},
        {"unknown header size", with([](Bmp& b) { b.headerSize = 64; })},
        {"zero width", with([](Bmp& b) { b.width = 0; })},
        {"zero height", with([](Bmp& b) { b.height = 0; })},
        {"two planes", with([](Bmp& b) { b.planes = 2; })},
        {"three bits", with([](Bmp& b) { b.bits = 3; })},
        {"bit fields", with([](Bmp& b) { b.compression = 3; })},
        {"run-length top-down", with([](Bmp& b) { b.bits = 8; b.compression = BI_RLE8; b.height = -2; b.sizeImage = 2; b.clrUsed = 1; b.colours = {kRed}; b.pixels = {0, 1}; })},
        {"run-length 8 with 4 bits", with([](Bmp& b) { b.bits = 4; b.compression = BI_RLE8; b.sizeImage = 2; b.clrUsed = 1; b.colours = {kRed}; b.pixels = {0, 1}; })},
        {"core picture without its bits", with([](Bmp& b) { b.core = true; b.fileHeader = false; b.pixels.clear(); })},
    };
    // Every variant must be refused both by the full open and by the header-only read. For
    // example, "image size below the rows" claims 8 bytes where two rows of 8 need 16.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::u16string path = write(bytesOf(c.bmp));
        EXPECT_EQ(Dib_Open(path.c_str()), nullptr);
        BITMAPINFOHEADER h{};
        EXPECT_EQ(Dib_GetBitmapInfo(path.c_str(), &h), 0);
    }
    // Each text is shorter than the 14-byte file header: empty, the two signature bytes alone, and
    // 13 zeros.
    for (const std::string& tiny : {std::string(), std::string("BM"), std::string(13, '\0')}) {
        SCOPED_TRACE(tiny.size());
        EXPECT_EQ(Dib_Open(write(tiny).c_str()), nullptr);
    }
}

TEST_F(Dib, RunLengthPicturesAreDecoded)
{
    // RLE8 is read in byte pairs. A count and an index repeat the index count times. After a zero,
    // 0 ends a line, 1 ends the picture, 2 moves by the next two bytes, and 3 or more starts that
    // many literal indexes, padded to an even length. Lines are decoded from the bottom, and the
    // expected pixels that no pair reaches hold index 0, black here.
    Bmp rle8;
    rle8.width = 4;
    rle8.height = 3;
    rle8.bits = 8;
    rle8.compression = BI_RLE8;
    rle8.clrUsed = 4;
    rle8.colours = {kBlack, kRed, kGreen, kBlue};
    rle8.pixels = {4, 1, 0, 0,              // bottom row: four red; end of line
                   0, 3, 2, 1, 2, 0, 0, 0,  // green red green (padded literal); end of line
                   0, 2, 2, 0, 2, 3,        // skip two to the right; two blue
                   0, 1};                   // end of picture
    // Set to the encoded length, 4 + 8 + 6 + 2 = 20 bytes.
    rle8.sizeImage = uint32_t(rle8.pixels.size());
    HGLOBAL dib = open(rle8);
    ASSERT_NE(dib, nullptr);
    const QImage image = drawn(dib, 4, 3);
    const std::vector<QRgb> top{kBlack, kBlack, kBlue, kBlue}, middle{kGreen, kRed, kGreen, kBlack},
        bottom{kRed, kRed, kRed, kRed};
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(image.pixel(x, 0), top[size_t(x)]) << x;
        EXPECT_EQ(image.pixel(x, 1), middle[size_t(x)]) << x;
        EXPECT_EQ(image.pixel(x, 2), bottom[size_t(x)]) << x;
    }
    // Only the part asked for is decoded into the picture.
    const QImage part = drawn(dib, 2, 1, 1, 1);
    EXPECT_EQ(part.pixel(0, 0), kRed);
    EXPECT_EQ(part.pixel(1, 0), kGreen);

    // In RLE4 the count 4 with 0x12 gives four pixels alternating the high and low nibbles.
    // Indexes 1, 2, 1, 2 come out red, green, red, green from the table reused from rle8.
    Bmp rle4 = rle8;
    rle4.bits = 4;
    rle4.compression = BI_RLE4;
    rle4.height = 1;
    rle4.pixels = {4, 0x12, 0, 1};
    rle4.sizeImage = 4;
    HGLOBAL nibbles = open(rle4);
    ASSERT_NE(nibbles, nullptr);
    const QImage alternating = drawn(nibbles, 4, 1);
    EXPECT_EQ(alternating.pixel(0, 0), kRed);
    EXPECT_EQ(alternating.pixel(1, 0), kGreen);
    EXPECT_EQ(alternating.pixel(2, 0), kRed);
}

TEST_F(Dib, BltTakesItsSourceRowsFromTheSourceY)
{
    // 2 x 4, 8 bits: colour index = row * 2 + column, rows counted from the top.
    Bmp b;
    b.width = 2;
    b.height = 4;
    b.bits = 8;
    b.clrUsed = 8;
    for (int i = 0; i < 8; ++i)
        b.colours.push_back(qRgb(i * 30, 255 - i * 30, i));
    for (int fileRow = 0; fileRow < 4; ++fileRow) {
        // The file is bottom-up, so file row 0 holds picture row 3. Each row is two index bytes
        // padded to four.
        const int row = 3 - fileRow;
        b.pixels.insert(b.pixels.end(), {uint8_t(row * 2), uint8_t(row * 2 + 1), 0, 0});
    }
    HGLOBAL dib = open(b);
    ASSERT_NE(dib, nullptr);
    // Source column 1, rows 2 and 3, land in destination column 0. Destination column 1 would need
    // source column 2, which lies past the width of 2.
    const QImage image = drawn(dib, 2, 2, 1, 2);
    EXPECT_EQ(image.pixel(0, 0), b.colours[5]);  // column 1, row 2
    EXPECT_EQ(image.pixel(0, 1), b.colours[7]);  // column 1, row 3
    EXPECT_EQ(image.pixel(1, 0), kGrey) << "nothing beyond the picture";
}

// Without a DIB, the rectangle at (1, 1) is filled from the painter's red brush by the raster
// operation. Red XOR white gives cyan for PATINVERT, and inverting white gives black. SRCCOPY has
// nothing to copy, so it returns 0 and leaves white. Pixel (0, 0) must stay white because it lies
// outside the 1 x 1 rectangle.
TEST_F(Dib, BltWithoutADibFillsWithTheBrushByTheRasterOperation)
{
    struct Case {
        const char* name;
        uint32_t rop;
        BOOL result;
        QRgb expected;
    } cases[] = {
        {"pattern copy", PATCOPY, 1, kRed},
        {"pattern invert", PATINVERT, 1, qRgb(0x00, 0xFF, 0xFF)},
        {"destination invert", DSTINVERT, 1, kBlack},
        {"blackness", BLACKNESS, 1, kBlack},
        {"whiteness", WHITENESS, 1, kWhite},
        {"a source copy needs a source", SRCCOPY, 0, kWhite},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage image(3, 3, QImage::Format_RGB32);
        image.fill(kWhite);
        QPainter p(&image);
        p.setBrush(QColor(kRed));
        EXPECT_EQ(Dib_Blt(&p, 1, 1, 1, 1, nullptr, 0, 0, c.rop), c.result);
        p.end();
        EXPECT_EQ(image.pixel(1, 1), c.expected);
        EXPECT_EQ(image.pixel(0, 0), kWhite);
    }
    // A null painter returns 0.
    EXPECT_EQ(Dib_Blt(nullptr, 0, 0, 1, 1, nullptr, 0, 0, PATCOPY), 0);
}

// Info-header tables take 4 bytes per entry and core tables 3. A nonzero biClrUsed sets the count;
// otherwise it is 2 to the power of the bit count. So 8 bits give 256 x 4 = 1024, or 20 x 4 = 80
// with biClrUsed 20; 4 bits give 64, 1 bit gives 8, core 8 bits give 256 x 3 = 768, and 24 bits
// have no table.
TEST(DibHeaders, PaletteSizeByHeaderKind)
{
    struct Case {
        const char* name;
        bool core;
        uint16_t bits;
        uint32_t clrUsed;
        uint32_t expected;
    } cases[] = {
        {"8 bits, biClrUsed 0", false, 8, 0, 1024}, {"8 bits, biClrUsed 20", false, 8, 20, 80},
        {"4 bits", false, 4, 0, 64},                {"1 bit", false, 1, 0, 8},
        {"24 bits", false, 24, 0, 0},               {"core 8 bits", true, 8, 0, 768},
        {"core 24 bits", true, 24, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.core) {
            // Size 12, width 1, height 1, one plane, then the bit count.
            BITMAPCOREHEADER h{12, 1, 1, 1, c.bits};
            EXPECT_EQ(Dib_PaletteSize(&h), c.expected);
        } else {
            BITMAPINFOHEADER h{};
            h.biSize = 40;
            h.biBitCount = c.bits;
            h.biClrUsed = c.clrUsed;
            EXPECT_EQ(Dib_PaletteSize(&h), c.expected);
        }
    }
}

// An index header is the info header followed by 16-bit colour indexes 0..n-1, so its block is 40
// + 2n bytes. A 24-bit header with biClrUsed 0 gets none, and with biClrUsed 3 it gets three. A
// 4-bit header with biClrUsed 0 gets 16.
TEST(DibHeaders, IndexHeadersAndInfoFillIn)
{
    BITMAPINFOHEADER h{};
    h.biSize = 40;
    h.biWidth = 3;
    h.biHeight = 2;
    h.biPlanes = 1;
    h.biBitCount = 24;
    EXPECT_EQ(Dib_MakeIndexHeader(&h), nullptr) << "24 bits have no table";
    h.biClrUsed = 3;
    HGLOBAL three = Dib_MakeIndexHeader(&h);
    ASSERT_NE(three, nullptr);
    EXPECT_EQ(platform::globalSize(three), 40u + 3 * 2);
    platform::globalFree(three);

    h.biBitCount = 4;
    h.biClrUsed = 0;
    HGLOBAL block = Dib_MakeIndexHeader(&h);
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(platform::globalSize(block), 40u + 16 * 2);
    const auto* p = static_cast<const unsigned char*>(platform::globalLock(block));
    std::vector<uint16_t> indexes(16);
    std::memcpy(indexes.data(), p + 40, 32);
    platform::globalUnlock(block);
    for (uint16_t i = 0; i < 16; ++i)
        EXPECT_EQ(indexes[i], i);
    BITMAPINFOHEADER info{};
    // Dib_Info fills in the count and the image size. Three pixels at 4 bits are 12 bits, rounded
    // up to a 4-byte row, times 2 rows gives 8.
    ASSERT_EQ(Dib_Info(block, &info), 1);
    EXPECT_EQ(info.biClrUsed, 16u);
    EXPECT_EQ(info.biSizeImage, 8u) << "two rows of 4 bytes";
    platform::globalFree(block);
    EXPECT_EQ(Dib_Info(nullptr, &info), 0);
}

TEST(DibHeaders, PalettesOfTablesAndTheTrueColourRamp)
{
    struct {
        BITMAPINFOHEADER h;
        RGBQUAD table[2];
    } indexed{};
    indexed.h.biSize = 40;
    indexed.h.biBitCount = 8;
    indexed.h.biClrUsed = 2;
    // RGBQUAD stores blue, green, red, reserved, so {3, 2, 1} reads back as qRgb(1, 2, 3).
    indexed.table[0] = RGBQUAD{3, 2, 1, 0};
    indexed.table[1] = RGBQUAD{30, 20, 10, 0};
    EXPECT_EQ(Dib_CreateBIPalette(&indexed.h), (QList<QRgb>{qRgb(1, 2, 3), qRgb(10, 20, 30)}));

    BITMAPINFOHEADER trueColour{};
    trueColour.biSize = 40;
    trueColour.biBitCount = 24;
    // A 24-bit header yields a fixed 256-colour ramp. The expected entries fit three index bits
    // for red, three for green and two for blue; index 255 gives 7 x 32 = 224, 7 x 32 = 224 and 3
    // x 64 = 192.
    const QList<QRgb> ramp = Dib_CreateBIPalette(&trueColour);
    ASSERT_EQ(ramp.size(), 256);
    EXPECT_EQ(ramp[0], qRgb(0, 0, 0));
    EXPECT_EQ(ramp[1], qRgb(32, 0, 0));
    EXPECT_EQ(ramp[8], qRgb(0, 32, 0));
    EXPECT_EQ(ramp[64], qRgb(0, 0, 64));
    EXPECT_EQ(ramp[255], qRgb(224, 224, 192));

    BITMAPINFOHEADER other = trueColour;
    other.biBitCount = 16;
    // A 16-bit header and a 12-byte header give an empty palette, as does a null DIB.
    EXPECT_TRUE(Dib_CreateBIPalette(&other).isEmpty());
    other.biSize = 12;
    EXPECT_TRUE(Dib_CreateBIPalette(&other).isEmpty());
    EXPECT_TRUE(Dib_CreatePalette(nullptr).isEmpty());
}

TEST(DibFromBitmap, RoundTripsThroughEveryBitCount)
{
    // Five colours cycle along the diagonals. The 1-bit case uses a black-and-white checkerboard
    // instead.
    QImage source(5, 3, QImage::Format_RGB32);
    const QRgb colours[] = {kBlack, kWhite, kRed, kGreen, kBlue};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            source.setPixel(x, y, colours[(x + y) % 5]);
    QImage blackWhite = source;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            blackWhite.setPixel(x, y, (x + y) % 2 ? kWhite : kBlack);
    const QList<QRgb> fivePalette{kBlack, kWhite, kRed, kGreen, kBlue};

    // The 8-bit case gets an explicit palette of the five colours; a bit count of 0 produces 32
    // bits.
    struct Case {
        int bits;
        const QImage* image;
        const QList<QRgb>* palette;
    } cases[] = {
        {1, &blackWhite, nullptr}, {4, &source, nullptr},  {8, &source, &fivePalette},
        {16, &source, nullptr},    {24, &source, nullptr}, {32, &source, nullptr}, {0, &source, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        HGLOBAL dib = Dib_FromBitmap(c.image, BI_RGB, c.bits, c.palette);
        ASSERT_NE(dib, nullptr);
        BITMAPINFOHEADER h{};
        Dib_Info(dib, &h);
        EXPECT_EQ(h.biBitCount, c.bits ? c.bits : 32);
        EXPECT_EQ(h.biHeight, 3) << "bottom-up";
        // The block is the header, the table and the bits, with nothing more.
        EXPECT_EQ(platform::globalSize(dib), 40 + Dib_PaletteSize(&h) + h.biSizeImage);
        QImage back(5, 3, QImage::Format_RGB32);
        back.fill(kGrey);
        QPainter p(&back);
        Dib_Blt(&p, 0, 0, 5, 3, dib, 0, 0, SRCCOPY);
        p.end();
        // Every bit count must reproduce the picture exactly when drawn back.
        EXPECT_EQ(back, c.image->convertToFormat(QImage::Format_RGB32));
        platform::globalFree(dib);
    }
    // Refused: a run-length compression, a bit count of 7 and a null picture.
    EXPECT_EQ(Dib_FromBitmap(&source, BI_RLE8, 8, nullptr), nullptr);
    EXPECT_EQ(Dib_FromBitmap(&source, BI_RGB, 7, nullptr), nullptr);
    EXPECT_EQ(Dib_FromBitmap(nullptr, BI_RGB, 24, nullptr), nullptr);
}

}  // namespace
