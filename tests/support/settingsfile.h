// The reader's settings file of a test binary, kept as it was across a test that saves settings.
#pragma once

#include <QString>

#include <filesystem>
#include <optional>
#include <string>

namespace testsupport {

// Takes the settings file as it is when made and puts it back, bytes and time, when it goes (or
// removes it when there was none): a test that saves settings holds one, so that no later test of
// the binary starts with what it saved.
class SettingsFileKept {
public:
    SettingsFileKept();
    ~SettingsFileKept();
    SettingsFileKept(const SettingsFileKept&) = delete;
    SettingsFileKept& operator=(const SettingsFileKept&) = delete;

private:
    std::filesystem::path m_path;
    std::optional<std::string> m_bytes;
    std::filesystem::file_time_type m_time;
};

// The reader's place (szURL) in the settings file below a configuration folder, read from the file
// itself (QSettings may answer from its cache); a text in angle brackets when there is none.
QString SavedPageIn(const QString& configHome);

}  // namespace testsupport
