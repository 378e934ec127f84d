// The program fonts: the main font at the chosen size and three fixed sizes of the same face.
#include "app/reader/programfonts.h"

#include "app/control/pointfont.h"
#include "app/reader/cqvsbrowserapp.h"
#include "common/qvs_common.h"
#include "platform/qtstring.h"

#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QGuiApplication>
#include <QScreen>

#include <cstdlib>

namespace {

constexpr qsizetype kMaxFaceLength = 31;

bool RunQtFontDialog(const QFont& initial, QWidget* parent, QFont& chosen)
{
    bool ok = false;
    QFont font = QFontDialog::getFont(&ok, initial, parent, QString(),
                                      QFontDialog::ScalableFonts | QFontDialog::NonScalableFonts);
    if (ok)
        chosen = font;
    return ok;
}

FontDialogRunner g_fontDialog = RunQtFontDialog;

QString WithoutLeadingAt(const QString& face)
{
    return face.startsWith(u'@') ? face.mid(1) : face;
}

}  // namespace

FontDialogRunner SetFontDialogRunner(FontDialogRunner runner)
{
    FontDialogRunner old = g_fontDialog;
    g_fontDialog = runner ? runner : RunQtFontDialog;
    return old;
}

QString InstalledFace(const QString& face)
{
    if (face.isEmpty())
        return QString();
    for (const QString& family : QFontDatabase::families()) {
        if (family.compare(face, Qt::CaseInsensitive) == 0)
            return family;
    }
    // The font database asks fontconfig for its substitute when no family has the name.
    QFont wanted(face);
    wanted.setStyleHint(QFont::AnyStyle, QFont::PreferMatch);
    const QString matched = QFontInfo(wanted).family();
    return matched.isEmpty() ? face : matched;
}

bool MakeProgramFont(const QString& face, int points, int weight, QFont& out)
{
    // An empty face names no font: the system's CreateFontIndirect would pick an arbitrary one,
    // which the program never wants.
    if (face.isEmpty())
        return false;
    QFont font(face.left(kMaxFaceLength));
    font.setPixelSize(std::max(1, PointFontPixelHeight(points, ScreenDpiY())));
    font.setWeight(QFont::Weight(weight));
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    out = font;
    return true;
}

void CQvsBrowserApp::ProbeFallbackFace()
{
    m_bFallbackFaceFound = 0;
    // The faces the program names need not be installed (a Linux desktop has no "Georgia"): the
    // face fontconfig draws in their place is the one stored and offered.
    if (!QGuiApplication::primaryScreen()) {
        m_strFallbackFace = InstalledFace(QStringLiteral("Arial"));
        return;
    }
    m_strFallbackFace = InstalledFace(QStringLiteral("Georgia"));
    m_bFallbackFaceFound = 1;
}

void CQvsBrowserApp::CreateProgramFonts()
{
    m_hMainFont = nullptr;
    m_strFontFace.clear();
    char16_t buffer[QV_SETTING_TEXT_SIZE] = {};
    qv_GetFontName(buffer);
    QString face = platform::toQString(buffer).trimmed();
    int32_t size = 0;
    qv_GetFontSize(&size);
    int32_t useSystem = 0;
    qv_GetUseSystemFont(&useSystem);  // read as the system does; it decides nothing here

    if (size < 9 || size > 12) {
        size = 12;
        qv_SetFontSize(12);
    }
    m_nFontPointSize = size;
    if (face.isEmpty()) {
        face = m_bFallbackFaceFound ? m_strFallbackFace : InstalledFace(QStringLiteral("Arial"));
        m_nFontPointSize = 12;
        qv_SetFontName(platform::u16ptr(face));
        qv_SetFontSize(12);
    }
    RebuildFonts(WithoutLeadingAt(face), m_nFontPointSize);
}

BOOL CQvsBrowserApp::RebuildFonts(const QString& face, int points)
{
    m_strFontFace.clear();
    m_nFontPointSize = points;
    m_hMainFont = nullptr;
    m_fontMain.reset();
    m_font10pt.reset();
    m_font11pt.reset();
    m_font14ptBold.reset();
    QFont font;
    if (!MakeProgramFont(face, points, 400, font))
        return FALSE;
    m_fontMain = font;
    m_hMainFont = &*m_fontMain;
    m_bMenuFont = 1;
    m_strFontFace = face.left(kMaxFaceLength);
    MakeProgramFont(face, 10, 400, font);
    m_font10pt = font;
    MakeProgramFont(face, 11, 400, font);
    m_font11pt = font;
    MakeProgramFont(face, 14, 700, font);
    m_font14ptBold = font;
    return TRUE;
}

int CQvsBrowserApp::PickFont(int points, QString& face, QWidget* parent)
{
    if (points < 8 || points > 12)
        points = 11;
    QFont initial(face.isEmpty() ? QStringLiteral("Arial") : face);
    initial.setPointSize(points);
    QFont chosen;
    if (!g_fontDialog(initial, parent, chosen))
        return 0;
    face = chosen.family();
    if (chosen.pointSize() > 0)
        return chosen.pointSize();
    const int dpi = ScreenDpiY();
    return dpi > 0 ? (chosen.pixelSize() * 72 + dpi / 2) / dpi : 0;
}
