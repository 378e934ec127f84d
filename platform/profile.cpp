// Profile (INI) files. The file is read whole on every call and kept as its lines, each with its
// own terminator, so that a write changes only the lines it must and leaves comments, blank lines,
// odd spacing and the "[Unicode]" NUL marker of the system's UTF-16 files byte for byte.
//
// Names are compared with simpleFold16 after trimming blanks. A key's value is the text after the
// first '=', trimmed, and rid of one pair of matching single or double quotes around it. Lines
// whose first non-blank character is ';' are comments. A NUL character ends a line like CR LF.
#include "platform/profile.h"

#include "platform/files.h"
#include "platform/hooks.h"
#include "platform/u16.h"

#include <cerrno>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace platform {
namespace {

enum class Encoding { Utf16Bom, Utf8Bom, Utf8 };

struct Line {
    std::u16string text;  // without its terminator
    std::u16string eol;   // "\r\n", "\n", "\r", a NUL, or empty for a last line without one
};

struct Profile {
    Encoding encoding = Encoding::Utf8;
    std::vector<Line> lines;
};

// One section as found in the lines: its header line and the end of its body (exclusive).
struct SectionRange {
    std::u16string_view name;
    size_t header;
    size_t end;
};

bool isBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\v' || c == u'\f'; }

std::u16string_view trim(std::u16string_view s)
{
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

bool sameName(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (simpleFold16(a[i]) != simpleFold16(b[i]))
            return false;
    return true;
}

bool hasLineBreak(std::u16string_view s)
{
    return s.find_first_of(u"\r\n") != std::u16string_view::npos;
}

std::string pathOf(const char16_t* path)
{
    // Callers build paths the Windows way as often as not.
    std::string p = toUtf8(path);
    for (char& c : p)
        if (c == '\\')
            c = '/';
    return p;
}

// The section name of a "[name]" line; nothing for any other line.
std::optional<std::u16string_view> sectionName(std::u16string_view line)
{
    line = trim(line);
    if (line.empty() || line.front() != u'[')
        return std::nullopt;
    line.remove_prefix(1);
    size_t close = line.find(u']');
    return trim(close == std::u16string_view::npos ? line : line.substr(0, close));
}

bool isKeyLine(std::u16string_view line)
{
    line = trim(line);
    return !line.empty() && line.front() != u';' && line.front() != u'[';
}

std::u16string_view keyOf(std::u16string_view line)
{
    size_t eq = line.find(u'=');
    return trim(eq == std::u16string_view::npos ? line : line.substr(0, eq));
}

// The raw value: everything after the first '=', trimmed; empty for a line without '='.
std::u16string_view rawValueOf(std::u16string_view line)
{
    size_t eq = line.find(u'=');
    return eq == std::u16string_view::npos ? std::u16string_view() : trim(line.substr(eq + 1));
}

std::u16string_view unquote(std::u16string_view v)
{
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

std::vector<Line> splitLines(std::u16string_view text)
{
    std::vector<Line> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        if (c != u'\r' && c != u'\n' && c != 0)
            continue;
        size_t eolLen = (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ? 2 : 1;
        lines.push_back({std::u16string(text.substr(start, i - start)),
                         std::u16string(text.substr(i, eolLen))});
        i += eolLen - 1;
        start = i + 1;
    }
    if (start < text.size())
        lines.push_back({std::u16string(text.substr(start)), std::u16string()});
    return lines;
}

Profile parse(const std::string& bytes)
{
    Profile profile;
    std::u16string text;
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE) {
        profile.encoding = Encoding::Utf16Bom;
        size_t units = (bytes.size() - 2) / 2;
        text.resize(units);
        for (size_t i = 0; i < units; ++i)
            text[i] = char16_t(static_cast<unsigned char>(bytes[2 + 2 * i]) |
                               (static_cast<unsigned char>(bytes[3 + 2 * i]) << 8));
    } else if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        profile.encoding = Encoding::Utf8Bom;
        text = fromUtf8KeepingBytes(std::string_view(bytes).substr(3));
    } else {
        profile.encoding = Encoding::Utf8;
        text = fromUtf8KeepingBytes(bytes);
    }
    profile.lines = splitLines(text);
    return profile;
}

std::string serialise(const Profile& profile)
{
    std::u16string text;
    for (const Line& line : profile.lines) {
        text += line.text;
        text += line.eol;
    }
    if (profile.encoding != Encoding::Utf16Bom) {
        std::string bytes = toUtf8KeepingBytes(text);
        return profile.encoding == Encoding::Utf8Bom ? "\xEF\xBB\xBF" + bytes : bytes;
    }
    std::string bytes("\xFF\xFE", 2);
    bytes.reserve(2 + text.size() * 2);
    for (char16_t c : text) {
        bytes.push_back(char(c & 0xFF));
        bytes.push_back(char(c >> 8));
    }
    return bytes;
}

// Reads the file; a missing file is an empty profile that will be written in newFile. Nothing
// when the file exists but cannot be read, so that a writer never replaces what it could not see.
std::optional<Profile> load(const std::string& path,
                            ProfileEncoding newFile = ProfileEncoding::Utf8)
{
    std::string bytes;
    if (path.empty())
        return std::nullopt;
    if (!readFile(path, bytes)) {
        if (errno != ENOENT)
            return std::nullopt;
        Profile empty;
        empty.encoding = newFile == ProfileEncoding::Utf16 ? Encoding::Utf16Bom : Encoding::Utf8;
        return empty;
    }
    return parse(bytes);
}

std::vector<SectionRange> sections(const Profile& profile)
{
    std::vector<SectionRange> out;
    for (size_t i = 0; i < profile.lines.size(); ++i) {
        if (auto name = sectionName(profile.lines[i].text)) {
            if (!out.empty())
                out.back().end = i;
            out.push_back({*name, i, profile.lines.size()});
        }
    }
    return out;
}

std::optional<SectionRange> findSection(const Profile& profile, std::u16string_view name)
{
    for (const SectionRange& s : sections(profile))
        if (sameName(s.name, name))
            return s;
    return std::nullopt;
}

// Index of the first line of the section holding the key.
std::optional<size_t> findKey(const Profile& profile, const SectionRange& s,
                              std::u16string_view key)
{
    for (size_t i = s.header + 1; i < s.end; ++i)
        if (isKeyLine(profile.lines[i].text) && sameName(keyOf(profile.lines[i].text), key))
            return i;
    return std::nullopt;
}

// The line terminator new lines get: the first CR LF, LF or CR the file uses, else CR LF.
std::u16string newLineOf(const Profile& profile)
{
    for (const Line& line : profile.lines)
        if (!line.eol.empty() && line.eol[0] != 0)
            return line.eol;
    return u"\r\n";
}

// The line after the section's last non-blank line: blank lines before the next section are not
// part of its body.
size_t bodyEnd(const Profile& profile, const SectionRange& s)
{
    size_t end = s.header + 1;
    for (size_t i = s.header + 1; i < s.end; ++i)
        if (!trim(profile.lines[i].text).empty())
            end = i + 1;
    return end;
}

// Inserts lines after the last non-blank line of the section (before blank lines that part it
// from the next one), or appends a new section at the end of the file.
void addToSection(Profile& profile, std::u16string_view section,
                  const std::vector<std::u16string>& texts)
{
    std::u16string eol = newLineOf(profile);
    std::vector<Line> add;
    size_t at;
    if (auto s = findSection(profile, section)) {
        at = bodyEnd(profile, *s);
    } else {
        at = profile.lines.size();
        add.push_back({u"[" + std::u16string(section) + u"]", eol});
    }
    for (const std::u16string& t : texts)
        add.push_back({t, eol});
    if (at > 0 && profile.lines[at - 1].eol.empty())
        profile.lines[at - 1].eol = eol;
    profile.lines.insert(profile.lines.begin() + ptrdiff_t(at), add.begin(), add.end());
}

void eraseSections(Profile& profile, std::u16string_view section)
{
    while (auto s = findSection(profile, section))
        profile.lines.erase(profile.lines.begin() + ptrdiff_t(s->header),
                            profile.lines.begin() + ptrdiff_t(s->end));
}

// Removes the key from every section of that name; true when a line went.
bool eraseKeys(Profile& profile, std::u16string_view section, std::u16string_view key)
{
    bool changed = false;
    for (bool again = true; again;) {
        again = false;
        for (const SectionRange& s : sections(profile)) {
            if (!sameName(s.name, section))
                continue;
            if (auto i = findKey(profile, s, key)) {
                // Later ranges shift once a line goes: look again from the top.
                profile.lines.erase(profile.lines.begin() + ptrdiff_t(*i));
                changed = again = true;
                break;
            }
        }
    }
    return changed;
}

bool save(const std::string& path, const Profile& profile)
{
    return replaceFile(path, serialise(profile));
}

// A text from a UTF-8 file may hold bytes that were not UTF-8 (kept for writing back); callers
// get U+FFFD in their place.
std::u16string forCaller(std::u16string_view s, const Profile& profile)
{
    std::u16string out(s);
    if (profile.encoding != Encoding::Utf16Bom)
        for (char16_t& c : out)
            if (c >= 0xDC80 && c <= 0xDCFF)
                c = 0xFFFD;
    return out;
}

uint32_t copyValue(std::u16string_view value, char16_t* buf, uint32_t size)
{
    if (!buf || size == 0)
        return 0;
    size_t n = value.size() < size - 1 ? value.size() : size - 1;
    value.copy(buf, n);
    buf[n] = 0;
    return uint32_t(n);
}

// Copies NUL-terminated names and the closing NUL; cut to size - 2 units and two NULs when it
// does not fit.
uint32_t copyList(const std::vector<std::u16string>& items, char16_t* buf, uint32_t size)
{
    if (!buf || size == 0)
        return 0;
    std::u16string all;
    for (const std::u16string& item : items) {
        all += item;
        all.push_back(0);
    }
    if (all.size() + 1 <= size) {
        all.copy(buf, all.size());
        buf[all.size()] = 0;
        if (all.empty() && size >= 2)
            buf[1] = 0;
        return uint32_t(all.size());
    }
    if (size < 2) {
        buf[0] = 0;
        return 0;
    }
    all.copy(buf, size - 2);
    buf[size - 2] = 0;
    buf[size - 1] = 0;
    return size - 2;
}

// The value of a key, unquoted, or nothing when the key or the file is missing.
std::optional<std::u16string> lookup(const Profile& profile, std::u16string_view section,
                                     std::u16string_view key)
{
    auto s = findSection(profile, section);
    if (!s)
        return std::nullopt;
    auto i = findKey(profile, *s, key);
    if (!i)
        return std::nullopt;
    return forCaller(unquote(rawValueOf(profile.lines[*i].text)), profile);
}

// The "key=value" lines of a section as callers get them: names and values trimmed, values
// still quoted, lines without a name left out.
std::vector<std::u16string> keyLines(const Profile& profile, const SectionRange& s)
{
    std::vector<std::u16string> lines;
    for (size_t i = s.header + 1; i < s.end; ++i) {
        std::u16string_view line = profile.lines[i].text;
        if (!isKeyLine(line))
            continue;
        std::u16string item(keyOf(line));
        if (line.find(u'=') != std::u16string_view::npos)
            item += u"=" + std::u16string(rawValueOf(line));
        if (!item.empty() && item[0] != u'=')
            lines.push_back(forCaller(item, profile));
    }
    return lines;
}

std::vector<std::u16string> sectionNames(const Profile& profile)
{
    std::vector<std::u16string> names;
    for (const SectionRange& s : sections(profile)) {
        bool seen = false;
        for (const std::u16string& n : names)
            seen = seen || sameName(n, s.name);
        if (!seen)
            names.push_back(forCaller(s.name, profile));
    }
    return names;
}

std::vector<std::u16string> keyNames(const Profile& profile, std::u16string_view section)
{
    std::vector<std::u16string> keys;
    if (auto s = findSection(profile, section))
        for (size_t i = s->header + 1; i < s->end; ++i) {
            std::u16string_view line = profile.lines[i].text;
            // An empty name would end the list early.
            if (isKeyLine(line) && !keyOf(line).empty())
                keys.push_back(forCaller(keyOf(line), profile));
        }
    return keys;
}

}  // namespace

uint32_t getProfileString(const char16_t* section, const char16_t* key, const char16_t* def,
                          char16_t* buf, uint32_t size, const char16_t* path)
{
    std::optional<Profile> profile = load(pathOf(path));
    if (!profile)
        profile = Profile();
    if (!section)
        return copyList(sectionNames(*profile), buf, size);
    if (!key)
        return copyList(keyNames(*profile, trim(section)), buf, size);
    if (auto value = lookup(*profile, trim(section), trim(key)))
        return copyValue(*value, buf, size);
    std::u16string_view d = def ? def : u"";
    while (!d.empty() && isBlank(d.back()))
        d.remove_suffix(1);
    return copyValue(d, buf, size);
}

uint32_t getProfileInt(const char16_t* section, const char16_t* key, int32_t def,
                       const char16_t* path)
{
    if (!section || !key)
        return uint32_t(def);
    std::optional<Profile> profile = load(pathOf(path));
    if (!profile)
        return uint32_t(def);
    std::optional<std::u16string> value = lookup(*profile, trim(section), trim(key));
    if (!value || value->empty())
        return uint32_t(def);
    std::u16string_view v = trim(*value);
    bool negative = false;
    if (!v.empty() && (v.front() == u'-' || v.front() == u'+')) {
        negative = v.front() == u'-';
        v.remove_prefix(1);
    }
    uint32_t base = 10;
    if (v.size() > 2 && v[0] == u'0' && (v[1] == u'x' || v[1] == u'X')) {
        base = 16;
        v.remove_prefix(2);
    }
    uint32_t result = 0;  // wraps like the 32-bit value it stands for
    for (char16_t c : v) {
        uint32_t digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            break;
        result = result * base + digit;
    }
    return negative ? 0u - result : result;
}

uint32_t getProfileSection(const char16_t* section, char16_t* buf, uint32_t size,
                           const char16_t* path)
{
    std::vector<std::u16string> lines;
    std::optional<Profile> profile = load(pathOf(path));
    if (profile && section)
        if (auto s = findSection(*profile, trim(section)))
            lines = keyLines(*profile, *s);
    return copyList(lines, buf, size);
}

std::vector<ProfileSectionLines> readProfileSections(const char16_t* path)
{
    std::vector<ProfileSectionLines> out;
    std::optional<Profile> profile = load(pathOf(path));
    if (!profile)
        return out;
    std::unordered_set<std::u16string> seen;
    for (const SectionRange& s : sections(*profile)) {
        std::u16string folded(s.name);
        for (char16_t& c : folded)
            c = simpleFold16(c);
        if (seen.insert(std::move(folded)).second)
            out.push_back({forCaller(s.name, *profile), keyLines(*profile, s)});
    }
    return out;
}

uint32_t getProfileSectionNames(char16_t* buf, uint32_t size, const char16_t* path)
{
    return getProfileString(nullptr, nullptr, nullptr, buf, size, path);
}

bool writeProfileString(const char16_t* section, const char16_t* key, const char16_t* value,
                        const char16_t* path, ProfileEncoding newFileEncoding)
{
    if (!section || !path)
        return false;
    std::u16string_view sec = trim(section);
    std::u16string_view k = key ? trim(key) : std::u16string_view();
    // A name with a line break would write lines of its own into the file.
    if (hasLineBreak(sec) || hasLineBreak(k))
        return false;
    std::string file = pathOf(path);
    std::lock_guard guard(profileLock());
    std::optional<Profile> profile = load(file, newFileEncoding);
    if (!profile)
        return false;
    if (!key) {
        if (!findSection(*profile, sec))
            return true;
        eraseSections(*profile, sec);
        return save(file, *profile);
    }
    if (!value)
        return !eraseKeys(*profile, sec, k) || save(file, *profile);
    // A value is one line: what follows a line break could never be read back as part of it,
    // and would be read as keys or sections of its own.
    std::u16string_view v = value;
    v = v.substr(0, v.find_first_of(u"\r\n"));
    std::optional<SectionRange> s = findSection(*profile, sec);
    std::optional<size_t> line = s ? findKey(*profile, *s, k) : std::nullopt;
    if (line) {
        Line& l = profile->lines[*line];
        l.text = std::u16string(keyOf(l.text)) + u"=" + std::u16string(v);
    } else {
        addToSection(*profile, sec, {std::u16string(k) + u"=" + std::u16string(v)});
    }
    return save(file, *profile);
}

bool writeProfileSection(const char16_t* section, const char16_t* lines, const char16_t* path,
                         ProfileEncoding newFileEncoding)
{
    if (!section || !lines)
        return writeProfileString(section, nullptr, nullptr, path, newFileEncoding);
    std::u16string_view sec = trim(section);
    if (!path || hasLineBreak(sec))
        return false;
    std::vector<std::u16string> texts;
    for (const char16_t* p = lines; *p; p += u16len(p) + 1) {
        std::u16string_view item = p;
        texts.emplace_back(item.substr(0, item.find_first_of(u"\r\n")));
    }
    std::string file = pathOf(path);
    std::lock_guard guard(profileLock());
    std::optional<Profile> profile = load(file, newFileEncoding);
    if (!profile)
        return false;
    // The old body goes, up to the blank lines that part it from the next section.
    if (auto s = findSection(*profile, sec))
        profile->lines.erase(profile->lines.begin() + ptrdiff_t(s->header + 1),
                             profile->lines.begin() + ptrdiff_t(bodyEnd(*profile, *s)));
    addToSection(*profile, sec, texts);
    return save(file, *profile);
}

}  // namespace platform
