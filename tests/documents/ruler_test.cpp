// The ruler: hit tests of clicks, drags and their limits, tab stops added by clicking and dragged
// away, its messages, the guide line in the editor, and the editor's paragraph shown on it.
#include "app/panes/ruler.h"

#include "app/panes/rtfeditor.h"
#include "app/panes/ruler_drag.h"

#include <QTextCursor>
#include <QTextEdit>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using platform::makeLParam;

// The ruler's parent: answers whether the document may be edited and keeps the notifications.
class RulerHost : public QWidget {
public:
    // Returned as the result of each RN_QUERYEDIT, which decides whether a press may change
    // anything.
    bool editable = true;
    // Every notification code, in the order it arrived.
    std::vector<UINT> codes;
    // Copies of every notification other than the query and the indents.
    std::vector<NMRULERTRACK> tracks;
    // Holds only the most recent RN_INDENTS notification.
    NMRULERINDENTS indents{};

protected:
    bool event(QEvent* e) override
    {
        // Anything that is not a WM_NOTIFY message goes to the usual QWidget handling.
        auto* m = platform::WindowMessage::from(e);
        if (!m || m->message != platform::WM_NOTIFY)
            return QWidget::event(e);
        const auto* header = reinterpret_cast<const platform::NMHDR*>(m->lParam);
        codes.push_back(header->code);
        if (header->code == RN_QUERYEDIT)
            m->result = editable;
        else if (header->code == RN_INDENTS)
            indents = *reinterpret_cast<const NMRULERINDENTS*>(header);
        else
            tracks.push_back(*reinterpret_cast<const NMRULERTRACK*>(header));
        // Returning true marks the notification as handled.
        return true;
    }
};

class RulerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Page setup is initialised and the class registered before each ruler is created. Without
        // the class, creation fails, as NeedsItsRegisteredClass shows.
        PageSetupInit(PageGetGlobal());
        RulerRegisterClass();
        host = std::make_unique<RulerHost>();
        host->resize(900, 400);
        // 41 is the control id, which the guide-line test puts back into its notification header.
        ruler = RulerCreate(host.get(), 41);
        ASSERT_NE(ruler, nullptr);
        // An 800-by-26-pixel strip. Clicks at y 4 to 8 hit the upper band and clicks at 15 to 22
        // the lower band.
        ruler->setGeometry(0, 0, 800, 26);
        d = RulerGetData(ruler);
        ASSERT_NE(d, nullptr);
    }

    // Converts twips to a pixel x in ruler coordinates: horizontal pixels plus the ruler's origin.
    int px(int twips) const { return TwipsToPixels(ruler, twips, TRUE) + RulerOrigin(ruler); }
    // Presses, moves and releases go straight to the ruler's message handler, with x and y packed
    // into lParam.
    void down(int x, int y) { Ruler(ruler, platform::WM_LBUTTONDOWN, 0, makeLParam(x, y)); }
    void move(int x, int y) { Ruler(ruler, platform::WM_MOUSEMOVE, 0, makeLParam(x, y)); }
    void up(int x, int y) { Ruler(ruler, platform::WM_LBUTTONUP, 0, makeLParam(x, y)); }
    int tabCount() const { return int(platform::sendMessage(ruler, RM_GETTABCOUNT, 0, 0)); }
    void setTabs(std::vector<int32_t> tabs)
    {
        // Passes the count and the array. An empty list passes a count of zero.
        platform::sendMessage(ruler, RM_SETTABS, tabs.size(),
                              reinterpret_cast<platform::LPARAM>(tabs.data()));
    }

    std::unique_ptr<RulerHost> host;
    RulerWindow* ruler = nullptr;
    RulerData* d = nullptr;
};

TEST_F(RulerTest, StartsWithTheDefaultsAndTheOriginAtEightPixels)
{
    EXPECT_EQ(d->leftIndent, 1440);
    // The right indent is stored from the left edge. In notifications it is counted from
    // pageRight, so 10080 - 8640 = 1440.
    EXPECT_EQ(d->rightIndent, 8640);
    EXPECT_EQ(d->firstIndent, 2160);
    EXPECT_EQ(d->pageRight, 10080);
    EXPECT_EQ(d->page.left.twips, 1800);
    // The origin is 8 pixels at width 800 and 0 once the ruler is only 8 pixels wide.
    EXPECT_EQ(RulerOrigin(ruler), 8);
    ruler->resize(8, 26);
    EXPECT_EQ(RulerOrigin(ruler), 0);
}

TEST_F(RulerTest, NeedsItsRegisteredClass)
{
    RulerUnregisterClass();
    EXPECT_EQ(RulerCreate(host.get(), 42), nullptr);
    // The class is registered again so later rulers can be created.
    RulerRegisterClass();
    EXPECT_EQ(RulerGetData(host.get()), nullptr) << "a window that is no ruler has no data";
}

TEST_F(RulerTest, ClicksPickWhatLiesUnderThem)
{
    setTabs({4320});
    struct Case {
        const char* name;
        int x, y;
        int item;       // dragged afterwards
        int tabsAfter;  // tab stops after the click
    };
    // A click in the empty lower strip at 6000 twips adds a tab and starts dragging it. The tab
    // lands in the second slot, after 4320.
    const Case cases[] = {
        {"left indent marker", px(1440) + 2, 15, RULER_LEFT, 1},
        {"first-line marker", px(2160) - 3, 4, RULER_FIRST, 1},
        {"right indent marker", px(8640), 20, RULER_RIGHT, 1},
        {"tab stop's lower part", px(4320) + 4, 16, RULER_TAB0, 1},
        {"tab stop's column above it adds nothing", px(4320) + 4, 5, RULER_NONE, 1},
        {"empty lower strip adds a tab", px(6000), 18, RULER_TAB0 + 1, 2},
        {"empty upper strip adds nothing", px(6000), 8, RULER_NONE, 1},
        {"left of the origin is ignored", 2, 18, RULER_NONE, 1},
    };
    for (const Case& c : cases) {
        // Tabs and indents are reset for each case, because a click may have added a tab.
        setTabs({4320});
        d->leftIndent = 1440;
        d->rightIndent = 8640;
        d->firstIndent = 2160;
        down(c.x, c.y);
        EXPECT_EQ(RulerDraggedItem(ruler), c.item) << c.name;
        EXPECT_EQ(tabCount(), c.tabsAfter) << c.name;
        // The release ends any drag, so nothing is left dragged.
        up(c.x, c.y);
        EXPECT_EQ(RulerDraggedItem(ruler), RULER_NONE) << c.name;
    }
}

TEST_F(RulerTest, ANotEditableDocumentOnlyAsks)
{
    host->editable = false;
    // Each press only sends RN_QUERYEDIT. With the answer false, no tab is added and no indent
    // moves.
    down(px(1440), 15);
    down(px(6000), 18);
    EXPECT_EQ(host->codes, (std::vector<UINT>{RN_QUERYEDIT, RN_QUERYEDIT}));
    EXPECT_EQ(tabCount(), 0);
    EXPECT_EQ(d->leftIndent, 1440);
}

TEST_F(RulerTest, DraggingTheLeftIndentNotifiesAndStoresIt)
{
    const int start = px(1440);
    down(start + 1, 15);
    move(start + 40, 15);
    up(start + 40, 15);
    // The document is asked again on release, before the drag ends and the new indents are sent.
    EXPECT_EQ(host->codes, (std::vector<UINT>{RN_QUERYEDIT, RN_BEGINDRAG, RN_DRAGMOVE,
                                              RN_QUERYEDIT, RN_ENDDRAG, RN_INDENTS}));
    ASSERT_EQ(host->tracks.size(), 3u);
    // The press one pixel off is reported at the marker's own x.
    EXPECT_EQ(host->tracks[0].x, start) << "the click snaps to the marker";
    EXPECT_EQ(host->tracks[0].flags, 1u);
    EXPECT_EQ(host->tracks[1].x, start + 40);
    // The stored value is the released pixel minus the origin, converted back to twips.
    const int32_t twips = PixelsToTwips(ruler, start + 40 - RulerOrigin(ruler), TRUE);
    EXPECT_EQ(d->leftIndent, twips);
    EXPECT_EQ(host->indents.left, twips);
    EXPECT_EQ(host->indents.right, 10080 - 8640);
    EXPECT_EQ(host->indents.firstLine, 2160);
}

TEST_F(RulerTest, MarkersKeepTheirLimits)
{
    // The right indent dragged to the left stops at the left indent marker and takes its value.
    down(px(8640), 20);
    // Dragging to x = 0 stops at the left indent marker.
    move(0, 20);
    EXPECT_EQ(host->tracks.back().x, px(1440));
    up(0, 20);
    EXPECT_EQ(d->rightIndent, 1440);

    // The first-line marker cannot pass the right indent marker.
    d->rightIndent = 8640;
    down(px(2160), 4);
    move(790, 4);
    up(790, 4);
    EXPECT_EQ(d->firstIndent, 8640);

    // The right indent cannot pass the page's right edge, whose exact value it takes.
    down(px(8640), 20);
    up(799, 20);
    EXPECT_EQ(d->rightIndent, 10080);
}

TEST_F(RulerTest, ClickingAddsAtMostTwentyFourTabs)
{
    for (int i = 0; i < 30; ++i) {
        // Thirty clicks 8 pixels apart in the lower strip, each adding a tab until the limit of
        // 24.
        const int x = px(2500) + i * 8;
        down(x, 22);
        up(x, 22);
    }
    EXPECT_EQ(tabCount(), 24);
    int32_t tabs[RULER_TAB_SLOTS] = {};
    // RM_GETTABS returns the count and fills the slots in ascending order.
    EXPECT_EQ(platform::sendMessage(ruler, RM_GETTABS, RULER_TAB_SLOTS,
                                    reinterpret_cast<platform::LPARAM>(tabs)),
              24);
    for (int i = 1; i < 24; ++i)
        EXPECT_LT(tabs[i - 1], tabs[i]) << "slot " << i;
}

TEST_F(RulerTest, ATabDraggedOffTheRulerGoes)
{
    setTabs({1440, 2880, 4320});
    down(px(2880) + 1, 16);
    // Moving to y = 60 takes the tab below the 26-pixel ruler. The track is then sent with flags 0
    // and the drag image is hidden.
    move(px(2880), 60);
    EXPECT_EQ(host->tracks.back().flags, 0u) << "no guide line while it is off the ruler";
    EXPECT_FALSE(ruler->m_dragImageShown);
    // Releasing off the ruler removes the tab, which leaves 1440 and 4320. RN_INDENTS is still the
    // last notification.
    up(px(2880), 60);
    int32_t tabs[4] = {};
    EXPECT_EQ(platform::sendMessage(ruler, RM_GETTABS, 4, reinterpret_cast<platform::LPARAM>(tabs)),
              2);
    EXPECT_EQ(tabs[0], 1440);
    EXPECT_EQ(tabs[1], 4320);
    EXPECT_EQ(host->codes.back(), RN_INDENTS);
}

TEST_F(RulerTest, ATabDraggedAlongTheRulerIsSortedIn)
{
    setTabs({720, 2880});
    down(px(720) + 1, 16);
    // The tab at 720 is dragged past 2880 and is sorted in after it.
    up(px(4000), 16);
    int32_t tabs[2] = {};
    platform::sendMessage(ruler, RM_GETTABS, 2, reinterpret_cast<platform::LPARAM>(tabs));
    EXPECT_EQ(tabs[0], 2880);
    EXPECT_EQ(tabs[1], PixelsToTwips(ruler, px(4000) - RulerOrigin(ruler), TRUE));
}

TEST_F(RulerTest, AShorterTabListClearsTheSlotsItNoLongerReaches)
{
    setTabs({720, 1440, 2160});
    setTabs({720, 1440});
    EXPECT_EQ(tabCount(), 2);
    setTabs({});
    EXPECT_EQ(tabCount(), 0);
    // Setting an empty list again changes nothing and returns 0.
    EXPECT_EQ(platform::sendMessage(ruler, RM_SETTABS, 0, 0), 0) << "nothing left to change";
}

TEST_F(RulerTest, IndentMessagesCountTheRightIndentFromThePageEdge)
{
    const RULERINDENTS in{720, 360, 1080, 0, 9000};
    EXPECT_EQ(platform::sendMessage(ruler, RM_SETINDENTS, 0, reinterpret_cast<platform::LPARAM>(&in)),
              1);
    // The right indent is stored from the left: 9000 - 360 = 8640. RM_GETINDENTS converts it back
    // to 360.
    EXPECT_EQ(d->rightIndent, 9000 - 360);
    RULERINDENTS out{};
    platform::sendMessage(ruler, RM_GETINDENTS, 0, reinterpret_cast<platform::LPARAM>(&out));
    EXPECT_EQ(out.left, 720);
    EXPECT_EQ(out.right, 360);
    EXPECT_EQ(out.firstLine, 1080);
    EXPECT_EQ(out.pageRight, 9000);
}

TEST_F(RulerTest, ReleasingWhenTheDocumentBecameReadOnlyStoresNothing)
{
    down(px(1440), 15);
    host->editable = false;
    // The release asks the document again. Once it is read-only, nothing is stored, but RN_ENDDRAG
    // is still sent and the drag ends.
    up(px(1440) + 50, 15);
    EXPECT_EQ(d->leftIndent, 1440);
    EXPECT_EQ(host->codes.back(), RN_ENDDRAG) << "the guide line is still taken away";
    EXPECT_EQ(RulerDraggedItem(ruler), RULER_NONE);
}

TEST_F(RulerTest, GuideLineFollowsTheDragInTheEditor)
{
    QTextEdit* edit = RtfCreateEditor(host.get());
    edit->setGeometry(0, 30, 800, 300);
    // Counts the guide-line widgets in the editor's viewport by their object name.
    auto guides = [&] {
        int n = 0;
        for (QObject* child : edit->viewport()->children())
            n += child->objectName() == QLatin1String("qv_ruler_guide");
        return n;
    };
    EXPECT_EQ(RulerGuideLine(edit, 50), 1);
    EXPECT_EQ(guides(), 1);
    // Each call toggles the line, so a second call at the same x removes it.
    EXPECT_EQ(RulerGuideLine(edit, 50), 1);
    EXPECT_EQ(guides(), 0) << "drawn twice, the line is gone";
    EXPECT_EQ(RulerGuideLine(nullptr, 50), 0);

    NMRULERTRACK track{};
    track.hdr = platform::NMHDR{ruler, 41, RN_BEGINDRAG};
    track.x = 100;
    track.flags = 1;
    // RN_BEGINDRAG with flags 1 shows the line, and an RN_DRAGMOVE keeps exactly one line.
    RulerTrackNotify(ruler, edit, &track);
    EXPECT_EQ(guides(), 1);
    track.hdr.code = RN_DRAGMOVE;
    track.x = 140;
    RulerTrackNotify(ruler, edit, &track);
    EXPECT_EQ(guides(), 1);
    // Flags 0 hides the line. RN_ENDDRAG removes it even after flags were set to 1 again.
    track.flags = 0;
    RulerTrackNotify(ruler, edit, &track);
    EXPECT_EQ(guides(), 0);
    track.flags = 1;
    RulerTrackNotify(ruler, edit, &track);
    track.hdr.code = RN_ENDDRAG;
    RulerTrackNotify(ruler, edit, &track);
    EXPECT_EQ(guides(), 0);
}

TEST_F(RulerTest, ShowsTheSelectionsParagraph)
{
    QTextEdit* edit = RtfCreateEditor(host.get());
    edit->resize(600, 300);
    edit->setPlainText(QStringLiteral("one\ntwo"));
    const LONG tabs[] = {1000, 2000, 3000};
    ASSERT_TRUE(RtfSetParaIndents(edit, 720, 360, -360, tabs, 3));
    RtfUpdateRuler(edit, ruler);
    EXPECT_EQ(d->firstIndent, 720);
    EXPECT_EQ(d->leftIndent, 360);
    // Without wrapping, pageRight is the viewport width in twips, but never less than 720. The
    // right marker sits 360 twips in from it.
    EXPECT_EQ(d->pageRight, std::max(720, PixelsToTwips(edit, edit->viewport()->width(), TRUE)));
    EXPECT_EQ(d->rightIndent, d->pageRight - 360);
    EXPECT_EQ(tabCount(), 3);

    // Wrapping to the page, the right edge is the printable width.
    d->wrapToPage = 1;
    RtfUpdateRuler(edit, ruler);
    EXPECT_EQ(d->pageRight, 11905 - 3600);

    // A paragraph without tabs clears them.
    QTextCursor c = edit->textCursor();
    // Moves the caret to the end, into the last paragraph, then clears that paragraph's indents
    // and tabs. After the update the ruler shows no tabs.
    c.movePosition(QTextCursor::End);
    edit->setTextCursor(c);
    ASSERT_TRUE(RtfSetParaIndents(edit, 0, 0, 0, nullptr, 0));
    RtfUpdateRuler(edit, ruler);
    EXPECT_EQ(tabCount(), 0);
}

TEST_F(RulerTest, MarkerImagesAreSevenByTwelve)
{
    // Indexes 0 to 7 each give a 7-by-12 image, and index 8 gives a null image.
    for (int i = 0; i < 8; ++i) {
        const QImage image = RulerMarkerImage(i);
        EXPECT_EQ(image.size(), QSize(7, 12)) << i;
    }
    EXPECT_TRUE(RulerMarkerImage(8).isNull());
    ruler->grab();  // paints with the images without a fault
}

}  // namespace
