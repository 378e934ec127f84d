// The editor's embedded-object data: the block, the storages it numbers, and the commands that
// say plainly that objects cannot be embedded here.
#include "app/panes/rtfeditor.h"
#include "tests/support/sandbox.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

TEST(EmbeddedObjects, DataBlockNumbersItsStorages)
{
    QWidget frame;
    QTextEdit* edit = new QTextEdit(&frame);
    RtfOleData* data = RtfOleDataCreate(edit, &frame);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->hwndEdit, edit);
    EXPECT_EQ(data->hwndFrame, &frame);
    ASSERT_TRUE(data->pCallback);
    EXPECT_EQ(data->pCallback->cRef, 1);
    const QString root = OleStoragePath(data->pStorage);
    ASSERT_TRUE(QFileInfo(root).isDir());

    OleStorage* first = nullptr;
    OleStorage* second = nullptr;
    EXPECT_EQ(RtfOleGetNewStorage(data->pCallback, &first), S_OK);
    EXPECT_EQ(RtfOleGetNewStorage(data->pCallback, &second), S_OK);
    EXPECT_EQ(QFileInfo(OleStoragePath(first)).fileName(), QStringLiteral("RTFOBJ1"));
    EXPECT_EQ(QFileInfo(OleStoragePath(second)).fileName(), QStringLiteral("RTFOBJ2"));
    EXPECT_EQ(data->nObjects, 2u);
    OleReleaseStorage(first);
    OleReleaseStorage(second);

    // A new document empties the editor and starts a fresh root storage.
    edit->setPlainText(QStringLiteral("old text"));
    edit->document()->setModified(true);
    RtfOleNewDocument(data);
    EXPECT_TRUE(edit->document()->isEmpty());
    EXPECT_FALSE(edit->document()->isModified());
    EXPECT_FALSE(edit->document()->isUndoAvailable());
    EXPECT_EQ(data->nObjects, 0u);
    EXPECT_FALSE(QFileInfo::exists(root));
    const QString renewed = OleStoragePath(data->pStorage);
    EXPECT_TRUE(QFileInfo(renewed).isDir());

    RtfOleCallbackAddRef(data->pCallback);
    EXPECT_EQ(data->pCallback->cRef, 2);
    EXPECT_EQ(RtfOleCallbackRelease(data->pCallback), 1);

    RtfOleRelease(data);
    EXPECT_FALSE(data->pCallback);
    EXPECT_FALSE(data->pStorage);
    EXPECT_FALSE(QFileInfo::exists(renewed));
    OleStorage* none = nullptr;
    EXPECT_EQ(RtfOleGetNewStorage(nullptr, &none), E_FAIL);
    FreeGlobalPointer(data);
}

TEST(EmbeddedObjects, CommandsFailSoundly)
{
    QWidget frame;
    QTextEdit* edit = new QTextEdit(&frame);
    edit->setPlainText(QStringLiteral("text"));
    RtfOleData* data = RtfOleDataCreate(edit, &frame);
    ASSERT_TRUE(data);
    QString message;
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            message = box->text();
            box->accept();
        }
    });
    EXPECT_EQ(RtfInsertObject(data), E_FAIL);
    EXPECT_TRUE(message.contains(QStringLiteral("cannot be embedded")));
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("text"));
    EXPECT_FALSE(RtfActivateObject(data, OLEIVERB_OPEN));
    EXPECT_EQ(RtfGetClientSite(data), nullptr);
    EXPECT_EQ(RtfInsertObject(nullptr), E_FAIL);
    RtfOleBeforeSave(data);
    RtfOleRelease(data);
    FreeGlobalPointer(data);
    RtfOleNewDocument(nullptr);
    RtfOleRelease(nullptr);
}

TEST(EmbeddedObjects, StoragesAreFoldersThatStayInside)
{
    const QString dir = QString::fromStdString(testsupport::makeTempDir("ole-storage").string());
    const QString named = dir + QStringLiteral("/doc.objects");
    OleStorage* root = OleCreateRootStorage(named, STGM_READWRITE);
    ASSERT_TRUE(root);
    EXPECT_TRUE(QFileInfo(named).isDir());
    for (const char* bad : {"", "..", ".", "../escape", "a/b"})
        EXPECT_EQ(OleCreateChildStorage(root, QString::fromUtf8(bad)), nullptr) << bad;
    OleStorage* child = OleCreateChildStorage(root, QStringLiteral("RTFOBJ1"));
    ASSERT_TRUE(child);
    QFile(OleStoragePath(child) + QStringLiteral("/stream")).open(QIODevice::WriteOnly);
    OleReleaseStorage(child);
    EXPECT_TRUE(OleDestroyAllElements(root));
    EXPECT_TRUE(QDir(named).isEmpty());
    OleReleaseStorage(root);
    // A named storage is the user's: released, it stays.
    EXPECT_TRUE(QFileInfo(named).isDir());
    EXPECT_FALSE(OleDestroyAllElements(nullptr));

    SIZE pixels{};
    QWidget w;
    HimetricToPixels(&w, SIZE{2540, 5080}, &pixels);
    EXPECT_EQ(pixels.cx, w.logicalDpiX());
    EXPECT_EQ(pixels.cy, 2 * w.logicalDpiY());
}
