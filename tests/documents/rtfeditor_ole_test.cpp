// The editor's embedded objects: the data block, the storages it numbers, a file inserted as an
// object, saved and read back, and opened with the desktop's program.
#include "app/panes/rtfeditor.h"
#include "app/panes/rtfeditor_formats.h"
#include "app/panes/rtfeditor_rtf.h"
#include "tests/documents/desktophooks.h"
#include "tests/documents/dialogdriver.h"
#include "tests/support/sandbox.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDesktopServices>
#include <QFile>
#include <QSaveFile>
#include <QTextCursor>
#include <QUrl>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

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

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

TEST(EmbeddedObjects, InsertedFileIsKeptSavedAndOpened)
{
    const QString dir = QString::fromStdString(testsupport::makeTempDir("ole-insert").string());
    const QString path = dir + QStringLiteral("/notes.txt");
    QByteArray content("first line\n\0binary\xff", 19);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    QWidget frame;
    QTextEdit* edit = RtfCreateEditor(&frame);
    edit->setPlainText(QStringLiteral("before after"));
    QTextCursor c = edit->textCursor();
    c.setPosition(7);
    edit->setTextCursor(c);
    RtfOleData* data = RtfOleDataCreate(edit, &frame);
    ASSERT_TRUE(data);

    dialogdriver::answerFileDialog(path);
    ASSERT_EQ(RtfInsertObject(data), S_OK);
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("before \ufffcafter"));
    // The copy lives in the document's first child storage.
    const QString copy = OleStoragePath(data->pStorage) + QStringLiteral("/RTFOBJ1/notes.txt");
    EXPECT_EQ(readAll(copy), content);

    // Saved as an object group with the file's data, and read back as the same object.
    const QByteArray rtf = RtfGenerate(edit->document());
    EXPECT_TRUE(rtf.contains("{\\object\\objemb{\\*\\objclass Package}")) << rtf.left(300).toStdString();
    QTextEdit* again = RtfCreateEditor(&frame);
    ASSERT_TRUE(RtfStreamIn(again, rtf, SF_RTF, nullptr));
    EXPECT_EQ(again->toPlainText(), edit->toPlainText());
    EXPECT_EQ(RtfGenerate(again->document()), rtf) << "a second save writes the same object";

    // Double click (verb Open) on the object in the reopened document: a copy goes to the
    // desktop's program.
    RtfOleData* reopened = RtfOleDataCreate(again, &frame);
    QTextCursor at = again->textCursor();
    at.setPosition(8);  // just after the object
    again->setTextCursor(at);
    DesktopHooks desktop;
    EXPECT_TRUE(RtfActivateObject(reopened, OLEIVERB_OPEN));
    ASSERT_EQ(desktop.opened.size(), 1);
    EXPECT_EQ(QFileInfo(desktop.opened[0].toLocalFile()).fileName(), QStringLiteral("notes.txt"));
    EXPECT_EQ(readAll(desktop.opened[0].toLocalFile()), content);
    // No object at the caret: nothing is opened.
    at.setPosition(2);
    again->setTextCursor(at);
    EXPECT_FALSE(RtfActivateObject(reopened, OLEIVERB_OPEN));
    EXPECT_EQ(desktop.opened.size(), 1);

    RtfOleRelease(reopened);
    FreeGlobalPointer(reopened);
    RtfOleRelease(data);
    FreeGlobalPointer(data);
}

namespace {

// The desktop's program, played by the test: it is handed the copy, and saves new content into
// it when told, written in place or saved beside and renamed over it.
class EditingProgram : public QObject {
    Q_OBJECT
public:
    explicit EditingProgram(bool renameOver) : m_renameOver(renameOver)
    {
        QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open");
    }
    ~EditingProgram() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    bool save(const QByteArray& content)
    {
        if (opened.isEmpty())
            return false;
        const QString path = opened.last().toLocalFile();
        if (m_renameOver) {
            QSaveFile file(path);
            return file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && file.commit();
        }
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
    }
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened.append(url); }

private:
    bool m_renameOver;
};

// The data of the document's first object.
QByteArray objectData(QTextEdit* edit)
{
    const int at = edit->toPlainText().indexOf(QChar::ObjectReplacementCharacter);
    if (at < 0)
        return QByteArray();
    QTextCursor c(edit->document());
    c.setPosition(at);
    c.setPosition(at + 1, QTextCursor::KeepAnchor);
    return c.charFormat().property(richedit::kItemData).toByteArray();
}

// Runs the event loop until done() holds; false when it still does not after a minute, which
// only a broken watcher takes.
bool waitFor(const std::function<bool()>& done)
{
    const QDeadlineTimer guard(60000);
    while (!done() && !guard.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 200);
    return done();
}

}  // namespace

// An object opened with the desktop's program and saved there takes the saved bytes, even when
// the text before it changed meanwhile; a save that was not yet reported is taken in before the
// document is saved, and the object opens its edited copy again.
TEST(EmbeddedObjects, EditsSavedInTheDesktopProgramComeBackIntoTheDocument)
{
    const QString dir = QString::fromStdString(testsupport::makeTempDir("ole-edits").string());
    struct Case {
        const char* what;
        bool renameOver;
    } cases[] = {{"written in place", false}, {"saved beside and renamed over", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget frame;
        QTextEdit* edit = RtfCreateEditor(&frame);
        RtfOleData* data = RtfOleDataCreate(edit, &frame);
        ASSERT_TRUE(data);
        // An object as a document read from a file has it: data, no copy yet.
        richedit::RtfItem item;
        item.kind = richedit::RtfItem::FileObject;
        item.text = QStringLiteral("notes.txt");
        item.data = "old notes";
        QTextCursor write(edit->document());
        write.insertText(QStringLiteral("before "));
        write.insertText(QString(QChar::ObjectReplacementCharacter),
                         richedit::itemFormat(item, write.charFormat(), edit->document()));
        write.insertText(QStringLiteral(" after"));
        QTextCursor caret(edit->document());
        caret.setPosition(8);
        edit->setTextCursor(caret);

        EditingProgram program(c.renameOver);
        ASSERT_TRUE(RtfActivateObject(data, OLEIVERB_OPEN));
        ASSERT_EQ(program.opened.size(), 1);
        EXPECT_EQ(readAll(program.opened[0].toLocalFile()), item.data);
        QTextCursor(edit->document()).insertText(QStringLiteral("Text "));
        edit->document()->setModified(false);

        ASSERT_TRUE(program.save("new notes, longer"));
        EXPECT_TRUE(waitFor([edit] { return edit->document()->isModified(); }));
        EXPECT_EQ(objectData(edit), QByteArray("new notes, longer"));
        EXPECT_EQ(edit->toPlainText(), QStringLiteral("Text before \ufffc after"));

        // Saved again in the program, and the document saved before the watcher could tell.
        ASSERT_TRUE(program.save("third notes"));
        QString path = dir + QStringLiteral("/%1.rtf").arg(c.renameOver);
        ASSERT_EQ(RtfSaveFile(&frame, edit, path, QString(), data, nullptr), 1);
        QTextEdit* again = RtfCreateEditor(&frame);
        ASSERT_TRUE(RtfStreamIn(again, readAll(path), SF_RTF, nullptr));
        EXPECT_EQ(objectData(again), QByteArray("third notes"));

        // Opened again, the object hands out its edited copy.
        caret.setPosition(13);
        edit->setTextCursor(caret);
        ASSERT_TRUE(RtfActivateObject(data, OLEIVERB_OPEN));
        ASSERT_EQ(program.opened.size(), 2);
        EXPECT_EQ(program.opened[1], program.opened[0]);
        EXPECT_EQ(readAll(program.opened[1].toLocalFile()), QByteArray("third notes"));

        // The quick look the document pane takes when asked whether the document is modified
        // finds a save not yet reported as well.
        edit->document()->setModified(false);
        ASSERT_TRUE(program.save("fourth notes"));
        EXPECT_TRUE(RtfOleTakeBackEdits(data, TRUE));
        EXPECT_TRUE(edit->document()->isModified());
        EXPECT_EQ(objectData(edit), QByteArray("fourth notes"));
        EXPECT_FALSE(RtfOleTakeBackEdits(data, TRUE)) << "taken once";

        RtfOleRelease(data);
        FreeGlobalPointer(data);
    }
}

// A double click on an object that the desktop would run, told by its name or its content, hands
// nothing on and tells why; text, pictures, PDF, office files and archives still open.
TEST(EmbeddedObjects, ObjectsTheDesktopWouldRunAreNotOpened)
{
    QWidget frame;
    QTextEdit* edit = RtfCreateEditor(&frame);
    RtfOleData* data = RtfOleDataCreate(edit, &frame);
    ASSERT_TRUE(data);
    DesktopHooks desktop;
    for (const handoff::Case& c : handoff::cases()) {
        SCOPED_TRACE(c.what);
        desktop.clear();
        // The object as a document read from a file holds it: its name and its data.
        RtfOleNewDocument(data);
        richedit::RtfItem item;
        item.kind = richedit::RtfItem::FileObject;
        item.text = QString::fromUtf8(c.name);
        item.data = c.content;
        QTextCursor write(edit->document());
        write.insertText(QString(QChar::ObjectReplacementCharacter),
                         richedit::itemFormat(item, write.charFormat(), edit->document()));
        edit->setTextCursor(write);

        if (c.program)
            dialogdriver::closeNextMessageBox();
        const BOOL opened = RtfActivateObject(data, OLEIVERB_OPEN);
        if (c.program) {
            EXPECT_FALSE(opened);
            EXPECT_TRUE(desktop.launches().isEmpty()) << desktop.launches().join(QLatin1Char(' ')).toStdString();
            const QString message = dialogdriver::lastMessageBoxText();
            EXPECT_TRUE(message.contains(item.text) && message.contains(QStringLiteral("program"))) << message.toStdString();
        } else {
            EXPECT_TRUE(opened);
            ASSERT_EQ(desktop.launches().size(), 1) << desktop.launches().join(QLatin1Char(' ')).toStdString();
            const QString copy = desktop.opened[0].toLocalFile();
            EXPECT_EQ(QFileInfo(copy).fileName(), item.text);
            EXPECT_EQ(readAll(copy), c.content);
        }
    }
    RtfOleRelease(data);
    FreeGlobalPointer(data);
}

TEST(EmbeddedObjects, InsertRefusedWhereNothingCanBeInserted)
{
    QWidget frame;
    QTextEdit* edit = RtfCreateEditor(&frame);
    edit->setPlainText(QStringLiteral("text"));
    RtfOleData* data = RtfOleDataCreate(edit, &frame);
    ASSERT_TRUE(data);
    // Cancelled dialog: nothing inserted.
    QTimer::singleShot(0, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    EXPECT_EQ(RtfInsertObject(data), S_FALSE);
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("text"));
    // A read-only document asks for no file.
    edit->setReadOnly(true);
    EXPECT_EQ(RtfInsertObject(data), E_FAIL);
    EXPECT_EQ(RtfGetCommandState(edit, 464), 1u);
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

namespace {

// An embedded package as other programs write it: its label and paths as they are in the file.
QByteArray packageOf(const QByteArray& label, const QByteArray& source, const QByteArray& content)
{
    auto le = [](QByteArray& out, quint32 value, int size) {
        for (int i = 0; i < size; ++i)
            out += char((value >> (8 * i)) & 0xff);
    };
    QByteArray native;
    le(native, 2, 2);
    native += label + '\0';
    native += source + '\0';
    le(native, 0, 2);
    le(native, 3, 2);
    le(native, quint32(source.size() + 1), 4);
    native += source + '\0';
    le(native, quint32(content.size()), 4);
    native += content;
    QByteArray out;
    le(out, 0x501, 4);
    le(out, 2, 4);
    le(out, 8, 4);
    out += QByteArray("Package", 8);
    le(out, 0, 4);
    le(out, 0, 4);
    le(out, quint32(native.size()), 4);
    return out + native;
}

// The name shown for the document's first object.
QString objectName(QTextEdit* edit)
{
    const int at = edit->toPlainText().indexOf(QChar::ObjectReplacementCharacter);
    if (at < 0)
        return QString();
    QTextCursor c(edit->document());
    c.setPosition(at);
    c.setPosition(at + 1, QTextCursor::KeepAnchor);
    return c.charFormat().stringProperty(richedit::kItemText);
}

}  // namespace

// Other programs write a package's name in the document's code page, the editor in UTF-8: both
// show, open and save under the file's real name.
TEST(EmbeddedObjects, NamesInTheDocumentsCodePage)
{
    struct Case {
        const char* what;
        const char* codePage;
        QByteArray label;
        QByteArray source;
        const char16_t* name;
    };
    const Case cases[] = {
        {"label in 1252", "\\ansicpg1252", "r\xe9sum\xe9.txt", "C:\\Temp\\r\xe9sum\xe9.txt",
         u"r\u00e9sum\u00e9.txt"},
        {"no code page given", "", "r\xe9sum\xe9.txt", "r\xe9sum\xe9.txt", u"r\u00e9sum\u00e9.txt"},
        {"label in 1251", "\\ansicpg1251", "\xf0\xe5\xe7\xfe\xec\xe5.txt", "\xf0\xe5\xe7\xfe\xec\xe5.txt",
         u"\u0440\u0435\u0437\u044e\u043c\u0435.txt"},
        {"label in UTF-8", "\\ansicpg1251", "r\xc3\xa9sum\xc3\xa9.txt", "r\xc3\xa9sum\xc3\xa9.txt",
         u"r\u00e9sum\u00e9.txt"},
        {"label ending in a letter of the code page", "\\ansicpg1252", "caf\xe9", "caf\xe9",
         u"caf\u00e9"},
        {"no label: the file's name in its path", "\\ansicpg932", "", "C:\\\x95\x5c.txt",
         u"\u8868.txt"},
    };
    const QString dir = QString::fromStdString(testsupport::makeTempDir("ole-names").string());
    const QByteArray content("the notes\n");
    DesktopHooks desktop;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = QString::fromUtf16(c.name);
        QString path = dir + QStringLiteral("/in%1.rtf").arg(++n);
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("{\\rtf1\\ansi" + QByteArray(c.codePage) +
                    " before {\\object\\objemb{\\*\\objclass Package}{\\*\\objdata " +
                    packageOf(c.label, c.source, content).toHex() + "}} after\\par}");
        }
        QWidget frame;
        QTextEdit* edit = RtfCreateEditor(&frame);
        RtfOleData* data = RtfOleDataCreate(edit, &frame);
        ASSERT_TRUE(data);
        ASSERT_EQ(RtfOpenFile(path, edit, QString(), nullptr, data), 1);
        EXPECT_EQ(edit->toPlainText(), QStringLiteral("before \ufffc after"));
        EXPECT_EQ(objectName(edit).toStdString(), name.toStdString());

        // Opened under its name.
        desktop.clear();
        QTextCursor at = edit->textCursor();
        at.setPosition(8);
        edit->setTextCursor(at);
        EXPECT_TRUE(RtfActivateObject(data, OLEIVERB_OPEN));
        ASSERT_EQ(desktop.opened.size(), 1);
        EXPECT_EQ(QFileInfo(desktop.opened[0].toLocalFile()).fileName().toStdString(), name.toStdString());
        EXPECT_EQ(readAll(desktop.opened[0].toLocalFile()), content);

        // Saved and opened again: the same name.
        QString saved = dir + QStringLiteral("/out%1.rtf").arg(n);
        ASSERT_EQ(RtfSaveFile(&frame, edit, saved, QString(), data), 1);
        QTextEdit* again = RtfCreateEditor(&frame);
        ASSERT_EQ(RtfOpenFile(saved, again, QString(), nullptr, nullptr), 1);
        EXPECT_EQ(objectName(again).toStdString(), name.toStdString());
        EXPECT_EQ(objectData(again), content);
        RtfOleRelease(data);
        FreeGlobalPointer(data);
    }
}

#include "rtfeditor_ole_test.moc"
