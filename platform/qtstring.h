// Conversions between the libraries' char16_t texts and QString (header-only: no Qt link for
// code that does not use it).
#pragma once

#include <QString>

#include <string>

namespace platform {

inline QString toQString(const char16_t* s)
{
    return s ? QString::fromUtf16(s) : QString();
}

inline QString toQString(std::u16string_view s)
{
    return QString::fromUtf16(s.data(), qsizetype(s.size()));
}

inline std::u16string toU16(const QString& s)
{
    return std::u16string(reinterpret_cast<const char16_t*>(s.utf16()), size_t(s.size()));
}

// Pointer to the QString's NUL-terminated UTF-16 text; valid while the QString lives unchanged.
inline const char16_t* u16ptr(const QString& s)
{
    return reinterpret_cast<const char16_t*>(s.utf16());
}

}  // namespace platform
