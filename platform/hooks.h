// The libraries never open windows: they report through hooks that the program installs.
// The defaults write to stderr. Exported once from qvs_common.
#pragma once

#include "platform/export.h"

#include <mutex>

namespace platform {

// Message box styles and answers, numbered as the system numbers them.
enum : unsigned { MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_YESNOCANCEL = 0x3, MB_YESNO = 0x4,
                  MB_ICONERROR = 0x10, MB_ICONQUESTION = 0x20, MB_ICONWARNING = 0x30,
                  MB_ICONINFORMATION = 0x40 };
enum : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

using MessageHook = int (*)(const char16_t* text, const char16_t* caption, unsigned style);
using BeepHook = void (*)(unsigned type);

// Installs a hook (NULL restores the default); returns the previous one.
QVS_PLATFORM_SHARED_API MessageHook setMessageHook(MessageHook hook);
QVS_PLATFORM_SHARED_API BeepHook setBeepHook(BeepHook hook);
// Shows a message through the hook; the default writes "caption: text" to stderr and answers
// IDOK (IDYES for MB_YESNO styles).
QVS_PLATFORM_SHARED_API int showMessage(const char16_t* text, const char16_t* caption,
                                        unsigned style);
QVS_PLATFORM_SHARED_API void beep(unsigned type);

// The lock that serialises profile-file writers of the whole process.
QVS_PLATFORM_SHARED_API std::recursive_mutex& profileLock();

}  // namespace platform
