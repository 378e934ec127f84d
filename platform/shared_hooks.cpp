// The process-wide hooks through which the libraries report to the user, and the profile
// writers' lock. Compiled into qvs_common only, so that one instance serves every library.
#include "platform/hooks.h"

#include "platform/u16.h"

#include <atomic>
#include <cstdio>

namespace platform {
namespace {

int defaultMessage(const char16_t* text, const char16_t* caption, unsigned style)
{
    std::fprintf(stderr, "%s: %s\n", toUtf8(caption ? caption : u"Versehall").c_str(),
                 toUtf8(text ? text : u"").c_str());
    return (style & 0xF) == MB_YESNO || (style & 0xF) == MB_YESNOCANCEL ? IDYES : IDOK;
}

void defaultBeep(unsigned) { std::fputc('\a', stderr); }

std::atomic<MessageHook> g_messageHook{nullptr};
std::atomic<BeepHook> g_beepHook{nullptr};

}  // namespace

MessageHook setMessageHook(MessageHook hook) { return g_messageHook.exchange(hook); }

BeepHook setBeepHook(BeepHook hook) { return g_beepHook.exchange(hook); }

int showMessage(const char16_t* text, const char16_t* caption, unsigned style)
{
    MessageHook hook = g_messageHook.load();
    return hook ? hook(text, caption, style) : defaultMessage(text, caption, style);
}

void beep(unsigned type)
{
    BeepHook hook = g_beepHook.load();
    hook ? hook(type) : defaultBeep(type);
}

std::recursive_mutex& profileLock()
{
    static std::recursive_mutex lock;
    return lock;
}

}  // namespace platform
