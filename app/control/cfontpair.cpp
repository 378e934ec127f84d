/*
 * Builds a plain and an underlined caption font of one face at weight 600, measures the height of
 * "W" in the plain one, and serves either font, or a fixed caption height, from them; Create must
 * run first or callers get the default font and a height of 0.
 */
#include "app/control/cfontpair.h"

#include "app/control/pointfont.h"

#include <QFontMetrics>

#include <algorithm>

namespace {
constexpr int kCaptionWeight = 600;
}

void CFontPair::Create(int points, const QString& face, UINT faceId)
{
    m_fontPlain = CreatePointFont(points, face, faceId, kCaptionWeight, 0);
    m_fontUnderline = CreatePointFont(points, face, faceId, kCaptionWeight, PointFontUnderline);
    const QFontMetrics metrics(*m_fontPlain);
    m_nTextHeight = std::max(0, metrics.size(Qt::TextSingleLine, QStringLiteral("W")).height());
}

int CFontPair::GetCaptionHeight(BOOL large) const
{
    if (large)
        return 36;
    return m_nTextHeight != 0 ? 20 : 0;
}

QFont CFontPair::GetFont(UINT style) const
{
    if ((style & PointFontUnderline) && m_fontUnderline)
        return *m_fontUnderline;
    return m_fontPlain ? *m_fontPlain : QFont();
}
