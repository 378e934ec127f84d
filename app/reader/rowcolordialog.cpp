// The row colour dialog of the hit export.
#include "app/reader/rowcolordialog.h"

#include "app/control/screenplacement.h"
#include "app/reader/cqvsbrowserapp.h"
#include "app/reader/hitexport.h"

#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace hitexport;

// Radio indexes m_radios by id - IDC_ROW_BLUE, so kNames, kHandlers and the IDC_ROW_ ids must all
// run in the same order: six colours, then One Color, then Two Colors.
CRowColorDialog::CRowColorDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Choose Table Row Color and Style"));
    static const char* const kNames[8] = {"Blue", "Green",  "Gray",      "Orange",
                                          "Pink", "Purple", "One Color", "Two Colors"};
    auto* layout = new QVBoxLayout(this);
    auto* colorBox = new QGroupBox(QStringLiteral("Row Color"), this);
    auto* colorGrid = new QGridLayout(colorBox);
    auto* styleBox = new QGroupBox(QStringLiteral("Row Style"), this);
    auto* styleRow = new QHBoxLayout(styleBox);
    for (int i = 0; i < 8; ++i) {
        // The first six radios go into the colour box and the last two into the style box.
        m_radios[i] = new QRadioButton(QString::fromLatin1(kNames[i]), i < 6 ? colorBox : styleBox);
        // Each handler marks its radio itself; the group's own exclusivity is not relied on.
        m_radios[i]->setAutoExclusive(false);
        // The colour grid fills column by column, in three rows of two columns. Pink (i = 4) lands
        // at row 4 % 3 = 1, column 4 / 3 = 1.
        if (i < 6)
            colorGrid->addWidget(m_radios[i], i % 3, i / 3);
        else
            styleRow->addWidget(m_radios[i]);
    }
    using Handler = void (CRowColorDialog::*)();
    static const Handler kHandlers[8] = {
        &CRowColorDialog::OnBlue,   &CRowColorDialog::OnGreen,   &CRowColorDialog::OnGray,
        &CRowColorDialog::OnOrange, &CRowColorDialog::OnPink,    &CRowColorDialog::OnPurple,
        &CRowColorDialog::OnOneColor, &CRowColorDialog::OnTwoColors};
    // Each radio's clicked signal calls the handler at the same index, which sets the field and
    // the check marks.
    for (int i = 0; i < 8; ++i)
        connect(m_radios[i], &QRadioButton::clicked, this, kHandlers[i]);
    m_btnOK = new QPushButton(QStringLiteral("OK"), this);
    // Makes OK the default button, the one shown as default.
    m_btnOK->setDefault(true);
    connect(m_btnOK, &QPushButton::clicked, this, &CRowColorDialog::OnOK);
    layout->addWidget(colorBox);
    layout->addWidget(styleBox);
    layout->addWidget(m_btnOK, 0, Qt::AlignRight);
}

// The radios, boxes and button are children of the dialog, so Qt deletes them with it.
CRowColorDialog::~CRowColorDialog() = default;

// Null for any id outside the eight radios.
QRadioButton* CRowColorDialog::Radio(int id) const
{
    if (id < IDC_ROW_BLUE || id > IDC_ROW_TWO_COLORS)
        return nullptr;
    return m_radios[id - IDC_ROW_BLUE];
}

void CRowColorDialog::showEvent(QShowEvent* event)
{
    // The fields are read only on the first show. A caller can set m_nRowColor and m_bTwoColors
    // between construction and the first show, and later shows keep what the user chose.
    if (!m_bInitialised) {
        m_bInitialised = true;
        OnInitDialog();
    }
    // Placed again on every show, after the fields are applied.
    PlaceOnScreen(this);
    QDialog::showEvent(event);
}

void CRowColorDialog::keyPressEvent(QKeyEvent* event)
{
    // Return and Enter go through OnOK instead of QDialog's default-button handling, so its focus
    // rule applies.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        OnOK();
        return;
    }
    QDialog::keyPressEvent(event);
}

BOOL CRowColorDialog::OnInitDialog()
{
    // The OK button takes the 11-point program font only when the main font has been built.
    if (theApp.m_hMainFont && theApp.m_font11pt)
        m_btnOK->setFont(*theApp.m_font11pt);
    if (m_bTwoColors)
        OnTwoColors();
    else
        OnOneColor();
    // A colour outside Blue to Purple falls back to Blue, and SelectColor also writes Blue back
    // into m_nRowColor.
    SelectColor(m_nRowColor >= IDC_ROW_BLUE && m_nRowColor <= IDC_ROW_PURPLE ? m_nRowColor
                                                                              : IDC_ROW_BLUE);
    return TRUE;
}

void CRowColorDialog::OnOK()
{
    // Enter on a focused radio does nothing. Only the OK button having focus, or no widget having
    // focus, closes the dialog.
    QWidget* focus = QApplication::focusWidget();
    if (focus && focus != m_btnOK)
        return;
    accept();
}

// Because the radios are not auto-exclusive, this loop is what leaves exactly one colour checked.
// Radio never returns null for these ids.
void CRowColorDialog::SelectColor(int id)
{
    m_nRowColor = id;
    for (int radio = IDC_ROW_BLUE; radio <= IDC_ROW_PURPLE; ++radio)
        Radio(radio)->setChecked(radio == id);
}

void CRowColorDialog::OnBlue() { SelectColor(IDC_ROW_BLUE); }
void CRowColorDialog::OnGreen() { SelectColor(IDC_ROW_GREEN); }
void CRowColorDialog::OnGray() { SelectColor(IDC_ROW_GRAY); }
void CRowColorDialog::OnOrange() { SelectColor(IDC_ROW_ORANGE); }
void CRowColorDialog::OnPink() { SelectColor(IDC_ROW_PINK); }
void CRowColorDialog::OnPurple() { SelectColor(IDC_ROW_PURPLE); }

void CRowColorDialog::OnOneColor()
{
    m_bTwoColors = 0;
    // The two style radios are set by hand, so one always ends up checked and the other cleared.
    Radio(IDC_ROW_ONE_COLOR)->setChecked(true);
    Radio(IDC_ROW_TWO_COLORS)->setChecked(false);
}

void CRowColorDialog::OnTwoColors()
{
    m_bTwoColors = 1;
    Radio(IDC_ROW_ONE_COLOR)->setChecked(false);
    Radio(IDC_ROW_TWO_COLORS)->setChecked(true);
}
