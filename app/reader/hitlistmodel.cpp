// The hit list's model and its drawing.
#include "app/reader/hitlistmodel.h"

#include "app/reader/hitlistmask.h"
#include "platform/qtstring.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

namespace {

constexpr uint32_t kRowBits = 0x7FFFFFFFu;
const QColor kTermColor(0xFF, 0x00, 0x00);
const QColor kTextColor(0x00, 0x00, 0x00);

}  // namespace

// Replaces the whole column layout in one model reset, so views ask again for the column count and
// titles. The two lists may differ in length: columnCount follows snapshotColumns, while
// headerData shows no title past the end of titles.
void CHitListModel::SetColumns(const std::vector<int>& snapshotColumns, const QStringList& titles)
{
    beginResetModel();
    m_columns = snapshotColumns;
    m_titles = titles;
    endResetModel();
}

// Row i of the list gets item data i + 1 with the check bit clear. For example, rowCount 3 gives
// 1, 2, 3, and a negative count gives an empty list. The snapshot pointer is only kept, not owned.
void CHitListModel::SetRows(SnapShot* snapshot, int rowCount)
{
    beginResetModel();
    m_pSnapShot = snapshot;
    m_items.resize(size_t(std::max(rowCount, 0)));
    for (size_t i = 0; i < m_items.size(); ++i)
        m_items[i] = uint32_t(i + 1);
    endResetModel();
}

// With the snapshot gone, data() returns nothing even before a view asks again.
void CHitListModel::Clear()
{
    beginResetModel();
    m_pSnapShot = nullptr;
    m_items.clear();
    endResetModel();
}

// The 0 returned outside the list masks to row 0, which data() rejects, so a stale index shows no
// text.
uint32_t CHitListModel::ItemData(int listRow) const
{
    if (listRow < 0 || size_t(listRow) >= m_items.size())
        return 0;
    return m_items[size_t(listRow)];
}

// Out-of-range rows are ignored. The value is stored as given, check bit included.
void CHitListModel::SetItemData(int listRow, uint32_t data)
{
    if (listRow < 0 || size_t(listRow) >= m_items.size())
        return;
    m_items[size_t(listRow)] = data;
}

// The 0 for an unknown column is below the snapshot's first column, 1, so data() gives no text for
// it.
int CHitListModel::SnapshotColumn(int listColumn) const
{
    if (listColumn < 0 || size_t(listColumn) >= m_columns.size())
        return 0;
    return m_columns[size_t(listColumn)];
}

// A flat table: only the invisible root has rows.
int CHitListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

int CHitListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant CHitListModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !m_pSnapShot || !index.isValid())
        return QVariant();
    // Strips the check mark. For example, item data 0x80000005 reads snapshot row 5.
    const int row = int(ItemData(index.row()) & kRowBits);
    const int column = SnapshotColumn(index.column());
    // Snapshot rows and columns count from 1, so 0 from either lookup means there is no cell.
    if (row < 1 || column < 1)
        return QVariant();
    const char16_t* text = qv_SnapShotGetItem(m_pSnapShot, row, column);
    if (!text)
        return QVariant();
    return platform::toQString(text);
}

// Only horizontal display titles are given; the list has no row headers.
QVariant CHitListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= m_titles.size())
        return QVariant();
    return m_titles.at(section);
}

// ---- Drawing ---------------------------------------------------------------------------------

void CHitListDelegate::SetTerms(const searchstatement::Terms& terms, bool ignoreCase)
{
    // The same flag also picks whole-word wrapping, because DrawHitCell passes it to LayoutVerse
    // as wholeWords.
    m_terms = terms;
    m_bIgnoreCase = ignoreCase;
}

void CHitListDelegate::SetColors(const QColor& pane, const QColor& selection)
{
    m_crPane = pane;
    m_crSelection = selection;
}

QSize CHitListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Every row gets the one height set through SetRowHeight; only the width comes from the base
    // class.
    size.setHeight(m_nRowHeight);
    return size;
}

void CHitListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const
{
    const auto* model = qobject_cast<const CHitListModel*>(index.model());
    if (!model || !model->Snapshot())
        return;
    painter->save();
    const bool selected = option.state & QStyle::State_Selected;
    // The background is filled before the text, so the text is drawn on the pane or selection
    // colour.
    painter->fillRect(option.rect, selected ? m_crSelection : m_crPane);
    // The check zone at the start of the row stays free of text.
    QRect cell = option.rect;
    if (index.column() == 0)
        cell.setLeft(std::min(cell.left() + 16, cell.right()));
    const int column = model->SnapshotColumn(index.column());
    const char16_t* name = qv_SnapShotGetColName(model->Snapshot(), column);
    // Only the snapshot column named TextData takes the marked two-line layout; every other column
    // is wrapped as plain text.
    const bool verse = name && platform::toQString(name) == QLatin1String("TextData");
    painter->setFont(option.font);
    DrawHitCell(painter, cell, index.data(Qt::DisplayRole).toString(), verse, kTextColor);
    painter->restore();
    // Drawn after restore, so the white frame is not clipped to the text box. It is inset from the
    // row's full rect.
    if (option.state & QStyle::State_HasFocus) {
        painter->save();
        painter->setPen(Qt::white);
        painter->drawRect(option.rect.adjusted(2, 1, -1, -1));
        painter->restore();
    }
}

void CHitListDelegate::DrawHitCell(QPainter* painter, const QRect& cell, const QString& text,
                                   bool verse, const QColor& textColour) const
{
    if (text.isEmpty())
        return;
    // If the cell is narrower than 7 pixels, the box's left edge moves to the cell's right edge,
    // leaving a box of zero width.
    const QRect box = cell.adjusted(std::min(7, cell.width()), 0, 0, 0);
    painter->save();
    painter->setClipRect(box);
    painter->setPen(textColour);
    if (!verse) {
        painter->drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
        painter->restore();
        return;
    }
    const QFontMetrics metrics(painter->font());
    const int lineHeight = metrics.height();
    // The mask and layout are worked out again on every paint, from the current terms.
    const std::vector<bool> mask = hitlist::TermMask(text, m_terms, m_bIgnoreCase);
    const auto placed = hitlist::LayoutVerse(
        text, mask, box.width(), m_bIgnoreCase,
        [&metrics](const QString& piece) { return metrics.horizontalAdvance(piece); });
    for (const hitlist::PlacedCharacter& ch : placed) {
        painter->setPen(ch.marked ? kTermColor : textColour);
        const QString piece = text.mid(ch.start, ch.length);
        const QRect rect(box.left() + ch.x, box.top() + (ch.line - 1) * lineHeight,
                         metrics.horizontalAdvance(piece), lineHeight);
        painter->drawText(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, piece);
    }
    painter->restore();
}

CHitListKeys::CHitListKeys(QAbstractItemView* list) : QObject(list), m_pList(list)
{
    // The list, as QObject parent, owns this filter; it works only while installed on the list.
    list->installEventFilter(this);
}

bool CHitListKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pList && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space && m_pList->selectionModel()) {
        const QModelIndexList selected = m_pList->selectionModel()->selectedIndexes();
        if (!selected.isEmpty()) {
            // Only the rows scroll, as in a report list; the columns stay where they are.
            QScrollBar* across = m_pList->horizontalScrollBar();
            const int left = across->value();
            // Scrolls to the first selected index only. For a whole-row selection, any cell of
            // that row brings the row into view.
            m_pList->scrollTo(selected.constFirst(), QAbstractItemView::EnsureVisible);
            // Putting the old horizontal value back undoes any sideways jump that scrollTo made to
            // reach the cell.
            across->setValue(left);
        }
    }
    // The base filter returns false, so Space still reaches the list as usual.
    return QObject::eventFilter(watched, event);
}

int HitRowHeight(const QFont* font)
{
    // Without a font, the row height is the lower bound, 36.
    if (!font)
        return 36;
    const QFontMetrics metrics(*font);
    // Clamped to 36 to 40. A sample 15 pixels high gives 30, raised to 36; 19 gives 38; 25 gives
    // 50, cut to 40.
    const int height =
        std::min(2 * metrics.boundingRect(QRect(0, 0, 1000, 1000), 0, QStringLiteral("神造")).height(),
                 40);
    return std::max(height, 36);
}
