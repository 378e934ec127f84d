// The Find and Replace dialogs, laid out as the system's: the texts, whole word and match case,
// the direction (Find only), and the buttons that report to the owner.
#include "app/panes/findreplacedialog.h"

#include "app/control/screenplacement.h"
#include "platform/u16.h"
#include "platform/winmsg.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// The dialog is built over the state's saved texts and flags, so a reopened dialog shows the last
// search. WA_DeleteOnClose makes closing it also destroy it.
FindReplaceDialog::FindReplaceDialog(FindReplaceState* state, QWidget* owner, bool replace)
    : QDialog(owner), m_state(state), m_isReplace(replace)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setWindowTitle(replace ? QStringLiteral("Replace") : QStringLiteral("Find"));

    auto* grid = new QGridLayout;
    m_find = new QLineEdit(QString::fromUtf16(state->szFind), this);
    // This leaves one of the state's FINDREPLACE_TEXT_CHARS characters for the terminator, so
    // send() can copy the whole field into the buffer.
    m_find->setMaxLength(FINDREPLACE_TEXT_CHARS - 1);
    auto* findLabel = new QLabel(QStringLiteral("Fi&nd what:"), this);
    findLabel->setBuddy(m_find);
    grid->addWidget(findLabel, 0, 0);
    grid->addWidget(m_find, 0, 1);
    if (replace) {
        m_replace = new QLineEdit(QString::fromUtf16(state->szReplace), this);
        m_replace->setMaxLength(FINDREPLACE_TEXT_CHARS - 1);
        auto* replaceLabel = new QLabel(QStringLiteral("Re&place with:"), this);
        replaceLabel->setBuddy(m_replace);
        grid->addWidget(replaceLabel, 1, 0);
        grid->addWidget(m_replace, 1, 1);
    }
    const DWORD flags = state->fr.Flags;
    m_wholeWord = new QCheckBox(QStringLiteral("Match &whole word only"), this);
    m_wholeWord->setChecked(flags & FR_WHOLEWORD);
    m_matchCase = new QCheckBox(QStringLiteral("Match &case"), this);
    m_matchCase->setChecked(flags & FR_MATCHCASE);
    auto* options = new QVBoxLayout;
    options->addWidget(m_wholeWord);
    options->addWidget(m_matchCase);
    auto* lower = new QHBoxLayout;
    lower->addLayout(options);
    m_up = new QRadioButton(QStringLiteral("&Up"), this);
    m_down = new QRadioButton(QStringLiteral("&Down"), this);
    (flags & FR_DOWN ? m_down : m_up)->setChecked(true);
    if (!replace) {
        auto* direction = new QGroupBox(QStringLiteral("Direction"), this);
        auto* d = new QHBoxLayout(direction);
        d->addWidget(m_up);
        d->addWidget(m_down);
        lower->addWidget(direction);
    } else {
        m_up->hide();
        m_down->hide();
    }
    auto* left = new QVBoxLayout;
    left->addLayout(grid);
    left->addLayout(lower);

    auto* buttons = new QVBoxLayout;
    m_findNext = new QPushButton(QStringLiteral("&Find Next"), this);
    m_findNext->setDefault(true);
    buttons->addWidget(m_findNext);
    if (replace) {
        m_replaceOne = new QPushButton(QStringLiteral("&Replace"), this);
        m_replaceAll = new QPushButton(QStringLiteral("Replace &All"), this);
        buttons->addWidget(m_replaceOne);
        buttons->addWidget(m_replaceAll);
        connect(m_replaceOne, &QPushButton::clicked, this, [this] { send(FR_REPLACE); });
        connect(m_replaceAll, &QPushButton::clicked, this, [this] { send(FR_REPLACEALL); });
    }
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    buttons->addWidget(cancel);
    buttons->addStretch();
    connect(m_findNext, &QPushButton::clicked, this, [this] { send(FR_FINDNEXT); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::close);
    // Typing keeps the buttons in step with the find text: an empty text disables them, just as
    // FindReplaceRun ignores an empty find.
    connect(m_find, &QLineEdit::textChanged, this, [this] { updateButtons(); });

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(buttons);
    updateButtons();
}

void FindReplaceDialog::updateButtons()
{
    // In the Find dialog m_replaceOne is null, so only Find Next is switched.
    const bool any = !m_find->text().isEmpty();
    m_findNext->setEnabled(any);
    if (m_replaceOne) {
        m_replaceOne->setEnabled(any);
        m_replaceAll->setEnabled(any);
    }
}

void FindReplaceDialog::send(DWORD operation)
{
    FINDREPLACE& fr = m_state->fr;
    // The fields are copied into the state's buffers first, because the record's text pointers
    // point at those buffers and the owner reads the texts from there.
    platform::u16lcpy(m_state->szFind, reinterpret_cast<const char16_t*>(m_find->text().utf16()),
                      FINDREPLACE_TEXT_CHARS);
    if (m_replace)
        platform::u16lcpy(m_state->szReplace,
                          reinterpret_cast<const char16_t*>(m_replace->text().utf16()),
                          FINDREPLACE_TEXT_CHARS);
    // The operation and option bits are cleared and rebuilt from the controls, while any other
    // bits are kept. Example: a Find Next with Down and Match case checked sends FR_FINDNEXT |
    // FR_DOWN | FR_MATCHCASE.
    DWORD flags = fr.Flags & ~(FR_FINDNEXT | FR_REPLACE | FR_REPLACEALL | FR_DIALOGTERM |
                               FR_DOWN | FR_MATCHCASE | FR_WHOLEWORD);
    if (m_isReplace || m_down->isChecked())
        flags |= FR_DOWN;
    if (m_matchCase->isChecked())
        flags |= FR_MATCHCASE;
    if (m_wholeWord->isChecked())
        flags |= FR_WHOLEWORD;
    fr.Flags = flags | operation;
    platform::sendMessage(fr.hwndOwner, RegisterFindReplaceMessage(), 0,
                          reinterpret_cast<platform::LPARAM>(&fr));
}

// Escape calls reject(). Sending it through close() makes closeEvent run, so the owner is always
// told FR_DIALOGTERM.
void FindReplaceDialog::reject()
{
    close();
}

void FindReplaceDialog::showEvent(QShowEvent* event)
{
    // The dialog is placed before the base class shows it, so it first appears at its final
    // position.
    PlaceOnScreen(this);
    QDialog::showEvent(event);
}

void FindReplaceDialog::closeEvent(QCloseEvent* event)
{
    // The flag keeps a second close from sending FR_DIALOGTERM to the owner again.
    if (!m_terminated) {
        m_terminated = true;
        send(FR_DIALOGTERM);
    }
    QDialog::closeEvent(event);
}
