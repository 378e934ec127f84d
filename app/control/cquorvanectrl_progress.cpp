// The control's progress: the watcher thread of a query or a tree expansion, and on the
// user-interface thread the wait cursor and the progress dialogs it asks for.
#include "app/control/cquorvanectrl.h"

#include "app/control/progress.h"
#include "app/control/progressdialogs.h"
#include "db/qvs_db.h"

#include <QApplication>
#include <QDialog>

#include <atomic>

namespace {

// The fetch loop's hook on the user-interface thread while a query of the control runs.
void fetchHook(void* user)
{
    static_cast<CQuorvaneCtrl*>(user)->PumpProgress();
}

// The stop flags are plain words of the control that the watcher thread reads too.
std::atomic_ref<int32_t> flagOf(const BOOL& flag)
{
    return std::atomic_ref<int32_t>(const_cast<BOOL&>(flag));
}

}  // namespace

QDialog* CQuorvaneCtrl::ProgressDialog() const
{
    return m_pProgressDialog.data();
}

void CQuorvaneCtrl::StartQueryProgress()
{
    StopProgress();
    m_pProgressWatch = new ProgressWatch;
    m_pProgressWatch->owner = this;
    m_pProgressWatch->stopQuery = &m_bStopQuery;
    m_pProgressThreads = new CSyncRendevouz;
    qv_SQLSetProgressHook(&fetchHook, this);
    m_pProgressThreads->AddThread(&QueryProgressThread, FALSE, m_pProgressWatch);
}

void CQuorvaneCtrl::StartExpandProgress()
{
    StopProgress();
    m_pProgressWatch = new ProgressWatch;
    m_pProgressWatch->owner = this;
    m_pProgressWatch->expand = true;
    m_pProgressWatch->stopQuery = &m_bStopQuery;
    m_pProgressThreads = new CSyncRendevouz;
    m_pProgressThreads->AddThread(&ExpandProgressThread, FALSE, m_pProgressWatch);
}

void CQuorvaneCtrl::StopProgress()
{
    if (!m_pProgressThreads)
        return;
    qv_SQLSetProgressHook(nullptr, nullptr);
    delete m_pProgressThreads;  // waits for the watcher
    m_pProgressThreads = nullptr;
    delete m_pProgressWatch;
    m_pProgressWatch = nullptr;
    if (m_bProgressCursor) {
        QApplication::restoreOverrideCursor();
        m_bProgressCursor = 0;
    }
    delete m_pProgressDialog.data();
    m_pProgressDialog = nullptr;
}

void CQuorvaneCtrl::PumpProgress()
{
    ProgressWatch* watch = m_pProgressWatch;
    if (!watch)
        return;
    const bool cursor = watch->waitCursor.load();
    if (cursor && !m_bProgressCursor) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_bProgressCursor = 1;
    } else if (!cursor && m_bProgressCursor) {
        QApplication::restoreOverrideCursor();
        m_bProgressCursor = 0;
    }
    if (watch->showDialog.load() && !m_pProgressDialog) {
        QDialog* dialog = watch->expand
                              ? static_cast<QDialog*>(new CStopExpandDialog(this, window()))
                              : static_cast<QDialog*>(new CQueryProgressDialog(this, window()));
        // The reader waits for the query; only the dialog takes input meanwhile.
        dialog->setWindowModality(Qt::ApplicationModal);
        dialog->show();
        m_pProgressDialog = dialog;
    }
    if (auto* query = qobject_cast<CQueryProgressDialog*>(m_pProgressDialog.data())) {
        const int32_t rows = watch->rowShown.load();
        if (rows > 0 && query->RowText() != QStringLiteral("Fetching row %1.").arg(rows))
            query->SetRowCount(rows);
    }
    QCoreApplication::processEvents();
}

void CQuorvaneCtrl::RequestQueryStop()
{
    flagOf(m_bStopQuery).store(1);
}

void CQuorvaneCtrl::RequestExpandStop()
{
    flagOf(m_bStopExpanding).store(1);
}

BOOL CQuorvaneCtrl::IsExpandStopRequested() const
{
    return flagOf(m_bStopExpanding).load();
}
