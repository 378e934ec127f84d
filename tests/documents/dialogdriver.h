// Answers the modal dialogs that a command under test opens: the next file dialog gets a path and
// is accepted; the next message box is read and closed.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QString>
#include <QTimer>

#include <memory>

namespace dialogdriver {

// The text of the last message box closed by closeNextMessageBox.
inline QString& lastMessageBoxText()
{
    static QString text;
    return text;
}

// Polls until a modal dialog of type T is shown (at most about 30 s) and answer, run on it, returns
// true.
template <typename T, typename F>
void whenModal(F answer)
{
    auto tries = std::make_shared<int>(0);
    auto* timer = new QTimer(qApp);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, tries, answer] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (dialog && answer(dialog)) {
            timer->deleteLater();
            timer->stop();
        } else if (++*tries > 3000) {
            // Never leave a test waiting on a dialog nobody answers.
            if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                modal->reject();
            timer->deleteLater();
            timer->stop();
        }
    });
    timer->start();
}

// The next file dialog chooses path: it is typed into the dialog's file name box, as a person
// would, once the dialog is shown. (Showing the dialog gives that box the focus, and a box with
// the focus no longer takes a name from QFileDialog::selectFile: answering before or after the
// dialog's window became active gave different results.)
inline void answerFileDialog(const QString& path)
{
    whenModal<QFileDialog>([path](QFileDialog* dialog) {
        if (!dialog->isVisible())
            return false;
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!name)
            return false;
        if (name->text() != path)
            name->setText(path);
        if (dialog->selectedFiles().value(0) != path)
            return false;
        static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
        return true;
    });
}

// The next message box is closed; its text is kept for lastMessageBoxText.
inline void closeNextMessageBox()
{
    lastMessageBoxText().clear();
    whenModal<QMessageBox>([](QMessageBox* box) {
        lastMessageBoxText() = box->text();
        box->done(0);
        return true;
    });
}

}  // namespace dialogdriver
