// The column pick dialog and the column order dialog over a copy of the column settings.
#include "app/panes/columndialogs.h"

#include "app/control/cbrowserworkspace.h"
#include "app/control/cquorvanectrl.h"
#include "app/panes/ctablelist.h"
#include "app/panes/listviewfuncs.h"
#include "app/reader/cqvsbrowserapp.h"
#include "app/res/stringtable.h"
#include "db/qvs_db.h"
#include "platform/hooks.h"
#include "platform/qtstring.h"
#include "platform/u16.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>

namespace {

// Size of the buffer a column name is read into; text kept when two rows swap is cut to one unit
// less.
constexpr int kNameUnits = 256;
// Width in pixels at a row's left edge where a left click toggles its check.
constexpr int kCheckArea = 16;

// A string resource used as a printf format (its wording decides the order of the values).
QString ResFormat(UINT id, int number, const QString& text)
{
    // An empty resource gives an empty result without formatting; the two overloads differ only in
    // the order the number and the text are passed.
    const QString format = ResText(id);
    if (format.isEmpty())
        return {};
    return platform::toQString(platform::format16(platform::u16ptr(format), number,
                                                  platform::u16ptr(text)));
}

QString ResFormat(UINT id, const QString& text, int number)
{
    const QString format = ResText(id);
    if (format.isEmpty())
        return {};
    return platform::toQString(platform::format16(platform::u16ptr(format),
                                                  platform::u16ptr(text), number));
}

// A message box of the dialog; the dialog stays open behind it.
void MessageOfDialog(QWidget* dialog, const QString& text, const QString& caption)
{
    QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Ok, dialog);
    box.exec();
}

char16_t QuoteOf(CQuorvaneCtrl* owner)
{
    // The double quote is the default when there is no owner or no workspace.
    return owner && owner->Workspace() ? owner->Workspace()->m_chQuote : u'"';
}

// The name of a column of the browser, else of the snapshot; empty when neither has it.
QString ColumnName(SQLBrowser* browser, SnapShot* snapshot, int column, char16_t quote)
{
    // With a browser the snapshot is not consulted, even when the browser gives an empty name.
    if (browser) {
        char16_t name[kNameUnits] = {};
        qv_SQLBrowserGetProperty(browser, SQLBROWSER_PROP_COLNAME, column, name, quote);
        return platform::toQString(name);
    }
    const char16_t* name = snapshot ? qv_SnapShotGetColName(snapshot, column) : nullptr;
    return name ? platform::toQString(name) : QString();
}

// Which control has the keyboard focus inside the dialog; NULL when none.
QWidget* FocusIn(const QWidget* dialog)
{
    QWidget* focus = QApplication::focusWidget();
    // A focused widget outside the dialog counts as none.
    return focus && dialog->isAncestorOf(focus) ? focus : nullptr;
}

void CenterOnParent(QWidget* dialog)
{
    if (QWidget* parent = dialog->parentWidget()) {
        const QRect p = parent->window()->geometry();
        // Centres on the parent's top-level window; without a parent the position is left alone.
        dialog->move(p.center() - dialog->rect().center());
    }
}

}  // namespace

// ---- CColumnPickDialog --------------------------------------------------------------------------

CColumnPickDialog::CColumnPickDialog(QWidget* parent) : CGUI_BitmapDialog(302, parent)
{
    resize(330, 150);
    m_cbSlots = new QComboBox(this);
    m_cbSlots->setObjectName(QString::number(IdSlots));
    // Editable combo boxes whose edit fields OnInitDialog makes read-only.
    m_cbSlots->setEditable(true);
    m_cbColumns = new QComboBox(this);
    m_cbColumns->setObjectName(QString::number(IdColumns));
    m_cbColumns->setEditable(true);
    m_btnOK = new CXPButton(QStringLiteral("OK"), this);
    m_btnOK->setObjectName(QStringLiteral("1"));
    m_btnCancel = new CXPButton(QStringLiteral("Cancel"), this);
    m_btnCancel->setObjectName(QStringLiteral("2"));
    // With auto-default off, no button becomes the default when it takes focus; Return reaches
    // keyPressEvent and so OnOK.
    m_btnOK->setAutoDefault(false);
    m_btnCancel->setAutoDefault(false);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Level:"), this), 0, 0);
    grid->addWidget(m_cbSlots, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Column:"), this), 1, 0);
    grid->addWidget(m_cbColumns, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_btnOK);
    buttons->addWidget(m_btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch(1);
    layout->addLayout(buttons);

    // m_bFilling keeps index changes made by the dialog itself from re-entering the handlers.
    connect(m_cbSlots, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_bFilling)
            OnSlotChanged();
    });
    connect(m_cbColumns, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_bFilling)
            OnColumnChanged();
    });
    connect(m_btnOK, &QPushButton::clicked, this, [this] {
        // Focus moves to OK first so that OnOK's focus check lets the click through.
        m_btnOK->setFocus(Qt::OtherFocusReason);
        OnOK();
    });
    connect(m_btnCancel, &QPushButton::clicked, this, &CColumnPickDialog::OnCancel);
}

CColumnPickDialog::~CColumnPickDialog()
{
    // The column array is freed with the dialog.
    delete[] m_pColumns;
}

char16_t CColumnPickDialog::Quote() const
{
    return QuoteOf(m_pOwner);
}

void CColumnPickDialog::showEvent(QShowEvent* event)
{
    // OnInitDialog runs on the first show only.
    if (!m_bInitialized)
        OnInitDialog();
    CGUI_BitmapDialog::showEvent(event);
}

int CColumnPickDialog::BrowserColumnCount() const
{
    // The first entry is the "none" item, so one less than the count, never below 0.
    return std::max(m_cbColumns->count() - 1, 0);
}

QString CColumnPickDialog::SlotText(int slot, int column) const
{
    // The combo index is a column number with 0 as "none"; without m_pColumns or for an index out
    // of range the "none" text (10017) is used, formatted by 10016 with the 1-based level.
    QString name = m_pColumns && column >= 0 && column < m_cbColumns->count()
                       ? m_cbColumns->itemText(column)
                       : QString();
    if (name.isEmpty())
        name = ResText(10017);
    return ResFormat(10016, slot + 1, name);
}

BOOL CColumnPickDialog::OnInitDialog()
{
    m_bInitialized = true;
    // Held across the fill so the index changes made here call no handler.
    m_bFilling = true;
    CenterOnParent(this);
    SetBitmap(QStringLiteral("DLG_BACKGROUND"));
    if (theApp.m_hMainFont) {
        m_cbSlots->setFont(*theApp.m_hMainFont);
        m_cbColumns->setFont(*theApp.m_hMainFont);
    }
    // The edit fields only show the choice.
    m_cbSlots->lineEdit()->setReadOnly(true);
    m_cbColumns->lineEdit()->setReadOnly(true);

    m_cbColumns->clear();
    // Entry 0 is "none" and browser columns 1 to n follow at their own numbers, so a combo index
    // equals a column number.
    m_cbColumns->addItem(ResText(10017));
    int n = 0;
    if (m_hBrowser) {
        qv_SQLBrowserGetProperty(m_hBrowser, SQLBROWSER_PROP_NBCOLS, 0, &n, Quote());
        for (int c = 1; c <= n; ++c)
            m_cbColumns->addItem(ColumnName(m_hBrowser, nullptr, c, Quote()));
    }
    m_cbSlots->clear();
    // At most kMaxSlots levels are offered, even with more columns.
    const int slotCount = std::min(m_nColumns, kMaxSlots);
    for (int i = 0; i < slotCount; ++i)
        m_cbSlots->addItem(SlotText(i, m_pColumns ? m_pColumns[i].nPickOrder : 0));
    m_cbSlots->setCurrentIndex(slotCount > 0 ? 0 : -1);
    const int first = m_pColumns && m_nColumns > 0 ? m_pColumns[0].nPickOrder : 0;
    // A stored pick outside 0..n shows "none".
    m_cbColumns->setCurrentIndex(first >= 0 && first <= n ? first : 0);
    // OK is enabled only with a browser reporting at least one column.
    m_btnOK->setEnabled(m_hBrowser && n > 0);
    m_bFilling = false;
    return TRUE;
}

void CColumnPickDialog::OnSlotChanged()
{
    const int slot = m_cbSlots->currentIndex();
    int pick = 0;
    // The stored pick is shown only when it is at most m_nColumns; otherwise "none" is shown.
    if (m_pColumns && slot >= 0 && slot < m_nColumns && m_pColumns[slot].nPickOrder <= m_nColumns)
        pick = m_pColumns[slot].nPickOrder;
    m_bFilling = true;
    m_cbColumns->setCurrentIndex(pick);
    m_bFilling = false;
}

void CColumnPickDialog::OnColumnChanged()
{
    const int slot = m_cbSlots->currentIndex();
    const int column = m_cbColumns->currentIndex();
    if (slot < 0 || column < 0)
        return;
    // Text is built from the new column before validation.
    const QString text = SlotText(slot, column);
    if (!ValidatePick(slot, column)) {
        // The refused choice does not stay on show.
        OnSlotChanged();
        return;
    }
    m_bFilling = true;
    // The slot's entry is replaced: the new text goes in at slot, is selected, and the old entry,
    // now at slot + 1, is removed; m_bFilling stops these changes from calling the handlers.
    m_cbSlots->insertItem(slot, text);
    m_cbSlots->setCurrentIndex(slot);
    m_cbSlots->removeItem(slot + 1);
    m_bFilling = false;
    // The array changes only after a choice passed validation.
    m_pColumns[slot].nPickOrder = column;
}

int CColumnPickDialog::ValidatePick(int slot, int column)
{
    // Bad input is refused without a message, including a column above m_nColumns.
    if (slot < 0 || !m_pColumns || m_nColumns <= 0 || slot >= m_nColumns || column > m_nColumns)
        return 0;
    // "None" is accepted at any level.
    if (column == 0)
        return 1;
    const QString caption = ResText(4);
    // Only earlier levels are checked, in order. Example: levels 1 and 2 hold columns 3 and 0; any
    // real column at level 3 is refused with 10018 for level 2. Column 3 at level 2 is refused
    // with 10019 naming column 3 and level 1.
    for (int i = 0; i < slot; ++i) {
        if (m_pColumns[i].nPickOrder == 0) {
            MessageOfDialog(this, ResFormat(10018, i + 1, QString()), caption);
            return 0;
        }
        if (m_pColumns[i].nPickOrder == column) {
            MessageOfDialog(this, ResFormat(10019, m_cbColumns->itemText(column), i + 1), caption);
            return 0;
        }
    }
    return 1;
}

void CColumnPickDialog::OnOK()
{
    // Return while another control in the dialog has focus: Cancel then cancels, any other control
    // does nothing and the dialog stays.
    if (QWidget* focus = FocusIn(this); focus && focus != m_btnOK) {
        if (focus == m_btnCancel)
            OnCancel();
        return;
    }
    m_nPickedColumns = 0;
    // Counts the leading non-zero picks up to the first "none": picks 2, 5, 0, 4 give 2.
    while (m_pColumns && m_nPickedColumns < m_nColumns && m_pColumns[m_nPickedColumns].nPickOrder)
        ++m_nPickedColumns;
    done(platform::IDOK);
}

void CColumnPickDialog::OnCancel()
{
    done(platform::IDCANCEL);
}

// Escape and closing go through OnCancel.
void CColumnPickDialog::reject()
{
    OnCancel();
}

void CColumnPickDialog::keyPressEvent(QKeyEvent* event)
{
    // Return and Enter always reach OnOK, which decides by focus.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        OnOK();
        event->accept();
        return;
    }
    CGUI_BitmapDialog::keyPressEvent(event);
}

// ---- CColumnOrderDialog -------------------------------------------------------------------------

CColumnOrderDialog::CColumnOrderDialog(QWidget* parent) : CGUI_BitmapDialog(303, parent)
{
    resize(320, 340);
    auto* list = new CTableList(this);
    list->setObjectName(QString::number(IdList));
    m_hList = list;
    m_model = new QStandardItemModel(this);
    m_hList->setModel(m_model);
    // Cells are not edited; check states change only through a click in the check area.
    m_hList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_hList->horizontalHeader()->hide();
    m_hList->verticalHeader()->setDefaultSectionSize(18);
    auto button = [this](const QString& text, int id) {
        auto* b = new CXPButton(text, this);
        b->setObjectName(QString::number(id));
        b->setAutoDefault(false);
        return b;
    };
    m_btnOK = button(QStringLiteral("OK"), 1);
    m_btnCancel = button(QStringLiteral("Cancel"), 2);
    m_btnMoveUp = button(QStringLiteral("Move Up"), IdMoveUp);
    m_btnMoveDown = button(QStringLiteral("Move Down"), IdMoveDown);
    m_btnResetOrder = button(QStringLiteral("Reset Order"), IdResetOrder);

    auto* side = new QVBoxLayout;
    side->addWidget(m_btnOK);
    side->addWidget(m_btnCancel);
    side->addSpacing(12);
    side->addWidget(m_btnMoveUp);
    side->addWidget(m_btnMoveDown);
    side->addWidget(m_btnResetOrder);
    side->addStretch(1);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_hList, 1);
    layout->addLayout(side);

    connect(list, &CTableList::clicked, this, &CColumnOrderDialog::OnListClick);
    connect(m_hList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected) {
                if (!selected.indexes().isEmpty())
                    OnSelectionChanged(selected.indexes().constFirst().row());
            });
    connect(m_btnOK, &QPushButton::clicked, this, [this] {
        m_btnOK->setFocus(Qt::OtherFocusReason);
        OnOK();
    });
    connect(m_btnCancel, &QPushButton::clicked, this, &CColumnOrderDialog::OnCancel);
    connect(m_btnMoveUp, &QPushButton::clicked, this, &CColumnOrderDialog::OnMoveUp);
    connect(m_btnMoveDown, &QPushButton::clicked, this, &CColumnOrderDialog::OnMoveDown);
    connect(m_btnResetOrder, &QPushButton::clicked, this, &CColumnOrderDialog::OnResetOrder);
}

CColumnOrderDialog::~CColumnOrderDialog()
{
    // The image list and the column array are freed with the dialog.
    delete m_hImageList;
    delete[] m_pColumns;
}

char16_t CColumnOrderDialog::Quote() const
{
    return QuoteOf(m_pOwner);
}

void CColumnOrderDialog::showEvent(QShowEvent* event)
{
    if (!m_bInitialized)
        OnInitDialog();
    CGUI_BitmapDialog::showEvent(event);
}

BOOL CColumnOrderDialog::OnInitDialog()
{
    m_bInitialized = true;
    CenterOnParent(this);
    SetBitmap(QStringLiteral("DLG_BACKGROUND"));
    PrepareList();
    FillList();
    // Mode 0 gets the title 10030; other modes keep theirs.
    if (m_nMode == 0)
        setWindowTitle(ResText(10030));
    return TRUE;
}

void CColumnOrderDialog::PrepareList()
{
    if (theApp.m_hMainFont)
        m_hList->setFont(*theApp.m_hMainFont);
    delete m_hImageList;
    // Any earlier image list is deleted before the new one is loaded.
    m_hImageList = ListViewLoadImageList(m_hList, 6, 7, LVSIL_STATE, 2);
    m_model->setColumnCount(1);
    // The single column is at least 10 pixels wide and stretches with the list.
    m_hList->setColumnWidth(0, std::max(m_hList->viewport()->width(), 10));
    m_hList->horizontalHeader()->setStretchLastSection(true);
}

void CColumnOrderDialog::FillList()
{
    m_model->removeRows(0, m_model->rowCount());
    // Each row keeps its column number in UserRole, which OnListClick compares against the array;
    // it is checked when the entry's visibility is above 0.
    for (int i = 0; i < m_nColumns && m_pColumns; ++i) {
        const int column = ColumnOf(m_pColumns[i]);
        auto* item = new QStandardItem(ColumnName(m_hBrowser, m_pSnapShot, column, Quote()));
        item->setEditable(false);
        item->setData(column, Qt::UserRole);
        m_model->appendRow(item);
        SetItemChecked(i, VisibleOf(m_pColumns[i]) > 0);
    }
    // Both move buttons stay off after a fill until a row is selected.
    m_btnMoveUp->setEnabled(false);
    m_btnMoveDown->setEnabled(false);
}

void CColumnOrderDialog::SetItemChecked(int row, bool checked)
{
    if (QStandardItem* item = m_model->item(row)) {
        // The check is kept twice: UserRole + 1 holds 2 for checked and 1 for unchecked, which
        // IsItemChecked reads, and the check state role is what the view draws.
        item->setData(checked ? 2 : 1, Qt::UserRole + 1);
        item->setData(checked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    }
}

QString CColumnOrderDialog::ItemText(int row) const
{
    const QStandardItem* item = m_model->item(row);
    return item ? item->text() : QString();
}

bool CColumnOrderDialog::IsItemChecked(int row) const
{
    const QStandardItem* item = m_model->item(row);
    return item && item->data(Qt::UserRole + 1).toInt() == 2;
}

int CColumnOrderDialog::SelectedItem() const
{
    const QModelIndexList rows =
        m_hList->selectionModel() ? m_hList->selectionModel()->selectedRows() : QModelIndexList();
    return rows.isEmpty() ? -1 : rows.constFirst().row();
}

void CColumnOrderDialog::OnSelectionChanged(int row)
{
    const bool up = row > 0;
    // Example with 5 rows: row 0 gives up off, down on; row 4 up on, down off; -1 both off. A
    // button is touched only when its state changes.
    const bool down = row >= 0 && row < m_model->rowCount() - 1;
    if (m_btnMoveUp->isEnabled() != up)
        m_btnMoveUp->setEnabled(up);
    if (m_btnMoveDown->isEnabled() != down)
        m_btnMoveDown->setEnabled(down);
}

void CColumnOrderDialog::OnListClick(bool right, QPoint pos)
{
    const QModelIndex hit = m_hList->indexAt(pos);
    if (!hit.isValid())
        return;
    const int row = hit.row();
    const QRect cell = m_hList->visualRect(m_model->index(row, 0));
    // A left click within the first 16 pixels of the cell toggles the check; a right click or one
    // further right only selects.
    if (!right && pos.x() - cell.left() < kCheckArea) {
        const bool checked = !IsItemChecked(row);
        SetItemChecked(row, checked);
        // Visibility is written back only while the row's stored column equals its array entry's
        // column.
        if (m_pColumns && row < m_nColumns &&
            m_model->item(row)->data(Qt::UserRole).toInt() == ColumnOf(m_pColumns[row]))
            VisibleOf(m_pColumns[row]) = checked ? 1 : 0;
    }
    ListViewSelectItem(m_hList, row);
    m_hList->selectionModel()->setCurrentIndex(m_model->index(row, 0),
                                               QItemSelectionModel::NoUpdate);
}

void CColumnOrderDialog::ExchangeItems(int from, int to)
{
    if (from < 0 || to < 0 || from >= m_model->rowCount() || to >= m_model->rowCount())
        return;
    QStandardItem* a = m_model->item(from);
    QStandardItem* b = m_model->item(to);
    // Text is cut to 255 characters when rows swap.
    const QString textA = a->text().left(kNameUnits - 1);
    const QVariant dataA = a->data(Qt::UserRole);
    const bool checkedA = IsItemChecked(from);
    a->setText(b->text().left(kNameUnits - 1));
    a->setData(b->data(Qt::UserRole), Qt::UserRole);
    SetItemChecked(from, IsItemChecked(to));
    b->setText(textA);
    b->setData(dataA, Qt::UserRole);
    SetItemChecked(to, checkedA);
    ListViewSelectItem(m_hList, to);
    m_hList->selectionModel()->setCurrentIndex(m_model->index(to, 0), QItemSelectionModel::NoUpdate);
    m_hList->scrollTo(m_model->index(to, 0));
    // Array entries swap together with the rows, and only the fields of the active mode: list
    // column, width and list visibility when m_nMode is nonzero, record column and record
    // visibility otherwise.
    if (m_pColumns && from < m_nColumns && to < m_nColumns) {
        tagCOLUMN_SETTING& x = m_pColumns[from];
        tagCOLUMN_SETTING& y = m_pColumns[to];
        if (m_nMode) {
            std::swap(x.nListColumn, y.nListColumn);
            std::swap(x.nWidth, y.nWidth);
            std::swap(x.bListVisible, y.bListVisible);
        } else {
            std::swap(x.nRecordColumn, y.nRecordColumn);
            std::swap(x.bRecordVisible, y.bRecordVisible);
        }
    }
    OnSelectionChanged(to);
}

void CColumnOrderDialog::OnMoveUp()
{
    const int sel = SelectedItem();
    // Row 0 turns Move Up off; with no selection both buttons go off.
    if (sel <= 0) {
        m_btnMoveUp->setEnabled(false);
        if (sel < 0)
            m_btnMoveDown->setEnabled(false);
        return;
    }
    ExchangeItems(sel, sel - 1);
}

void CColumnOrderDialog::OnMoveDown()
{
    const int sel = SelectedItem();
    // The last row turns Move Down off; with no selection both go off.
    if (sel < 0 || sel >= m_model->rowCount() - 1) {
        m_btnMoveDown->setEnabled(false);
        if (sel < 0)
            m_btnMoveUp->setEnabled(false);
        return;
    }
    ExchangeItems(sel, sel + 1);
}

void CColumnOrderDialog::OnResetOrder()
{
    if (!m_pColumns || m_nColumns <= 0)
        return;
    const int mode = m_nMode;
    // Sorts by the active mode's column number, keeping ties in order: list columns 3, 1, 2 become
    // 1, 2, 3. The refill clears the list and turns the move buttons off.
    std::stable_sort(m_pColumns, m_pColumns + m_nColumns,
                     [mode](const tagCOLUMN_SETTING& a, const tagCOLUMN_SETTING& b) {
                         return mode ? a.nListColumn < b.nListColumn
                                     : a.nRecordColumn < b.nRecordColumn;
                     });
    FillList();
}

void CColumnOrderDialog::OnOK()
{
    // Return with focus on a button runs that button's action; focus on the list runs nothing.
    if (QWidget* focus = FocusIn(this); focus && focus != m_btnOK) {
        if (focus == m_btnCancel)
            OnCancel();
        else if (focus == m_btnMoveUp)
            OnMoveUp();
        else if (focus == m_btnMoveDown)
            OnMoveDown();
        else if (focus == m_btnResetOrder)
            OnResetOrder();
        return;
    }
    // At least one column must stay visible; otherwise message 10021 is shown and the dialog stays
    // open.
    bool any = false;
    for (int i = 0; i < m_nColumns && m_pColumns; ++i)
        any = any || VisibleOf(m_pColumns[i]) != 0;
    if (!any) {
        MessageOfDialog(this, ResText(10021), ResText(4));
        return;
    }
    done(platform::IDOK);
}

void CColumnOrderDialog::OnCancel()
{
    done(platform::IDCANCEL);
}

void CColumnOrderDialog::reject()
{
    OnCancel();
}

void CColumnOrderDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        OnOK();
        event->accept();
        return;
    }
    CGUI_BitmapDialog::keyPressEvent(event);
}
