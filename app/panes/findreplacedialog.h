// The modeless Find and Replace dialogs. They keep no search logic: each button fills the
// state's record and sends the "commdlg_FindReplace" message to the owner, which runs the search.
#pragma once

#include "app/panes/findreplace.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class FindReplaceDialog : public QDialog {
public:
    // The Find dialog (replace false) or the Replace dialog over the state's texts and flags,
    // owned by owner. Deletes itself when closed.
    FindReplaceDialog(FindReplaceState* state, QWidget* owner, bool replace);

    // Test and key access to the dialog's parts.
    QLineEdit* findEdit() const { return m_find; }
    QLineEdit* replaceEdit() const { return m_replace; }
    QCheckBox* wholeWordBox() const { return m_wholeWord; }
    QCheckBox* matchCaseBox() const { return m_matchCase; }
    QRadioButton* upButton() const { return m_up; }
    QPushButton* findNextButton() const { return m_findNext; }
    QPushButton* replaceButton() const { return m_replaceOne; }
    QPushButton* replaceAllButton() const { return m_replaceAll; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    void send(DWORD operation);
    void updateButtons();

    FindReplaceState* m_state;
    bool m_isReplace;
    bool m_terminated = false;
    QLineEdit* m_find = nullptr;
    QLineEdit* m_replace = nullptr;
    QCheckBox* m_wholeWord = nullptr;
    QCheckBox* m_matchCase = nullptr;
    QRadioButton* m_up = nullptr;
    QRadioButton* m_down = nullptr;
    QPushButton* m_findNext = nullptr;
    QPushButton* m_replaceOne = nullptr;
    QPushButton* m_replaceAll = nullptr;
};
