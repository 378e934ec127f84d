// Files of the runtime tree. Each replaces its old file by a rename, so a failed set-up leaves
// every file whole; the files are not flushed to disk one by one (the tree is a build output,
// written again by the next build, and thousands of flushes would dominate the set-up's time).
#include "tools/data/setup.h"

#include "platform/files.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace setup {

bool storeFile(const QString& path, const std::string& bytes, std::string& error)
{
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath())) {
        error = "cannot create the folder of " + path.toStdString();
        return false;
    }
    const std::string target = path.toStdString();
    const std::string temp = platform::makeTempFile(info.absolutePath().toStdString(),
                                                    "." + info.fileName().toStdString() + ".");
    if (temp.empty()) {
        error = "cannot create a temporary file beside " + target + ": " + std::strerror(errno);
        return false;
    }
    std::FILE* file = std::fopen(temp.c_str(), "wb");
    bool ok = file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    ok = (file && std::fclose(file) == 0) && ok;
    ok = ok && ::chmod(temp.c_str(), 0644) == 0 && std::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
        error = "cannot write " + target + ": " + std::strerror(errno);
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

bool TreeWriter::write(const QString& relative, const QByteArray& bytes)
{
    std::string reason;
    if (!storeFile(path(relative), bytes.toStdString(), reason)) {
        m_error = QString::fromStdString(reason);
        return false;
    }
    m_written.append(relative);
    return true;
}

bool TreeWriter::writePage(const QString& relative, const QString& html)
{
    return write(relative, QByteArray("\xEF\xBB\xBF") + html.toUtf8());
}

}  // namespace setup
