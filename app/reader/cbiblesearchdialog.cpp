// The search pane: its controls, the book boxes, the statement of the controls, running a search
// and the hit list.
#include "app/reader/cbiblesearchdialog.h"

#include "app/control/cbrowserworkspace.h"
#include "app/control/cquorvanectrl.h"
#include "app/control/dialogunits.h"
#include "app/control/progress.h"
#include "app/panes/ctablelist.h"
#include "app/panes/listviewfuncs.h"
#include "app/reader/booknames.h"
#include "app/reader/cqvsbrowserapp.h"
#include "app/reader/hitlistmask.h"
#include "app/reader/hitlistmodel.h"
#include "app/reader/searchstatement.h"
#include "platform/hooks.h"
#include "platform/qtstring.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>

namespace {

// The columns are measured and inserted by the first search of a run and kept for the run.
bool s_bHitColumnsBuilt = false;
// Both flags are file statics, so every pane of the run shares them; a later pane whose own arrays
// are still null builds them again.
bool s_bHitColumnsInserted = false;

// The hit list starts below the controls, this many dialog units from the top.
constexpr int kHitListTop = 134;
// The hit list and the hit count keep this many pixels from the pane's sides.
constexpr int kPaneMargin = 10;

// Two quoted phrases put in the query box at start, so a first search has terms to run.
const QString kSampleQuery = QStringLiteral("\"Abraham\"  \"Jesus Christ\"");

}  // namespace

// The controls are created without texts; their object names and tab order come from Placements(),
// so the order of that list is the tab order. The pane is sized from the 700 by 206 dialog-unit
// template in the Search button's font before OnInitDialog fills and styles the controls and
// LayoutControls places them.
CBibleSearchDialog::CBibleSearchDialog(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("BibleSearch"));
    setAutoFillBackground(true);
    m_stTitle = new QLabel(this);
    m_stSubtitle = new QLabel(this);
    m_editQuery = new QLineEdit(this);
    m_btnSearch = new QPushButton(this);
    m_btnGoToChapter = new QPushButton(this);
    m_stHitCount = new QLabel(this);
    m_stRange = new QLabel(this);
    m_rbAnd = new QRadioButton(QStringLiteral("AND"), this);
    m_rbOr = new QRadioButton(QStringLiteral("OR"), this);
    m_stFrom = new QLabel(this);
    m_cbFromBook = new QComboBox(this);
    m_stTo = new QLabel(this);
    m_cbToBook = new QComboBox(this);
    QWidget* previous = nullptr;
    for (const Placement& p : Placements()) {
        // Each control is named after its template id; the Search button, for example, becomes
        // "1203".
        p.widget->setObjectName(QString::number(p.id));
        if (previous)
            setTabOrder(previous, p.widget);
        previous = p.widget;
    }
    for (QLabel* label : {m_stTitle, m_stSubtitle, m_stHitCount, m_stRange})
        label->setAlignment(Qt::AlignCenter);
    for (QLabel* label : {m_stFrom, m_stTo})
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_btnSearch->setDefault(true);
    // The radios are marked by their handlers, as the pair is one switch.
    m_rbAnd->setAutoExclusive(false);
    m_rbOr->setAutoExclusive(false);
    connect(m_btnSearch, &QPushButton::clicked, this, &CBibleSearchDialog::OnSearch);
    connect(m_editQuery, &QLineEdit::returnPressed, this, &CBibleSearchDialog::OnSearch);
    connect(m_btnGoToChapter, &QPushButton::clicked, this, &CBibleSearchDialog::OnGoToChapter);
    connect(m_rbAnd, &QRadioButton::clicked, this, &CBibleSearchDialog::OnAndClicked);
    connect(m_rbOr, &QRadioButton::clicked, this, &CBibleSearchDialog::OnOrClicked);
    resize(DialogUnitsToPixels(QRect(0, 0, 700, 206), m_btnSearch->font()).size());
    OnInitDialog();
    LayoutControls();
}

CBibleSearchDialog::~CBibleSearchDialog()
{
    // The list lets go of its rows and the snapshot is released before the column arrays are
    // freed, so nothing reads freed settings.
    ReleaseResults();
    ResetColumnWidths();
    ClearPickedColumns();
    FreeColumnArrays();
}

BOOL CBibleSearchDialog::OnInitDialog()
{
    // The pane starts in AND mode on translation 2, which SearchConnection maps to workspace
    // record 1; From shows the first book and To the last, so the first range covers all 66 books.
    m_bAndMode = 1;
    m_nSearchTranslation = 2;
    m_rbOr->setChecked(false);
    m_rbAnd->setChecked(true);
    FillBookCombo(*m_cbFromBook);
    FillBookCombo(*m_cbToBook);
    m_cbFromBook->setCurrentIndex(0);
    m_cbToBook->setCurrentIndex(booknames::kBookCount - 1);

    // The model, the delegate and the key handler are children of the list. The first geometry
    // only holds a place until LayoutHitList sizes the list.
    m_wndHitList = new CTableList(this);
    m_wndHitList->setObjectName(QString::number(IDC_HIT_LIST));
    m_pHitModel = new CHitListModel(m_wndHitList);
    m_pHitDelegate = new CHitListDelegate(m_wndHitList);
    m_wndHitList->setModel(m_pHitModel);
    m_wndHitList->setItemDelegate(m_pHitDelegate);
    new CHitListKeys(m_wndHitList);
    m_wndHitList->setGeometry(10, DialogUnitsToPixels(QRect(0, kHitListTop, 1, 1), font()).top(),
                              90, 0);
    m_wndHitList->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    connect(m_wndHitList, &CTableList::clicked, this, &CBibleSearchDialog::OnHitListClicked);
    connect(m_wndHitList->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int, int width) { OnHitColumnWidthChanged(column, width); });
    connect(m_wndHitList->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // Item data keeps the snapshot row in its low 31 bits and the check mark in the
                // top bit, so the mask reads the row whatever the mark; a row of 0 leaves the
                // selection as it was.
                const int row = int(m_pHitModel->ItemData(current.row()) & 0x7FFFFFFFu);
                if (row > 0 && row != m_nSelectedRow)
                    m_nSelectedRow = row;
            });
    connect(m_wndHitList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected) {
                // This follows selections made without moving the current row, reading the first
                // selected index.
                if (selected.indexes().isEmpty())
                    return;
                const int row =
                    int(m_pHitModel->ItemData(selected.indexes().constFirst().row()) & 0x7FFFFFFFu);
                if (row > 0)
                    m_nSelectedRow = row;
            });

    // The fonts are applied after the list exists, so its row height is set too; ApplyGlobalFonts
    // ends by laying the controls out again.
    ApplyGlobalFonts();
    m_stTitle->setText(QStringLiteral("Bible Search"));
    m_stSubtitle->setText(QStringLiteral("Search Zemora Bible Verses"));
    m_btnSearch->setText(QStringLiteral("Search"));
    m_btnGoToChapter->setText(QStringLiteral("Go to Chapter"));
    m_stFrom->setText(QStringLiteral("From:"));
    m_stTo->setText(QStringLiteral("To:"));
    m_stRange->setText(QStringLiteral("Range of Search"));
    m_editQuery->setText(kSampleQuery);
    return TRUE;
}

void CBibleSearchDialog::FillBookCombo(QComboBox& combo)
{
    // Item i holds book i+1, so a box's current index is the book number minus one.
    for (int book = 1; book <= booknames::kBookCount; ++book)
        combo.addItem(booknames::BookName(book));
}

void CBibleSearchDialog::ApplyGlobalFonts()
{
    // Nothing changes until the main font handle exists; after that each font is applied only when
    // it exists.
    if (!theApp.m_hMainFont)
        return;
    if (theApp.m_font11pt) {
        for (QWidget* w : std::initializer_list<QWidget*>{
                 m_btnSearch, m_btnGoToChapter, m_cbFromBook, m_cbToBook, m_stHitCount, m_stFrom,
                 m_stTo, m_stSubtitle, m_stRange, m_editQuery})
            w->setFont(*theApp.m_font11pt);
    }
    if (theApp.m_font14ptBold)
        m_stTitle->setFont(*theApp.m_font14ptBold);
    if (m_wndHitList && theApp.m_fontMain) {
        m_wndHitList->setFont(*theApp.m_fontMain);
        // Rows get a fixed height from the main font, given to the delegate and to the vertical
        // header so that painting and layout agree; the header is repainted in the new font.
        m_pHitDelegate->SetRowHeight(HitRowHeight(theApp.m_hMainFont));
        m_wndHitList->verticalHeader()->setDefaultSectionSize(m_pHitDelegate->RowHeight());
        m_wndHitList->horizontalHeader()->viewport()->update();
    }
    // The dialog units follow the Search button's font, so new fonts move every control.
    LayoutControls();
}

void CBibleSearchDialog::OnAndClicked()
{
    // As the radios are not auto-exclusive, each handler checks its own button and unchecks the
    // other, keeping m_bAndMode and the pair in step.
    m_bAndMode = 1;
    m_rbAnd->setChecked(true);
    m_rbOr->setChecked(false);
}

void CBibleSearchDialog::OnOrClicked()
{
    m_bAndMode = 0;
    m_rbOr->setChecked(true);
    m_rbAnd->setChecked(false);
}

// ---- The statement ------------------------------------------------------------------------------

QString CBibleSearchDialog::BuildBookRangeClause() const
{
    // The indexes are 0-based; From Genesis and To Revelation pass 0 and 65.
    return searchstatement::BookRangeClause(m_cbFromBook->currentIndex(),
                                            m_cbToBook->currentIndex());
}

QString CBibleSearchDialog::ExtractQuotedPhrase(const QString& text, QString& phrase)
{
    // These static wrappers hand the work to searchstatement unchanged.
    return searchstatement::ExtractQuotedPhrase(text, phrase);
}

QString CBibleSearchDialog::ExtractWord(const QString& text, QString& word)
{
    return searchstatement::ExtractWord(text, word);
}

QString CBibleSearchDialog::MakeLikeCondition(const QString& term)
{
    return searchstatement::MakeLikeCondition(term);
}

QString CBibleSearchDialog::BuildTermsClause()
{
    searchstatement::Terms terms;
    // When the box yields no terms the empty clause is returned and the stored terms of the
    // previous statement stay; otherwise all twelve slots are overwritten, and m_bTermsDropped is
    // set through the pointer.
    if (!searchstatement::SplitTerms(m_editQuery->text(), terms, &m_bTermsDropped))
        return QString();
    for (int i = 0; i < kSearchTermCount; ++i)
        m_astrTerms[i] = terms[size_t(i)];
    // m_bAndMode 1 joins the conditions with AND, 0 with OR.
    return searchstatement::TermsClause(terms, m_bAndMode);
}

QString CBibleSearchDialog::BuildSearchQuery()
{
    const QString range = BuildBookRangeClause();
    // An empty range stops here before the terms are split, so m_astrTerms and m_bTermsDropped
    // keep the values of the previous statement.
    if (range.isEmpty())
        return QString();
    return searchstatement::SearchStatement(range, BuildTermsClause());
}

// ---- Running a search ---------------------------------------------------------------------------

int32_t CBibleSearchDialog::SearchConnection() const
{
    CBrowserWorkspace* workspace = m_pOwner ? m_pOwner->Workspace() : nullptr;
    if (!workspace)
        return 0;
    // Translation 1 uses record 0, translation 3 record 2, any other value record 1; the default 2
    // reads m_Workspace[1]. No owner or no workspace gives connection 0.
    const int record = m_nSearchTranslation == 1 ? 0 : m_nSearchTranslation == 3 ? 2 : 1;
    return workspace->m_Workspace[record].userConnection;
}

void CBibleSearchDialog::OnSearch()
{
    // A second search started from inside a running fetch would free the rows it fills.
    if (m_pOwner && m_pOwner->IsProgressRunning())
        return;
    // Without a workspace there is no connection and the query is not run.
    if (m_pOwner && !m_pOwner->Workspace()) {
        const QString statement = BuildSearchQuery();
        if (statement.isEmpty()) {
            ShowNothingToSearch();
            return;
        }
        RunQueryUnderProtocol(m_pOwner, 0, QString(), nullptr);
        ReleaseResults();
        RunMaintenanceWords(statement);
        return;
    }
    SearchOnConnection(SearchConnection());
}

int CBibleSearchDialog::SearchOnConnection(int32_t connection)
{
    const QString statement = BuildSearchQuery();
    if (statement.isEmpty()) {
        ShowNothingToSearch();
        return -1;
    }
    // The old snapshot is released only after the new query returns, and the list is emptied
    // before that release; from then on the pane holds the new snapshot until the next
    // ReleaseResults.
    SnapShot* hits = RunQueryUnderProtocol(m_pOwner, connection, statement, nullptr);
    ReleaseResults();
    m_pSnapShot = hits;
    int rows = -1;
    if (m_pSnapShot) {
        SetupHitColumns();
        // When the owner's search pane is this one, the owner refreshes the results; otherwise the
        // pane inserts the columns and fills the list itself. Either way the count is read from
        // the snapshot.
        if (m_pOwner && m_pOwner->SearchDialog() == this) {
            m_pOwner->RefreshSearchResults();
        } else {
            InsertHitListColumns();
            FillHitList();
        }
        rows = qv_SnapShotGetNbRows(m_pSnapShot);
        SetHitCountText(rows);
    } else {
        // A null snapshot counts as a failure; connection 0 lets the message name the missing
        // connection.
        ReportSearchFailure(connection != 0);
    }
    // The maintenance words are looked for after every built statement, whether the query found
    // hits, none, or failed.
    RunMaintenanceWords(statement);
    return rows;
}

void CBibleSearchDialog::ReportSearchFailure(bool connected)
{
    // The count of the previous search no longer describes the list.
    m_stHitCount->clear();
    m_stHitCount->repaint();
    QString caption = QStringLiteral("Bible Search");
    const QString driverText = DataSourceMessage(&caption);
    QString text = QStringLiteral("The search failed.");
    // The driver's text, when there is one, goes under the general line; only without it and
    // without a connection is the missing connection named.
    if (!driverText.isEmpty())
        text += QStringLiteral("\n\n") + driverText;
    else if (!connected)
        text += QStringLiteral("\n\nThere is no connection to the Bible database.");
    const unsigned style = platform::MB_OK | platform::MB_ICONERROR;
    // The owner shows the box when there is one; otherwise the platform call shows the same text,
    // caption and style.
    if (m_pOwner)
        m_pOwner->ShowMessageBox(text, caption, style);
    else
        platform::showMessage(platform::u16ptr(text), platform::u16ptr(caption), style);
}

void CBibleSearchDialog::ShowNothingToSearch()
{
    // The hits of the previous search would read as the answer to this one.
    ReleaseResults();
    SetHitCountText(QStringLiteral("Nothing to search for"));
}

void CBibleSearchDialog::SetHitCountText(int rows)
{
    QString text;
    // 0 gives "No hits found", 1 gives "1 hit found" and 37 gives "37 hits found"; with terms left
    // out, 37 becomes "37 hits found (only the first 12 terms were searched)".
    if (rows == 0)
        text = QStringLiteral("No hits found");
    else if (rows == 1)
        text = QStringLiteral("1 hit found");
    else
        text = QString::number(rows) + QStringLiteral(" hits found");
    if (m_bTermsDropped)
        text += QStringLiteral(" (only the first %1 terms were searched)").arg(kSearchTermCount);
    SetHitCountText(text);
}

void CBibleSearchDialog::SetHitCountText(const QString& text)
{
    m_stHitCount->setText(text);
    // The count is placed again for each text, as its width decides whether it wraps; the repaint
    // shows it at once.
    PlaceHitCount();
    m_stHitCount->repaint();
}

// ---- The hit list -------------------------------------------------------------------------------

void CBibleSearchDialog::ReleaseResults()
{
    m_nHitCount = 0;
    m_nSelectedRow = 0;
    // The list lets go of the rows before their snapshot is released.
    ClearHitList();
    if (m_pSnapShot) {
        qv_SnapShotRelease(m_pSnapShot);
        m_pSnapShot = nullptr;
    }
}

void CBibleSearchDialog::SetupHitColumns()
{
    // The settings are built once per run: skipped when the static flag is set and this pane has
    // its array, and never built without a snapshot.
    if (s_bHitColumnsBuilt && m_pColumnSettings)
        return;
    if (!m_pSnapShot)
        return;
    const int count = qv_SnapShotGetNbCols(m_pSnapShot);
    delete[] m_pColumnSettings;
    // A negative column count is taken as zero. Setting i maps to snapshot column i+1; with 5
    // columns, columns 1 and 2 are left out of the list and 3 to 5 listed, while all 5 stay in the
    // record.
    m_pColumnSettings = new tagCOLUMN_SETTING[size_t(std::max(count, 0))];
    m_nColumnCount = std::max(count, 0);
    s_bHitColumnsBuilt = true;
    for (int i = 0; i < m_nColumnCount; ++i) {
        m_pColumnSettings[i].nPickOrder = 0;
        m_pColumnSettings[i].nListColumn = i + 1;
        m_pColumnSettings[i].nWidth = 0;
        // ID and Book are never listed.
        m_pColumnSettings[i].bListVisible = i >= 2 ? 1 : 0;
        m_pColumnSettings[i].nRecordColumn = i + 1;
        m_pColumnSettings[i].bRecordVisible = 1;
    }
}

int CBibleSearchDialog::GetVisibleColumnPosition(int n) const
{
    if (n < 0 || n >= m_nColumnCount || !m_pColumnSettings)
        return 0;
    // Counts the listed columns in order; with the first two hidden, n=0 gives 3, n=1 gives 4, and
    // an n past the listed columns gives 0.
    int seen = 0;
    for (int i = 0; i < m_nColumnCount; ++i) {
        if (!m_pColumnSettings[i].bListVisible)
            continue;
        if (seen++ == n)
            return i + 1;
    }
    return 0;
}

int CBibleSearchDialog::GetSnapshotColumn(int listColumn) const
{
    // The map built by InsertHitListColumns is used once it exists; before that the place is
    // worked out from the settings.
    if (m_pnSnapshotColumn && listColumn >= 0 && listColumn < m_nColumnCount)
        return m_pnSnapshotColumn[listColumn];
    return GetVisibleColumnPosition(listColumn);
}

void CBibleSearchDialog::ClearHitList()
{
    if (m_pHitModel)
        m_pHitModel->Clear();
}

void CBibleSearchDialog::ResetColumnWidths()
{
    m_nListColumns = 0;
    std::fill(std::begin(m_anColumnWidth), std::end(m_anColumnWidth), 0);
}

void CBibleSearchDialog::FreeColumnArrays()
{
    m_nColumnCount = 0;
    delete[] m_pColumnSettings;
    m_pColumnSettings = nullptr;
    delete[] m_pnSnapshotColumn;
    m_pnSnapshotColumn = nullptr;
}

void CBibleSearchDialog::ClearPickedColumns()
{
    for (int i = 0; m_pColumnSettings && i < m_nColumnCount; ++i)
        m_pColumnSettings[i].nPickOrder = 0;
}

BOOL CBibleSearchDialog::ToggleHitCheck(int item, BOOL select)
{
    if (item < 0 || !m_wndHitList || item >= m_pHitModel->rowCount())
        return FALSE;
    // Flipping the top bit leaves the row number in the low bits untouched.
    m_pHitModel->SetItemData(item, m_pHitModel->ItemData(item) ^ 0x80000000u);
    if (select)
        ListViewSelectItem(m_wndHitList, item);
    return TRUE;
}

void CBibleSearchDialog::OnHitColumnWidthChanged(int column, int width)
{
    // Ignored until columns are inserted and for columns past the 256 stored widths; a negative
    // width is kept as 0. InsertHitListColumns sets m_nListColumns before setting widths, so its
    // own resizes land here as well.
    if (m_nListColumns == 0 || column < 0 || column >= 256)
        return;
    m_anColumnWidth[column] = std::max(width, 0);
    m_wndHitList->viewport()->update();
}

std::vector<bool> CBibleSearchDialog::MaskTerms(const QString& text) const
{
    searchstatement::Terms terms;
    for (int i = 0; i < kSearchTermCount; ++i)
        terms[size_t(i)] = m_astrTerms[i];
    // Uses the terms of the last built statement, not the box's current text, so editing the box
    // after a search leaves the marks as they were.
    return hitlist::TermMask(text, terms, m_bIgnoreCase);
}

int CBibleSearchDialog::ColumnWidth(int listColumn) const
{
    if (!m_wndHitList || listColumn < 0 || listColumn >= m_nListColumns)
        return 0;
    // The width is read from the view, not from m_anColumnWidth.
    return m_wndHitList->columnWidth(listColumn);
}

void CBibleSearchDialog::InsertHitListColumns()
{
    if (!m_pSnapShot || !m_wndHitList)
        return;
    ClearHitList();
    // The list is emptied on every call, but the columns are built only once per run while this
    // pane keeps its map.
    if (s_bHitColumnsInserted && m_pnSnapshotColumn)
        return;
    delete[] m_pnSnapshotColumn;
    // Zero-filled, so a list place beyond the listed columns maps to snapshot column 0.
    m_pnSnapshotColumn = new int[size_t(m_nColumnCount)]();
    std::vector<int> columns;
    QStringList titles;
    std::vector<int> widths;
    const QFontMetrics metrics(m_wndHitList->font());
    for (int k = 0; k < m_nColumnCount; ++k) {
        if (!m_pColumnSettings[k].bListVisible)
            continue;
        const int listColumn = int(columns.size());
        const int c = k + 1;
        m_pnSnapshotColumn[listColumn] = c;
        const QString title = platform::toQString(qv_SnapShotGetColName(m_pSnapShot, c));
        int width;
        // TextData gets 550; a stored width is used up to 500; otherwise the title's text width
        // plus 14, held between 98 and 500, so a title 40 pixels wide gives 54, raised to 98.
        if (title == QLatin1String("TextData"))
            width = 550;
        else if (m_pColumnSettings[k].nWidth > 0)
            width = std::min(m_pColumnSettings[k].nWidth, 500);
        else
            width = std::clamp(metrics.horizontalAdvance(title) + 14, 98, 500);
        columns.push_back(c);
        titles << title;
        widths.push_back(width);
    }
    m_pHitModel->SetColumns(columns, titles);
    // At most 256 list columns get a stored width.
    m_nListColumns = std::min(int(columns.size()), 256);
    for (int L = 0; L < m_nListColumns; ++L) {
        m_anColumnWidth[L] = widths[size_t(L)];
        m_wndHitList->setColumnWidth(L, widths[size_t(L)]);
    }
    s_bHitColumnsInserted = true;
}

void CBibleSearchDialog::FillHitList()
{
    if (!m_wndHitList)
        return;
    const int rows = m_pSnapShot ? qv_SnapShotGetNbRows(m_pSnapShot) : 0;
    // The count and the delegate's terms are set even without rows, so an empty result empties the
    // list under the current terms.
    m_nHitCount = rows;
    m_nSelectedRow = 0;
    searchstatement::Terms terms;
    for (int i = 0; i < kSearchTermCount; ++i)
        terms[size_t(i)] = m_astrTerms[i];
    m_pHitDelegate->SetTerms(terms, m_bIgnoreCase);
    if (rows <= 0) {
        ClearHitList();
        return;
    }
    // At 500 rows or more a wait cursor shows while the model takes the rows; the 1 and -1 calls
    // pair up.
    const bool wait = rows >= 500 && m_pOwner;
    if (wait)
        m_pOwner->DoWaitCursor(1);
    m_pHitModel->SetRows(m_pSnapShot, rows);
    ListViewSelectItem(m_wndHitList, 0);
    // The first row is selected and its snapshot row becomes the selected hit.
    m_nSelectedRow = int(m_pHitModel->ItemData(0) & 0x7FFFFFFFu);
    if (wait)
        m_pOwner->DoWaitCursor(-1);
}

void CBibleSearchDialog::SetSelectedRow(int row)
{
    if (!m_pHitModel)
        return;
    // Looks for the list row whose item data carries the snapshot row; with no match the selection
    // stays.
    for (int listRow = 0; listRow < m_pHitModel->rowCount(); ++listRow) {
        if (int(m_pHitModel->ItemData(listRow) & 0x7FFFFFFFu) == row) {
            ListViewSelectItem(m_wndHitList, listRow);
            m_nSelectedRow = row;
            return;
        }
    }
}

void CBibleSearchDialog::OnHitListClicked(bool right, QPoint pos)
{
    if (!m_wndHitList)
        return;
    int item = ListViewItemFromPoint(m_wndHitList, pos.x(), pos.y());
    // A point that misses every row falls back to the focused row; with neither, the click does
    // nothing.
    if (item < 0)
        item = ListViewGetFocusedItem(m_wndHitList, nullptr);
    if (item < 0)
        return;
    const QRect rowRect = m_wndHitList->visualRect(m_pHitModel->index(item, 0));
    // Only a left click inside the row and under 16 pixels from its left edge toggles the mark; it
    // neither focuses nor selects.
    if (!right && pos.x() - rowRect.left() < 16 && rowRect.contains(pos)) {
        ToggleHitCheck(item, FALSE);
        return;
    }
    m_wndHitList->setFocus(Qt::MouseFocusReason);
    ListViewSelectItem(m_wndHitList, item);
    m_nSelectedRow = int(m_pHitModel->ItemData(item) & 0x7FFFFFFFu);
    m_wndHitList->viewport()->update();
    // A right click selects the row first, then opens popup 3.
    if (right && m_pOwner)
        m_pOwner->ShowPopupMenu(3, 0);
}

QString CBibleSearchDialog::ChapterPageOfHit(const QString& book, const QString& verse)
{
    return hitlist::ChapterPageOfHit(book, verse);
}

void CBibleSearchDialog::OnGoToChapter()
{
    if (!m_pSnapShot || m_nSelectedRow <= 0)
        return;
    // Verse and Book are looked up by name and read from the selected snapshot row; a page name
    // that comes out empty opens nothing.
    const int verseColumn = qv_SnapShotGetColNumber(m_pSnapShot, u"Verse");
    const int bookColumn = qv_SnapShotGetColNumber(m_pSnapShot, u"Book");
    const QString verse =
        platform::toQString(qv_SnapShotGetItem(m_pSnapShot, m_nSelectedRow, verseColumn));
    const QString book =
        platform::toQString(qv_SnapShotGetItem(m_pSnapShot, m_nSelectedRow, bookColumn));
    const QString page = ChapterPageOfHit(book, verse);
    if (page.isEmpty())
        return;
    // The chapter is shown in the translation the search ran on.
    if (m_pOwner && m_pOwner->Workspace())
        m_pOwner->Workspace()->ShowChapterPage(page, m_nSearchTranslation);
}

BOOL CBibleSearchDialog::HasSelectedHit() const
{
    // Needs an owner, a selected snapshot row and a selected row in the view; a cleared view
    // selection gives FALSE even while m_nSelectedRow is set.
    return m_pOwner && m_nSelectedRow > 0 && m_wndHitList &&
           !m_wndHitList->selectionModel()->selectedRows().isEmpty();
}

void CBibleSearchDialog::UpdateListColors()
{
    if (!m_wndHitList || !m_pOwner)
        return;
    // The delegate and the palette base both take the pane brush, so the empty part of the list
    // matches its rows.
    m_pHitDelegate->SetColors(m_pOwner->GetPaneBrush().color(),
                              m_pOwner->GetHighlightBrush().color());
    QPalette palette = m_wndHitList->palette();
    palette.setColor(QPalette::Base, m_pOwner->GetPaneBrush().color());
    m_wndHitList->setPalette(palette);
    m_wndHitList->viewport()->update();
}

// The order of this list is the tab order and the naming order of the constructor, and
// PlaceHitCount and HitListTop read the same list.
std::vector<CBibleSearchDialog::Placement> CBibleSearchDialog::Placements() const
{
    // The pane's template, in dialog units.
    return {
        {m_stTitle, IDC_SEARCH_TITLE, QRect(12, 7, 234, 20)},
        {m_stSubtitle, IDC_SEARCH_SUBTITLE, QRect(12, 30, 243, 14)},
        {m_editQuery, IDC_SEARCH_QUERY, QRect(12, 55, 210, 14)},
        {m_btnSearch, IDC_SEARCH_BUTTON, QRect(232, 55, 70, 14)},
        {m_btnGoToChapter, IDC_SEARCH_GOTO_CHAPTER, QRect(232, 114, 70, 14)},
        {m_stHitCount, IDC_SEARCH_HIT_COUNT, QRect(222, 96, 90, 14)},
        {m_stRange, IDC_SEARCH_RANGE, QRect(106, 74, 82, 14)},
        {m_rbAnd, IDC_SEARCH_AND, QRect(12, 75, 40, 10)},
        {m_rbOr, IDC_SEARCH_OR, QRect(55, 75, 40, 10)},
        {m_stFrom, IDC_SEARCH_FROM_LABEL, QRect(12, 94, 33, 14)},
        {m_cbFromBook, IDC_SEARCH_FROM_BOOK, QRect(52, 93, 139, 14)},
        {m_stTo, IDC_SEARCH_TO_LABEL, QRect(12, 114, 33, 14)},
        {m_cbToBook, IDC_SEARCH_TO_BOOK, QRect(52, 113, 139, 14)},
    };
}

void CBibleSearchDialog::LayoutControls()
{
    // The units come from the controls' font, so the pane grows with the program fonts; a text
    // wider than its control still widens the control.
    const QFont unitFont = m_btnSearch->font();
    for (const Placement& p : Placements())
        PlaceInDialogUnits(p.widget, p.units, unitFont);
    // The count and the list come last, as both are placed from the controls already placed.
    PlaceHitCount();
    LayoutHitList();
}

void CBibleSearchDialog::PlaceHitCount()
{
    QRect rect;
    for (const Placement& p : Placements()) {
        if (p.widget == m_stHitCount)
            rect = DialogUnitsToPixels(p.units, m_btnSearch->font());
    }
    // The count may take the pane's width right of the book boxes and the range title, and the
    // height between the Search and Go to Chapter buttons. A count with its note is wider than
    // its place: it stays centred under the buttons where the room allows, and wraps into more
    // lines where even the room is too narrow for it.
    const int roomLeft = std::max({m_cbFromBook->geometry().right(),
                                   m_cbToBook->geometry().right(), m_stRange->geometry().right()}) +
                         6;
    // The room's right edge never lies nearer its left than the count's template width, so a
    // narrow pane pushes the room past the pane's side rather than squeezing it. With book boxes
    // ending at 380, roomLeft is 386; in a 700-pixel pane roomRight is 690, a room of 304, and a
    // 340-pixel count wraps to 304 with its height from heightForWidth.
    const int roomRight = std::max(width() - kPaneMargin, roomLeft + rect.width());
    const int roomTop = m_btnSearch->geometry().bottom() + 4;
    const int roomBottom = m_btnGoToChapter->geometry().top() - 4;
    // Wrapping is turned off first so that sizeHint gives the one-line width.
    m_stHitCount->setWordWrap(false);
    int countWidth = std::max(rect.width(), m_stHitCount->sizeHint().width());
    int countHeight = std::max(rect.height(), m_stHitCount->sizeHint().height());
    if (countWidth > roomRight - roomLeft) {
        m_stHitCount->setWordWrap(true);
        countWidth = roomRight - roomLeft;
        countHeight = std::max(rect.height(), m_stHitCount->heightForWidth(countWidth));
    }
    // The count is centred on its template place, then moved just enough to stay in the room;
    // vertically it is raised to end above Go to Chapter but never rises above the Search button's
    // bottom plus 4.
    const int countLeft =
        std::clamp(rect.center().x() - countWidth / 2, roomLeft, roomRight - countWidth);
    const int countTop =
        std::max(roomTop, std::min(rect.center().y() - countHeight / 2, roomBottom - countHeight));
    m_stHitCount->setGeometry(countLeft, countTop, countWidth, countHeight);
}

int CBibleSearchDialog::HitListTop() const
{
    // The list starts at the template top or 8 pixels below the lowest control, whichever is
    // lower, so larger fonts push it down.
    int top = DialogUnitsToPixels(QRect(0, kHitListTop, 1, 1), m_btnSearch->font()).top();
    for (const Placement& p : Placements())
        top = std::max(top, p.widget->geometry().bottom() + 8);
    return top;
}

void CBibleSearchDialog::LayoutHitList()
{
    if (!m_wndHitList)
        return;
    const int top = HitListTop();
    // Fills the pane's width less 10 on each side and reaches 8 pixels above the bottom; neither
    // size goes below zero.
    m_wndHitList->setGeometry(kPaneMargin, top, std::max(width() - 2 * kPaneMargin, 0),
                              std::max(height() - top - 8, 0));
}

void CBibleSearchDialog::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Skipped while the Search button is null, since the layout reads its font.
    if (event->type() == QEvent::FontChange && m_btnSearch)
        LayoutControls();
}

void CBibleSearchDialog::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The count's room ends at the pane's right side.
    PlaceHitCount();
    LayoutHitList();
}
