// Reading the shipped Bible databases. Each book is read with the page generator's own query
// (the Bible table's rows of one book in ID order).
#include "tools/data/setup.h"

#include "app/reader/booknames.h"

#include <sqlite3.h>

#include <memory>

namespace setup {

// Returns a function-local static built on the first call, so every caller gets the same vector
// with the translations in the order listed here.
const std::vector<Translation>& translations()
{
    // A function-local static is initialised once, and C++11 makes that first initialisation
    // thread-safe, so later calls only return the reference.
    static const std::vector<Translation> list = {
        {kTranslationZem, QStringLiteral("zem"), QStringLiteral("zem.db"),
         QStringLiteral("Zemora"), QStringLiteral("King James Version")},
        {kTranslationYln, QStringLiteral("yln"), QStringLiteral("yln.db"),
         QStringLiteral("Yolathan"), QStringLiteral("World English Bible")},
        {kTranslationWxdb, QStringLiteral("wxdb"), QStringLiteral("wxdb.db"),
         QStringLiteral("Wuxandi"), QStringLiteral("Reina-Valera 1909")},
    };
    return list;
}

namespace {

// Deleter for the connection handle, so sqlite3_close runs on every return path of readBible.
struct DbClose {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
// Deleter for the prepared statement. The statement is declared after the connection, so it is
// finalized before the connection is closed.
struct StmtFinalize {
    void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};

// A NULL column gives a null QString. sqlite3_column_bytes16 counts bytes, so halving it gives the
// number of UTF-16 units that fromUtf16 expects. It is called after sqlite3_column_text16, the
// call order SQLite documents for getting a correct length.
QString columnText(sqlite3_stmt* stmt, int column)
{
    const void* text = sqlite3_column_text16(stmt, column);
    if (!text)
        return QString();
    return QString::fromUtf16(static_cast<const char16_t*>(text),
                              sqlite3_column_bytes16(stmt, column) / 2);
}

}  // namespace

bool readBible(const QString& databasePath, const Translation& translation, Bible& bible,
               QString& error)
{
    sqlite3* raw = nullptr;
    // sqlite3_open_v2 can hand back a handle even when it fails. The handle is therefore put in
    // the unique_ptr before rc is checked, so it is closed either way. Only an allocation failure
    // leaves raw null, and then the message comes from sqlite3_errstr(rc) instead.
    int rc = sqlite3_open_v2(databasePath.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY,
                             nullptr);
    std::unique_ptr<sqlite3, DbClose> db(raw);
    if (rc != SQLITE_OK) {
        error = QStringLiteral("%1: %2").arg(databasePath,
                                             QString::fromUtf8(raw ? sqlite3_errmsg(raw)
                                                                   : sqlite3_errstr(rc)));
        return false;
    }
    sqlite3_stmt* rawStmt = nullptr;
    // One statement is prepared once and reused for every book by resetting and rebinding it.
    rc = sqlite3_prepare_v2(db.get(),
                            "SELECT Bible.ID, Bible.Book, Bible.BookTitle, Bible.Verse, "
                            "Bible.TextData FROM Bible WHERE Bible.Book = ? ORDER BY Bible.ID",
                            -1, &rawStmt, nullptr);
    std::unique_ptr<sqlite3_stmt, StmtFinalize> stmt(rawStmt);
    if (rc != SQLITE_OK) {
        error = QStringLiteral("%1: %2").arg(databasePath, QString::fromUtf8(sqlite3_errmsg(db.get())));
        return false;
    }
    bible.translation = translation;
    // assign replaces any earlier content with kBookCount empty books, so index book - 1 is always
    // valid in the loop below.
    bible.books.assign(booknames::kBookCount, BookRows());
    for (int book = 1; book <= booknames::kBookCount; ++book) {
        // The Book column is matched as two-digit text: book 1 gives "01", and book 43 stays "43".
        const QByteArray key = QByteArray::number(book).rightJustified(2, '0');
        // Reset rewinds the statement after the previous book's run, which is needed before the
        // next bind and step.
        sqlite3_reset(stmt.get());
        // SQLITE_TRANSIENT makes SQLite copy the key, because key goes away at the end of each
        // iteration.
        sqlite3_bind_text(stmt.get(), 1, key.constData(), int(key.size()), SQLITE_TRANSIENT);
        BookRows& rows = bible.books[size_t(book - 1)];
        while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
            rows.rows.push_back(
                {columnText(stmt.get(), 2), columnText(stmt.get(), 3), columnText(stmt.get(), 4)});
        }
        // A step that ends in anything but SQLITE_DONE is an error. Such a book is marked
        // incomplete and the whole read fails.
        rows.complete = rc == SQLITE_DONE;
        if (!rows.complete) {
            error = QStringLiteral("%1: book %2: %3")
                        .arg(databasePath, QString::number(book),
                             QString::fromUtf8(sqlite3_errmsg(db.get())));
            return false;
        }
        if (rows.rows.empty()) {
            error = QStringLiteral("%1: book %2 has no verses").arg(databasePath).arg(book);
            return false;
        }
        // The chapter of the last row in ID order. The contents pages print it as the book's
        // chapter count.
        rows.lastChapter = ChapterPageWriter::ChapterOfRow(rows.rows.back().verse);
    }
    return true;
}

}  // namespace setup
