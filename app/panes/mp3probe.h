// The mp3 probe: a small MPEG audio parser that decides whether a file is audio the record pages
// offer as a player. It reads the first frame header (MPEG-1, MPEG-2 and MPEG 2.5, layers I to
// III), a Xing/Info or VBRI header after it, and judges format and length. Plain C++: the probe
// reads outside files, so it is built without Qt and fuzzed on its own.
#pragma once

#include "platform/types.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CMpaFileReader;

// Every failure inside the parser. Thrown by value, caught by reference; the probe catches all of
// them and answers "not acceptable". Copies keep the index and the flag, never the texts.
class CMPAException {
public:
    enum : int {
        ErrOpenFile = 0,           // the file cannot be opened
        ErrSetPosition = 1,        // the file position cannot be set
        ErrReadFile = 2,           // the file cannot be read
        ErrEndOfBuffer = 3,        // defined for completeness; never raised
        ErrNoVbrHeader = 4,        // no VBR header at the expected place
        ErrIncompleteVbrHeader = 5,  // byte count or frame count missing or zero
        ErrNoFrameInFile = 6,      // no further frame where one must follow (exact search)
        ErrNoFrame = 7,            // no frame found within the search range
    };

    CMPAException(int errorIndex, bool lastError) : m_nErrorIndex(errorIndex), m_bLastError(lastError) {}
    CMPAException(const CMPAException& other)
        : m_nErrorIndex(other.m_nErrorIndex), m_bLastError(other.m_bLastError)
    {
    }
    CMPAException& operator=(const CMPAException&) = delete;
    ~CMPAException();

    int GetErrorIndex() const { return m_nErrorIndex; }
    // True for the three file-system failures, where the system's last error tells more.
    bool HasLastError() const { return m_bLastError; }

private:
    int m_nErrorIndex;
    bool m_bLastError;
    char* m_pszFileName = nullptr;      // owned; left null by this system
    char* m_pszFunctionName = nullptr;  // owned; left null by this system
};

// One decoded frame header. Constructing one searches the reader's bytes for a frame.
class CMpaFrameHeader {
public:
    // Finds a frame at offset (exact) or from it onwards (backwards: towards 0), at most 16384
    // bytes away; a frame found by a non-exact search must be followed by a second one exactly one
    // frame length later. Raises CMPAException 6 (exact) or 7 (none in range), or a read failure.
    CMpaFrameHeader(CMpaFileReader* reader, int64_t offset, bool exact, bool backwards);

    // Decodes a 32-bit header word into the fields: 0 valid, 1 no frame sync, 2 free-format
    // bitrate, 3 a reserved or invalid value. basicOnly stops before the channel fields.
    int Decode(uint32_t header, bool basicOnly);

    // Offset from the frame start at which a Xing/Info tag would stand.
    uint32_t GetXingOffset() const;

    BYTE m_bLowerSamplingFrequency = 0;  // 0 MPEG-1, 1 MPEG-2 and MPEG 2.5
    CMpaFileReader* m_pReader = nullptr;  // not owned
    uint32_t m_nVersion = 0;              // version bits: 0 MPEG 2.5, 2 MPEG-2, 3 MPEG-1
    uint32_t m_nLayer = 0;                // 0 Layer I, 1 Layer II, 2 Layer III
    uint32_t m_nEmphasis = 0;             // 0-3
    uint32_t m_nChannelMode = 0;          // 0 stereo, 1 joint stereo, 2 dual channel, 3 single
    uint32_t m_dwSamplesPerSec = 0;       // Hz
    uint32_t m_dwSamplesPerFrame = 0;
    uint32_t m_dwBitrate = 0;             // bits per second
    int64_t m_dwOffset = 0;               // from the reader's begin offset
    uint32_t m_dwFrameLength = 0;         // bytes
    uint32_t m_dwNextFrameDistance = 0;   // bytes to the confirming frame; 0 when not confirmed
    uint32_t m_dwPaddingSize = 0;         // bytes
    BYTE m_bPrivateBit = 0;
    BYTE m_bCopyright = 0;                // header bit 3
    BYTE m_bOriginal = 0;                 // header bit 2
    BYTE m_bCRC = 0;                      // a CRC follows the header
    BYTE m_nModeExtension = 0;            // 0-3

private:
    bool TryAt(int64_t offset, bool exact);
};

// A Xing/Info or VBRI header of a variable-bitrate file.
class CMpaVbrHeader {
public:
    enum : int { XingHeader = 1, VbriHeader = 2 };

    // Reads the header of kind whose tag stands at offset; uses the reader's first frame for the
    // duration. Raises CMPAException 4 when the tag is not there, 5 when a count is missing.
    CMpaVbrHeader(CMpaFileReader* reader, int kind, int64_t offset);

    uint32_t m_dwBytesPerSec = 0;  // average byte rate; 0 when the frames last under a second
    uint32_t m_dwBytes = 0;        // audio bytes the header counts
    uint32_t m_dwFrames = 0;
    CMpaFileReader* m_pReader = nullptr;  // not owned
    int m_nKind = 0;
    int64_t m_dwOffset = 0;        // of the tag
    int32_t m_nQuality = -1;       // -1 when absent
    std::vector<uint32_t> m_toc;   // table of contents
    uint32_t m_dwTableSize = 0;    // entries of the table
    // VBRI only.
    uint32_t m_dwTableScale = 0;
    uint32_t m_dwBytesPerEntry = 0;
    uint32_t m_dwFramesPerEntry = 0;
    uint32_t m_dwDelay = 0;
    uint32_t m_dwVersion = 0;

private:
    void ReadXing(int64_t offset);
    void ReadVbri(int64_t offset);
};

// The bytes of one file from a begin offset, read into a growing buffer, and what the first
// frame and the VBR header say of it.
class CMpaFileReader {
public:
    static constexpr int kInvalidHandle = -1;

    // Opens path (or reads the given handle, which stays the caller's), finds the first frame and
    // the VBR header. Raises CMPAException (0 cannot open, 6/7 no frame, 1/2 read failures) after
    // releasing what it holds.
    CMpaFileReader(const std::string& path, int64_t beginOffset, int handle = kInvalidHandle);
    virtual ~CMpaFileReader();
    CMpaFileReader(const CMpaFileReader&) = delete;
    CMpaFileReader& operator=(const CMpaFileReader&) = delete;

    // count (1-4) bytes at offset (from the begin offset), most significant first; with advance
    // the offset moves past them. Bytes past the end of the file read as 0. Raises 1 or 2 on a
    // file failure, after releasing everything.
    uint32_t ReadBigEndian(int64_t& offset, int count, bool advance);

    // Releases the file (when the reader opened it) and the buffer.
    void Close();

    int64_t GetBeginOffset() const { return m_dwBegin; }
    int64_t GetEndOffset() const { return m_dwEnd; }
    bool IsVbr() const { return m_bVBR; }
    uint32_t GetBytesPerSec() const { return m_dwBytesPerSec; }
    const CMpaFrameHeader* GetFirstFrame() const { return m_pFirstFrame.get(); }
    const CMpaVbrHeader* GetVbrHeader() const { return m_pVBRHeader.get(); }
    // Bytes held in the buffer now (never more than the file holds past the begin offset).
    size_t GetBufferSize() const { return m_buffer.size(); }

private:
    void Grow(int64_t needed);
    [[noreturn]] void Fail(int errorIndex, bool lastError);

    std::string m_szFile;
    bool m_bMustReleaseFile = false;
    int m_hFile = kInvalidHandle;
    int64_t m_dwBegin = 0;
    int64_t m_dwEnd = 0;          // 0 until known
    int64_t m_nFileSize = 0;      // bytes of the file when it was opened
    bool m_bVBR = false;
    uint32_t m_dwBytesPerSec = 0;
    std::unique_ptr<CMpaFrameHeader> m_pFirstFrame;
    std::unique_ptr<CMpaVbrHeader> m_pVBRHeader;
    std::vector<uint8_t> m_buffer;
};

// Probes files for acceptable mp3 audio.
class CMp3Probe {
public:
    CMp3Probe() = default;
    virtual ~CMp3Probe() = default;

    // TRUE when the file (UTF-8 path) is MPEG-1 or MPEG-2 Layer III in stereo or joint stereo at a
    // standard rate and lasts at least 30 seconds; FALSE for anything else or any failure.
    BOOL ProbeFile(const std::string& path);
    // The acceptance rule on the last probed file; FALSE without one.
    BOOL IsAcceptable() const;
    const CMpaFileReader* GetReader() const { return m_pReader.get(); }

private:
    std::unique_ptr<CMpaFileReader> m_pReader;
};
