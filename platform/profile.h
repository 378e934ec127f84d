// Profile (INI) files with the Windows semantics the system was written against: names compared
// without regard to case, values trimmed, a NULL section lists the sections, a NULL key lists the
// keys (or, when writing, deletes the section), a NULL value deletes the key. UTF-16LE files with
// a BOM (also those starting with "[Unicode]" and a NUL) and UTF-8 files are read; a file keeps
// its encoding when written, and a new file is written as the caller asks. Every write replaces
// the file through a temporary file and a rename; writers in one process are serialised.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

enum class ProfileEncoding { Utf8, Utf16 };

// Copies the value (or the list) into buf of size units and returns the units copied, not
// counting the terminating NUL. A value that does not fit is cut and size - 1 returned; a list
// (section or key names, each NUL-terminated, ending with an extra NUL) that does not fit is cut
// and size - 2 returned. A missing value gives the default (trimmed), or "" for NULL.
uint32_t getProfileString(const char16_t* section, const char16_t* key, const char16_t* def,
                          char16_t* buf, uint32_t size, const char16_t* path);

// The value read as a decimal integer (leading blanks, sign, digits; "0x" hex); def when the key is
// missing, 0 when its value does not start with a number.
uint32_t getProfileInt(const char16_t* section, const char16_t* key, int32_t def,
                       const char16_t* path);

// The "key=value" lines of a section, each NUL-terminated, ending with an extra NUL; the units
// copied not counting the final NUL (size - 2 when cut).
uint32_t getProfileSection(const char16_t* section, char16_t* buf, uint32_t size,
                           const char16_t* path);

// The names of all sections, as getProfileString with a NULL section.
uint32_t getProfileSectionNames(char16_t* buf, uint32_t size, const char16_t* path);

// One section of a profile file: its name as getProfileSectionNames gives it and its
// "key=value" lines as getProfileSection gives them.
struct ProfileSectionLines {
    std::u16string name;
    std::vector<std::u16string> lines;
};

// Every section of the file from one read of it, in the file's order. A name that appears more
// than once keeps its first section, the one getProfileSection reads. Empty for a missing or
// unreadable file.
std::vector<ProfileSectionLines> readProfileSections(const char16_t* path);

// Writes, replaces or deletes (NULL value) a key; deletes the section for a NULL key. A missing
// file is created in newFileEncoding. Returns false when the file cannot be written (the old file
// then stays whole) or section is NULL.
bool writeProfileString(const char16_t* section, const char16_t* key, const char16_t* value,
                        const char16_t* path, ProfileEncoding newFileEncoding = ProfileEncoding::Utf16);

// Replaces a whole section by the "key=value" lines of a double-NUL-terminated list.
bool writeProfileSection(const char16_t* section, const char16_t* lines, const char16_t* path,
                         ProfileEncoding newFileEncoding = ProfileEncoding::Utf16);

}  // namespace platform
