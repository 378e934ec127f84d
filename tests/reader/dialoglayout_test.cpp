// The program's dialogs at its fonts: no label, button or tab text is clipped and every control
// lies inside its dialog. Each dialog is grabbed at the size tested, for people to look at.
#include "app/control/ctablechooserdialog.h"
#include "app/control/csetfontdialog.h"
#include "app/panes/columndialogs.h"
#include "app/panes/findreplacedialog.h"
#include "app/reader/caboutdlg.h"
#include "app/reader/cbiblesearchdialog.h"
#include "app/reader/cqvsbrowserapp.h"
#include "app/reader/programfonts.h"
#include "app/reader/rowcolordialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// A name for messages and screenshot files, and a factory returning a new dialog with no parent,
// owned by the caller.
struct DialogCase {
    const char* name;
    std::function<QWidget*()> make;
};

// The SetFont factory calls OnInitDialog before returning, so that dialog is measured in its
// initialized state.
const DialogCase kDialogs[] = {
    {"SearchPane", [] { return new CBibleSearchDialog(nullptr); }},
    {"SetFont", [] {
         auto* d = new CSetFontDialog(nullptr);
         d->OnInitDialog();
         return d;
     }},
    {"RowColor", [] { return new CRowColorDialog(nullptr); }},
    {"About", [] { return new CAboutDlg(nullptr); }},
    {"ColumnPick", [] { return new CColumnPickDialog(nullptr); }},
    {"ColumnOrder", [] { return new CColumnOrderDialog(nullptr); }},
    {"TableChooser",
     [] { return new CTableChooserDialog(CTableChooserDialog::TemplateTable, nullptr); }},
};

// The text without its mnemonic marks.
QString Plain(QString text)
{
    // Escaped && is parked as \x01 while single & marks are removed, then restored as a literal &,
    // so "Save && E&xit" becomes "Save & Exit".
    text.replace(QLatin1String("&&"), QLatin1String("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

// The width a button gives its text: the style's contents area less the icon, if any.
int ButtonTextRoom(QAbstractButton* button)
{
    // The style's contents rectangle depends on the button kind. Radio buttons and check boxes use
    // their own sub-elements, so the text is measured against their label area.
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    QStyle::SubElement element = QStyle::SE_PushButtonContents;
    if (qobject_cast<QRadioButton*>(button))
        element = QStyle::SE_RadioButtonContents;
    else if (qobject_cast<QCheckBox*>(button))
        element = QStyle::SE_CheckBoxContents;
    const QRect contents = button->style()->subElementRect(element, &option, button);
    int room = contents.width();
    if (!button->icon().isNull())
        room -= button->iconSize().width() + 4;
    return room;
}

// Every visible child that is not a window of its own must lie within the dialog's rectangle.
// Single-line plain-text labels, non-empty buttons and tab texts must also fit their width and
// height in the space they have.
void ExpectNothingClipped(QWidget* dialog, const std::string& name)
{
    const QRect area = dialog->rect();
    for (QWidget* child : dialog->findChildren<QWidget*>()) {
        // Hidden children and separate windows are not laid out in this dialog's rectangle, so
        // they are skipped.
        if (!child->isVisible() || child->isWindow())
            continue;
        // mapTo gives the child's origin in dialog coordinates, so nested children are checked
        // against the dialog itself and not only against their parent.
        const QRect inDialog(child->mapTo(dialog, QPoint(0, 0)), child->size());
        EXPECT_TRUE(area.contains(inDialog))
            << name << ": " << child->metaObject()->className() << " "
            << child->objectName().toStdString() << " lies outside the dialog";
        // Each child is measured in its own font, which may differ from the dialog's.
        const QFontMetrics metrics(child->font());
        if (auto* label = qobject_cast<QLabel*>(child)) {
            // Word-wrapped and rich-text labels can span several lines, so a single-line width
            // check would not hold for them.
            if (label->text().isEmpty() || label->wordWrap() || label->textFormat() == Qt::RichText)
                continue;
            const QString text = Plain(label->text());
            EXPECT_LE(metrics.horizontalAdvance(text), label->contentsRect().width())
                << name << ": label \"" << text.toStdString() << "\"";
            EXPECT_LE(metrics.height(), label->contentsRect().height())
                << name << ": label \"" << text.toStdString() << "\"";
        } else if (auto* button = qobject_cast<QAbstractButton*>(child)) {
            if (button->text().isEmpty())
                continue;
            const QString text = Plain(button->text());
            EXPECT_LE(metrics.horizontalAdvance(text), ButtonTextRoom(button))
                << name << ": button \"" << text.toStdString() << "\" " << button->width();
            EXPECT_LE(metrics.height(), button->height())
                << name << ": button \"" << text.toStdString() << "\"";
        } else if (auto* tabs = qobject_cast<QTabBar*>(child)) {
            for (int i = 0; i < tabs->count(); ++i)
                EXPECT_LE(metrics.horizontalAdvance(Plain(tabs->tabText(i))), tabs->tabRect(i).width())
                    << name << ": tab \"" << tabs->tabText(i).toStdString() << "\"";
        }
    }
}

// Runs once per point size. The members save the font face, point size and application font when
// the fixture is built, before the test changes them, and TearDown puts them back so later tests
// start from the same fonts.
class DialogLayout : public testing::TestWithParam<int> {
protected:
    void TearDown() override
    {
        theApp.RebuildFonts(m_savedFace, m_savedPoints);
        QApplication::setFont(m_savedAppFont);
    }
    QString m_savedFace = theApp.m_strFontFace;
    int m_savedPoints = theApp.m_nFontPointSize;
    QFont m_savedAppFont = QApplication::font();
};

TEST_P(DialogLayout, NoTextIsClipped)
{
    const int points = GetParam();
    // The program's default face, as the program finds it on this desktop, for the program fonts
    // and for the dialogs' own font alike.
    const QString face = InstalledFace(QStringLiteral("Georgia"));
    // The program fonts and the application font get the same face and size, so dialog text is
    // measured at the size under test.
    ASSERT_TRUE(theApp.RebuildFonts(face, points));
    QFont dialogFont(face);
    dialogFont.setPointSize(points);
    QApplication::setFont(dialogFont);
    const QString shots = QDir(QString::fromStdString(testing::TempDir()))
                              .filePath(QStringLiteral("versehall-dialogs"));
    QDir().mkpath(shots);
    for (const DialogCase& c : kDialogs) {
        const std::string name = std::string(c.name) + " at " + std::to_string(points) + " pt";
        // The dialog has no parent, so unique_ptr deletes it at the end of each pass.
        std::unique_ptr<QWidget> dialog(c.make());
        dialog->show();
        // Lets the show and the layout events it causes run before the grab and the measurements.
        QApplication::processEvents();
        // Files are named from the case and the size, as in About-8pt.png, so the two runs do not
        // overwrite each other's pictures.
        dialog->grab().save(QDir(shots).filePath(
            QStringLiteral("%1-%2pt.png").arg(QString::fromLatin1(c.name)).arg(points)));
        ExpectNothingClipped(dialog.get(), name);
    }
}

// A dialog opens inside the screen even when its owner's window hangs past the screen's corner,
// where centring it on the owner would put half of it off the screen.
TEST(DialogPlacement, OwnerPastTheScreenCorner)
{
    QWidget owner;
    owner.show();
    const QRect area = owner.screen()->availableGeometry();
    // The owner's top-left sits 100 by 80 pixels inside the bottom-right corner of the available
    // area, while its 700 by 500 size runs far past it.
    owner.setGeometry(area.right() - 100, area.bottom() - 80, 700, 500);
    FindReplaceState findState{};
    std::vector<DialogCase> cases(std::begin(kDialogs), std::end(kDialogs));
    cases.push_back({"Find", [&] { return new FindReplaceDialog(&findState, nullptr, false); }});
    for (const DialogCase& c : cases) {
        std::unique_ptr<QWidget> dialog(c.make());
        if (!qobject_cast<QDialog*>(dialog.get()))
            continue;  // the search pane opens inside its own floating window
        // The dialog keeps its own window flags, so it stays a separate window while owner becomes
        // its parent.
        dialog->setParent(&owner, dialog->windowFlags());
        dialog->show();
        if (auto* chooser = qobject_cast<CTableChooserDialog*>(dialog.get()))
            chooser->OnInitDialog();  // what its modal run does first
        QApplication::processEvents();
        // frameGeometry includes the window frame, so the whole frame must fit in the available
        // area.
        EXPECT_TRUE(area.contains(dialog->frameGeometry()))
            << c.name << " at " << dialog->frameGeometry().x() << "," << dialog->frameGeometry().y()
            << " size " << dialog->frameGeometry().width() << "x"
            << dialog->frameGeometry().height();
    }
}

// Runs NoTextIsClipped at 8 and 12 points, with names such as 8pt, so a failure shows which size
// it came from.
INSTANTIATE_TEST_SUITE_P(ProgramFonts, DialogLayout, testing::Values(8, 12),
                         [](const auto& info) { return std::to_string(info.param) + "pt"; });

}  // namespace
