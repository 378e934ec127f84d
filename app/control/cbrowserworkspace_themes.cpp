// Colour themes: a theme is applied by copying its own files over the fixed names that the pages
// use (css.css, Image1.jpg, index.htm, books' style/bible.css) in every page folder, and for most
// themes by writing a sheet generated from a built-in one with the theme's colours put in.
#include "app/control/cbrowserworkspace.h"

#include "app/reader/cbiblesearchdialog.h"
#include "app/reader/cqvsbrowserapp.h"
#include "platform/files.h"

#include <QFileInfo>

#include <string>

namespace {

enum class SheetFamily { Blue, BlueWhite, GreenWhite, MilkyYellow };

struct ThemeFiles {
    UINT id;
    const char* name;
    SheetFamily family;
    const char* accent;  // nullptr: no generated sheet
    const char* border;
    const char* indexPage;
    const char* image;
    const char* bibleSheet;  // nullptr: the books' sheet stays
};

// clang-format off
constexpr ThemeFiles kThemes[] = {
    {520, "QVS_IDM_COLOR_SYSTEM", SheetFamily::MilkyYellow, "#0066DD;", "solid #0033DD;", "index-light-purple.htm", "ImageDefault.jpg", "style/bibleDefault.css"},
    {521, "QVS_IDM_COLOR_BLUE", SheetFamily::MilkyYellow, "#0066DD;", "solid #0033DD;", "index-light-blue.htm", "ImageBlue.jpg", "style/bibleBlue.css"},
    {522, "QVS_IDM_COLOR_GREEN", SheetFamily::MilkyYellow, "#007700;", "solid #7EA046;", "index-green.htm", "ImageGreen.jpg", "style/bibleGreen.css"},
    {523, "QVS_IDM_COLOR_PURPLE", SheetFamily::MilkyYellow, "#00006A;", "solid #8181FF;", "index-light-purple.htm", "ImagePurple.jpg", "style/biblePurple.css"},
    {524, "QVS_IDM_COLOR_YELLOW", SheetFamily::MilkyYellow, "#727200;", "solid #B2B200;", "index-yellow.htm", "ImageYellow.jpg", "style/bibleYellow.css"},
    {525, "QVS_IDM_COLOR_PINK", SheetFamily::MilkyYellow, "#6D1D55;", "solid #E86FA2;", "index-pink.htm", "ImagePink.jpg", "style/biblePink.css"},
    {526, "QVS_IDM_COLOR_ORANGE", SheetFamily::MilkyYellow, "#BF6300;", "solid #FF9900;", "index-orange.htm", "ImageOrange.jpg", "style/bibleOrange.css"},
    {527, "QVS_IDM_COLOR_SILVER", SheetFamily::MilkyYellow, nullptr, nullptr, "index-light-purple.htm", "ImageSilver.jpg", "style/bibleSilver.css"},
    {558, "QVS_IDM_COLOR_DEEP_GREEN1", SheetFamily::Blue, nullptr, nullptr, "index-green.htm", "Image-green-bird-1.jpg", nullptr},
    {559, "QVS_IDM_COLOR_DEEP_GREEN2", SheetFamily::Blue, nullptr, nullptr, "index-green.htm", "Image-green-bird-2.jpg", nullptr},
    {560, "QVS_IDM_COLOR_DEEP_GREEN3", SheetFamily::GreenWhite, nullptr, nullptr, "index-green.htm", "ImageDefault.jpg", nullptr},
    {561, "QVS_IDM_COLOR_DEEP_BLUE1", SheetFamily::Blue, nullptr, nullptr, "index-blue.htm", "Image-blue1-win7.jpg", nullptr},
    {562, "QVS_IDM_COLOR_DEEP_BLUE2", SheetFamily::Blue, nullptr, nullptr, "index-blue.htm", "Image-blue2-win7.jpg", "style/bibleDeepBlue.css"},
    {563, "QVS_IDM_COLOR_DEEP_BLUE3", SheetFamily::BlueWhite, nullptr, nullptr, "index-blue.htm", "ImageDefault.jpg", nullptr},
    {564, "QVS_IDM_COLOR_DEEP_PURPLE1", SheetFamily::Blue, nullptr, nullptr, "index-purple.htm", "Image-purple1-win7.jpg", nullptr},
    {565, "QVS_IDM_COLOR_DEEP_PURPLE2", SheetFamily::Blue, nullptr, nullptr, "index-purple.htm", "Image-purple2-win7.jpg", "style/bibleDeepPurple.css"},
    {566, "QVS_IDM_COLOR_APPLE_GREEN", SheetFamily::MilkyYellow, "#008800;", "solid #008200;", "index-green.htm", "Image-fruits-glassware.jpg", nullptr},
    {567, "QVS_IDM_COLOR_MILKY_YELLOW", SheetFamily::MilkyYellow, "#C29200;", "solid #C29200;", "index-yellow.htm", "Image-milky-yellow.jpg", "style/bibleMilkyYellow.css"},
    {568, "QVS_IDM_COLOR_MILKY_PINK", SheetFamily::MilkyYellow, "#6D1D55;", "solid #C80000;", "index-pink.htm", "Image-milky-pink.jpg", "style/bibleMilkyPink.css"},
    {574, "QVS_IDM_COLOR_DEEP_PURPLE_GRAPE", SheetFamily::Blue, nullptr, nullptr, "index-purple.htm", "Image-purple-grape.jpg", nullptr},
    {575, "QVS_IDM_COLOR_WATERMELON_YELLOW", SheetFamily::MilkyYellow, "#457A00;", "solid #457A00;", "index-yellow.htm", "Image-watermelon-yellow.jpg", "style/bibleWatermelonYellow.css"},
    {576, "QVS_IDM_COLOR_RICE_WHITE", SheetFamily::MilkyYellow, "#858787;", "solid #858787;", "index-light-purple.htm", "Image-rice-white.jpg", "style/bibleRiceWhite.css"},
};
// clang-format on

const ThemeFiles* FindTheme(UINT id)
{
    for (const ThemeFiles& t : kThemes)
        if (t.id == id)
            return &t;
    return nullptr;
}

QString SheetName(SheetFamily family, BOOL small)
{
    const char* base = "css-milky-yellow";
    switch (family) {
    case SheetFamily::Blue: base = "css-blue-win7"; break;
    case SheetFamily::BlueWhite: base = "css-blue-white-win7"; break;
    case SheetFamily::GreenWhite: base = "css-green-white-win7"; break;
    case SheetFamily::MilkyYellow: break;
    }
    return QString::fromLatin1(base) + (small ? QLatin1String("-small.css") : QLatin1String("-big.css"));
}

QString WithSlash(QString folder)
{
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

}  // namespace

QString CBrowserWorkspace::ThemeName(UINT id)
{
    const ThemeFiles* t = FindTheme(id);
    return t ? QString::fromLatin1(t->name) : QString();
}

UINT CBrowserWorkspace::ThemeIdOfName(const QString& name)
{
    for (const ThemeFiles& t : kThemes)
        if (name == QLatin1String(t.name))
            return t.id;
    return 0;
}

QStringList CBrowserWorkspace::ThemeFolders()
{
    return {WithSlash(theApp.m_strZemAudioFolder), WithSlash(theApp.m_strYlnAudioFolder),
            WithSlash(theApp.m_strZemFolder),      WithSlash(theApp.m_strYlnFolder),
            WithSlash(theApp.m_strWxdbFolder),     WithSlash(theApp.m_strWxdbAudioFolder)};
}

BOOL CBrowserWorkspace::CopyThemeFile(const QString& source, const QString& destination)
{
    // The copy goes to a temporary file renamed over the target: a read-only target is replaced
    // as well, and a failure leaves the old file whole. The theme is applied at every start: a
    // target that already holds the theme's file is left alone, without a write or a sync.
    std::string bytes;
    if (!platform::readFile(source.toStdString(), bytes))
        return FALSE;
    return platform::replaceFileIfChanged(destination.toStdString(), bytes) ? TRUE : FALSE;
}

void CBrowserWorkspace::CopyStyleSheets(UINT id)
{
    const ThemeFiles* t = FindTheme(id);
    if (!t)
        return;
    const QString sheet = SheetName(t->family, theApp.m_bSmallFont);
    // The Zemora and Yolathan folders get the built-in sheet with the theme's colours; the border
    // texts hold the accent placeholder, so they are replaced first. That sheet is made before any
    // file is touched, so each css.css is written once, only when it changes, and never holds the
    // plain copy in between. Without the built-in sheet those folders keep the copy.
    QByteArray coloured;
    if (t->accent && t->border)
        coloured = CBibleSearchDialog::ThemeResourceText(sheet, "solid #000044;", t->border,
                                                         "#000044;", t->accent);
    const QStringList folders = ThemeFolders();
    for (int i = 0; i < folders.size(); ++i) {
        if (folders[i].isEmpty())
            continue;
        const QString target = folders[i] + QLatin1String("css.css");
        if (i < 4 && !coloured.isEmpty())
            platform::replaceFileIfChanged(
                target.toStdString(),
                std::string_view(coloured.constData(), size_t(coloured.size())));
        else
            CopyThemeFile(folders[i] + sheet, target);
    }
}

void CBrowserWorkspace::CopyIndexPage(UINT id)
{
    const ThemeFiles* t = FindTheme(id);
    if (!t)
        return;
    for (const QString& folder : ThemeFolders())
        if (!folder.isEmpty())
            CopyThemeFile(folder + QLatin1String(t->indexPage), folder + QLatin1String("index.htm"));
}

void CBrowserWorkspace::CopyBibleStyleSheet(UINT id)
{
    m_strCurrentPage = QStringLiteral("index.htm");
    const ThemeFiles* t = FindTheme(id);
    if (!t || !t->bibleSheet)
        return;
    theApp.m_strColorName = QString::fromLatin1(t->name);
    const QString books = WithSlash(theApp.m_strBooksFolder);
    if (!books.isEmpty())
        CopyThemeFile(books + QLatin1String(t->bibleSheet), books + QLatin1String("style/bible.css"));
}

void CBrowserWorkspace::ApplyColorTheme(UINT id)
{
    const ThemeFiles* t = FindTheme(id);
    if (!t)
        return;
    CopyStyleSheets(id);
    CopyIndexPage(id);
    theApp.m_strColorName = QString::fromLatin1(t->name);
    for (const QString& folder : ThemeFolders())
        if (!folder.isEmpty())
            CopyThemeFile(folder + QLatin1String(t->image), folder + QLatin1String("Image1.jpg"));
    CopyBibleStyleSheet(id);
    ShowCurrentPage(FALSE);
}
