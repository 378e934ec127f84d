// The control's progress: the watcher thread of a query or a tree expansion, and on the
// user-interface thread the wait cursor and the progress dialogs it asks for.
#include "app/control/cquorvanectrl.h"

#include "app/control/progress.h"
#include "app/control/progressdialogs.h"
#include "db/qvs_db.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QWindow>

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

// Input the reader gives with mouse, keys, touch or drag and drop.
bool isUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::InputMethod:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

// The progress hook processes events in the middle of a fetch or an expansion, whose snapshot,
// statement and tree items belong to the code that waits below it. A click or key that started
// another query or closed the view there would free them under it, so while progress runs only
// the progress dialog takes input; painting, timers and close requests go on (the main window
// defers its close until the query has stopped).
class ProgressInputGuard : public QObject {
public:
    explicit ProgressInputGuard(CQuorvaneCtrl* ctrl) : QObject(ctrl), m_pCtrl(ctrl) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!isUserInput(event->type()))
            return false;
        // A message box that the query's own code opens (an error of the fetch) is modal and
        // must be answerable as well.
        return !within(watched, m_pCtrl->ProgressDialog()) &&
               !within(watched, QApplication::activeModalWidget());
    }

    static bool within(QObject* watched, QWidget* window)
    {
        if (!window)
            return false;
        if (watched == window || watched == window->windowHandle())
            return true;
        auto* widget = qobject_cast<QWidget*>(watched);
        return widget && window->isAncestorOf(widget);
    }

private:
    CQuorvaneCtrl* m_pCtrl;
};

}  // namespace

void CQuorvaneCtrl::GuardInput(bool on)
{
    if (!m_pInputGuard)
        m_pInputGuard = new ProgressInputGuard(this);
    if (on)
        qApp->installEventFilter(m_pInputGuard);
    else
        qApp->removeEventFilter(m_pInputGuard);
}

BOOL CQuorvaneCtrl::DeferUntilProgressEnds(std::function<void()> next)
{
    if (!IsProgressRunning())
        return FALSE;
    m_fnAfterProgress = std::move(next);
    m_bWindDown = 1;
    // The fetch loop stops after its current row; an expansion after its current node.
    if (qv_SQLGetQueryStatus() == QUERYSTATUS_RUNNING)
        qv_SQLSetQueryStatus(QUERYSTATUS_STOP);
    RequestExpandStop();
    return TRUE;
}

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
    GuardInput(true);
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
    GuardInput(true);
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
    GuardInput(false);
    // A request that waited for the query runs once its caller has returned to the event loop.
    if (m_fnAfterProgress) {
        QTimer::singleShot(0, this, [this, next = std::move(m_fnAfterProgress)] {
            m_bWindDown = 0;
            next();
        });
        m_fnAfterProgress = nullptr;
    }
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
        // The input guard keeps the other windows from input; the dialog stays non-modal so
        // that a close request still reaches the main window, which stops the query first.
        m_pProgressDialog = dialog;
        ShowProgressDialog(dialog);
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
