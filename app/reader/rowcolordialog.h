// CRowColorDialog: chooses the row colour and the row style (one or two colours) of the
// exported search hits.
#pragma once

#include "platform/types.h"

#include <QDialog>

class QPushButton;
class QRadioButton;

class CRowColorDialog : public QDialog {
    Q_OBJECT

public:
    explicit CRowColorDialog(QWidget* parent = nullptr);
    ~CRowColorDialog() override;

    // Marks the radios of m_nRowColor (Blue outside 1230 to 1235) and m_bTwoColors.
    BOOL OnInitDialog();
    // Closes with Accepted only when the OK button or no window has the focus.
    void OnOK();
    void OnBlue();
    void OnGreen();
    void OnGray();
    void OnOrange();
    void OnPink();
    void OnPurple();
    void OnOneColor();
    void OnTwoColors();

    int m_nRowColor = 1230;
    BOOL m_bTwoColors = 0;

    QRadioButton* Radio(int id) const;
    QPushButton* OkButton() const { return m_btnOK; }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void SelectColor(int id);
    QRadioButton* m_radios[8] = {};
    QPushButton* m_btnOK = nullptr;
    bool m_bInitialised = false;
};
