// The fonts of the pane captions: a plain and an underlined font of one face at weight 600.
#pragma once

#include "platform/types.h"

#include <QFont>
#include <QString>

#include <optional>

class CFontPair {
public:
    CFontPair() = default;
    virtual ~CFontPair() = default;

    // Makes both fonts anew (the old ones are dropped) with CreatePointFont, then measures the
    // height of "W" in the plain font.
    void Create(int points, const QString& face, UINT faceId);
    // 36 for a large caption; otherwise 20 while a font has been made, else 0.
    int GetCaptionHeight(BOOL large) const;
    // The underlined font for style bit 0x4 when it exists, else the plain font (the default font
    // before Create).
    QFont GetFont(UINT style) const;
    // Height in pixels of "W" in the plain font; 0 before Create.
    int GetTextHeight() const { return m_nTextHeight; }

private:
    std::optional<QFont> m_fontPlain;
    std::optional<QFont> m_fontUnderline;
    int m_nTextHeight = 0;
};
