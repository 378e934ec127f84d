// The progress dialogs of a long query ("Processing Query", with the rows fetched so far) and of
// the expansion of every tree node ("Stop Expanding Tree Nodes"). Their Stop buttons ask the
// control to stop.
#pragma once

#include <QDialog>

class CQuorvaneCtrl;
class QLabel;
class QPushButton;

// Shows a progress dialog and paints it fully before the caller's work goes on.
void ShowProgressDialog(QDialog* dialog);

class CQueryProgressDialog : public QDialog {
    Q_OBJECT

public:
    explicit CQueryProgressDialog(CQuorvaneCtrl* owner, QWidget* parent = nullptr);
    // Raises the dialog and shows "Fetching row %ld." with the count.
    void SetRowCount(long row);
    // Stop (also Enter and Esc): asks the owner to stop the query; the dialog stays open.
    void OnStop();
    QPushButton* StopButton() const { return m_btnStop; }
    QString RowText() const;

protected:
    void reject() override { OnStop(); }
    void accept() override { OnStop(); }

private:
    CQuorvaneCtrl* m_pOwner;
    QLabel* m_stRows;
    QPushButton* m_btnStop;
};

class CStopExpandDialog : public QDialog {
    Q_OBJECT

public:
    explicit CStopExpandDialog(CQuorvaneCtrl* owner, QWidget* parent = nullptr);
    QPushButton* StopButton() const { return m_btnStop; }

protected:
    // Stop asks the owner to stop expanding and closes the dialog.
    void reject() override;
    void accept() override { reject(); }

private:
    CQuorvaneCtrl* m_pOwner;
    QPushButton* m_btnStop;
};
