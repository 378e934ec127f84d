/*
 * Implements the table pane's lifetime, child switching, focus routing and column settings.
 * OnCreate makes the HTML view; ShowSubPane, ShownChild and focusInEvent use m_nHiddenMask to
 * decide which child is visible and takes the focus. CloseTable closes an open row browser and
 * then calls ClearContents, which resets the counts, empties the lists and the record page, and
 * drops the snapshot through SetSnapShot. SetSnapShot and SetOwnedBuffer release the held object
 * only when a different one replaces it, and the destructor releases whatever is still held.
 * BuildColumnArray turns a previous array, setting texts or display names into m_pColumns,
 * checking the texts with ValidateColumnList and ReadNumbers.
 */
#include "app/panes/ctablepane.h"

#include "app/control/cbrowserworkspace.h"
#include "app/control/cquorvanectrl.h"
#include "app/control/syscolors.h"
#include "app/panes/cdocpane.h"
#include "app/panes/chtmlpane.h"
#include "app/panes/ctabletabwnd.h"
#include "app/panes/listviewfuncs.h"
#include "db/qvs_db.h"
#include "platform/winmsg.h"

#include <QFocusEvent>
#include <QPalette>
#include <QRegularExpression>
#include <QResizeEvent>

#include <vector>

namespace {

constexpr int kHtmlPaneId = 256;
constexpr int kBrowserId = 32;

// The numbers of a column-setting text (blanks or commas between them); a word that is no number
// reads as -1 so that validation fails on it.
std::vector<int> ReadNumbers(const QString& text)
{
    // Static, so the pattern is built once. A run of blanks and commas counts as one separator,
    // and SkipEmptyParts drops leading and trailing ones, so " 3,, 1 " reads as {3, 1}.
    static const QRegularExpression separators(QStringLiteral("[\\s,]+"));
    std::vector<int> out;
    for (const QString& word : text.split(separators, Qt::SkipEmptyParts)) {
        bool ok = false;
        const int n = word.toInt(&ok);
        // -1 lies outside every range 1..count, so validation stops at a word such as "x". When
        // such a word is read as a width it becomes 0 (std::max), and when read as a visibility it
        // is nonzero and therefore counts as visible.
        out.push_back(ok ? n : -1);
    }
    return out;
}

}  // namespace

CTablePane::CTablePane(QWidget* parent) : QWidget(parent)
{
    setAutoFillBackground(true);
}

CTablePane::~CTablePane()
{
    FreeColumnArrays();
    if (m_pSnapShot)
        qv_SnapShotRelease(m_pSnapShot);
    if (m_pOwnedBuffer)
        qv_Free(m_pOwnedBuffer);
}

int CTablePane::OnCreate()
{
    // A second call keeps the existing view instead of making another.
    if (m_htmlPane)
        return 0;
    auto* pane = new CHtmlPane(this);
    platform::setWindowId(pane, kHtmlPaneId);
    pane->m_pOwner = m_pOwner;
    pane->setGeometry(rect());
    // On failure the view is deleted and m_htmlPane stays NULL, so HasSubPane(SubHtmlView) is
    // FALSE and ShownChild skips the view.
    if (!pane->CreateBrowserControl(kBrowserId)) {
        delete pane;
        return 0;
    }
    m_htmlPane = pane;
    Layout();
    return 0;
}

BOOL CTablePane::HasSubPane(UINT id) const
{
    switch (id) {
    case SubRowList: return m_rowList != nullptr;
    case SubRecordList: return m_hRecordList != nullptr;
    case SubThird: return m_hThirdChild != nullptr;
    case SubHtmlView: return m_htmlPane != nullptr;
    default: return FALSE;
    }
}

BOOL CTablePane::ShowSubPane(UINT id)
{
    if (!HasSubPane(id))
        return FALSE;
    // Any id other than the first three maps to HideHtml; HasSubPane has already rejected ids
    // without a child.
    const int32_t bit = id == SubRowList      ? HideRowList
                        : id == SubRecordList ? HideRecordList
                        : id == SubThird      ? HideThird
                                              : HideHtml;
    // The child is already shown, so no layout or focus change happens.
    if (!(m_nHiddenMask & bit))
        return TRUE;
    // Every other child is hidden, so exactly one bit stays clear; for example, SubRecordList
    // gives 15 & ~2 = 13.
    m_nHiddenMask = (HideRowList | HideRecordList | HideThird | HideHtml) & ~bit;
    RecalcLayout(TRUE);
    if (QWidget* child = ShownChild())
        child->setFocus();
    return TRUE;
}

QWidget* CTablePane::ShownChild() const
{
    // Checks in the order row list, HTML view, record list, third child; the first existing child
    // with its bit clear wins. With the initial mask 14 only the row list is unhidden, so with no
    // row list nothing is returned until ShowSubPane clears another bit.
    if (m_rowList && !(m_nHiddenMask & HideRowList))
        return m_rowList;
    if (m_htmlPane && !(m_nHiddenMask & HideHtml))
        return m_htmlPane;
    if (m_hRecordList && !(m_nHiddenMask & HideRecordList))
        return m_hRecordList;
    if (m_hThirdChild && !(m_nHiddenMask & HideThird))
        return m_hThirdChild;
    return nullptr;
}

void CTablePane::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // FALSE marks a new size, so the lower child keeps its height instead of the splitter keeping
    // its place.
    RecalcLayout(FALSE);
}

void CTablePane::focusInEvent(QFocusEvent* e)
{
    // The focus passes on to the unhidden child; the fallbacks below apply only when the mask
    // leaves no existing child shown.
    if (QWidget* child = ShownChild()) {
        child->setFocus();
        return;
    }
    // A child of the pane that had the focus gets it back, else a shown list or HTML view.
    QWidget* previous = focusWidget();
    // focusWidget() is the descendant that last had the focus; the pane itself is excluded so that
    // the focus is not set back onto it.
    if (previous && previous != this && isAncestorOf(previous)) {
        previous->setFocus();
        return;
    }
    if (m_rowList && m_rowList->isVisible()) {
        m_rowList->setFocus();
        return;
    }
    if (m_htmlPane && m_htmlPane->isVisible()) {
        m_htmlPane->setFocus();
        return;
    }
    QWidget::focusInEvent(e);
}

BOOL CTablePane::ReloadCurrentTab()
{
    // A tab window that is not a CTableTabWnd yields NULL and returns FALSE, as a missing owner
    // does.
    auto* tabs = m_pOwner ? qobject_cast<CTableTabWnd*>(m_pOwner->TabWindow()) : nullptr;
    if (!tabs || !m_pOwner->Workspace())
        return FALSE;
    // The workspace's result is returned even when it failed, but only after the shown child has
    // been focused.
    const BOOL result = m_pOwner->Workspace()->SelectTab(tabs->GetCurSel());
    if (QWidget* child = ShownChild())
        child->setFocus();
    return result;
}

void CTablePane::CloseTable()
{
    // Without an open browser only the contents are cleared; setting m_hBrowser to NULL below
    // means the closing steps run once per open table.
    if (m_hBrowser) {
        CloseViewerFile();
        CBrowserWorkspace* ws = m_pOwner ? m_pOwner->Workspace() : nullptr;
        // A browser opened as a system browser is closed with the second call; the flag is reset
        // so that the next table starts as an ordinary one.
        if (ws && ws->m_bSystemBrowser)
            qv_SQLBrowserClose2(m_hBrowser);
        else
            qv_SQLBrowserClose(m_hBrowser);
        if (ws)
            ws->m_bSystemBrowser = FALSE;
        m_hBrowser = nullptr;
        m_strTableName.clear();
        if (m_pOwner) {
            m_pOwner->SetTablePaneCaption(QString());
            if (auto* tabs = qobject_cast<CTableTabWnd*>(m_pOwner->TabWindow())) {
                tabs->SetCurSel(0);
                tabs->SetTabCount(0);
            }
            m_pOwner->SetModified(FALSE);
        }
    }
    ClearContents(TRUE);
    m_nShownEntryId = 0;
}

void CTablePane::ClearContents(BOOL reset)
{
    // -1 means no list row; the other positions start at 0.
    m_nRowCount = 0;
    m_nCurrentRow = 0;
    m_nSelectedColumn = 0;
    m_nCurrentPosition = 0;
    m_nCurrentListRow = -1;
    ClearRowList(reset);
    ListViewClear(m_hRecordList, reset);
    ListViewClear(DocPaneRecordList(), reset);
    // Rendered with m_nCurrentRow already 0.
    RenderRecordHtml();
    if (reset) {
        m_nWidths = 0;
        std::fill(std::begin(m_anWidths), std::end(m_anWidths), 0);
    }
    // Releases the held snapshot and sets m_nRowCount back to 0.
    SetSnapShot(nullptr);
    RefreshNavigationButtons();
}

void CTablePane::ApplyBackgroundColor()
{
    if (!m_pOwner)
        return;
    QPalette p = palette();
    // The constructor turned on background filling, so the palette's Window colour paints the pane
    // in the owner's pane colour.
    p.setColor(QPalette::Window, ToQColor(m_pOwner->GetPaneColor()));
    setPalette(p);
    update();
}

void CTablePane::SetOwnedBuffer(void* buffer)
{
    // Passing the held block again keeps it; a different block, or NULL, frees the old one first.
    if (m_pOwnedBuffer && m_pOwnedBuffer != buffer)
        qv_Free(m_pOwnedBuffer);
    m_pOwnedBuffer = buffer;
}

void CTablePane::SetSnapShot(SnapShot* snapshot)
{
    // m_nRowCount follows the new snapshot: its row count, or 0 for NULL.
    if (m_pSnapShot && m_pSnapShot != snapshot)
        qv_SnapShotRelease(m_pSnapShot);
    m_pSnapShot = snapshot;
    m_nRowCount = snapshot ? qv_SnapShotGetNbRows(snapshot) : 0;
}

// ---- Column settings ----------------------------------------------------------------------------

bool CTablePane::ValidateColumnList(QString& text, int count, bool zeroEnds)
{
    // Blank text or no columns makes the list invalid and empties the text.
    if (text.trimmed().isEmpty() || count <= 0) {
        text.clear();
        return false;
    }
    const std::vector<int> numbers = ReadNumbers(text);
    // Indexed by column number 1..count, so one extra slot is needed and slot 0 is unused.
    std::vector<bool> seen(size_t(count) + 1, false);
    int good = 0;
    for (int n : numbers) {
        // With zeroEnds, a 0 accepts the list early: with count 3, "2 0" is valid. Without
        // zeroEnds a 0 fails the range check.
        if (zeroEnds && n == 0)
            return true;
        // An out-of-range, repeated or unreadable number ends the loop, and so does running out of
        // numbers. With count 3, "3 1 2" and "3 1 2 9" are valid, while "1 1 2" and "1 2" are not.
        if (n < 1 || n > count || seen[size_t(n)])
            break;
        seen[size_t(n)] = true;
        if (++good == count)
            return true;
    }
    text.clear();
    return false;
}

int CTablePane::ResultColumnCount() const
{
    if (m_hBrowser) {
        int32_t n = 0;
        // While a table is open, the browser's count is used instead of the snapshot's.
        qv_SQLBrowserGetProperty(m_hBrowser, SQLBROWSER_PROP_NBCOLS, 0, &n, u'"');
        return n;
    }
    return m_pSnapShot ? qv_SnapShotGetNbCols(m_pSnapShot) : 0;
}

void CTablePane::BuildColumnArray(const tagCOLUMN_SETTING* previous, int previousCount,
                                  const char16_t* names, QString texts[5])
{
    FreeColumnArrays();
    const int count = ResultColumnCount();
    if (count <= 0)
        return;
    m_pColumns = new tagCOLUMN_SETTING[size_t(count)];
    m_nColumns = count;
    for (int i = 0; i < count; ++i)
        m_pColumns[i] = {0, i + 1, 0, 1, i + 1, 1};

    // The previous array is used only when its count matches, and only its five place, width and
    // visibility fields are copied.
    if (previous && previousCount == count) {
        for (int i = 0; i < count; ++i) {
            m_pColumns[i].bListVisible = previous[i].bListVisible;
            m_pColumns[i].nListColumn = previous[i].nListColumn;
            m_pColumns[i].nWidth = previous[i].nWidth;
            m_pColumns[i].bRecordVisible = previous[i].bRecordVisible;
            m_pColumns[i].nRecordColumn = previous[i].nRecordColumn;
        }
    } else {
        // An invalid list-column text also discards the width and visibility texts, since they
        // describe the same places.
        bool listValid = ValidateColumnList(texts[0], count, false);
        if (!listValid) {
            texts[1].clear();
            texts[2].clear();
        }
        // Display names are tried only when there is no valid list text and a snapshot exists to
        // map names to numbers.
        if (!listValid && names && *names && m_pSnapShot) {
            // Named display columns first, in the given order, the others after them, hidden.
            std::vector<int> order;
            std::vector<bool> named(size_t(count) + 1, false);
            for (const QString& name : QString::fromUtf16(names).split(QLatin1Char(','))) {
                const QString trimmed = name.trimmed();
                const int c = qv_SnapShotGetColNumber(
                    m_pSnapShot, reinterpret_cast<const char16_t*>(trimmed.utf16()));
                // Unknown names and repeated names are skipped. For example, with count 4, names
                // "C, A" that map to 3 and 1 give cols 3,1,2,4, visible 1,1,0,0 and widths
                // 0,0,0,0.
                if (c >= 1 && c <= count && !named[size_t(c)]) {
                    named[size_t(c)] = true;
                    order.push_back(c);
                }
            }
            if (!order.empty()) {
                QStringList cols, widths, visible;
                for (int c : order) {
                    cols << QString::number(c);
                    visible << QStringLiteral("1");
                }
                for (int c = 1; c <= count; ++c) {
                    if (!named[size_t(c)]) {
                        cols << QString::number(c);
                        visible << QStringLiteral("0");
                    }
                }
                for (int c = 0; c < count; ++c)
                    widths << QStringLiteral("0");
                texts[0] = cols.join(QLatin1Char(','));
                texts[1] = widths.join(QLatin1Char(','));
                texts[2] = visible.join(QLatin1Char(','));
                listValid = true;
            }
        }
        const std::vector<int> cols = ReadNumbers(texts[0]);
        const std::vector<int> widths = ReadNumbers(texts[1]);
        const std::vector<int> visible = ReadNumbers(texts[2]);
        // Each text applies only as far as its own length, and missing entries keep their
        // defaults. A width below 0 becomes 0, and any nonzero visibility counts as visible.
        if (listValid && !cols.empty() && !widths.empty() && !visible.empty()) {
            for (int i = 0; i < count; ++i) {
                if (size_t(i) < cols.size())
                    m_pColumns[i].nListColumn = cols[size_t(i)];
                if (size_t(i) < widths.size())
                    m_pColumns[i].nWidth = std::max(widths[size_t(i)], 0);
                if (size_t(i) < visible.size())
                    m_pColumns[i].bListVisible = visible[size_t(i)] ? 1 : 0;
            }
            // The record texts are read only when the list texts were applied; an invalid
            // record-column text also discards the record visibility text.
            const bool recordValid = ValidateColumnList(texts[3], count, false);
            if (!recordValid)
                texts[4].clear();
            const std::vector<int> rcols = ReadNumbers(texts[3]);
            const std::vector<int> rvisible = ReadNumbers(texts[4]);
            if (recordValid && !rcols.empty() && !rvisible.empty()) {
                for (int i = 0; i < count; ++i) {
                    if (size_t(i) < rcols.size())
                        m_pColumns[i].nRecordColumn = rcols[size_t(i)];
                    if (size_t(i) < rvisible.size())
                        m_pColumns[i].bRecordVisible = rvisible[size_t(i)] ? 1 : 0;
                }
            }
        }
    }

    // Each list shows at least one place.
    bool anyList = false, anyRecord = false;
    for (int i = 0; i < count; ++i) {
        anyList = anyList || m_pColumns[i].bListVisible;
        anyRecord = anyRecord || m_pColumns[i].bRecordVisible;
    }
    // A list with no visible column gets every column back in natural order; for example, list
    // visibility 0,0,0 becomes places 1,2,3 with width 0.
    for (int i = 0; i < count; ++i) {
        if (!anyList) {
            m_pColumns[i].bListVisible = 1;
            m_pColumns[i].nListColumn = i + 1;
            m_pColumns[i].nWidth = 0;
        }
        if (!anyRecord) {
            m_pColumns[i].bRecordVisible = 1;
            m_pColumns[i].nRecordColumn = i + 1;
        }
    }
}

CTablePane::tagCOLUMN_SETTING* CTablePane::CopyColumnArray(int* pickedCount, int* columnCount) const
{
    if (pickedCount)
        *pickedCount = m_nPickedColumns;
    if (columnCount)
        *columnCount = m_nColumns;
    // The counts are written out even when NULL is returned.
    if (!m_pColumns || m_nColumns <= 0)
        return nullptr;
    auto* copy = new tagCOLUMN_SETTING[size_t(m_nColumns)];
    std::copy(m_pColumns, m_pColumns + m_nColumns, copy);
    return copy;
}

void CTablePane::ClearPickedColumns()
{
    // Relies on m_pColumns being non-NULL whenever m_nColumns is above 0; FreeColumnArrays keeps
    // the two in step.
    for (int i = 0; i < m_nColumns; ++i)
        m_pColumns[i].nPickOrder = 0;
    m_nPickedColumns = 0;
}

void CTablePane::FreeColumnArrays()
{
    // delete[] of NULL does nothing, so with no array this call only zeroes the counts.
    delete[] m_pColumns;
    m_pColumns = nullptr;
    m_nColumns = 0;
    m_nPickedColumns = 0;
}

BOOL CTablePane::IsDocPaneRowPending() const
{
    const CDocPane* pane = m_pOwner ? m_pOwner->DocPane() : nullptr;
    // A pending row below 1 means none, and a row equal to the last shown one is not pending.
    return pane && pane->m_nPendingRow >= 1 && pane->m_nPendingRow != pane->m_nLastRow;
}
