#include "app/reader/caboutdlg.h"

#include "app/control/dialogunits.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

CAboutDlg::CAboutDlg(QWidget* parent) : CGUI_BitmapDialog(100, parent)
{
    setWindowTitle(QStringLiteral("About Versehall"));
    auto* layout = new QVBoxLayout(this);
    auto* name = new QLabel(QStringLiteral("Versehall"), this);
    QFont big = name->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    name->setFont(big);
    layout->addWidget(name, 0, Qt::AlignHCenter);
    layout->addWidget(new QLabel(QStringLiteral("Version 1.0 Unicode Build"), this), 0,
                      Qt::AlignHCenter);
    auto* rights = new QLabel(
        QStringLiteral("Copyright \u00A9 the Versehall developers. All rights reserved."), this);
    rights->setWordWrap(true);
    rights->setAlignment(Qt::AlignHCenter);
    layout->addWidget(rights);
    layout->addStretch();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    // The box's template size in dialog units, grown to what its texts need at the font shown.
    setFixedSize(DialogUnitsToPixels(QRect(0, 0, 203, 185), font()).size().expandedTo(sizeHint()));
    SetBitmap(QStringLiteral("QVS_BROWSER_ZEM"));
}
