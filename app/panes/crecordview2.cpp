// The record list's keyboard and its lines: owner keys are reported, never handled by the list;
// texts are asked of the owner whenever a line is drawn, so they follow the current row.
#include "app/panes/crecordview2.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QStandardItemModel>

namespace {

// Items hold no text of their own: the display text comes from the owner's source.
class RecordListModel : public QStandardItemModel {
public:
    using QStandardItemModel::QStandardItemModel;
    CRecordView2::TextSource source;

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::DisplayRole && index.isValid() && source)
            return source(index.row(), index.column() + 1);
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        return QStandardItemModel::data(index, role);
    }
};

}  // namespace

CRecordView2::CRecordView2(QWidget* parent) : CListViewEx(parent), m_model(new RecordListModel(this))
{
    setTabKeyNavigation(false);
    setModel(m_model);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setStretchLastSection(false);
}

int CRecordView2::OwnerKey(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 9;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    default: return 0;
    }
}

void CRecordView2::SetTextSource(TextSource source)
{
    static_cast<RecordListModel*>(m_model)->source = std::move(source);
    viewport()->update();
}

void CRecordView2::InsertColumn(const QString& header, int width)
{
    const int column = m_model->columnCount();
    m_model->insertColumns(column, 1);
    m_model->setHeaderData(column, Qt::Horizontal, header);
    setColumnWidth(column, width);
}

int CRecordView2::GetColumnCount() const
{
    return m_model->columnCount();
}

void CRecordView2::SetLineCount(int count)
{
    if (m_model->rowCount() > 0)
        m_model->removeRows(0, m_model->rowCount());
    if (count > 0)
        m_model->insertRows(0, count);
}

int CRecordView2::GetLineCount() const
{
    return m_model->rowCount();
}

QString CRecordView2::GetItemText(int line, int subItem) const
{
    const auto* model = static_cast<const RecordListModel*>(m_model);
    if (!model->source || line < 0 || line >= model->rowCount() || subItem < 1 || subItem > 2)
        return QString();
    return model->source(line, subItem);
}

// Tab would otherwise move the focus before keyPressEvent ever sees it.
bool CRecordView2::event(QEvent* event)
{
    if (event->type() == QEvent::KeyPress && OwnerKey(static_cast<QKeyEvent*>(event)->key()) != 0) {
        keyPressEvent(static_cast<QKeyEvent*>(event));
        return true;
    }
    return CListViewEx::event(event);
}

void CRecordView2::keyPressEvent(QKeyEvent* event)
{
    const int key = OwnerKey(event->key());
    if (key == 0) {
        CListViewEx::keyPressEvent(event);
        // The owner also hears Space, after the list's own handling, to keep the line in view.
        if (event->key() == Qt::Key_Space)
            emit keyDown(32, 0);
        return;
    }
    event->accept();
    emit keyDown(key, 0);
}

void CRecordView2::keyReleaseEvent(QKeyEvent* event)
{
    if (OwnerKey(event->key()) != 0) {
        event->accept();
        return;
    }
    CListViewEx::keyReleaseEvent(event);
}
