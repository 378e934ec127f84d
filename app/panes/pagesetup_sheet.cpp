// The page setup sheet: two pages (margins; word wrap) over a working copy of the ruler's page.
// Each page is driven by its dialog procedure, which receives the sheet's notifications as
// WM_NOTIFY and its buttons as WM_COMMAND, as the system's property sheets do.
#include "app/panes/pagesetup.h"

#include "app/control/screenplacement.h"
#include "app/panes/editprint.h"
#include "app/panes/ruler.h"
#include "app/res/stringtable.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// Sent once, from the sheet's constructor, and only to the margins page.
constexpr UINT WM_INITDIALOG = 0x0110;
// String resource ids for resText; when LoadResString returns 0, the fallback text is used
// instead.
constexpr UINT IDS_SHEET_CAPTION = 10058;
constexpr UINT IDS_PAGE_MARGINS = 10059;
constexpr UINT IDS_PAGE_WRAP = 10060;

// What one run of the sheet works on.
struct SheetState {
    // QPointer fields become null if the editor or ruler is destroyed while the sheet is open;
    // WordWrapDlg checks both before applying.
    QPointer<QTextEdit> edit;
    QPointer<QWidget> ruler;
    // Only inches or centimetres. A ruler page whose left margin is in millimetres or twips opens
    // the sheet in centimetres.
    int32_t unit = PAGE_UNIT_INCHES;  // the unit chosen on the margins page
    // Nonzero means wrap to page, zero means wrap to window.
    int32_t wrap = 0;                 // the word wrap page's choice
    // Edited by the margins page and copied to the ruler only on PSN_APPLY, so cancelling leaves
    // the ruler as it was.
    PageSetup work;                   // working copy of the ruler's page
};
// Lets the free page procedures reach the open sheet's state; both return at once while it is
// null. It is set in the constructor and cleared in the destructor, but only if it still points at
// that sheet's state.
SheetState* g_sheet = nullptr;

using PageProc = platform::LRESULT (*)(QWidget*, UINT, platform::WPARAM, platform::LPARAM);

QString resText(UINT id, const char* fallback)
{
    QString text;
    if (LoadResString(id, text) == 0)
        text = QString::fromUtf8(fallback);
    return text;
}

// Searches all descendants, not only direct children, and returns the first whose window id
// matches. A null page or a missing id gives null, and the callers then do nothing.
QWidget* itemOf(QWidget* page, int id)
{
    if (!page)
        return nullptr;
    for (QWidget* child : page->findChildren<QWidget*>()) {
        if (platform::windowId(child) == id)
            return child;
    }
    return nullptr;
}

void checkButton(QWidget* page, int id)
{
    if (auto* b = qobject_cast<QRadioButton*>(itemOf(page, id)))
        b->setChecked(true);
}

QString itemText(QWidget* page, int id)
{
    // A missing edit gives an empty string, which PageReadMargin reads as 0 and raises to the
    // minimum margin.
    auto* e = qobject_cast<QLineEdit*>(itemOf(page, id));
    return e ? e->text() : QString();
}

void setItemText(QWidget* page, int id, const QString& text)
{
    if (auto* e = qobject_cast<QLineEdit*>(itemOf(page, id)))
        e->setText(text);
}

// A page of the sheet: its controls tell the page's procedure what the user did.
class SheetPage : public QWidget {
public:
    SheetPage(QWidget* parent, PageProc proc) : QWidget(parent), m_proc(proc) {}

    // Passes this page as the window, the way a dialog procedure receives its own window.
    platform::LRESULT send(UINT msg, platform::WPARAM w, platform::LPARAM l)
    {
        return m_proc(this, msg, w, l);
    }
    platform::LRESULT notify(UINT code)
    {
        // The header sits on the stack for the duration of the call only, so a procedure must not
        // keep the pointer.
        platform::NMHDR header{window(), 0, code};
        return send(platform::WM_NOTIFY, 0, reinterpret_cast<platform::LPARAM>(&header));
    }
    QRadioButton* addRadio(QLayout* layout, int id, const QString& text)
    {
        auto* b = new QRadioButton(text, this);
        platform::setWindowId(b, id);
        layout->addWidget(b);
        // A click arrives as WM_COMMAND with the control id in wParam; the procedures take it from
        // the low 16 bits.
        connect(b, &QRadioButton::clicked, this, [this, id] { send(platform::WM_COMMAND, id, 0); });
        return b;
    }

    // Set the first time the page is activated. accept sends PSN_APPLY only to pages that were
    // activated, so a word wrap page never opened applies nothing.
    bool m_activated = false;

private:
    PageProc m_proc;
};

class PageSetupSheet : public QDialog {
public:
    PageSetupSheet(QWidget* parent, std::unique_ptr<SheetState> state)
        : QDialog(parent), m_state(std::move(state))
    {
        // Published before any page procedure is called, since the procedures do nothing without
        // it.
        g_sheet = m_state.get();
        setWindowTitle(resText(IDS_SHEET_CAPTION, "Page Setup"));
        auto* layout = new QVBoxLayout(this);
        m_tabs = new QTabWidget(this);
        layout->addWidget(m_tabs);

        m_margins = new SheetPage(m_tabs, PageMarginsDlg);
        auto* marginLayout = new QVBoxLayout(m_margins);
        m_margins->addRadio(marginLayout, IDC_PAGE_INCHES, QStringLiteral("&Inches"));
        m_margins->addRadio(marginLayout, IDC_PAGE_CM, QStringLiteral("&Centimetres"));
        auto* form = new QFormLayout;
        const std::pair<int, const char*> edits[] = {{IDC_PAGE_LEFT, "&Left:"},
                                                     {IDC_PAGE_RIGHT, "&Right:"},
                                                     {IDC_PAGE_TOP, "&Top:"},
                                                     {IDC_PAGE_BOTTOM, "&Bottom:"}};
        for (const auto& [id, label] : edits) {
            auto* edit = new QLineEdit(m_margins);
            // The same 255-character cut that PageReadMargin applies to its input.
            edit->setMaxLength(255);
            // The id is what itemOf and the procedures use to find this edit.
            platform::setWindowId(edit, id);
            form->addRow(QString::fromUtf8(label), edit);
        }
        marginLayout->addLayout(form);
        m_tabs->addTab(m_margins, resText(IDS_PAGE_MARGINS, "Margins"));

        m_wrap = new SheetPage(m_tabs, WordWrapDlg);
        auto* wrapLayout = new QVBoxLayout(m_wrap);
        m_wrap->addRadio(wrapLayout, IDC_WRAP_WINDOW, QStringLiteral("Wrap to &window"));
        m_wrap->addRadio(wrapLayout, IDC_WRAP_PAGE, QStringLiteral("Wrap to &page"));
        wrapLayout->addStretch();
        m_tabs->addTab(m_wrap, resText(IDS_PAGE_WRAP, "Word Wrap"));

        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        layout->addWidget(buttons);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

        // Order matters here. WM_INITDIALOG sizes and centres the sheet, and activating the
        // margins page then fills its controls. The tab signal is connected only afterwards, so
        // building the tabs above causes no activation.
        m_margins->send(WM_INITDIALOG, 0, 0);
        activate(m_margins);
        connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
            if (m_current)
                m_current->notify(PSN_KILLACTIVE);
            activate(static_cast<SheetPage*>(m_tabs->widget(index)));
        });
    }

    ~PageSetupSheet() override
    {
        if (g_sheet == m_state.get())
            g_sheet = nullptr;
    }

    void accept() override
    {
        // Reading the current page's edits comes first. PSN_APPLY then goes to visited pages in a
        // fixed order, margins before word wrap.
        if (m_current)
            m_current->notify(PSN_KILLACTIVE);
        for (SheetPage* page : {m_margins, m_wrap}) {
            if (page->m_activated)
                page->notify(PSN_APPLY);
        }
        QDialog::accept();
    }

private:
    void activate(SheetPage* page)
    {
        m_current = page;
        page->m_activated = true;
        page->notify(PSN_SETACTIVE);
    }

    std::unique_ptr<SheetState> m_state;
    QTabWidget* m_tabs = nullptr;
    SheetPage* m_margins = nullptr;
    SheetPage* m_wrap = nullptr;
    SheetPage* m_current = nullptr;
};

// Converts the whole working copy to the chosen unit, which also rounds its margins to hundredths.
// Changing the unit therefore changes work itself, not only what the edits show.
void showMargins(QWidget* page)
{
    PageSetup& work = g_sheet->work;
    if (g_sheet->unit == PAGE_UNIT_CM)
        PageToCentimetres(&work);
    else
        PageToInches(&work);
    checkButton(page, g_sheet->unit == PAGE_UNIT_CM ? IDC_PAGE_CM : IDC_PAGE_INCHES);
    setItemText(page, IDC_PAGE_LEFT, PageFormatMargin(&work.left));
    setItemText(page, IDC_PAGE_RIGHT, PageFormatMargin(&work.right));
    setItemText(page, IDC_PAGE_TOP, PageFormatMargin(&work.top));
    setItemText(page, IDC_PAGE_BOTTOM, PageFormatMargin(&work.bottom));
}

void readMargins(QWidget* page)
{
    PageSetup& work = g_sheet->work;
    // Left and right are bounded by the paper width, top and bottom by the paper height. Both are
    // the portrait sizes, whatever the orientation. An entry above its bound keeps the previous
    // margin.
    const int32_t width = work.paperWidth.twips;
    const int32_t height = work.paperHeight.twips;
    PageReadMargin(itemText(page, IDC_PAGE_LEFT), &work.left, g_sheet->unit, width);
    PageReadMargin(itemText(page, IDC_PAGE_RIGHT), &work.right, g_sheet->unit, width);
    PageReadMargin(itemText(page, IDC_PAGE_TOP), &work.top, g_sheet->unit, height);
    PageReadMargin(itemText(page, IDC_PAGE_BOTTOM), &work.bottom, g_sheet->unit, height);
}

}  // namespace

QDialog* RtfCreatePageSetupSheet(QWidget* owner, QTextEdit* edit, QWidget* ruler)
{
    RulerData* data = RulerGetData(ruler);
    if (!edit || !data)
        return nullptr;
    auto state = std::make_unique<SheetState>();
    state->edit = edit;
    state->ruler = ruler;
    // Any unit other than inches opens the sheet in centimetres.
    state->unit = data->page.left.unit == PAGE_UNIT_INCHES ? PAGE_UNIT_INCHES : PAGE_UNIT_CM;
    state->wrap = data->wrapToPage;
    state->work = data->page;
    // The sheet is parented to the owner's parent when it has one, otherwise to the owner itself.
    QWidget* parent = owner && owner->parentWidget() ? owner->parentWidget() : owner;
    return new PageSetupSheet(parent, std::move(state));
}

BOOL RtfPageSetupSheet(QWidget* owner, QTextEdit* edit, QWidget* ruler)
{
    // The sheet is deleted when this function returns, and its destructor clears g_sheet.
    std::unique_ptr<QDialog> sheet(RtfCreatePageSetupSheet(owner, edit, ruler));
    if (!sheet)
        return 0;
    sheet->exec();
    return 1;
}

platform::LRESULT PageMarginsDlg(QWidget* page, UINT msg, platform::WPARAM wParam,
                                 platform::LPARAM lParam)
{
    if (!g_sheet || !page)
        return 0;
    switch (msg) {
    case WM_INITDIALOG:
        // Centres the sheet on the primary screen, then PlaceOnScreen adjusts it; nothing is moved
        // when there is no primary screen.
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            QWidget* sheet = page->window();
            sheet->adjustSize();
            QRect frame = sheet->frameGeometry();
            frame.moveCenter(screen->geometry().center());
            sheet->move(frame.topLeft());
            PlaceOnScreen(sheet);
        }
        break;
    case platform::WM_NOTIFY: {
        const auto* header = reinterpret_cast<const platform::NMHDR*>(lParam);
        if (!header)
            break;
        if (header->code == PSN_SETACTIVE) {
            showMargins(page);
            if (QWidget* left = itemOf(page, IDC_PAGE_LEFT))
                left->setFocus();
        } else if (header->code == PSN_KILLACTIVE) {
            readMargins(page);
        } else if (header->code == PSN_APPLY) {
            // Reading and then redisplaying makes the edits show the rounded values that were
            // stored. The whole working page, paper included, then replaces the ruler's page
            // before RtfApplyPrinterPage runs.
            readMargins(page);
            showMargins(page);
            if (RulerData* data = RulerGetData(g_sheet->ruler)) {
                data->page = g_sheet->work;
                RtfApplyPrinterPage(g_sheet->edit, g_sheet->ruler);
            }
        }
        break;
    }
    case platform::WM_COMMAND: {
        const int id = int(wParam & 0xFFFF);
        if (id == IDC_PAGE_INCHES || id == IDC_PAGE_CM) {
            // Reads the edits in the old unit before switching, so typed numbers are not
            // reinterpreted in the new unit.
            readMargins(page);
            g_sheet->unit = id == IDC_PAGE_CM ? PAGE_UNIT_CM : PAGE_UNIT_INCHES;
            showMargins(page);
        }
        break;
    }
    default:
        break;
    }
    return 0;
}

platform::LRESULT WordWrapDlg(QWidget* page, UINT msg, platform::WPARAM wParam,
                              platform::LPARAM lParam)
{
    if (!g_sheet || !page)
        return 0;
    if (msg == platform::WM_NOTIFY) {
        const auto* header = reinterpret_cast<const platform::NMHDR*>(lParam);
        if (header && header->code == PSN_SETACTIVE) {
            checkButton(page, g_sheet->wrap ? IDC_WRAP_PAGE : IDC_WRAP_WINDOW);
        } else if (header && header->code == PSN_APPLY && g_sheet->edit && g_sheet->ruler) {
            RtfSetWrapStyle(g_sheet->edit, g_sheet->wrap);
            RtfApplyTargetDevice(g_sheet->edit, g_sheet->ruler, g_sheet->wrap);
        }
    } else if (msg == platform::WM_COMMAND) {
        const int id = int(wParam & 0xFFFF);
        if (id == IDC_WRAP_WINDOW || id == IDC_WRAP_PAGE) {
            // The choice is only stored here; the editor changes on PSN_APPLY.
            g_sheet->wrap = id == IDC_WRAP_PAGE ? 1 : 0;
            checkButton(page, id);
        }
    }
    return 0;
}
