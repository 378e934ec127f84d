#include "tests/support/settingsfile.h"

#include "platform/files.h"

#include <QFile>
#include <QSettings>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace testsupport {

SettingsFileKept::SettingsFileKept()
{
    const QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Versehall"),
                             QStringLiteral("Settings"));
    m_path = QFile::encodeName(settings.fileName()).toStdString();
    std::string bytes;
    std::error_code error;
    if (fs::exists(m_path, error) && platform::readFile(m_path.string(), bytes)) {
        m_bytes = std::move(bytes);
        m_time = fs::last_write_time(m_path, error);
    }
}

SettingsFileKept::~SettingsFileKept()
{
    std::error_code error;
    if (!m_bytes) {
        fs::remove(m_path, error);
        return;
    }
    // Qt reads a settings file again only when its size or time changed: the old time goes back
    // with the old bytes, so no cached reading of the file the test left can pass for them.
    if (!platform::replaceFile(m_path.string(), *m_bytes))
        ADD_FAILURE() << "cannot put back " << m_path;
    fs::last_write_time(m_path, m_time, error);
}

QString SavedPageIn(const QString& configHome)
{
    QFile file(configHome + QStringLiteral("/Versehall/Settings.ini"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("<no settings file>");
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith("szURL="))
            return QString::fromUtf8(line.mid(6)).trimmed();
    return QStringLiteral("<no szURL>");
}

}  // namespace testsupport
