// The table chooser: data sources of the ODBC environment, tables of a connection, names of a
// comma list or the rows of a view snapshot, one of which the user picks. And the file dialogs.
#include "app/control/ctablechooserdialog.h"

#include "app/control/screenplacement.h"
#include "app/panes/clistviewex.h"
#include "app/panes/listviewfuncs.h"
#include "app/panes/odbcsqltypes.h"
#include "app/reader/cqvsbrowserapp.h"
#include "app/res/stringtable.h"
#include "db/qvs_db.h"
#include "platform/hooks.h"
#include "platform/qtstring.h"
#include "vdf/qvs_vdf.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyle>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

constexpr int kTextUnits = 356;   // the chosen texts are read through buffers of this size
constexpr int kSourceUnits = 256; // name and description buffers of the data-source listing

// Images of each mode: bitmap and mask.
struct ModeImages {
    UINT bitmap;
    UINT mask;
};

// The list of the chooser reports its clicks to the dialog instead of selecting by itself.
class ChooserList : public CListViewEx {
public:
    // Left and right presses both go to the dialog, which selects the row itself; accepting the
    // event keeps the list's own press handling from running.
    explicit ChooserList(CTableChooserDialog* dialog) : CListViewEx(dialog), m_dialog(dialog) {}

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton)
            m_dialog->OnListClick(event->button() == Qt::RightButton);
        event->accept();
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            m_dialog->OnListDoubleClick();
        event->accept();
    }

private:
    CTableChooserDialog* m_dialog;
};

}  // namespace

CTableChooserDialog::CTableChooserDialog(UINT templateId, QWidget* parent)
    : QDialog(parent), m_nTemplateId(templateId)
{
    resize(360, 320);
    m_tab = new QTabBar(this);
    // Each control is named by its template id so it can be looked up by that number.
    m_tab->setObjectName(QString::number(IdTab));
    m_tab->setDrawBase(false);
    m_hList = new ChooserList(this);
    m_hList->setObjectName(QString::number(IdList));
    m_model = new QStandardItemModel(this);
    m_hList->setModel(m_model);
    m_hList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_hList->horizontalHeader()->setStretchLastSection(false);
    m_hList->verticalHeader()->setDefaultSectionSize(18);
    m_btnOK = new CXPButton(QStringLiteral("OK"), this);
    m_btnOK->setObjectName(QString::number(IdOk));
    m_btnCancel = new CXPButton(QStringLiteral("Cancel"), this);
    m_btnCancel->setObjectName(QString::number(IdCancel));
    // Enter is decided by OnOK from the focus, not by a default button.
    m_btnOK->setAutoDefault(false);
    m_btnCancel->setAutoDefault(false);
    // Clicking first moves the focus to OK, so that OnOK's focus test sees OK and takes the
    // selection.
    connect(m_btnOK, &QPushButton::clicked, this, [this] {
        m_btnOK->setFocus(Qt::OtherFocusReason);
        OnOK();
    });
    connect(m_btnCancel, &QPushButton::clicked, this, &CTableChooserDialog::OnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->addWidget(m_tab);
    layout->addWidget(m_hList, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_btnOK);
    buttons->addWidget(m_btnCancel);
    layout->addSpacing(8);
    layout->addLayout(buttons);
}

CTableChooserDialog::~CTableChooserDialog()
{
    delete m_hImageList;
}

int CTableChooserDialog::DoModal()
{
    return exec();
}

int CTableChooserDialog::exec()
{
    // An unknown template returns -1 without showing anything. Clearing m_bInitialized makes
    // showEvent refill the list, tab and caption on every run, so inputs changed between runs take
    // effect.
    if (m_nTemplateId != TemplateDataSource && m_nTemplateId != TemplateTable)
        return -1;
    m_bInitialized = false;
    return QDialog::exec();
}

void CTableChooserDialog::showEvent(QShowEvent* event)
{
    if (!m_bInitialized)
        OnInitDialog();
    QDialog::showEvent(event);
}

// The snapshot is checked first, then the connection or the name-list flag. With both a snapshot
// and a connection the mode is View; with none of them it is DataSource, even if m_strNameList is
// filled.
CTableChooserDialog::Mode CTableChooserDialog::CurrentMode() const
{
    if (m_pSnapShot)
        return Mode::View;
    if (m_hConnection != 0 || m_bNameListMode)
        return Mode::Table;
    return Mode::DataSource;
}

BOOL CTableChooserDialog::OnInitDialog()
{
    m_bInitialized = true;
    if (parentWidget())
        CentreOverOwner(this);
    const Mode mode = CurrentMode();

    QString tabText = m_bSystemTables ? QStringLiteral("System Tables")
                      : mode == Mode::View  ? ResText(10006)
                      : mode == Mode::Table ? ResText(10005)
                                            : ResText(10007);
    // Tabs left from an earlier run are removed, so the bar holds exactly one.
    while (m_tab->count() > 0)
        m_tab->removeTab(0);
    m_tab->insertTab(0, tabText);
    m_tab->lower();

    SetupList();

    BOOL result = FALSE;
    switch (mode) {
    case Mode::View:
        result = FillFromSnapShot();
        break;
    case Mode::Table:
        // With a connection, a non-empty name list is used even without the flag. A system-table
        // request with no list fills nothing, so result stays FALSE and OK stays disabled.
        if (m_bNameListMode || !m_strNameList.isEmpty())
            result = FillNames();
        else if (!m_bSystemTables)
            result = FillTables(FALSE);
        break;
    case Mode::DataSource:
        result = FillDataSources();
        m_btnOK->setText(ResText(m_nOkTextId));
        break;
    }
    m_btnOK->setEnabled(result != FALSE);

    // The caption follows the mode's order, but a connection comes before the name-list flag.
    if (mode == Mode::View)
        setWindowTitle(ResText(20024));
    else if (m_hConnection != 0)
        setWindowTitle(ResText(10011) + m_strSourceName);
    else if (m_bNameListMode)
        setWindowTitle(QStringLiteral("DBMS Name : ") + m_strSourceName);
    else
        setWindowTitle(ResText(m_nCaptionId));
    return TRUE;
}

void CTableChooserDialog::SetupList()
{
    if (!m_hList)
        return;
    m_model->clear();
    if (theApp.m_hMainFont && theApp.m_font10pt)
        m_hList->setFont(*theApp.m_font10pt);

    const Mode mode = CurrentMode();
    const ModeImages images = mode == Mode::View    ? ModeImages{14, 15}
                              : mode == Mode::Table ? (m_bSystemTables ? ModeImages{219, 11}
                                                                       : ModeImages{2, 11})
                                                    : ModeImages{4, 5};
    // The list is set up again on every run, so this frees the previous run's image list before
    // loading the new one.
    delete m_hImageList;
    m_hImageList = ListViewLoadImageList(m_hList, images.bitmap, images.mask, LVSIL_SMALL, 1);

    const int client = m_hList->viewport()->width();
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const bool noConnection = m_hConnection == 0;
    // With a viewport 340 wide and a 16-pixel scroll bar, name-list mode gets one column of 324.
    // View and data-source modes get two columns of 170, and a connection's table list gets one
    // column of 324.
    int firstWidth;
    if (m_bNameListMode)
        firstWidth = client - scrollBar;
    else if (mode == Mode::View || noConnection)
        firstWidth = client / 2;
    else
        firstWidth = client - scrollBar;
    const QString firstHeader = mode == Mode::View    ? ResText(20020)
                                : mode == Mode::Table ? ResText(10008)
                                                      : ResText(10013);
    m_model->setColumnCount(1);
    m_model->setHorizontalHeaderItem(0, new QStandardItem(firstHeader));
    const bool second = !m_bNameListMode && (mode == Mode::View || noConnection);
    if (second) {
        m_model->setColumnCount(2);
        m_model->setHorizontalHeaderItem(
            1, new QStandardItem(mode == Mode::View ? ResText(20021) : ResText(10014)));
    }
    // The floor of 10 keeps the columns visible when the viewport reports a width near 0 because
    // it is not laid out yet.
    m_hList->setColumnWidth(0, std::max(firstWidth, 10));
    if (second)
        m_hList->setColumnWidth(1, std::max(client / 2, 10));
}

int CTableChooserDialog::InsertItem(int position, const QString& text)
{
    // Clamping makes the returned index the row's real place: position 7 in a 3-row model becomes
    // 3.
    position = std::clamp(position, 0, m_model->rowCount());
    auto* item = new QStandardItem(text);
    item->setEditable(false);
    if (m_hImageList && !m_hImageList->icons.isEmpty())
        item->setIcon(m_hImageList->icons.constFirst());
    QList<QStandardItem*> row{item};
    // Empty cells are made for every other column, so SetItemText later has a cell to write into.
    for (int c = 1; c < m_model->columnCount(); ++c) {
        auto* cell = new QStandardItem;
        cell->setEditable(false);
        row.append(cell);
    }
    m_model->insertRow(position, row);
    return position;
}

void CTableChooserDialog::SetItemText(int row, int column, const QString& text)
{
    // Writes to a column the current layout lacks are dropped, such as a second column in a
    // connection's table list.
    if (column >= m_model->columnCount())
        return;
    if (QStandardItem* cell = m_model->item(row, column))
        cell->setText(text);
}

QString CTableChooserDialog::ItemText(int row, int column) const
{
    const QStandardItem* cell = m_model->item(row, column);
    return cell ? cell->text() : QString();
}

BOOL CTableChooserDialog::FillFromSnapShot()
{
    const int32_t n = qv_SnapShotGetNbRows(m_pSnapShot);
    // Snapshot rows and columns are 1-based. With no name column nothing is listed, yet the result
    // still follows the row count, so OK can be enabled over an empty list.
    if (m_nViewNameColumn < 1)
        return n > 0;
    int count = 0;
    for (int32_t row = 1; row <= n; ++row) {
        const char16_t* text = qv_SnapShotGetItem(m_pSnapShot, row, m_nViewNameColumn);
        // Rows without a name are skipped; count puts each kept row after the last one, keeping
        // the snapshot's order.
        if (!text)
            continue;
        const int at = InsertItem(count, platform::toQString(text));
        if (at < 0)
            continue;
        if (m_nViewDescriptionColumn >= 1) {
            const char16_t* description =
                qv_SnapShotGetItem(m_pSnapShot, row, m_nViewDescriptionColumn);
            SetItemText(at, 1, description ? platform::toQString(description) : QString());
        }
        ++count;
    }
    return n > 0;
}

BOOL CTableChooserDialog::FillDataSources()
{
    auto env = static_cast<SQLHENV>(qv_SQLGetHENV());
    // Without an ODBC environment nothing is listed and OK stays disabled.
    if (!env)
        return FALSE;
    char16_t name[kSourceUnits];
    char16_t description[kSourceUnits];
    int count = 0;
    int read = 0;
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT descriptionLength = 0;
    // SQL_FETCH_FIRST starts the listing and each SQL_FETCH_NEXT moves on. Any other return code,
    // such as SQL_NO_DATA at the end, stops the loop.
    SQLRETURN rc = SQLDataSourcesW(env, SQL_FETCH_FIRST, reinterpret_cast<SQLWCHAR*>(name),
                                   kSourceUnits, &nameLength,
                                   reinterpret_cast<SQLWCHAR*>(description), kSourceUnits,
                                   &descriptionLength);
    while (rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO) {
        // Zeroing the last unit means a name cut off at the buffer size still ends in a terminator
        // before it is converted.
        name[kSourceUnits - 1] = 0;
        description[kSourceUnits - 1] = 0;
        ++read;
        const int at = InsertItem(count, platform::toQString(name));
        if (at >= 0) {
            SetItemText(at, 1, platform::toQString(description));
            ++count;
        }
        rc = SQLDataSourcesW(env, SQL_FETCH_NEXT, reinterpret_cast<SQLWCHAR*>(name), kSourceUnits,
                             &nameLength, reinterpret_cast<SQLWCHAR*>(description), kSourceUnits,
                             &descriptionLength);
    }
    // The incoming source name preselects its row, provided the listing returned anything.
    if (!m_strSourceName.isEmpty() && read > 0)
        ListViewSelectItem(m_hList, ListViewFindItem(m_hList, m_strSourceName, -1));
    return read > 0;
}

BOOL CTableChooserDialog::FillTables(BOOL systemTables)
{
    if (m_bNameListMode)
        return FALSE;
    // The schema call returns the item count; each item is then read back 1-based through
    // qv_GetSchema. A count of 0 or less lists nothing and disables OK.
    const int32_t n = qv_SQLGetSchema(m_hConnection,
                                      systemTables ? SQLSCHEMA_SYSTEMTABLES : SQLSCHEMA_TABLES,
                                      nullptr);
    int count = 0;
    for (int32_t i = 1; i <= n; ++i) {
        const char16_t* text = qv_SQLGetSchemaItem(qv_GetSchema(m_hConnection), i);
        if (!text)
            continue;
        if (InsertItem(count, platform::toQString(text)) >= 0)
            ++count;
    }
    return n > 0;
}

BOOL CTableChooserDialog::FillNames()
{
    // rest is handed to ParseTokens to advance, and the loop ends only once rest is empty; empty
    // tokens add no row.
    QString rest = m_strNameList;
    int count = 0;
    while (!rest.isEmpty()) {
        const QString token = CViewDefinition::ParseTokens(rest, u',', 1);
        if (token.isEmpty())
            continue;
        if (InsertItem(count, token) >= 0)
            ++count;
    }
    return count > 0;
}

QWidget* CTableChooserDialog::FocusWindow() const
{
    QWidget* focus = QApplication::focusWidget();
    // Focus outside this dialog counts as none, which OnOK treats the same as focus on OK.
    if (!focus || !isAncestorOf(focus))
        return nullptr;
    // The list's viewport stands for the list.
    if (m_hList && m_hList->isAncestorOf(focus))
        return m_hList;
    return focus;
}

void CTableChooserDialog::OnOK()
{
    // Focus on Cancel cancels, and focus on any other control besides the list ends the call
    // without a choice. Focus on the list, on OK or on nothing goes on to take the selection.
    if (QWidget* focus = FocusWindow(); focus && focus != m_btnOK) {
        if (focus == m_btnCancel)
            OnCancel();
        if (focus != m_hList)
            return;
    }
    // This is cleared before the choice, so it is empty after an OK in table or view mode, and
    // also after a beep for no selection.
    m_strSourceName.clear();
    const QModelIndexList selected =
        m_hList->selectionModel() ? m_hList->selectionModel()->selectedRows() : QModelIndexList();
    if (selected.isEmpty()) {
        QApplication::beep();
        return;
    }
    const int sel = selected.constFirst().row();
    // Only the first selected row counts, and its texts are cut to kTextUnits - 1, that is 355
    // characters.
    m_strSelection = ItemText(sel, 0).left(kTextUnits - 1);
    // In view mode the choice also fills m_strViewName. In the data-source list it fills the
    // source name, and the second column becomes the description. A connection's table list fills
    // only m_strSelection.
    if (CurrentMode() == Mode::View) {
        m_strViewName = m_strSelection;
    } else if (m_hConnection == 0) {
        m_strSourceName = m_strSelection;
        m_strDescription = ItemText(sel, 1).left(kTextUnits - 1);
    }
    done(platform::IDOK);
}

void CTableChooserDialog::OnCancel()
{
    done(platform::IDCANCEL);
}

void CTableChooserDialog::reject()
{
    // Escape and closing the window return IDCANCEL, the same as the Cancel button.
    done(platform::IDCANCEL);
}

void CTableChooserDialog::OnListClick(bool right)
{
    const int item = ListViewGetItemAtCursor(m_hList, nullptr, right ? FALSE : TRUE);
    // A click outside any row leaves the selection as it was.
    if (item >= 0)
        ListViewSelectItem(m_hList, item);
}

void CTableChooserDialog::OnListDoubleClick()
{
    const int item = ListViewHitTestCursor(m_hList, nullptr);
    if (item < 0)
        return;
    ListViewSelectItem(m_hList, item);
    // The focus moves to OK first, so OnOK's focus test passes whatever had the focus before.
    m_btnOK->setFocus(Qt::OtherFocusReason);
    OnOK();
}

void CTableChooserDialog::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    // Return and Enter always go through OnOK, which decides by the focus.
    case Qt::Key_Return:
    case Qt::Key_Enter:
        OnOK();
        event->accept();
        return;
    case Qt::Key_Escape:
        OnCancel();
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

// ---- File dialogs -----------------------------------------------------------------------------

namespace {

// The framework's filter ("Text (*.txt)|*.txt|...||") as Qt's name filters.
QStringList NameFilters(const QString& filter)
{
    QStringList out;
    const QStringList parts = filter.split(u'|');
    // Parts are read in pairs of description and pattern. For "Text (*.txt)|*.txt|All|*.*||" this
    // gives "Text (*.txt)" unchanged, since it already has a parenthesis, and "All (*.*)". The
    // empty pair from the trailing "||" is skipped, as is an unpaired last part.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts[i].trimmed();
        const QString pattern = parts[i + 1].trimmed();
        if (description.isEmpty())
            continue;
        if (description.contains(u'(') || pattern.isEmpty())
            out << description;
        else
            out << description + QStringLiteral(" (") + pattern + u')';
    }
    return out;
}

void SetUpFileDialog(QFileDialog& dialog, BOOL openDialog, const QString& extension,
                     const QString& fileName, const QString& filter)
{
    dialog.setAcceptMode(openDialog ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    // An open dialog needs an existing file; a save dialog takes any name.
    dialog.setFileMode(openDialog ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setDefaultSuffix(extension);
    const QStringList filters = NameFilters(filter);
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    if (fileName.isEmpty())
        return;
    // A name with wildcards ("folder/*.vdf") opens its folder and lists what it matches.
    const QFileInfo info(fileName);
    if (info.fileName().contains(u'*') || info.fileName().contains(u'?')) {
        dialog.setDirectory(info.absolutePath());
        // The name's pattern is used as the filter only when the filter string gave none.
        if (filters.isEmpty())
            dialog.setNameFilter(info.fileName());
        return;
    }
    dialog.selectFile(fileName);
}

}  // namespace

// The flags argument is ignored; COpenVDFDialog and CSaveXMLDialog are set up the same way.
COpenVDFDialog::COpenVDFDialog(BOOL openDialog, const QString& defaultExtension,
                               const QString& fileName, DWORD, const QString& filter,
                               QWidget* parent)
    : QFileDialog(parent)
{
    SetUpFileDialog(*this, openDialog, defaultExtension, fileName, filter);
}

CSaveXMLDialog::CSaveXMLDialog(BOOL openDialog, const QString& defaultExtension,
                               const QString& fileName, DWORD, const QString& filter,
                               QWidget* parent)
    : QFileDialog(parent)
{
    SetUpFileDialog(*this, openDialog, defaultExtension, fileName, filter);
}
