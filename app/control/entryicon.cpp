/*
 * Turns an entry's icon text into a loaded icon. It first tries the path as written, with
 * backslashes turned into slashes, then tries the part from "Icons/" on under the program folder.
 */
#include "app/control/entryicon.h"

#include "app/reader/cqvsbrowserapp.h"

#include <QDir>
#include <QFileInfo>

namespace {

QIcon IconOfFile(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return QIcon();
    QIcon icon(path);
    // An icon that reports no sizes counts as a failure, so the caller falls back.
    return icon.availableSizes().isEmpty() ? QIcon() : icon;
}

}  // namespace

QIcon LoadEntryIcon(const QString& iconText)
{
    const QString text = iconText.trimmed();
    if (text.isEmpty())
        return QIcon();
    const QString path = QString(text).replace(QLatin1Char('\\'), QLatin1Char('/'));
    QIcon icon = IconOfFile(path);
    if (!icon.isNull())
        return icon;
    const qsizetype at = path.indexOf(QLatin1String("Icons/"));
    // The retry happens only when something precedes "Icons/". For example, "C:/old/Icons/a.ico"
    // is retried as "Icons/a.ico" inside the program folder.
    if (at > 0)
        icon = IconOfFile(QDir(theApp.m_strProgramFolder).filePath(path.mid(at)));
    return icon;
}
