// The editor's embedded-object data. Linux has no object embedding, so no object ever enters a
// document: Insert Object says so, opening the object at the selection finds none. What remains
// is the per-document block, its callback's storage numbering and the storages, kept as folders.
#include "app/panes/rtfeditor.h"

#include "app/res/stringtable.h"
#include "platform/globalmem.h"

#include <QDir>
#include <QMessageBox>
#include <QPaintDevice>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextEdit>

#include <memory>
#include <new>

class OleStorage {
public:
    QString path;
    std::unique_ptr<QTemporaryDir> temporary;  // set for a root that goes with its release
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

HRESULT RtfInsertObject(RtfOleData* data)
{
    if (!data)
        return E_FAIL;
    QWidget* owner = data->hwndFrame ? data->hwndFrame : data->hwndEdit;
    QString caption;
    LoadResString(4, caption);
    QMessageBox box(QMessageBox::Information, caption,
                    QStringLiteral("Objects cannot be embedded in documents on this system."),
                    QMessageBox::Ok, owner);
    box.exec();
    return E_FAIL;
}

BOOL RtfActivateObject(RtfOleData*, LONG)
{
    return FALSE;
}

void* RtfGetClientSite(RtfOleData*)
{
    return nullptr;
}

void RtfOleNewDocument(RtfOleData* data)
{
    if (!data || !data->hwndEdit)
        return;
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

void RtfOleBeforeSave(RtfOleData*)
{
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
