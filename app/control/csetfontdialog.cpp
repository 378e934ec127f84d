/*
 * Edits the program font's face name and point size. The first show loads the saved settings into
 * the face edit and the 8-to-12 size box. OK checks the typed face against the installed families
 * and, if it is found, writes the face, the size and the use-system-font flag to the settings;
 * Cancel clears both values. Choose Font passes the current values to the application's font
 * picker and copies its answer back. FontExists and FontFoundProc share the static s_bFontFound,
 * and SetErrorRunner lets tests replace the error message box.
 */
#include "app/control/csetfontdialog.h"

#include "app/reader/cqvsbrowserapp.h"
#include "app/reader/programfonts.h"
#include "common/qvs_common.h"
#include "platform/qtstring.h"

#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>

// FontExists resets this before each search and FontFoundProc sets it, so it holds only the latest
// search's result.
BOOL CSetFontDialog::s_bFontFound = 0;

namespace {

void ShowFontError(QWidget* parent, const QString& text, const QString& caption)
{
    QMessageBox::critical(parent, caption, text);
}

CSetFontDialog::ErrorRunner g_errorRunner = ShowFontError;

// MatchFixedString matches the whole text, ignoring case; a size with no entry leaves the current
// choice unchanged.
void SelectSize(QComboBox* box, int points)
{
    const int index = box->findText(QString::number(points), Qt::MatchFixedString);
    if (index >= 0)
        box->setCurrentIndex(index);
}

}  // namespace

CSetFontDialog::ErrorRunner CSetFontDialog::SetErrorRunner(ErrorRunner runner)
{
    ErrorRunner old = g_errorRunner;
    // A null runner restores the message box; the old runner is returned so a test can put it
    // back.
    g_errorRunner = runner ? runner : ShowFontError;
    return old;
}

CSetFontDialog::CSetFontDialog(QWidget* parent) : CGUI_BitmapDialog(331, parent)
{
    setWindowTitle(QStringLiteral("Set Font"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Font Name"), this), 0, 0);
    m_edtFace = new QLineEdit(this);
    grid->addWidget(m_edtFace, 0, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Font Size"), this), 1, 0);
    m_cboSize = new QComboBox(this);
    grid->addWidget(m_cboSize, 1, 1);
    m_btnChoose = new CXPButton(QStringLiteral("Choose Font..."), this);
    m_btnOk = new CXPButton(QStringLiteral("OK"), this);
    m_btnCancel = new CXPButton(QStringLiteral("Cancel"), this);
    m_btnOk->setDefault(true);
    grid->setRowMinimumHeight(2, 16);
    grid->addWidget(m_btnChoose, 3, 0);
    grid->addWidget(m_btnOk, 3, 2);
    grid->addWidget(m_btnCancel, 3, 3);
    connect(m_btnOk, &QPushButton::clicked, this, &CSetFontDialog::OnOK);
    connect(m_btnCancel, &QPushButton::clicked, this, &CSetFontDialog::OnCancel);
    connect(m_btnChoose, &QPushButton::clicked, this, &CSetFontDialog::OnChooseFont);
    connect(m_cboSize, &QComboBox::currentIndexChanged, this, &CSetFontDialog::OnSizeChange);
}

void CSetFontDialog::showEvent(QShowEvent* event)
{
    // m_bInitialised is never reset, so the settings are read only on the first show of each
    // dialog object.
    if (!m_bInitialised)
        OnInitDialog();
    CGUI_BitmapDialog::showEvent(event);
}

void CSetFontDialog::reject()
{
    OnCancel();
}

void CSetFontDialog::OnInitDialog()
{
    m_bInitialised = true;
    SetBitmap(QStringLiteral("DLG_BACKGROUND"));
    char16_t buffer[QV_SETTING_TEXT_SIZE] = {};
    qv_GetFontName(buffer);
    int32_t size = 0;
    qv_GetFontSize(&size);
    int32_t useSystem = 0;
    qv_GetUseSystemFont(&useSystem);

    m_strFaceName = platform::toQString(buffer).trimmed();
    if (m_strFaceName.isEmpty())
        m_strFaceName = theApp.m_strFontFace;
    // A saved face that is not installed (the program's own default on a fresh desktop) is shown
    // as the face drawn in its place, so OK accepts what the dialog shows.
    if (!m_strFaceName.isEmpty() && !FontExists(m_strFaceName))
        m_strFaceName = InstalledFace(m_strFaceName);
    m_edtFace->setText(m_strFaceName);
    // A size outside the box's range falls back to 12: a saved 14 shows as 12, while a saved 10
    // stays 10.
    m_nPointSize = (size < 8 || size > 12) ? 12 : size;
    m_bUseSystemFont = FALSE;

    // Without the blocker, the first addItem would select "8" and run OnSizeChange before
    // SelectSize reads m_nPointSize, so a saved 11 would show as 8.
    const QSignalBlocker block(m_cboSize);
    m_cboSize->clear();
    for (int points = 8; points <= 12; ++points)
        m_cboSize->addItem(QString::number(points));
    SelectSize(m_cboSize, m_nPointSize);
}

void CSetFontDialog::OnOK()
{
    // If Choose Font or Cancel has the focus, that button's action runs instead. If the face edit
    // or size box has it, the call just ends, so only focus on OK, or no focus, reaches the check.
    QWidget* focus = QApplication::focusWidget();
    if (focus && focus != m_btnOk) {
        if (focus == m_btnCancel)
            OnCancel();
        else if (focus == m_btnChoose)
            OnChooseFont();
        return;
    }
    const QString text = m_edtFace->text().trimmed();
    // An empty face fails this check too; after the error the dialog stays open and nothing is
    // written.
    if (!FontExists(text)) {
        g_errorRunner(this, QStringLiteral("The font \"") + text + QStringLiteral("\" does not exist."),
                      QStringLiteral("Font Selection Error"));
        return;
    }
    m_strFaceName = text;
    qv_SetFontName(platform::u16ptr(m_strFaceName));
    qv_SetFontSize(m_nPointSize);
    qv_SetUseSystemFont(m_bUseSystemFont);
    done(QDialog::Accepted);
}

void CSetFontDialog::OnCancel()
{
    // An empty face and size 0 let the caller tell a cancel apart from an OK.
    m_strFaceName.clear();
    m_nPointSize = 0;
    done(QDialog::Rejected);
}

void CSetFontDialog::OnChooseFont()
{
    QString face = m_strFaceName;
    // The picker works on a copy, and a result of 0 or less counts as a cancel that changes
    // nothing.
    const int points = theApp.PickFont(m_nPointSize, face, this);
    if (points <= 0)
        return;
    // A size outside 8 to 12 still takes the face but keeps the current size: picking 14 points
    // with 10 selected keeps 10.
    if (points >= 8 && points <= 12) {
        m_nPointSize = points;
        const QSignalBlocker block(m_cboSize);
        SelectSize(m_cboSize, points);
    }
    m_strFaceName = face;
    m_edtFace->setText(face);
}

void CSetFontDialog::OnSizeChange()
{
    // During clear() the index is -1 and the text is empty, so toInt would otherwise set the size
    // to 0.
    if (m_cboSize->currentIndex() >= 0)
        m_nPointSize = m_cboSize->currentText().toInt();
}

BOOL CSetFontDialog::FontExists(const QString& face)
{
    s_bFontFound = FALSE;
    if (face.isEmpty())
        return s_bFontFound;
    for (const QString& family : QFontDatabase::families()) {
        // Only the first match ignoring case is passed on, so "arial" finds "Arial"; the 0 that
        // FontFoundProc returns ends the loop.
        if (family.compare(face, Qt::CaseInsensitive) == 0 && FontFoundProc(family, nullptr) == 0)
            break;
    }
    return s_bFontFound;
}

int CSetFontDialog::FontFoundProc(const QString& family, void*)
{
    // An empty family name does not count as found.
    if (!family.isEmpty())
        s_bFontFound = TRUE;
    return 0;
}
