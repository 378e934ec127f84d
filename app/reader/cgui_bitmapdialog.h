// The dialog and button classes the program's dialogs build on: a dialog with a bitmap drawn
// behind its controls, and a push button.
#pragma once

#include "platform/types.h"

#include <QDialog>
#include <QPixmap>
#include <QPushButton>

class CGUI_BitmapDialog : public QDialog {
    Q_OBJECT

public:
    CGUI_BitmapDialog(UINT templateId, QWidget* parent);
    ~CGUI_BitmapDialog() override = default;

    // Sets the background bitmap by resource name ("QVS_BROWSER_ZEM", "DLG_BACKGROUND"); FALSE
    // for a name the program does not draw.
    BOOL SetBitmap(const QString& name, int unused = 0);
    UINT TemplateId() const { return m_nTemplateId; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    UINT m_nTemplateId;
    QString m_strBitmap;
};

class CXPButton : public QPushButton {
    Q_OBJECT

public:
    explicit CXPButton(const QString& text = QString(), QWidget* parent = nullptr)
        : QPushButton(text, parent)
    {
    }
    ~CXPButton() override = default;
};
