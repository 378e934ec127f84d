// The thread's error list: filled by a failing call, read by number, cleared by the next call,
// shown through the platform's message hook.
#include "tests/db/db_fixture.h"

#include "platform/hooks.h"

namespace {

using dbtest::Backend;
using dbtest::Kind;
using dbtest::u8;

class ErrorListTest : public dbtest::DbTest, public ::testing::WithParamInterface<Kind> {
protected:
    const Backend& b() const { return dbtest::backend(GetParam()); }
};

TEST_P(ErrorListTest, SyntaxErrorIsRecordedAndClearedByTheNextSuccess)
{
    SKIP_IF_UNAVAILABLE(b());
    int32_t id = dbtest::connectTo(b());
    ASSERT_NE(id, 0);
    // The misspelt keyword makes the query fail with -1 and fill the thread's error list.
    EXPECT_EQ(qv_SQLQuery(id, u"SELEC nothing FROM", 0, 0), -1);
    int32_t count = qv_SQLGetError();
    ASSERT_GT(count, 0);
    EXPECT_EQ(qv_SQLGetError(), count) << "reading the count does not clear the list";
    for (int32_t n = 1; n <= count; ++n) {
        SCOPED_TRACE(n);
        // Records are numbered from 1 to the count; each class is a five-character SQLSTATE and
        // each record has a text.
        EXPECT_EQ(std::u16string(qv_SQLErrorClass(n)).size(), 5u);
        EXPECT_FALSE(std::u16string(qv_SQLErrorText(n)).empty());
    }
    struct OutOfRange {
        int32_t n;
    } outside[] = {{0}, {-1}, {count + 1}};
    for (const OutOfRange& o : outside) {
        EXPECT_EQ(u8(qv_SQLErrorText(o.n)), "") << o.n;
        EXPECT_EQ(u8(qv_SQLErrorClass(o.n)), "") << o.n;
        EXPECT_EQ(qv_SQLErrorCode(o.n), 0) << o.n;
    }

    // SELECT 1 succeeds with 1 and empties the list, so record 1 then reads as empty.
    EXPECT_EQ(qv_SQLQuery(id, u"SELECT 1", 0, 0), 1);
    EXPECT_EQ(qv_SQLGetError(), 0);
    EXPECT_EQ(u8(qv_SQLErrorText(1)), "");
}

INSTANTIATE_TEST_SUITE_P(Databases, ErrorListTest,
                         ::testing::Values(Kind::Sqlite, Kind::Postgres),
                         [](const auto& info) { return dbtest::kindName(info.param); });

struct Shown {
    int calls = 0;
    int beeps = 0;
    std::u16string text;
    std::u16string caption;
};
// The hooks are plain functions without context, so what they receive is kept in this global,
// which SetUp resets.
Shown g_shown;

int captureMessage(const char16_t* text, const char16_t* caption, unsigned)
{
    g_shown.calls += 1;
    g_shown.text = text ? text : u"";
    g_shown.caption = caption ? caption : u"";
    // Answering IDOK acts as if the user confirmed the message.
    return platform::IDOK;
}

void captureBeep(unsigned)
{
    g_shown.beeps += 1;
}

class ErrorMessageTest : public dbtest::DbTest {
protected:
    void SetUp() override
    {
        g_shown = Shown{};
        // The previous hooks are kept so TearDown can restore them before the module's own
        // teardown.
        m_message = platform::setMessageHook(captureMessage);
        m_beep = platform::setBeepHook(captureBeep);
    }
    void TearDown() override
    {
        platform::setMessageHook(m_message);
        platform::setBeepHook(m_beep);
        DbTest::TearDown();
    }
    platform::MessageHook m_message = nullptr;
    platform::BeepHook m_beep = nullptr;
};

TEST_F(ErrorMessageTest, ShowsTheLastRecordThroughTheHook)
{
    qv_SQLErrorFlush();
    // Flushing first makes the list empty, so the message call shows nothing and returns 0.
    EXPECT_EQ(qv_SQLErrorMsg(nullptr), 0);
    EXPECT_EQ(g_shown.calls, 0) << "nothing to show";

    EXPECT_EQ(qv_SQLConnect(nullptr, u"DSN=No Such Source", nullptr, 0, 0, 0), 0);
    int32_t count = qv_SQLGetError();
    ASSERT_GT(count, 0);
    // The caption is built from the last record, number count: Error, its class, a dash and its
    // code.
    std::u16string expectedCaption = u"Error " + std::u16string(qv_SQLErrorClass(count)) + u" - " +
                                     dbtest::u16(std::to_string(qv_SQLErrorCode(count)));
    std::u16string expectedText = qv_SQLErrorText(count);
    // Showing returns the record count and calls the message hook and the beep hook once each.
    EXPECT_EQ(qv_SQLBrowserErrorMsg(nullptr), count);
    EXPECT_EQ(g_shown.calls, 1);
    EXPECT_EQ(g_shown.beeps, 1);
    EXPECT_EQ(u8(g_shown.caption), u8(expectedCaption));
    EXPECT_EQ(u8(g_shown.text), u8(expectedText));
    EXPECT_EQ(qv_SQLGetError(), count) << "showing does not clear";

    EXPECT_EQ(qv_SQLErrorFlush(), 0);
    EXPECT_EQ(qv_SQLGetError(), 0);
}

}  // namespace
