// The Set Font dialog: face name and point size (8 to 12) of the program fonts, written to the
// settings on OK.
#pragma once

#include "app/reader/cgui_bitmapdialog.h"

#include <QString>

class QComboBox;
class QLineEdit;

class CSetFontDialog : public CGUI_BitmapDialog {
    Q_OBJECT

public:
    explicit CSetFontDialog(QWidget* parent = nullptr);
    ~CSetFontDialog() override = default;

    // TRUE when an installed font has that face (case is ignored); FALSE for an empty face.
    static BOOL FontExists(const QString& face);
    // Called by FontExists for each installed family of the face: notes the find in s_bFontFound
    // and returns 0, which ends the enumeration at the first font.
    static int FontFoundProc(const QString& family, void* param);
    // Shows the error of a face that is not installed; tests replace it.
    using ErrorRunner = void (*)(QWidget* parent, const QString& text, const QString& caption);
    static ErrorRunner SetErrorRunner(ErrorRunner runner);

    void OnInitDialog();
    void OnOK();
    void OnCancel();
    void OnChooseFont();
    void OnSizeChange();

    QString m_strFaceName;
    int m_nPointSize = 0;
    BOOL m_bUseSystemFont = 0;
    static BOOL s_bFontFound;

    CXPButton* m_btnOk = nullptr;
    CXPButton* m_btnCancel = nullptr;
    CXPButton* m_btnChoose = nullptr;
    QComboBox* m_cboSize = nullptr;
    QLineEdit* m_edtFace = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    bool m_bInitialised = false;
};
