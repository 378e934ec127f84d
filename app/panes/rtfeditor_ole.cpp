// The editor's embedded objects. An object is a file that the user inserted into the document:
// shown as its icon and name, its data kept in the document (and written into the rich text), a
// copy of it in a child storage of the document's object data. Opening it hands that copy to the
// desktop's program for its type and watches it: what the user saves there comes back as the
// object's data. A copy that the desktop would run rather than open is not handed on. Storages
// are folders.
#include "app/panes/rtfeditor.h"

#include "app/panes/rtfeditor_formats.h"
#include "app/panes/rtfeditor_rtf.h"
#include "app/panes/runnablefile.h"

#include "app/res/stringtable.h"
#include "platform/globalmem.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QSaveFile>
#include <QTextCursor>
#include <QUrl>
#include <QPaintDevice>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextEdit>

#include <memory>
#include <new>
#include <vector>

class OleStorage {
public:
    QString path;
    std::unique_ptr<QTemporaryDir> temporary;  // set for a root that goes with its release
};

// The copies of objects that were handed to the desktop's program. The program may write a copy
// in place or save beside it and rename over it, so both the file and its folder are watched.
class RtfObjectWatch : public QObject {
public:
    explicit RtfObjectWatch(QTextEdit* edit);

    // Watches the copy of the object at position, whose data is bytes.
    void Watch(const QString& path, int position, const QByteArray& bytes);
    // The watched copy of the object at position whose data is bytes; empty when none is left.
    QString CopyOf(int position, const QByteArray& bytes) const;
    // Takes changed copies into their objects; with quick only those whose stamp changed.
    bool TakeBack(bool quick);
    void Clear();

private:
    struct Copy {
        QString path;
        QTextCursor at;       // before the object's character; moves with the text before it
        QByteArray data;      // the object's data as last handed out or taken back
        qint64 size = -1;     // the copy's size and time when last read
        QDateTime modified;
    };
    bool IsObject(const Copy& copy) const;
    bool TakeBack(Copy& copy, bool quick);
    void OnChanged(const QString& path);

    QTextEdit* m_edit;
    QFileSystemWatcher m_watcher;
    std::vector<Copy> m_copies;
};

namespace {

template <typename T>
T* newGlobal()
{
    HGLOBAL h = platform::globalAlloc(platform::GMEM_MOVEABLE | platform::GMEM_ZEROINIT, sizeof(T));
    if (!h)
        return nullptr;
    void* p = platform::globalLock(h);
    if (!p) {
        platform::globalFree(h);
        return nullptr;
    }
    return new (p) T();
}

template <typename T>
void freeGlobal(T* p)
{
    if (!p)
        return;
    p->~T();
    FreeGlobalPointer(p);
}

}  // namespace

RtfOleData* RtfOleDataCreate(QTextEdit* edit, QWidget* frame)
{
    RtfOleData* data = newGlobal<RtfOleData>();
    if (!data)
        return nullptr;
    data->hwndEdit = edit;
    data->hwndFrame = frame;
    data->pCallback = newGlobal<RtfOleCallback>();
    if (data->pCallback) {
        data->pCallback->cRef = 1;
        data->pCallback->pData = data;
    }
    data->pStorage = OleCreateRootStorage(QString(), 0);
    return data;
}

namespace {

void showObjectError(RtfOleData* data, const QString& text)
{
    QWidget* owner = data->hwndFrame ? data->hwndFrame : data->hwndEdit;
    QString caption;
    LoadResString(4, caption);
    QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Ok, owner);
    box.exec();
}

// A copy of the object's file in a new child storage of the document; empty on failure.
QString storeObject(RtfOleData* data, const QString& name, const QByteArray& bytes)
{
    if (!data->pStorage)
        data->pStorage = OleCreateRootStorage(QString(), 0);
    OleStorage* child = nullptr;
    if (RtfOleGetNewStorage(data->pCallback, &child) != S_OK || !child)
        return {};
    // Only the file's own name is used: it cannot lead out of the storage.
    QString file = QFileInfo(name).fileName();
    if (file.isEmpty() || file == QLatin1String(".") || file == QLatin1String(".."))
        file = QStringLiteral("object");
    const QString path = QDir(OleStoragePath(child)).filePath(file);
    OleReleaseStorage(child);
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        return {};
    return path;
}

// The format of the object character at the selection (or just before the caret); FALSE when
// there is no object there.
bool objectAtSelection(QTextEdit* edit, QTextCharFormat* format, int* position)
{
    const QTextCursor sel = edit->textCursor();
    const QTextDocument* doc = edit->document();
    const int candidates[] = {sel.selectionStart(), sel.position() - 1};
    for (int p : candidates) {
        if (p < 0 || doc->characterAt(p) != QChar::ObjectReplacementCharacter)
            continue;
        QTextCursor c(edit->document());
        c.setPosition(p);
        c.setPosition(p + 1, QTextCursor::KeepAnchor);
        const QTextCharFormat f = c.charFormat();
        if (f.objectType() == richedit::kFileObject) {
            *format = f;
            *position = p;
            return true;
        }
    }
    return false;
}

QByteArray readCopy(const QString& path, bool* ok)
{
    QFile file(path);
    *ok = file.open(QIODevice::ReadOnly);
    QByteArray bytes = *ok ? file.readAll() : QByteArray();
    *ok = *ok && file.error() == QFileDevice::NoError;
    return bytes;
}

}  // namespace

RtfObjectWatch::RtfObjectWatch(QTextEdit* edit)
    : m_edit(edit)
{
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &RtfObjectWatch::OnChanged);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &RtfObjectWatch::OnChanged);
}

bool RtfObjectWatch::IsObject(const Copy& copy) const
{
    const int p = copy.at.position();
    const QTextDocument* doc = m_edit->document();
    if (copy.at.document() != doc || doc->characterAt(p) != QChar::ObjectReplacementCharacter)
        return false;
    QTextCursor c(copy.at);
    c.setPosition(p + 1, QTextCursor::KeepAnchor);
    const QTextCharFormat f = c.charFormat();
    return f.objectType() == richedit::kFileObject && f.property(richedit::kItemData).toByteArray() == copy.data;
}

void RtfObjectWatch::Watch(const QString& path, int position, const QByteArray& bytes)
{
    for (auto it = m_copies.begin(); it != m_copies.end();) {
        it = it->path == path || !IsObject(*it) ? m_copies.erase(it) : it + 1;
    }
    Copy copy;
    copy.path = path;
    copy.at = QTextCursor(m_edit->document());
    copy.at.setPosition(position);
    copy.data = bytes;
    const QFileInfo info(path);
    copy.size = info.size();
    copy.modified = info.lastModified();
    m_copies.push_back(copy);
    for (const QString& watched : {path, info.absolutePath()}) {
        if (!m_watcher.files().contains(watched) && !m_watcher.directories().contains(watched))
            m_watcher.addPath(watched);
    }
}

QString RtfObjectWatch::CopyOf(int position, const QByteArray& bytes) const
{
    for (const Copy& copy : m_copies) {
        if (copy.at.position() == position && copy.data == bytes && IsObject(copy) &&
            QFileInfo::exists(copy.path))
            return copy.path;
    }
    return QString();
}

bool RtfObjectWatch::TakeBack(Copy& copy, bool quick)
{
    const QFileInfo info(copy.path);
    // Between a program's removing the old file and renaming the new one there is none.
    if (!info.exists())
        return false;
    if (quick && info.size() == copy.size && info.lastModified() == copy.modified)
        return false;
    bool ok = false;
    const QByteArray bytes = readCopy(copy.path, &ok);
    if (!ok)
        return false;
    copy.size = info.size();
    copy.modified = info.lastModified();
    if (bytes == copy.data || !IsObject(copy))
        return false;
    QTextCursor c(copy.at);
    c.setPosition(copy.at.position() + 1, QTextCursor::KeepAnchor);
    QTextCharFormat update;
    update.setProperty(richedit::kItemData, bytes);
    update.setProperty(richedit::kItemStorage, copy.path);
    c.mergeCharFormat(update);
    copy.data = bytes;
    m_edit->document()->setModified(true);
    return true;
}

bool RtfObjectWatch::TakeBack(bool quick)
{
    bool taken = false;
    for (Copy& copy : m_copies)
        taken = TakeBack(copy, quick) || taken;
    return taken;
}

void RtfObjectWatch::OnChanged(const QString& path)
{
    for (Copy& copy : m_copies) {
        if (copy.path != path && QFileInfo(copy.path).absolutePath() != path)
            continue;
        // A file renamed over the copy is a new file: the watch on the old one has ended.
        if (QFileInfo::exists(copy.path) && !m_watcher.files().contains(copy.path))
            m_watcher.addPath(copy.path);
        TakeBack(copy, false);
    }
}

void RtfObjectWatch::Clear()
{
    m_copies.clear();
    const QStringList paths = m_watcher.files() + m_watcher.directories();
    if (!paths.isEmpty())
        m_watcher.removePaths(paths);
}

HRESULT RtfInsertObject(RtfOleData* data)
{
    if (!data || !data->hwndEdit || data->hwndEdit->isReadOnly())
        return E_FAIL;
    QWidget* owner = data->hwndFrame ? data->hwndFrame : data->hwndEdit;
    QFileDialog dialog(owner, QStringLiteral("Insert Object"), QDir::homePath());
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return S_FALSE;
    const QString path = dialog.selectedFiles().first();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        showObjectError(data, QStringLiteral("%1 cannot be read: %2")
                                  .arg(QDir::toNativeSeparators(path), file.errorString()));
        return E_FAIL;
    }
    const QByteArray bytes = file.readAll();
    const QString name = QFileInfo(path).fileName();
    const QString copy = storeObject(data, name, bytes);
    if (copy.isEmpty()) {
        showObjectError(data, QStringLiteral("%1 cannot be kept with the document.").arg(name));
        return E_FAIL;
    }
    richedit::RtfItem item;
    item.kind = richedit::RtfItem::FileObject;
    item.text = name;
    item.data = bytes;
    QTextCursor c = data->hwndEdit->textCursor();
    QTextCharFormat format = richedit::itemFormat(item, c.charFormat(), data->hwndEdit->document());
    format.setProperty(richedit::kItemStorage, copy);
    c.insertText(QString(QChar(QChar::ObjectReplacementCharacter)), format);
    data->hwndEdit->setTextCursor(c);
    return S_OK;
}

BOOL RtfActivateObject(RtfOleData* data, LONG verb)
{
    if (!data || !data->hwndEdit || verb != OLEIVERB_OPEN)
        return FALSE;
    QTextCharFormat format;
    int position = 0;
    if (!objectAtSelection(data->hwndEdit, &format, &position))
        return FALSE;
    const QString name = format.stringProperty(richedit::kItemText);
    const QByteArray bytes = format.property(richedit::kItemData).toByteArray();
    if (!data->pWatch)
        data->pWatch = new RtfObjectWatch(data->hwndEdit);
    // An object opened before gets its watched copy again; otherwise the copy of its insertion
    // when that still holds its data, else a new one (a document read from a file has none yet).
    QString copy = data->pWatch->CopyOf(position, bytes);
    if (copy.isEmpty()) {
        copy = format.stringProperty(richedit::kItemStorage);
        bool ok = false;
        if (copy.isEmpty() || readCopy(copy, &ok) != bytes || !ok)
            copy = storeObject(data, name, bytes);
        if (copy.isEmpty()) {
            showObjectError(data, QStringLiteral("%1 cannot be opened.").arg(name));
            return FALSE;
        }
    }
    // The desktop runs some files rather than opening them, whatever program they came from.
    if (IsRunnableFile(copy)) {
        showObjectError(data, QStringLiteral("%1 is not opened: it holds a program (%2), which the desktop "
                                             "would run rather than open.")
                                  .arg(name, QMimeDatabase().mimeTypeForFile(copy).comment()));
        return FALSE;
    }
    // Watched before the program gets it: it may write at once.
    data->pWatch->Watch(copy, position, bytes);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(copy)) ? TRUE : FALSE;
}

void* RtfGetClientSite(RtfOleData*)
{
    return nullptr;
}

void RtfOleNewDocument(RtfOleData* data)
{
    if (!data || !data->hwndEdit)
        return;
    // The copies belong to the document that goes.
    if (data->pWatch)
        data->pWatch->Clear();
    QTextDocument* doc = data->hwndEdit->document();
    doc->clear();
    doc->clearUndoRedoStacks();
    doc->setModified(false);
    if (data->nObjects) {
        data->nObjects = 0;
        if (data->pStorage) {
            OleDestroyAllElements(data->pStorage);
            OleReleaseStorage(data->pStorage);
            data->pStorage = nullptr;
        }
        data->pStorage = OleCreateRootStorage(QString(), 0);
    }
}

void RtfOleRelease(RtfOleData* data)
{
    if (!data)
        return;
    delete data->pWatch;
    data->pWatch = nullptr;
    if (data->hwndEdit)
        data->hwndEdit->document()->clear();
    if (data->pCallback) {
        RtfOleCallback* callback = data->pCallback;
        data->pCallback = nullptr;
        RtfOleCallbackRelease(callback);
    }
    OleReleaseStorage(data->pStorage);
    data->pStorage = nullptr;
    data->pRichEditOle = nullptr;
    data->nObjects = 0;
}

void RtfOleBeforeSave(RtfOleData* data)
{
    // A program's save may not have been reported yet.
    RtfOleTakeBackEdits(data, FALSE);
}

BOOL RtfOleTakeBackEdits(RtfOleData* data, BOOL quick)
{
    return data && data->pWatch && data->pWatch->TakeBack(quick != 0) ? TRUE : FALSE;
}

HRESULT RtfOleGetNewStorage(RtfOleCallback* callback, OleStorage** storage)
{
    if (storage)
        *storage = nullptr;
    if (!callback || !storage || !callback->pData || !callback->pData->pStorage)
        return E_FAIL;
    RtfOleData* data = callback->pData;
    ++data->nObjects;
    *storage = OleCreateChildStorage(data->pStorage,
                                     QStringLiteral("RTFOBJ%1").arg(qulonglong(data->nObjects)));
    return *storage ? S_OK : E_FAIL;
}

LONG RtfOleCallbackAddRef(RtfOleCallback* callback)
{
    return callback ? ++callback->cRef : 0;
}

LONG RtfOleCallbackRelease(RtfOleCallback* callback)
{
    if (!callback)
        return 0;
    if (callback->cRef > 0)
        --callback->cRef;
    const LONG count = callback->cRef;
    if (count == 0)
        freeGlobal(callback);
    return count;
}

OleStorage* OleCreateRootStorage(const QString& name, DWORD mode)
{
    auto storage = std::make_unique<OleStorage>();
    if (name.isEmpty() || (mode & STGM_DELETEONRELEASE)) {
        storage->temporary = std::make_unique<QTemporaryDir>(
            name.isEmpty() ? QDir::tempPath() + QStringLiteral("/qvs-objects-XXXXXX")
                           : name + QStringLiteral("-XXXXXX"));
        if (!storage->temporary->isValid())
            return nullptr;
        storage->path = storage->temporary->path();
    } else {
        if (!QDir().mkpath(name))
            return nullptr;
        storage->path = QDir(name).absolutePath();
    }
    return storage.release();
}

OleStorage* OleCreateChildStorage(OleStorage* parent, const QString& name)
{
    // A child is one folder inside its parent: names that would leave it are refused.
    if (!parent || name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String(".") ||
        name == QLatin1String(".."))
        return nullptr;
    QDir dir(parent->path);
    if (!dir.exists(name) && !dir.mkdir(name))
        return nullptr;
    auto* child = new OleStorage();
    child->path = dir.filePath(name);
    return child;
}

BOOL OleDestroyAllElements(OleStorage* storage)
{
    if (!storage)
        return FALSE;
    QDir dir(storage->path);
    bool ok = true;
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& e : entries) {
        if (e.isDir() && !e.isSymLink())
            ok = QDir(e.filePath()).removeRecursively() && ok;
        else
            ok = QFile::remove(e.filePath()) && ok;
    }
    return ok;
}

QString OleStoragePath(const OleStorage* storage)
{
    return storage ? storage->path : QString();
}

void OleReleaseStorage(OleStorage* storage)
{
    delete storage;
}

void HimetricToPixels(QPaintDevice* dc, const SIZE& himetric, SIZE* pixels)
{
    if (!pixels)
        return;
    const int dpiX = dc && dc->logicalDpiX() > 0 ? dc->logicalDpiX()
                                                  : TwipsToPixels(nullptr, 1440, TRUE);
    const int dpiY = dc && dc->logicalDpiY() > 0 ? dc->logicalDpiY()
                                                  : TwipsToPixels(nullptr, 1440, FALSE);
    auto scale = [](int v, int dpi) {
        const long long p = static_cast<long long>(v) * dpi;
        return int((p >= 0 ? p + 1270 : p - 1270) / 2540);
    };
    pixels->cx = scale(himetric.cx, dpiX);
    pixels->cy = scale(himetric.cy, dpiY);
}
