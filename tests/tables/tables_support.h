// Helpers of the table tests: a started database module and message boxes closed by the test.
#pragma once

#include "db/qvs_db.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <QTimer>

#include <functional>

namespace tablestest {

// The control's window destruction ends the ODBC environment; the next test needs it again.
inline void ensureOdbcStarted()
{
    if (!qv_SQLGetHENV()) {
        qv_SQLLibStop();
        qv_SQLLibStart();
    }
}

// Runs the action once the next modal widget is open.
inline void whenModal(std::function<void(QWidget*)> action)
{
    QTimer::singleShot(0, [action] {
        if (QWidget* modal = QApplication::activeModalWidget())
            action(modal);
        else
            whenModal(action);
    });
}

// Closes the next message box and keeps its text.
inline void closeNextMessage(QString* text)
{
    whenModal([text](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal))
            *text = box->text();
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->accept();
    });
}

}  // namespace tablestest
