// Device-independent bitmaps: BMP files (optional BITMAPFILEHEADER, a BITMAPINFOHEADER or the
// older BITMAPCOREHEADER, a colour table, the bits) read into packed DIBs in global memory, their
// palettes, DIBs made from QImages, and drawing through QImage. Files are outside input: every
// size a header claims is checked against the bytes the file holds before anything is allocated.
#include "common/qvs_common.h"

#include "common/gdi.h"

#include "platform/globalmem.h"
#include "platform/u16.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Headers are copied with memcpy and colour tables are read straight into RGBQUAD arrays, which
// only match the file when these sizes do.
static_assert(sizeof(BITMAPINFOHEADER) == 40, "BITMAPINFOHEADER is a file layout");
static_assert(sizeof(BITMAPCOREHEADER) == 12, "BITMAPCOREHEADER is a file layout");
static_assert(sizeof(RGBQUAD) == 4, "RGBQUAD is a file layout");

namespace {

// Length of the BMP file header: the 'BM' signature, and at byte 10 the offset of the bits,
// counted from the header's first byte.
constexpr size_t kFileHeaderBytes = 14;
// Upper bound on a single read() call in readAll.
constexpr size_t kReadPiece = 32768;
// A logical palette counts its entries in 16 bits.
constexpr uint32_t kMaxPaletteEntries = 65536;

// Built from single bytes, so the little-endian file order reads the same on any host.
uint16_t le16(const unsigned char* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t le32(const unsigned char* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Reads exactly n bytes in pieces; false at end of file or on an error.
bool readAll(int fd, void* buffer, uint64_t n)
{
    auto* p = static_cast<unsigned char*>(buffer);
    while (n > 0) {
        const size_t piece = size_t(std::min<uint64_t>(n, kReadPiece));
        const ssize_t got = ::read(fd, p, piece);
        // A read broken by a signal is retried. End of file (0) or any other error ends with
        // false, and whatever was read stays in the buffer.
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        p += got;
        n -= uint64_t(got);
    }
    return true;
}

// Only palette depths have a default table size; 16, 24 and 32 bits give 0, meaning no table.
uint32_t coloursByBitCount(uint32_t bitCount)
{
    switch (bitCount) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
    }
}

// Both header kinds begin with their own size, so reading biSize through either layout tells them
// apart.
bool isCore(const void* header) { return static_cast<const BITMAPINFOHEADER*>(header)->biSize == sizeof(BITMAPCOREHEADER); }

uint32_t colourCount(const void* header)
{
    if (isCore(header))
        return coloursByBitCount(static_cast<const BITMAPCOREHEADER*>(header)->bcBitCount);
    const auto* h = static_cast<const BITMAPINFOHEADER*>(header);
    // A non-zero biClrUsed overrides the depth: an 8-bit picture gives 256 when biClrUsed is 0 and
    // 20 when it is 20. Core headers have no such field.
    return h->biClrUsed ? h->biClrUsed : coloursByBitCount(h->biBitCount);
}

uint64_t rowBytes(uint32_t bitCount, int32_t width)
{
    // Each row is padded to 32 bits. At 24 bits and width 10 a row holds 240 bits, (240 + 31) / 32
    // = 8 words, so 32 bytes.
    return (uint64_t(bitCount) * uint64_t(width) + 31) / 32 * 4;
}

// A negative height marks a top-down picture; negating in 64 bits keeps the magnitude of INT32_MIN
// representable.
uint64_t rowsOf(int32_t height) { return height < 0 ? uint64_t(-int64_t(height)) : uint64_t(height); }

// Checks an info header and gives the bytes of its bits (biSizeImage, or the row rule when it is
// 0). Refuses sizes and kinds that no picture can have, and a biSizeImage below what the rows of
// an uncompressed picture take.
bool checkHeader(const BITMAPINFOHEADER& h, uint64_t* imageBytes)
{
    // Only a 40-byte info header passes; Dib_ReadBitmapInfo turns a core header into one before
    // calling here.
    if (h.biSize != sizeof(BITMAPINFOHEADER) || h.biWidth <= 0 || h.biHeight == 0 || h.biPlanes != 1)
        return false;
    switch (h.biBitCount) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return false;
    }
    switch (h.biCompression) {
    case BI_RGB: break;
    // A run-length picture must match its depth and be bottom-up, because decodeRle counts rows
    // from the bottom.
    case BI_RLE8: if (h.biBitCount != 8 || h.biHeight < 0) return false; break;
    case BI_RLE4: if (h.biBitCount != 4 || h.biHeight < 0) return false; break;
    default: return false;
    }
    const uint64_t rows = rowBytes(h.biBitCount, h.biWidth) * rowsOf(h.biHeight);
    // For an uncompressed picture, a declared size below what the rows need is refused, so pixelAt
    // cannot index past the bits. A 24-bit picture of 10 by 4 needs 128 bytes, so a biSizeImage of
    // 100 fails. Run-length sizes are compressed lengths and may be smaller.
    if (h.biCompression == BI_RGB && h.biSizeImage != 0 && h.biSizeImage < rows)
        return false;
    const uint64_t bytes = h.biSizeImage ? h.biSizeImage : rows;
    // biSizeImage is a 32-bit field, so a larger size could not be stored back in the header.
    if (bytes > 0xFFFFFFFFu)
        return false;
    *imageBytes = bytes;
    return true;
}

// The parts of a packed DIB in memory, checked against the block that holds it.
struct DibView {
    BITMAPINFOHEADER header;
    const RGBQUAD* table = nullptr;
    uint32_t entries = 0;
    const unsigned char* bits = nullptr;
    uint64_t bitsBytes = 0;

    bool parse(const void* data, uint64_t size)
    {
        if (!data || size < sizeof(BITMAPINFOHEADER))
            return false;
        std::memcpy(&header, data, sizeof header);
        if (!checkHeader(header, &bitsBytes))
            return false;
        entries = colourCount(&header);
        const uint64_t tableBytes = uint64_t(entries) * sizeof(RGBQUAD);
        // The checks run in an order that keeps each subtraction non-negative: first the size
        // covers the header, then the table fits in what remains, then the bits fit in what
        // remains after the table.
        if (tableBytes > size - sizeof header || bitsBytes > size - sizeof header - tableBytes)
            return false;
        table = reinterpret_cast<const RGBQUAD*>(static_cast<const unsigned char*>(data) + sizeof header);
        bits = reinterpret_cast<const unsigned char*>(table) + tableBytes;
        return true;
    }

    QRgb colour(uint32_t index) const
    {
        // An out-of-range index gives black instead of reading past the table, as with a 4-bit
        // value of 12 in a picture whose biClrUsed is 10.
        if (index >= entries)
            return qRgb(0, 0, 0);
        const RGBQUAD& q = table[index];
        return qRgb(q.rgbRed, q.rgbGreen, q.rgbBlue);
    }

    int width() const { return header.biWidth; }
    int height() const { return int(rowsOf(header.biHeight)); }
};

// The pixel at (x, row) of an uncompressed DIB, row counted from the top of the picture.
QRgb pixelAt(const DibView& d, int x, int row)
{
    // Callers keep x and row inside the picture. For a bottom-up picture of height 4, top row 0 is
    // file row 3.
    const uint64_t stride = rowBytes(d.header.biBitCount, d.header.biWidth);
    const uint64_t fileRow = d.header.biHeight > 0 ? uint64_t(d.height() - 1 - row) : uint64_t(row);
    const unsigned char* line = d.bits + fileRow * stride;
    switch (d.header.biBitCount) {
    // The leftmost pixel is the high bit: x = 10 is byte 1, bit 5.
    case 1: return d.colour((line[x / 8] >> (7 - x % 8)) & 1);
    // The high nibble holds the even pixel.
    case 4: return d.colour(x % 2 ? line[x / 2] & 0x0F : line[x / 2] >> 4);
    case 8: return d.colour(line[x]);
    case 16: {
        const uint16_t v = le16(line + 2 * x);
        // Five bits per channel, red highest, scaled to 0..255: 31 gives 255 and 16 gives 131.
        return qRgb(((v >> 10) & 0x1F) * 255 / 31, ((v >> 5) & 0x1F) * 255 / 31, (v & 0x1F) * 255 / 31);
    }
    // Pixels are stored blue, green, red; the 32-bit case below ignores the fourth byte.
    case 24: return qRgb(line[3 * x + 2], line[3 * x + 1], line[3 * x]);
    default: return qRgb(line[4 * x + 2], line[4 * x + 1], line[4 * x]);
    }
}

// Decodes the part `area` (picture coordinates, inside the picture) of a run-length DIB into
// `out`. Runs and skips outside the area cost no work per pixel.
void decodeRle(const DibView& d, const QRect& area, QImage& out)
{
    // The data is a series of byte pairs. A non-zero first byte is a run of that many copies of
    // the second byte. A zero first byte makes the second an escape: 0 ends the line, 1 ends the
    // picture, 2 is a move, and a larger value is a literal count. Decoding stops on the end code,
    // at the last full pair, or once row reaches the height.
    const bool rle8 = d.header.biCompression == BI_RLE8;
    const uint64_t n = d.bitsBytes;
    const unsigned char* s = d.bits;
    const int64_t h = d.height();
    int64_t x = 0, row = 0;  // row counted from the bottom of the picture
    // Turns the bottom-counting row into a picture row, drops rows outside the area and clips the
    // run to the area's columns, so only visible pixels are touched. A run wholly outside the area
    // leaves first past last and writes nothing.
    auto put = [&](int64_t from, int64_t count, auto&& indexAt) {
        const int64_t top = h - 1 - row;
        if (top < area.top() || top > area.bottom())
            return;
        const int64_t first = std::max<int64_t>(from, area.left());
        const int64_t last = std::min<int64_t>(from + count - 1, area.right());
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(int(top - area.top())));
        for (int64_t px = first; px <= last; ++px)
            line[px - area.left()] = d.colour(indexAt(px - from));
    };
    for (uint64_t i = 0; i + 1 < n && row < h;) {
        const unsigned b0 = s[i], b1 = s[i + 1];
        i += 2;
        if (b0 > 0) {
            // In a 4-bit picture a run alternates the two nibbles: 5 pixels of 0x3A give 3, A, 3,
            // A, 3.
            put(x, b0, [&](int64_t k) { return rle8 ? b1 : (k % 2 ? b1 & 0x0F : b1 >> 4); });
            x += b0;
            continue;
        }
        if (b1 == 0) {  // end of line
            x = 0;
            ++row;
        } else if (b1 == 1) {  // end of picture
            break;
        } else if (b1 == 2) {  // skip right and up
            // A move needs its two offset bytes; without them decoding ends.
            if (i + 1 >= n)
                break;
            x += s[i];
            row += s[i + 1];
            i += 2;
        } else {  // b1 literal pixels, padded to a 16-bit boundary
            // A 4-bit literal of 5 pixels takes 3 bytes, then one pad byte to make 4, which keeps
            // the next pair on an even offset.
            const uint64_t bytes = rle8 ? b1 : (b1 + 1) / 2;
            // A literal that would run past the data ends decoding instead of reading beyond it.
            if (i + bytes > n)
                break;
            const unsigned char* lit = s + i;
            put(x, b1, [&](int64_t k) { return rle8 ? lit[k] : (k % 2 ? lit[k / 2] & 0x0F : lit[k / 2] >> 4); });
            x += b1;
            i += bytes + (bytes & 1);
        }
    }
}

QList<QRgb> paletteOf(const BITMAPINFOHEADER* header, const void* tableEnd)
{
    QList<QRgb> colours;
    // Only info headers yield colours; a core header gives an empty list.
    if (!header || header->biSize != sizeof(BITMAPINFOHEADER))
        return colours;
    const uint32_t count = colourCount(header);
    // Worked example of the ramp: index 77 gives red 160 (77 % 8 = 5), green 32 (77 / 8 % 8 = 1)
    // and blue 64 (77 / 64 = 1).
    if (count == 0 && header->biBitCount == 24) {
        // The ramp for true-colour pictures: red fastest in 8 steps, then green, blue in 4 steps.
        for (int i = 0; i < 256; ++i)
            colours.append(qRgb((i % 8) * 32, (i / 8 % 8) * 32, (i / 64) * 64));
        return colours;
    }
    // A count larger than a logical palette can number is refused, and so is a non-24-bit picture
    // without a table.
    if (count == 0 || count > kMaxPaletteEntries)
        return colours;
    const auto* table = reinterpret_cast<const RGBQUAD*>(header + 1);
    // When tableEnd is known, the whole table must lie before it. When it is null no bound is
    // checked, so the caller must pass a header that is followed by its table.
    if (tableEnd && reinterpret_cast<const unsigned char*>(table + count) > tableEnd)
        return colours;
    colours.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
        colours.append(qRgb(table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue));
    return colours;
}

// The composition mode of a raster operation that takes no source, by its pattern/destination
// truth table; false for an operation that needs a source.
bool patternMode(uint32_t rop, QPainter::CompositionMode* mode, bool* keepDestination)
{
    // Bits 16 to 23 hold the operation's truth table, indexed by pattern·4 + source·2 +
    // destination.
    const unsigned f = (rop >> 16) & 0xFF;
    unsigned table = 0;
    for (unsigned p = 0; p < 2; ++p)
        for (unsigned dst = 0; dst < 2; ++dst) {
            const unsigned withoutSource = (f >> (p * 4 + dst)) & 1;
            const unsigned withSource = (f >> (p * 4 + 2 + dst)) & 1;
            // Where the source bit changes the result, the operation needs a source, so the answer
            // is false.
            if (withoutSource != withSource)
                return false;
            // The source-free results are packed by pattern·2 + destination into a 4-bit index
            // into modes, with the brush acting as QPainter's source. f = 0xF0 gives 0b1100,
            // CompositionMode_Source, which is a plain fill; f = 0x00 gives 0, which clears.
            table |= withoutSource << (p * 2 + dst);
        }
    // Table 0b1010, from f = 0xAA, is the destination itself; it is flagged through
    // keepDestination so Dib_Blt can skip drawing.
    static const QPainter::CompositionMode modes[16] = {
        QPainter::RasterOp_ClearDestination,          QPainter::RasterOp_NotSourceAndNotDestination,
        QPainter::RasterOp_NotSourceAndDestination,   QPainter::RasterOp_NotSource,
        QPainter::RasterOp_SourceAndNotDestination,   QPainter::RasterOp_NotDestination,
        QPainter::RasterOp_SourceXorDestination,      QPainter::RasterOp_NotSourceOrNotDestination,
        QPainter::RasterOp_SourceAndDestination,      QPainter::RasterOp_NotSourceXorDestination,
        QPainter::CompositionMode_Destination,        QPainter::RasterOp_NotSourceOrDestination,
        QPainter::CompositionMode_Source,             QPainter::RasterOp_SourceOrNotDestination,
        QPainter::RasterOp_SourceOrDestination,       QPainter::RasterOp_SetDestination,
    };
    *mode = modes[table];
    *keepDestination = table == 0b1010;
    return true;
}

// The 16 colours of the standard VGA palette, the default table of 4-bit DIBs.
QList<QRgb> vgaColours()
{
    return {qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
            qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
            qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
            qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
}

// 1-bit pictures get black and white, 4-bit pictures the VGA colours, and 8-bit pictures the
// 256-colour ramp, made by handing paletteOf a blank 24-bit header.
QList<QRgb> defaultTable(int bitCount)
{
    switch (bitCount) {
    case 1: return {qRgb(0, 0, 0), qRgb(255, 255, 255)};
    case 4: return vgaColours();
    default: {
        BITMAPINFOHEADER trueColour{};
        trueColour.biSize = sizeof trueColour;
        trueColour.biBitCount = 24;
        return paletteOf(&trueColour, nullptr);
    }
    }
}

// Locks a DIB for reading and unlocks it when done.
class LockedDib {
public:
    // The lock is taken at construction and released at destruction only if it succeeded. A null
    // handle or a failed lock gives null data and size 0, which every reader refuses.
    explicit LockedDib(HGLOBAL h) : m_h(h), m_data(h ? platform::globalLock(h) : nullptr) {}
    ~LockedDib()
    {
        if (m_data)
            platform::globalUnlock(m_h);
    }
    const void* data() const { return m_data; }
    uint64_t size() const { return m_data ? platform::globalSize(m_h) : 0; }

private:
    HGLOBAL m_h;
    void* m_data;
};

class FileDescriptor {
public:
    // The UTF-16 path is converted to UTF-8 for open(). A null path gives -1, and the descriptor
    // is closed when this object goes out of scope.
    explicit FileDescriptor(const char16_t* path)
        : m_fd(path ? ::open(platform::toUtf8(path).c_str(), O_RDONLY | O_CLOEXEC) : -1)
    {
    }
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int get() const { return m_fd; }

private:
    int m_fd;
};

}  // namespace

// Reads from the descriptor's current position, which counts as the start of the picture. On
// success the block holds the header and a table of four bytes per entry, and the descriptor
// stands at the first byte of the bits, as Dib_Open needs.
HGLOBAL Dib_ReadBitmapInfo(int fd)
{
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0)
        return nullptr;
    const off_t start = ::lseek(fd, 0, SEEK_CUR);
    if (start < 0 || start > st.st_size)
        return nullptr;
    const uint64_t fileSize = uint64_t(st.st_size);

    unsigned char fileHeader[kFileHeaderBytes];
    bool hasFileHeader = false;
    uint64_t bitsOffset = 0;
    // If the 'BM' signature is missing, or 14 bytes cannot be read, the position goes back to
    // start and the same bytes are read again as the info header.
    if (readAll(fd, fileHeader, sizeof fileHeader) && fileHeader[0] == 'B' && fileHeader[1] == 'M') {
        hasFileHeader = true;
        // This offset counts from the file header's first byte, that is, from start.
        bitsOffset = le32(fileHeader + 10);
    } else if (::lseek(fd, start, SEEK_SET) != start) {
        return nullptr;
    }

    unsigned char raw[sizeof(BITMAPINFOHEADER)];
    if (!readAll(fd, raw, 4))
        return nullptr;
    const uint32_t headerSize = le32(raw);
    BITMAPINFOHEADER h{};
    bool core = false;
    if (headerSize == sizeof(BITMAPCOREHEADER)) {
        if (!readAll(fd, raw + 4, sizeof(BITMAPCOREHEADER) - 4))
            return nullptr;
        core = true;
        h.biSize = sizeof h;
        // Core sizes are unsigned 16-bit values, so a core picture is always bottom-up. The rest
        // of h stays zero, which leaves compression at BI_RGB and biClrUsed at 0.
        h.biWidth = le16(raw + 4);
        h.biHeight = le16(raw + 6);
        h.biPlanes = le16(raw + 8);
        h.biBitCount = le16(raw + 10);
        // Core headers are refused at 16 and 32 bits, depths that checkHeader would otherwise
        // accept.
        if (h.biBitCount == 16 || h.biBitCount == 32)
            return nullptr;
    } else if (headerSize == sizeof(BITMAPINFOHEADER)) {
        if (!readAll(fd, raw + 4, sizeof(BITMAPINFOHEADER) - 4))
            return nullptr;
        h.biSize = headerSize;
        h.biWidth = int32_t(le32(raw + 4));
        h.biHeight = int32_t(le32(raw + 8));
        h.biPlanes = le16(raw + 12);
        h.biBitCount = le16(raw + 14);
        h.biCompression = le32(raw + 16);
        h.biSizeImage = le32(raw + 20);
        h.biXPelsPerMeter = int32_t(le32(raw + 24));
        h.biYPelsPerMeter = int32_t(le32(raw + 28));
        h.biClrUsed = le32(raw + 32);
        h.biClrImportant = le32(raw + 36);
    } else {
        return nullptr;
    }

    uint64_t imageBytes = 0;
    if (!checkHeader(h, &imageBytes))
        return nullptr;
    const uint32_t entries = colourCount(&h);
    // The stored header carries the resolved count and size, so Dib_Open and Dib_Info can read
    // them without recomputing.
    h.biClrUsed = entries;
    h.biSizeImage = uint32_t(imageBytes);

    // Everything the header claims must be in the file before any of it is allocated.
    const uint64_t tablePos = uint64_t(start) + (hasFileHeader ? kFileHeaderBytes : 0) + headerSize;
    // Core tables store 3 bytes per entry in the file.
    const uint64_t tableBytes = uint64_t(entries) * (core ? 3 : 4);
    // Each bound is checked before its subtraction, so neither can wrap. For example, at start 0
    // with a file header and a 256-entry info table, tablePos is 14 + 40 = 54 and tableBytes is
    // 1024.
    if (tablePos > fileSize || tableBytes > fileSize - tablePos)
        return nullptr;
    // Without a file header the bits follow the table directly.
    const uint64_t bitsPos = hasFileHeader ? uint64_t(start) + bitsOffset : tablePos + tableBytes;
    if (bitsPos > fileSize || imageBytes > fileSize - bitsPos)
        return nullptr;

    HGLOBAL block = platform::globalAlloc(platform::GMEM_MOVEABLE | platform::GMEM_ZEROINIT,
                                          sizeof h + uint64_t(entries) * sizeof(RGBQUAD));
    if (!block)
        return nullptr;
    auto* p = static_cast<unsigned char*>(platform::globalLock(block));
    std::memcpy(p, &h, sizeof h);
    auto* table = reinterpret_cast<RGBQUAD*>(p + sizeof h);
    bool ok = true;
    if (core) {
        // Three-byte core entries become four-byte quads.
        unsigned char triple[3];
        for (uint32_t i = 0; i < entries && ok; ++i) {
            ok = readAll(fd, triple, 3);
            // The three file bytes fill the quad's first three fields in order, and the fourth
            // field is zero.
            table[i] = RGBQUAD{triple[0], triple[1], triple[2], 0};
        }
    } else {
        ok = readAll(fd, table, tableBytes);
    }
    platform::globalUnlock(block);
    // With a file header the bits may lie anywhere after the table, so the descriptor is moved to
    // them; without one it already stands there.
    if (ok && hasFileHeader)
        ok = ::lseek(fd, off_t(bitsPos), SEEK_SET) == off_t(bitsPos);
    if (!ok) {
        platform::globalFree(block);
        return nullptr;
    }
    return block;
}

HGLOBAL Dib_Open(const char16_t* path)
{
    FileDescriptor fd(path);
    if (fd.get() < 0)
        return nullptr;
    HGLOBAL dib = Dib_ReadBitmapInfo(fd.get());
    if (!dib)
        return nullptr;
    BITMAPINFOHEADER h{};
    Dib_Info(dib, &h);
    const uint64_t infoBytes = platform::globalSize(dib);
    // The bits go straight after the header and table, giving the packed layout that
    // DibView::parse expects; their size was already checked against the file in
    // Dib_ReadBitmapInfo.
    if (!platform::globalReAlloc(dib, infoBytes + h.biSizeImage, platform::GMEM_MOVEABLE | platform::GMEM_ZEROINIT)) {
        platform::globalFree(dib);
        return nullptr;
    }
    auto* p = static_cast<unsigned char*>(platform::globalLock(dib));
    const bool ok = readAll(fd.get(), p + infoBytes, h.biSizeImage);
    platform::globalUnlock(dib);
    if (!ok) {
        platform::globalFree(dib);
        return nullptr;
    }
    return dib;
}

BOOL Dib_GetBitmapInfo(const char16_t* path, BITMAPINFOHEADER* info)
{
    if (!info)
        return 0;
    FileDescriptor fd(path);
    if (fd.get() < 0)
        return 0;
    HGLOBAL dib = Dib_ReadBitmapInfo(fd.get());
    if (!dib)
        return 0;
    const BOOL ok = Dib_Info(dib, info);
    // Only the header and table are read, and the block is freed once the header has been copied
    // out.
    platform::globalFree(dib);
    return ok;
}

BOOL Dib_Info(HGLOBAL dib, BITMAPINFOHEADER* info)
{
    if (!info)
        return 0;
    LockedDib d(dib);
    if (!d.data() || d.size() < sizeof(BITMAPINFOHEADER))
        return 0;
    std::memcpy(info, d.data(), sizeof *info);
    // Zero fields are filled in for info headers only. The result is 1 whenever a header's bytes
    // are present, without any check of their values.
    if (info->biSize == sizeof(BITMAPINFOHEADER)) {
        if (info->biSizeImage == 0)
            info->biSizeImage = uint32_t(rowBytes(info->biBitCount, info->biWidth) * rowsOf(info->biHeight));
        if (info->biClrUsed == 0)
            info->biClrUsed = coloursByBitCount(info->biBitCount);
    }
    return 1;
}

uint32_t Dib_PaletteSize(const void* header)
{
    if (!header)
        return 0;
    // Sizes as stored in a file: an 8-bit core table is 256 · 3 = 768 bytes, and an 8-bit info
    // table is 1024 bytes.
    return colourCount(header) * (isCore(header) ? 3 : uint32_t(sizeof(RGBQUAD)));
}

QList<QRgb> Dib_CreateBIPalette(const BITMAPINFOHEADER* header)
{
    // No bound is checked, so the caller's header must be followed by its whole table.
    return paletteOf(header, nullptr);
}

QList<QRgb> Dib_CreatePalette(HGLOBAL dib)
{
    LockedDib d(dib);
    if (!d.data() || d.size() < sizeof(BITMAPINFOHEADER))
        return {};
    const auto* end = static_cast<const unsigned char*>(d.data()) + d.size();
    // The read is bounded by the block's end, so a truncated table gives an empty list.
    return paletteOf(static_cast<const BITMAPINFOHEADER*>(d.data()), end);
}

HGLOBAL Dib_MakeIndexHeader(const BITMAPINFOHEADER* header)
{
    if (!header)
        return nullptr;
    // The header is followed by count 16-bit indexes 0, 1, 2, … count − 1; the 65536 cap keeps
    // every index within 16 bits.
    const uint32_t count = header->biClrUsed ? header->biClrUsed : coloursByBitCount(header->biBitCount);
    if (count == 0 || count > kMaxPaletteEntries)
        return nullptr;
    HGLOBAL block = platform::globalAlloc(platform::GMEM_MOVEABLE | platform::GMEM_ZEROINIT,
                                          sizeof *header + count * sizeof(uint16_t));
    if (!block)
        return nullptr;
    auto* p = static_cast<unsigned char*>(platform::globalLock(block));
    std::memcpy(p, header, sizeof *header);
    auto* indexes = reinterpret_cast<uint16_t*>(p + sizeof *header);
    for (uint32_t i = 0; i < count; ++i)
        indexes[i] = uint16_t(i);
    platform::globalUnlock(block);
    return block;
}

HGLOBAL Dib_FromBitmap(const QImage* bitmap, uint32_t compression, int32_t bitCount,
                       const QList<QRgb>* palette)
{
    if (!bitmap || bitmap->isNull() || compression != BI_RGB)
        return nullptr;
    int bits = bitCount;
    // Zero asks for the image's own depth, capped at 32; a depth with no DIB form is refused by
    // the switch below.
    if (bits == 0)
        bits = std::min(bitmap->depth(), 32);
    switch (bits) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return nullptr;
    }
    const int w = bitmap->width(), h = bitmap->height();
    const uint64_t stride = rowBytes(uint32_t(bits), w);
    const uint64_t imageBytes = stride * uint64_t(h);
    QList<QRgb> table;
    if (bits <= 8) {
        const uint32_t size = coloursByBitCount(uint32_t(bits));
        // The table has exactly 2^bits entries. A given palette is cut to that size and padded
        // with black, so a 4-bit request with 3 colours gets 13 black entries.
        table = palette && !palette->isEmpty() ? palette->mid(0, size) : defaultTable(bits);
        while (table.size() < qsizetype(size))
            table.append(qRgb(0, 0, 0));
    }
    const uint64_t total = sizeof(BITMAPINFOHEADER) + uint64_t(table.size()) * sizeof(RGBQUAD) + imageBytes;
    // biSizeImage holds 32 bits, so a larger picture is refused.
    if (imageBytes > 0xFFFFFFFFu)
        return nullptr;
    HGLOBAL block = platform::globalAlloc(platform::GMEM_MOVEABLE | platform::GMEM_ZEROINIT, total);
    if (!block)
        return nullptr;
    auto* p = static_cast<unsigned char*>(platform::globalLock(block));
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = w;
    header.biHeight = h;
    header.biPlanes = 1;
    header.biBitCount = uint16_t(bits);
    header.biCompression = BI_RGB;
    header.biSizeImage = uint32_t(imageBytes);
    std::memcpy(p, &header, sizeof header);
    auto* quads = reinterpret_cast<RGBQUAD*>(p + sizeof header);
    for (qsizetype i = 0; i < table.size(); ++i)
        quads[i] = RGBQUAD{uint8_t(qBlue(table[i])), uint8_t(qGreen(table[i])), uint8_t(qRed(table[i])), 0};
    unsigned char* out = reinterpret_cast<unsigned char*>(quads + table.size());

    // Converting with the exact table keeps every index below the table size, so the masks below
    // lose nothing.
    const QImage source = bits <= 8 ? bitmap->convertToFormat(QImage::Format_Indexed8, table, Qt::ThresholdDither)
                                    : bitmap->convertToFormat(QImage::Format_RGB32);
    for (int row = 0; row < h; ++row) {
        // Rows are written bottom-up. The zero-filled block lets 1-bit and 4-bit pixels be OR-ed
        // into their bytes, and it leaves row padding at zero.
        unsigned char* line = out + uint64_t(h - 1 - row) * stride;  // bottom-up
        const uchar* in = source.constScanLine(row);
        const auto* rgb = reinterpret_cast<const QRgb*>(in);
        for (int x = 0; x < w; ++x) {
            switch (bits) {
            case 1: line[x / 8] |= uint8_t((in[x] & 1) << (7 - x % 8)); break;
            case 4: line[x / 2] |= uint8_t((in[x] & 0x0F) << (x % 2 ? 0 : 4)); break;
            case 8: line[x] = in[x]; break;
            case 16: {
                const QRgb c = rgb[x];
                // Each channel keeps its top 5 bits: red 200 is stored as 25, which pixelAt reads
                // back as 205.
                const uint16_t v = uint16_t(((qRed(c) >> 3) << 10) | ((qGreen(c) >> 3) << 5) | (qBlue(c) >> 3));
                line[2 * x] = uint8_t(v & 0xFF);
                line[2 * x + 1] = uint8_t(v >> 8);
                break;
            }
            case 24:
                line[3 * x] = uint8_t(qBlue(rgb[x]));
                line[3 * x + 1] = uint8_t(qGreen(rgb[x]));
                line[3 * x + 2] = uint8_t(qRed(rgb[x]));
                break;
            default:
                line[4 * x] = uint8_t(qBlue(rgb[x]));
                line[4 * x + 1] = uint8_t(qGreen(rgb[x]));
                line[4 * x + 2] = uint8_t(qRed(rgb[x]));
                break;
            }
        }
    }
    platform::globalUnlock(block);
    return block;
}

BOOL Dib_Blt(HDC dc, int32_t x, int32_t y, int32_t width, int32_t height, HGLOBAL dib, int32_t srcX,
             int32_t srcY, uint32_t rop)
{
    if (!dc)
        return 0;
    // Without a DIB only source-free operations can run; any other operation answers 0.
    if (!dib) {
        QPainter::CompositionMode mode;
        bool keep = false;
        if (!patternMode(rop, &mode, &keep))
            return 0;
        // An operation that leaves the destination as it is, or an empty rectangle, draws nothing
        // and still answers 1.
        if (keep || width <= 0 || height <= 0)
            return 1;
        // A DC's brush is white until one is chosen.
        const QBrush brush = dc->brush().style() == Qt::NoBrush ? QBrush(Qt::white) : dc->brush();
        // The DC is saved and restored so the composition mode does not stay on it for later
        // drawing.
        dc->save();
        dc->setCompositionMode(mode);
        dc->fillRect(QRect(x, y, width, height), brush);
        dc->restore();
        return 1;
    }
    LockedDib locked(dib);
    DibView d;
    if (!d.parse(locked.data(), locked.size()))
        return 0;
    // The source rectangle is clipped to the picture, and negative sizes count as empty; nothing
    // is scaled.
    const QRect wanted(srcX, srcY, std::max(0, width), std::max(0, height));
    const QRect area = wanted.intersected(QRect(0, 0, d.width(), d.height()));
    if (area.isEmpty())
        return 1;
    QImage part(area.size(), QImage::Format_RGB32);
    if (part.isNull())
        return 0;
    if (d.header.biCompression == BI_RGB) {
        for (int row = 0; row < area.height(); ++row) {
            auto* line = reinterpret_cast<QRgb*>(part.scanLine(row));
            for (int col = 0; col < area.width(); ++col)
                line[col] = pixelAt(d, area.left() + col, area.top() + row);
        }
    } else {
        // Pixels that no run reaches, for example after a move or a short line, keep the colour of
        // table entry 0.
        part.fill(d.colour(0));
        decodeRle(d, area, part);
    }
    // The destination shifts by however far clipping moved the source: with srcX -5, drawing
    // starts at x + 5.
    dc->drawImage(x + (area.left() - srcX), y + (area.top() - srcY), part);
    return 1;
}
