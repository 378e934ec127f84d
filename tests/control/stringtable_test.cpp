// The program's string table and the formatting of its texts.
#include "app/res/stringtable.h"

#include <gtest/gtest.h>

namespace {

// A present id sets the string and returns its length; a missing id returns 0 and empties a string
// that held "old", and FindResString gives null for it.
TEST(LoadResString, PresentAndMissingIds)
{
    QString s = QStringLiteral("old");
    EXPECT_EQ(LoadResString(10004, s), 13);
    EXPECT_EQ(s, QStringLiteral("MS Sans Serif"));
    EXPECT_EQ(LoadResString(1016, s), 15);
    EXPECT_EQ(s, QStringLiteral("Copy All Verses"));
    // The length counts the newline between the two parts of the text.
    int length = LoadResString(470, s);
    EXPECT_EQ(length, s.size());
    EXPECT_EQ(s, QStringLiteral("Hide or show the tree pane\nToggle Tree Pane"));

    for (UINT missing : {0u, 1u, 516u, 10023u, 22003u, 23001u, 0xFFFFFFFFu}) {
        s = QStringLiteral("old");
        EXPECT_EQ(LoadResString(missing, s), 0) << missing;
        EXPECT_TRUE(s.isEmpty()) << missing;
        EXPECT_EQ(FindResString(missing), nullptr);
    }
}

// Only the first %s takes the argument; %% becomes one %, and other specifiers, a second %s and a
// trailing % stay as written.
TEST(FormatResString, PutsTheArgumentInTheFirstPlaceholder)
{
    struct Case {
        const char* format;
        const char* argument;
        const char* expected;
    };
    const Case cases[] = {
        {"Connecting to %s ...", "ZEM", "Connecting to ZEM ..."},
        {"", "ZEM", ""},
        {"no placeholder", "ZEM", "no placeholder"},
        {"100%% of %s", "it", "100% of it"},
        {"%s and %s", "a", "a and %s"},
        {"%d stays", "x", "%d stays"},
        {"end %", "x", "end %"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatResString(QString::fromUtf8(c.format), QString::fromUtf8(c.argument)),
                  QString::fromUtf8(c.expected))
            << c.format;
    }
}

}  // namespace
