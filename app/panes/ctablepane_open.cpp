// The table pane's table: opening it in the row browser and setting up its columns and browse
// levels.
#include "app/panes/ctablepane.h"

#include "app/control/cbrowserworkspace.h"
#include "app/control/cquorvanectrl.h"
#include "app/reader/cqvsbrowserapp.h"
#include "app/res/stringtable.h"
#include "db/qvs_db.h"
#include "platform/hooks.h"
#include "platform/qtstring.h"
#include "vdf/qvs_vdf.h"

#include <QRegularExpression>

namespace {

// Resource id of the caption format that OpenTable loads.
constexpr UINT kCaptionFormatId = 10015;

// The name without the quote pairs a data source may have put around it: [ ], " ", ` `.
QString Unquoted(QString name)
{
    name = CViewDefinition::Remove_TableName_Quotations(name, u'[', u']');
    name = CViewDefinition::Remove_TableName_Quotations(name, u'"', u'"');
    name = CViewDefinition::Remove_TableName_Quotations(name, u'`', u'`');
    return name;
}

bool HasQuote(const QString& name)
{
    // True for a double quote, a backquote or an opening bracket; a closing bracket alone does not
    // count.
    return name.contains(u'"') || name.contains(u'`') || name.contains(u'[');
}

std::vector<int> LevelNumbers(const QString& text)
{
    // Splits on runs of whitespace and commas and drops empty words, so "3, 1  2" gives 3, 1, 2. A
    // word that is not a number becomes 0 through toInt.
    static const QRegularExpression separators(QStringLiteral("[\\s,]+"));
    std::vector<int> out;
    for (const QString& word : text.split(separators, Qt::SkipEmptyParts))
        out.push_back(word.toInt());
    return out;
}

}  // namespace

BOOL CTablePane::OpenTable(const QString& name, BOOL systemTable)
{
    CBrowserWorkspace* ws = m_pOwner ? m_pOwner->Workspace() : nullptr;
    // Fails without a name, a workspace, or a user connection in the first workspace entry.
    if (name.isEmpty() || !ws || !ws->m_Workspace[0].userConnection)
        return FALSE;
    // Asking for the table already open, in the given or the unquoted form and ignoring case,
    // returns FALSE and keeps it open. Any other name closes the current table first.
    if (m_hBrowser) {
        if (name.compare(m_strTableName, Qt::CaseInsensitive) == 0 ||
            Unquoted(name).compare(m_strTableName, Qt::CaseInsensitive) == 0)
            return FALSE;
        CloseTable();
    }
    const int32_t connection = ws->m_Workspace[0].userConnection;
    const char16_t quote = ws->m_chQuote;
    SQLBrowser* browser = nullptr;
    // The row browser encloses the name in the quote pair without doubling a closing quote
    // inside it, so such a name could end the identifier early: it is not opened.
    const char16_t close = quote == u'[' ? u']' : quote;
    // With no quote character every name can be opened. With '[' as the quote, a name like a]b is
    // refused and no browser is opened.
    const bool quotable = !close || !Unquoted(name).contains(QChar(close));
    if (quotable)
        browser = qv_SQLBrowserOpen(connection, platform::u16ptr(name), quote);
    // If the name as given fails and contains quotes, the unquoted form is tried once more.
    if (!browser && quotable && HasQuote(name)) {
        const QString bare = Unquoted(name);
        browser = qv_SQLBrowserOpen(connection, platform::u16ptr(bare), quote);
    }
    if (!browser) {
        m_pOwner->ShowStatusText(0, QString());
        m_pOwner->ShowMessageBox(QStringLiteral("Could not open ") + name,
                                 systemTable ? QStringLiteral("Open System Table")
                                             : QStringLiteral("Open Table"),
                                 platform::MB_ICONERROR);
        return FALSE;
    }
    theApp.ExtractClearGif();
    ws->m_bSystemBrowser = FALSE;
    m_hBrowser = browser;
    // The name is stored unquoted, which is why the check at the top also compares the unquoted
    // form.
    m_strTableName = Unquoted(name);
    QString format;
    LoadResString(kCaptionFormatId, format);
    m_pOwner->SetTablePaneCaption(FormatResString(format, m_strTableName));
    return TRUE;
}

void CTablePane::SetupColumns(const tagCOLUMN_SETTING* picked, int pickedCount, int previousCount,
                              QString texts[5], const QString& levelText)
{
    BuildColumnArray(picked, previousCount, nullptr, texts);
    // Keeps the picked count within [0, m_nColumns].
    m_nPickedColumns = std::clamp(pickedCount, 0, m_nColumns);
    const char16_t quote = m_pOwner && m_pOwner->Workspace() ? m_pOwner->Workspace()->m_chQuote
                                                             : u'"';
    // With picked settings, each of the first m_nPickedColumns entries gets browse level i+1 on
    // its pick order, and levelText is ignored.
    if (picked) {
        for (int i = 0; i < m_nPickedColumns; ++i) {
            m_pColumns[i].nPickOrder = picked[i].nPickOrder;
            const int16_t level = int16_t(i + 1);
            qv_SQLBrowserSetProperty(m_hBrowser, SQLBROWSER_PROP_LEVEL, picked[i].nPickOrder,
                                     &level, quote);
        }
        return;
    }
    // Otherwise levels come from levelText, but only when there is a browser, nothing is picked
    // and there are columns.
    if (!m_hBrowser || m_nPickedColumns != 0 || m_nColumns <= 0)
        return;
    QString levels = levelText;
    // A list that ValidateColumnList rejects sets no levels and leaves m_nPickedColumns at 0.
    if (!ValidateColumnList(levels, m_nColumns, true))
        return;
    int k = 0;
    for (int column : LevelNumbers(levels)) {
        // A 0 ends the list, and so does reaching m_nColumns. "2 5 0 3" sets levels 1 and 2 on
        // columns 2 and 5 and leaves m_nPickedColumns at 2.
        if (column == 0 || k >= m_nColumns)
            break;
        m_pColumns[k].nPickOrder = column;
        const int16_t level = int16_t(k + 1);
        qv_SQLBrowserSetProperty(m_hBrowser, SQLBROWSER_PROP_LEVEL, column, &level, quote);
        ++k;
    }
    m_nPickedColumns = k;
}
