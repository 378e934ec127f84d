// The two progress dialogs.
#include "app/control/progressdialogs.h"

#include "app/control/cquorvanectrl.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CQueryProgressDialog::CQueryProgressDialog(CQuorvaneCtrl* owner, QWidget* parent)
    : QDialog(parent, Qt::Tool), m_pOwner(owner)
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
    resize(195, 81);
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
    : QDialog(parent, Qt::Tool), m_pOwner(owner)
{
    setWindowTitle(QStringLiteral("Stop Expanding Tree Nodes"));
    auto* layout = new QVBoxLayout(this);
    m_btnStop = new QPushButton(QStringLiteral("Stop"), this);
    layout->addWidget(m_btnStop, 0, Qt::AlignCenter);
    connect(m_btnStop, &QPushButton::clicked, this, &CStopExpandDialog::reject);
    resize(195, 81);
}

void CStopExpandDialog::reject()
{
    if (m_pOwner)
        m_pOwner->RequestExpandStop();
    QDialog::reject();
}
