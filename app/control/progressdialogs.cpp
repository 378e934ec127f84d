// The two progress dialogs.
#include "app/control/progressdialogs.h"

#include "app/control/cquorvanectrl.h"
#include "app/control/screenplacement.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace {

// A progress dialog's frame: a title and a close button (which is Stop), nothing to minimise or
// maximise.
constexpr Qt::WindowFlags kProgressFlags = Qt::Dialog | Qt::CustomizeWindowHint |
                                           Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
constexpr int kDialogWidth = 195;   // 130 dialog units
constexpr int kDialogHeight = 81;   // 50 dialog units

// Wide enough for the whole title beside the window manager's icon and close button.
void sizeToTitle(QDialog* dialog)
{
    QFont font = dialog->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.25);
    const int title = QFontMetrics(font).horizontalAdvance(dialog->windowTitle());
    dialog->setFixedSize(std::max(kDialogWidth, title + 110), kDialogHeight);
}

}  // namespace

void ShowProgressDialog(QDialog* dialog)
{
    dialog->show();
    dialog->raise();
    // The window manager maps the window a moment later and a paint before that draws nothing:
    // the fetch would go on with a bare frame on the screen. Wait for it (briefly), then paint.
    QDeadlineTimer deadline(1000);
    while (dialog->isVisible() && dialog->windowHandle() && !dialog->windowHandle()->isExposed() &&
           !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Placed once framed, when the window manager's caption can be counted in.
    PlaceOnScreen(dialog);
    dialog->repaint();
}

CQueryProgressDialog::CQueryProgressDialog(CQuorvaneCtrl* owner, QWidget* parent)
    : QDialog(parent, kProgressFlags), m_pOwner(owner)
{
    setWindowTitle(QStringLiteral("Processing Query"));
    auto* layout = new QVBoxLayout(this);
    m_stRows = new QLabel(this);
    m_stRows->setObjectName(QStringLiteral("1109"));
    m_stRows->setAlignment(Qt::AlignCenter);
    m_btnStop = new QPushButton(QStringLiteral("Stop"), this);
    layout->addWidget(m_stRows);
    layout->addWidget(m_btnStop, 0, Qt::AlignCenter);
    connect(m_btnStop, &QPushButton::clicked, this, &CQueryProgressDialog::OnStop);
    sizeToTitle(this);
}

void CQueryProgressDialog::SetRowCount(long row)
{
    raise();
    show();
    m_stRows->setText(QStringLiteral("Fetching row %1.").arg(row));
    m_stRows->repaint();
}

QString CQueryProgressDialog::RowText() const
{
    return m_stRows->text();
}

void CQueryProgressDialog::OnStop()
{
    if (m_pOwner)
        m_pOwner->RequestQueryStop();
}

CStopExpandDialog::CStopExpandDialog(CQuorvaneCtrl* owner, QWidget* parent)
    : QDialog(parent, kProgressFlags), m_pOwner(owner)
{
    setWindowTitle(QStringLiteral("Stop Expanding Tree Nodes"));
    auto* layout = new QVBoxLayout(this);
    m_btnStop = new QPushButton(QStringLiteral("Stop"), this);
    layout->addWidget(m_btnStop, 0, Qt::AlignCenter);
    connect(m_btnStop, &QPushButton::clicked, this, &CStopExpandDialog::reject);
    sizeToTitle(this);
}

void CStopExpandDialog::reject()
{
    if (m_pOwner)
        m_pOwner->RequestExpandStop();
    QDialog::reject();
}
