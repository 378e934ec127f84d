/*
 * Serialises a menu table into the binary menu template one 16-bit word at a time. Each item's
 * popup and end-of-level flags come from the depths of the rows after it.
 */
#include "app/res/menutemplate.h"

#include "app/res/menus.h"

namespace {

// 0x10 marks a popup, which is written without an id word; 0x80 marks the last item of its level.
constexpr WORD kPopup = 0x10;
constexpr WORD kEnd = 0x80;

// Low byte first, so each word is little-endian whatever the host's byte order.
void PutWord(QByteArray& out, WORD value)
{
    out.append(char(value & 0xFF));
    out.append(char(value >> 8));
}

void PutText(QByteArray& out, const char16_t* text)
{
    for (const char16_t* c = text; c && *c; ++c)
        PutWord(out, WORD(*c));
    PutWord(out, 0);
}

}  // namespace

QByteArray MenuTemplate(UINT menuId)
{
    const std::span<const MenuEntry> entries = MenuTable(menuId);
    if (entries.empty())
        return QByteArray();
    QByteArray out;
    PutWord(out, 0);  // version
    PutWord(out, 0);  // offset of the items after the header
    for (size_t i = 0; i < entries.size(); ++i) {
        const MenuEntry& entry = entries[i];
        // "Background Color" at depth 1 is followed by a depth-2 row, so it is a popup; "Purple"
        // at depth 2 is followed by a depth-1 separator, so it is the last of its level.
        const bool popup = i + 1 < entries.size() && entries[i + 1].depth > entry.depth;
        // The last item of a level: no later entry of the same depth before the level closes.
        bool last = true;
        for (size_t j = i + 1; j < entries.size(); ++j) {
            if (entries[j].depth < entry.depth)
                break;
            if (entries[j].depth == entry.depth) {
                last = false;
                break;
            }
        }
        WORD option = 0;
        if (popup)
            option |= kPopup;
        if (last)
            option |= kEnd;
        PutWord(out, option);
        if (!popup)
            PutWord(out, WORD(entry.id));
        PutText(out, entry.text);
    }
    return out;
}

// " #128 " trims to "#128" and then "128", giving template 128; text that is not a number gives an
// empty array.
QByteArray FindMenuResource(const QString& name)
{
    QString digits = name.trimmed();
    if (digits.startsWith(u'#'))
        digits.remove(0, 1);
    bool ok = false;
    const uint id = digits.toUInt(&ok);
    return ok ? MenuTemplate(id) : QByteArray();
}
