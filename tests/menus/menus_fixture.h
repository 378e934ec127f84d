// The main view with its pane control showing the built-in book tree (a root, two testaments
// and 66 books: 69 items), on a throwaway "ZEM Access Bible" data source.
#pragma once

#include "app/control/cbrowserworkspace.h"
#include "app/control/cquorvanectrl.h"
#include "app/control/cworkspacetreectrl.h"
#include "app/reader/cqvsbrowserapp.h"
#include "app/reader/cqvsbrowsercview.h"
#include "db/qvs_db.h"
#include "tests/support/sandbox.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace menustest {

// A control's window ends ODBC for the whole process when it goes; start it again when needed.
inline void EnsureOdbcStarted()
{
    if (!qv_SQLGetHENV()) {
        qv_SQLLibStop();
        qv_SQLLibStart();
    }
}

// The verse table every case shares; the data source is registered once per process.
inline const std::filesystem::path& BibleDatabase()
{
    static const std::filesystem::path db = [] {
        // As the program's own Database folder: the control registers the data source for it.
        const std::filesystem::path dir = testsupport::makeTempDir("menusbible");
        std::filesystem::create_directories(dir / "Database");
        const std::filesystem::path file = dir / "Database" / "zem.db";
        setenv("VERSEHALL_HOME", dir.c_str(), 1);
        testsupport::sqliteExec(file,
            "CREATE TABLE Bible (ID INTEGER, Book TEXT, BookTitle TEXT, Verse TEXT, TextData TEXT);\n"
            "INSERT INTO Bible VALUES (1, '01', 'Genesis', '1:3', 'And God said, Let there be light: and there was light.');\n"
            "INSERT INTO Bible VALUES (2, '01', 'Genesis', '1:4', 'And God saw the light, that it was good.');\n"
            "INSERT INTO Bible VALUES (3, '43', 'John', '1:5', 'And the light shineth in darkness.');\n"
            "CREATE TABLE Pics (Name TEXT, Data BLOB, Note TEXT);\n"
            "INSERT INTO Pics VALUES ('dove', x'00ff10', 'white');\n");
        testsupport::registerSqliteDsn("ZEM Access Bible", file);
        return file;
    }();
    return db;
}

class BookTreeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureOdbcStarted();
        BibleDatabase();
        dir = testsupport::makeTempDir("menustree");
        theApp.m_strZemViewFile = QString::fromStdString((dir / "zem.vdf").string());
        theApp.ExtractBookTree();
        view.resize(800, 600);
        ASSERT_TRUE(ctrl().Create(&view, 610));
        ctrl().setGeometry(0, 0, 800, 600);
        ws = ctrl().Workspace();
        ASSERT_NE(ws, nullptr);
        ws->OpenDefaultView();
        ASSERT_TRUE(ws->HasOpenView());
        tree = ctrl().TreeCtrl();
        ASSERT_NE(tree, nullptr);
        ASSERT_EQ(tree->topLevelItemCount(), 1);
    }
    void TearDown() override
    {
        ctrl().DestroyWindow();
        EnsureOdbcStarted();
    }

    CQuorvaneCtrl& ctrl() { return view.Control(); }
    // The first book of the first testament (depth 3).
    HTREEITEM genesis() const { return tree->topLevelItem(0)->child(0)->child(0); }

    std::filesystem::path dir;
    CQvsBrowserCView view{nullptr, nullptr};
    CBrowserWorkspace* ws = nullptr;
    CWorkspaceTreeCtrl* tree = nullptr;
};

}  // namespace menustest
