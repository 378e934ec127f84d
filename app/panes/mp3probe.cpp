// The MPEG audio parser behind the mp3 probe. Every number in the file is big-endian; the decoding
// tables are those of ISO/IEC 11172-3, ISO/IEC 13818-3 and the MPEG 2.5 extension.
#include "app/panes/mp3probe.h"

#include <cassert>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace {

// A frame must start within this many bytes of where the search begins.
constexpr int64_t kMaxSearch = 16384;
// The probe's shortest acceptable recording, in whole seconds.
constexpr int64_t kMinSeconds = 30;

// Sample rates in Hz by version bits (1 is reserved) and sample-rate index.
constexpr uint32_t kSampleRates[4][3] = {
    {11025, 12000, 8000},  // MPEG 2.5
    {0, 0, 0},
    {22050, 24000, 16000},  // MPEG-2
    {44100, 48000, 32000},  // MPEG-1
};

// Bitrates in kbit/s by lower-sampling-frequency flag, layer index and bitrate index.
constexpr uint32_t kBitrates[2][3][15] = {
    {
        {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
    },
    {
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
    },
};

// By lower-sampling-frequency flag and layer index.
constexpr uint32_t kSamplesPerFrame[2][3] = {{384, 1152, 1152}, {384, 1152, 576}};
// Samples per frame divided by eight, by the same indices; Decode turns this and the bitrate into
// a frame length in bytes.
constexpr uint32_t kCoefficients[2][3] = {{48, 144, 144}, {48, 144, 72}};
// By layer index.
constexpr uint32_t kPaddingSizes[3] = {4, 1, 1};

// Packs four characters into a word in the same order ReadBigEndian builds one, so a tag read from
// the file compares directly with Tag(...).
constexpr uint32_t Tag(char a, char b, char c, char d)
{
    return uint32_t(uint8_t(a)) << 24 | uint32_t(uint8_t(b)) << 16 | uint32_t(uint8_t(c)) << 8 |
           uint32_t(uint8_t(d));
}

bool HasFrameSync(uint32_t header)
{
    // Frame sync is the top eleven bits of the header word all set.
    return (header & 0xFFE00000u) == 0xFFE00000u;
}

}  // namespace

// ---- CMPAException --------------------------------------------------------------------------------

CMPAException::~CMPAException()
{
    // Both pointers stay null unless set elsewhere, and the copy constructor never copies them, so
    // no copy frees them twice.
    std::free(m_pszFileName);
    std::free(m_pszFunctionName);
}

// ---- CMpaFileReader -------------------------------------------------------------------------------

CMpaFileReader::CMpaFileReader(const std::string& path, int64_t beginOffset, int handle)
    : m_szFile(path), m_hFile(handle), m_dwBegin(std::max<int64_t>(beginOffset, 0))
{
    // Only without a caller's handle is the file opened here, retrying when a signal interrupts
    // the open.
    if (m_hFile == kInvalidHandle) {
        do {
            m_hFile = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        } while (m_hFile < 0 && errno == EINTR);
        if (m_hFile < 0) {
            m_hFile = kInvalidHandle;
            Fail(CMPAException::ErrOpenFile, true);
        }
        // Marks the handle as the reader's own, so Close closes it and never a caller's handle.
        m_bMustReleaseFile = true;
    }
    // The size taken now caps every later buffer growth.
    struct stat st {};
    if (::fstat(m_hFile, &st) != 0)
        Fail(CMPAException::ErrReadFile, true);
    m_nFileSize = int64_t(st.st_size);

    try {
        m_pFirstFrame = std::make_unique<CMpaFrameHeader>(this, 0, false, false);
    } catch (const CMPAException& e) {
        // A throwing constructor runs no destructor, so the handle and buffer are released here
        // before the error is raised again as a fresh copy with the same index and flag.
        Close();
        throw CMPAException(e.GetErrorIndex(), e.HasLastError());
    }

    const CMpaFrameHeader& first = *m_pFirstFrame;
    int kind = 0;
    // The Xing/Info tag's position depends on the version and on mono; a VBRI tag always sits 36
    // bytes after the frame start.
    int64_t tagOffset = first.m_dwOffset + first.GetXingOffset();
    int64_t at = tagOffset;
    const uint32_t tag = ReadBigEndian(at, 4, false);
    if (tag == Tag('X', 'i', 'n', 'g') || tag == Tag('I', 'n', 'f', 'o')) {
        kind = CMpaVbrHeader::XingHeader;
    } else {
        tagOffset = first.m_dwOffset + 36;
        at = tagOffset;
        if (ReadBigEndian(at, 4, false) == Tag('V', 'B', 'R', 'I'))
            kind = CMpaVbrHeader::VbriHeader;
    }
    if (kind != 0) {
        try {
            m_pVBRHeader = std::make_unique<CMpaVbrHeader>(this, kind, tagOffset);
        } catch (const CMPAException&) {
            // A broken VBR header is dropped and the file is treated as constant bitrate.
            m_pVBRHeader.reset();  // judged as constant bitrate
        }
    }
    if (m_pVBRHeader) {
        m_bVBR = true;
        m_dwBytesPerSec = m_pVBRHeader->m_dwBytesPerSec;
        if (m_pVBRHeader->m_dwBytes != 0)
            m_dwEnd = m_dwBegin + int64_t(m_pVBRHeader->m_dwBytes);
    } else {
        // The first frame's bitrate gives the rate, e.g. 128000 bit/s gives 16000 bytes/s.
        m_dwBytesPerSec = first.m_dwBitrate / 8;
    }
    // Without a byte count from a VBR header, the file's end serves as the end offset.
    if (m_dwEnd <= 0 && m_hFile != kInvalidHandle)
        m_dwEnd = m_nFileSize;
}

CMpaFileReader::~CMpaFileReader()
{
    Close();
}

void CMpaFileReader::Close()
{
    // Resetting the handle and the flag below lets Close run again, from Fail and then the
    // destructor, without closing anything twice.
    if (m_bMustReleaseFile && m_hFile != kInvalidHandle)
        ::close(m_hFile);
    m_hFile = kInvalidHandle;
    m_bMustReleaseFile = false;
    // Swapping with an empty vector frees the capacity too, not just the contents.
    std::vector<uint8_t>().swap(m_buffer);
}

void CMpaFileReader::Fail(int errorIndex, bool lastError)
{
    Close();
    throw CMPAException(errorIndex, lastError);
}

// The buffer never grows past the bytes the file holds after the begin offset, so an offset taken
// from a crafted header cannot make it allocate more than the file's size.
void CMpaFileReader::Grow(int64_t needed)
{
    const int64_t old = int64_t(m_buffer.size());
    const int64_t available = std::max<int64_t>(m_nFileSize - m_dwBegin, 0);
    // Nothing to read when the buffer already covers needed or already holds every byte the file
    // has; ReadBigEndian then yields zeros for the rest.
    if (needed <= old || old >= available)
        return;
    if (m_hFile == kInvalidHandle)
        Fail(CMPAException::ErrReadFile, false);
    // Doubles from 1024, or jumps to needed: with 1024 held and 5000 needed, it grows to 5000,
    // then is capped by what the file holds.
    int64_t size = std::max(old == 0 ? int64_t(1024) : old * 2, needed);
    size = std::min(size, available);
    // New bytes are appended, so reading starts right after those already buffered.
    if (::lseek(m_hFile, off_t(m_dwBegin + old), SEEK_SET) < 0)
        Fail(CMPAException::ErrSetPosition, true);
    m_buffer.resize(size_t(size), 0);
    int64_t filled = old;
    while (filled < size) {
        const ssize_t got = ::read(m_hFile, m_buffer.data() + filled, size_t(size - filled));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            Fail(CMPAException::ErrReadFile, true);
        if (got == 0)
            break;  // the file shrank since it was opened: the rest stays 0
        filled += got;
    }
}

uint32_t CMpaFileReader::ReadBigEndian(int64_t& offset, int count, bool advance)
{
    assert(count >= 1 && count <= 4);
    assert(offset >= 0);
    Grow(offset + count);
    uint32_t value = 0;
    for (int i = 0; i < count; ++i) {
        const int64_t at = offset + i;
        // A byte beyond the buffer counts as 0, so a read at the end of a file still yields a
        // value.
        const uint8_t byte = at < int64_t(m_buffer.size()) ? m_buffer[size_t(at)] : 0;
        // Most significant byte first: bytes 12 34 56 78 give 0x12345678.
        value = value << 8 | byte;
    }
    if (advance)
        offset += count;
    return value;
}

// ---- CMpaFrameHeader ------------------------------------------------------------------------------

CMpaFrameHeader::CMpaFrameHeader(CMpaFileReader* reader, int64_t offset, bool exact, bool backwards)
    : m_pReader(reader)
{
    assert(reader);
    const int64_t start = offset;
    for (;;) {
        if (TryAt(offset, exact))
            return;
        if (exact)
            throw CMPAException(CMPAException::ErrNoFrameInFile, false);
        // A non-exact search steps one byte at a time.
        offset += backwards ? -1 : 1;
        const int64_t end = reader->GetEndOffset();
        // Offsets are relative to the begin offset while end is absolute; end - begin - 4 is the
        // last offset where a whole header still fits.
        const bool pastEnd = end > 0 && offset > end - reader->GetBeginOffset() - 4;
        // Gives up before 0, past the end, or more than kMaxSearch bytes from where the search
        // began, releasing the file first.
        if (offset < 0 || pastEnd || std::abs(offset - start) > kMaxSearch) {
            reader->Close();
            throw CMPAException(CMPAException::ErrNoFrame, false);
        }
    }
}

bool CMpaFrameHeader::TryAt(int64_t offset, bool exact)
{
    int64_t at = offset;
    const uint32_t header = m_pReader->ReadBigEndian(at, 4, false);
    // The fields Decode has already set on a rejected word are overwritten by the next try.
    if (!HasFrameSync(header) || Decode(header, false) != 0)
        return false;
    m_dwOffset = offset;
    if (exact)
        return true;
    try {
        // Confirms the find with an exact search one frame length on; that exact search never
        // confirms further, so the check is one level deep.
        CMpaFrameHeader next(m_pReader, offset + m_dwFrameLength, true, false);
        m_dwNextFrameDistance = uint32_t(next.m_dwOffset - offset);
    } catch (const CMPAException&) {
        return false;
    }
    return true;
}

int CMpaFrameHeader::Decode(uint32_t header, bool basicOnly)
{
    if (!HasFrameSync(header))
        return 1;
    m_nVersion = (header >> 19) & 3;
    if (m_nVersion == 1)
        return 3;
    // Selects the row of the bitrate, samples and coefficient tables.
    m_bLowerSamplingFrequency = m_nVersion == 3 ? 0 : 1;
    const uint32_t layerBits = (header >> 17) & 3;
    if (layerBits == 0)
        return 3;
    // Layer bits 3, 2, 1 become indices 0, 1, 2 (Layer I, II, III).
    m_nLayer = 3 - layerBits;
    // A cleared protection bit means a CRC follows the header.
    m_bCRC = ((header >> 16) & 1) == 0;
    const uint32_t bitrateIndex = (header >> 12) & 15;
    if (bitrateIndex == 15)
        return 3;
    m_dwBitrate = kBitrates[m_bLowerSamplingFrequency][m_nLayer][bitrateIndex] * 1000;
    // Bitrate index 0 means free format, which this parser does not measure.
    if (m_dwBitrate == 0)
        return 2;
    const uint32_t rateIndex = (header >> 10) & 3;
    if (rateIndex == 3)
        return 3;
    m_dwSamplesPerSec = kSampleRates[m_nVersion][rateIndex];
    m_dwPaddingSize = ((header >> 9) & 1) * kPaddingSizes[m_nLayer];
    // MPEG-1 Layer III at 128000 bit/s and 44100 Hz: 144 * 128000 / 44100 = 417 bytes, plus 1 with
    // the padding bit.
    m_dwFrameLength = kCoefficients[m_bLowerSamplingFrequency][m_nLayer] * m_dwBitrate /
                          m_dwSamplesPerSec + m_dwPaddingSize;
    m_dwSamplesPerFrame = kSamplesPerFrame[m_bLowerSamplingFrequency][m_nLayer];
    if (basicOnly)
        return 0;
    m_bPrivateBit = (header >> 8) & 1;
    m_nChannelMode = (header >> 6) & 3;
    m_nModeExtension = BYTE((header >> 4) & 3);
    m_bCopyright = (header >> 3) & 1;
    m_bOriginal = (header >> 2) & 1;
    m_nEmphasis = header & 3;
    // Emphasis value 2 is reserved and rejects the header even after the other fields were stored.
    return m_nEmphasis == 2 ? 3 : 0;
}

uint32_t CMpaFrameHeader::GetXingOffset() const
{
    // The tag sits further in for two-channel modes and for MPEG-1, with the header bytes included
    // in each value.
    const bool mono = m_nChannelMode == 3;
    if (m_bLowerSamplingFrequency == 0)
        return mono ? 21 : 36;
    return mono ? 13 : 21;
}

// ---- CMpaVbrHeader --------------------------------------------------------------------------------

CMpaVbrHeader::CMpaVbrHeader(CMpaFileReader* reader, int kind, int64_t offset)
    : m_pReader(reader), m_nKind(kind), m_dwOffset(offset)
{
    assert(reader && reader->GetFirstFrame());
    if (kind == XingHeader)
        ReadXing(offset);
    else
        ReadVbri(offset);
    // Both counts must be present and nonzero; the caller then falls back to constant bitrate.
    if (m_dwBytes == 0 || m_dwFrames == 0)
        throw CMPAException(CMPAException::ErrIncompleteVbrHeader, false);
    const CMpaFrameHeader& first = *reader->GetFirstFrame();
    // 10000 frames * 1152 / 44100 = 261 whole seconds; with 4200000 bytes the rate is 4200000 /
    // 261 = 16091 bytes/s.
    const uint64_t seconds = first.m_dwSamplesPerSec == 0
                                 ? 0
                                 : uint64_t(m_dwFrames) * first.m_dwSamplesPerFrame /
                                       first.m_dwSamplesPerSec;
    // Under one whole second gives a rate of 0, which the probe rejects.
    m_dwBytesPerSec = seconds == 0 ? 0 : uint32_t(m_dwBytes / seconds);
}

void CMpaVbrHeader::ReadXing(int64_t offset)
{
    // offset is a local copy, so each read advances only within this header.
    const uint32_t tag = m_pReader->ReadBigEndian(offset, 4, true);
    if (tag != Tag('X', 'i', 'n', 'g') && tag != Tag('I', 'n', 'f', 'o'))
        throw CMPAException(CMPAException::ErrNoVbrHeader, false);
    const uint32_t flags = m_pReader->ReadBigEndian(offset, 4, true);
    // Each flag bit says whether its field follows; present fields stand in this order.
    if (flags & 1)
        m_dwFrames = m_pReader->ReadBigEndian(offset, 4, true);
    if (flags & 2)
        m_dwBytes = m_pReader->ReadBigEndian(offset, 4, true);
    if (flags & 4) {
        m_dwTableSize = 100;
        // The Xing table always has 100 one-byte entries.
        m_toc.resize(100);
        for (uint32_t& entry : m_toc)
            entry = m_pReader->ReadBigEndian(offset, 1, true);
    }
    // Quality is read only when flag bit 8 announces it.
    m_nQuality = (flags & 8) ? int32_t(m_pReader->ReadBigEndian(offset, 4, true)) : -1;
}

void CMpaVbrHeader::ReadVbri(int64_t offset)
{
    if (m_pReader->ReadBigEndian(offset, 4, true) != Tag('V', 'B', 'R', 'I'))
        throw CMPAException(CMPAException::ErrNoVbrHeader, false);
    m_dwVersion = m_pReader->ReadBigEndian(offset, 2, true);
    m_dwDelay = m_pReader->ReadBigEndian(offset, 2, true);
    m_nQuality = int32_t(m_pReader->ReadBigEndian(offset, 2, true));
    m_dwBytes = m_pReader->ReadBigEndian(offset, 4, true);
    m_dwFrames = m_pReader->ReadBigEndian(offset, 4, true);
    // The table size is stored one less than the number of entries here.
    m_dwTableSize = m_pReader->ReadBigEndian(offset, 2, true) + 1;
    m_dwTableScale = m_pReader->ReadBigEndian(offset, 2, true);
    m_dwBytesPerEntry = m_pReader->ReadBigEndian(offset, 2, true);
    m_dwFramesPerEntry = m_pReader->ReadBigEndian(offset, 2, true);
    // Entries are numbers of 1 to 4 bytes; any other width is a broken header.
    if (m_dwBytesPerEntry < 1 || m_dwBytesPerEntry > 4)
        throw CMPAException(CMPAException::ErrIncompleteVbrHeader, false);
    // Up to 65536 entries; those reaching past the file read as 0, since the buffer never outgrows
    // the file.
    m_toc.resize(m_dwTableSize);
    for (uint32_t& entry : m_toc)
        entry = m_pReader->ReadBigEndian(offset, int(m_dwBytesPerEntry), true);
}

// ---- CMp3Probe ------------------------------------------------------------------------------------

BOOL CMp3Probe::ProbeFile(const std::string& path)
{
    // Drops the previous reader first, closing its file, so a failed probe leaves no reader and
    // IsAcceptable answers FALSE.
    m_pReader.reset();
    try {
        m_pReader = std::make_unique<CMpaFileReader>(path, 0, CMpaFileReader::kInvalidHandle);
        return IsAcceptable();
    } catch (const CMPAException&) {
        return FALSE;
    }
}

BOOL CMp3Probe::IsAcceptable() const
{
    const CMpaFrameHeader* first = m_pReader ? m_pReader->GetFirstFrame() : nullptr;
    if (!first)
        return FALSE;
    // Only MPEG-1 and MPEG-2 rates pass; the MPEG 2.5 rates are rejected here.
    switch (first->m_dwSamplesPerSec) {
    case 44100:
    case 48000:
    case 32000:
    case 22050:
    case 24000:
    case 16000: break;
    default: return FALSE;
    }
    if (first->m_nVersion != 3 && first->m_nVersion != 2)
        return FALSE;
    // Layer index 2 is Layer III.
    if (first->m_nLayer != 2)
        return FALSE;
    // Stereo or joint stereo only.
    if (first->m_nChannelMode != 0 && first->m_nChannelMode != 1)
        return FALSE;
    const uint32_t byteRate = m_pReader->GetBytesPerSec();
    if (byteRate == 0)
        return FALSE;
    const int64_t bytes = m_pReader->GetEndOffset() - m_pReader->GetBeginOffset();
    // Whole seconds by integer division: 500000 bytes at 16000 bytes/s is 31 seconds, accepted.
    return bytes / int64_t(byteRate) >= kMinSeconds ? TRUE : FALSE;
}
