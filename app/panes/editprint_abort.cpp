// The abort dialog of a print job and the abort procedure that keeps the program responsive
// between pages: the dialog's Cancel button sets the abort flag, which ends the job.
#include "app/panes/editprint_abort.h"

#include "app/panes/editprint.h"

#include <QCoreApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr UINT WM_INITDIALOG = 0x0110;
constexpr int IDCANCEL = 2;

QPointer<QDialog> g_abortDialog;
bool g_abort = false;

// The dialog: a line of text and a Cancel button with id 2.
class CAbortDialog : public QDialog {
public:
    explicit CAbortDialog(QWidget* parent) : QDialog(parent)
    {
        setWindowTitle(QStringLiteral("Printing"));
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(QStringLiteral("Printing the document..."), this));
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
        platform::setWindowId(cancel, IDCANCEL);
        buttons->addWidget(cancel);
        layout->addLayout(buttons);
        connect(cancel, &QPushButton::clicked, this,
                [this] { AbortDlg(this, platform::WM_COMMAND, IDCANCEL, 0); });
    }

    void reject() override { AbortDlg(this, platform::WM_COMMAND, IDCANCEL, 0); }

protected:
    void showEvent(QShowEvent* e) override
    {
        QDialog::showEvent(e);
        if (!m_initialised) {
            m_initialised = true;
            AbortDlg(this, WM_INITDIALOG, 0, 0);
        }
    }

private:
    bool m_initialised = false;
};

}  // namespace

QWidget* RtfCreateAbortDialog(QWidget* owner)
{
    if (g_abortDialog)
        return nullptr;
    // Window-modal over the owner's window: the owner takes no input while the job runs, and the
    // dialog itself stays usable.
    g_abortDialog = new CAbortDialog(owner ? owner->window() : nullptr);
    g_abortDialog->setWindowModality(owner ? Qt::WindowModal : Qt::NonModal);
    return g_abortDialog;
}

void RtfDestroyAbortDialog()
{
    delete g_abortDialog.data();
    g_abortDialog = nullptr;
}

void RtfClearAbort()
{
    g_abort = false;
}

QWidget* RtfAbortDialog()
{
    return g_abortDialog;
}

BOOL RtfPrintAborted()
{
    return g_abort;
}

BOOL AbortProc(QPainter*, int)
{
    if (!g_abortDialog)
        return TRUE;
    if (!g_abort)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    return !g_abort;
}

platform::LRESULT AbortDlg(QWidget* dialog, UINT msg, platform::WPARAM, platform::LPARAM)
{
    switch (msg) {
    case WM_INITDIALOG:
        if (dialog) {
            for (QWidget* child : dialog->findChildren<QWidget*>()) {
                if (platform::windowId(child) == IDCANCEL) {
                    child->setFocus();
                    break;
                }
            }
        }
        return TRUE;
    case platform::WM_COMMAND:
        g_abort = true;
        return TRUE;
    default:
        return FALSE;
    }
}
