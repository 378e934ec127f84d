// Fuzz target of the bitmap-file reader: any input is either refused or gives a DIB whose block
// holds its header, its colour table and the bits its header claims, all of them taken from the
// file; drawing, palettes and index headers of such a DIB stay inside the block.
#include "common/qvs_common.h"

#include "platform/globalmem.h"
#include "tests/fuzz/driver/fuzz_seeds.h"

#include <QImage>
#include <QPainter>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

FuzzSeedList g_seeds;

// Appends v in little-endian order, low byte first, in the given number of bytes; put(out, 40, 4)
// appends 40, 0, 0, 0.
void put(std::vector<uint8_t>& out, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

// A BMP file: file header, info (or core) header, table, bits.
std::vector<uint8_t> bmp(bool core, int32_t w, int32_t h, uint16_t bits, uint32_t compression,
                         const std::vector<uint32_t>& table, const std::vector<uint8_t>& pixels)
{
    std::vector<uint8_t> header;
    // The core form is a 12-byte header with 16-bit width and height and no compression field; the
    // other form is the 40-byte info header.
    if (core) {
        put(header, 12, 4);
        put(header, uint32_t(w), 2);
        put(header, uint32_t(h), 2);
        put(header, 1, 2);
        put(header, bits, 2);
    } else {
        put(header, 40, 4);
        put(header, uint32_t(w), 4);
        put(header, uint32_t(h), 4);
        put(header, 1, 2);
        put(header, bits, 2);
        put(header, compression, 4);
        // The image size is stated only for compressed bits; for BI_RGB it stays 0.
        put(header, compression ? uint32_t(pixels.size()) : 0, 4);
        put(header, 0, 4);
        put(header, 0, 4);
        put(header, uint32_t(table.size()), 4);
        put(header, 0, 4);
    }
    // Core colour-table entries take 3 bytes each, info-header entries 4.
    for (uint32_t c : table)
        put(header, c, core ? 3 : 4);
    std::vector<uint8_t> out{'B', 'M'};
    // The file size counts the 14-byte file header, the headers and table, and the bits; the next
    // field but one is the offset of the bits.
    put(out, uint32_t(14 + header.size() + pixels.size()), 4);
    put(out, 0, 4);
    put(out, uint32_t(14 + header.size()), 4);
    out.insert(out.end(), header.begin(), header.end());
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

void check(bool ok)
{
    if (!ok)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Rows are padded to 4 bytes: 2 pixels of 3 bytes give 6, padded to 8, so two rows take 16
    // bytes.
    g_seeds.add(bmp(false, 2, 2, 24, BI_RGB, {}, {255, 0, 0, 255, 255, 255, 0, 0, 0, 0, 255, 0, 255, 0, 0, 0}));
    // A negative height gives a top-down bitmap of one row; 3 one-byte pixels pad to 4.
    g_seeds.add(bmp(false, 3, -1, 8, BI_RGB, {0xFF0000, 0x00FF00}, {1, 0, 1, 0}));
    g_seeds.add(bmp(true, 8, 2, 1, BI_RGB, {0, 0xFFFFFF}, {0xF0, 0, 0, 0, 0x0F, 0, 0, 0}));
    // RLE8 codes: a run of four, end of line, an absolute run of three padded to even length, end
    // of line, a delta, a run of two, end of bitmap.
    g_seeds.add(bmp(false, 4, 3, 8, BI_RLE8, {0, 0xFF0000, 0x00FF00, 0x0000FF},
                              {4, 1, 0, 0, 0, 3, 2, 1, 2, 0, 0, 0, 0, 2, 2, 0, 2, 3, 0, 1}));
    g_seeds.add(bmp(false, 4, 1, 4, BI_RLE4, {0, 0xFF0000, 0x00FF00}, {4, 0x12, 0, 1}));
    return 0;
}

extern "C" size_t FuzzDriverSeeds(const FuzzSeed** seeds)
{
    return g_seeds.table(seeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string path;
    const int fd = fuzzMemoryFile("dib_fuzz", data, size, &path);
    // The path is plain ASCII, so widening each char to char16_t gives the same path.
    const std::u16string path16(path.begin(), path.end());

    HGLOBAL dib = Dib_Open(path16.c_str());
    BITMAPINFOHEADER h{};
    if (dib) {
        check(Dib_Info(dib, &h) == 1);
        // Everything the block holds came from the file.
        check(h.biSizeImage <= size);
        // The block must be exactly header, palette and image, so nothing beyond what the header
        // claims is held.
        check(platform::globalSize(dib) == sizeof h + Dib_PaletteSize(&h) + h.biSizeImage);
        check(uint64_t(Dib_PaletteSize(&h)) <= size);

        QImage canvas(24, 24, QImage::Format_RGB32);
        canvas.fill(0);
        QPainter p(&canvas);
        // The last two bytes pick a source offset from 0 to 7.
        const int srcX = size > 0 ? data[size - 1] % 8 : 0;
        const int srcY = size > 1 ? data[size - 2] % 8 : 0;
        check(Dib_Blt(&p, 1, 1, 20, 20, dib, srcX, srcY, SRCCOPY) == 1);
        p.end();

        const QList<QRgb> palette = Dib_CreatePalette(dib);
        check(palette.size() <= 65536);
        if (HGLOBAL index = Dib_MakeIndexHeader(&h))
            platform::globalFree(index);
        platform::globalFree(dib);
    }
    BITMAPINFOHEADER info{};
    // Reading only the header info must accept and refuse exactly the files Dib_Open did.
    check(Dib_GetBitmapInfo(path16.c_str(), &info) == (dib ? 1 : 0));
    ::close(fd);
    return 0;
}
