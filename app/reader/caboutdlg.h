// The About box.
#pragma once

#include "app/reader/cgui_bitmapdialog.h"

class CAboutDlg : public CGUI_BitmapDialog {
    Q_OBJECT

public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};
