// CBibleSearchDialog: the search pane inside the control's rollup window. The reader types words
// and quoted phrases, picks AND or OR and a range of books, and searches the verse table of the
// second workspace record; the hits are listed with the terms marked, a hit's chapter can be
// opened, hits copied and exported, and the program's settings are saved when the pane closes.
#pragma once

#include "app/panes/columnsetting.h"

#include "common/qvs_common.h"
#include "platform/types.h"

#include <QByteArray>
#include <QString>
#include <QPoint>
#include <QRect>
#include <QWidget>

#include <vector>

class CQuorvaneCtrl;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class CTableList;
class CHitListModel;
class CHitListDelegate;

// Control ids of the pane (its dialog template's ids; the hit list is child 250).
enum SearchPaneId : int {
    IDD_BIBLE_SEARCH = 1200,
    IDC_SEARCH_TITLE = 1201,
    IDC_SEARCH_SUBTITLE = 1202,
    IDC_SEARCH_BUTTON = 1203,
    IDC_SEARCH_RANGE = 1204,
    IDC_SEARCH_FROM_LABEL = 1205,
    IDC_SEARCH_FROM_BOOK = 1206,
    IDC_SEARCH_TO_LABEL = 1207,
    IDC_SEARCH_TO_BOOK = 1208,
    IDC_SEARCH_QUERY = 1209,
    IDC_SEARCH_AND = 1211,
    IDC_SEARCH_OR = 1212,
    IDC_SEARCH_GOTO_CHAPTER = 1213,
    IDC_SEARCH_HIT_COUNT = 1214,
    IDC_HIT_LIST = 250,
};

// The number of search terms a statement holds at most.
constexpr int kSearchTermCount = 12;


class CBibleSearchDialog : public QWidget {
    Q_OBJECT

public:
    CBibleSearchDialog(QWidget* parent = nullptr);
    ~CBibleSearchDialog() override;

    // ---- The pane -------------------------------------------------------------------------------

    // Builds the controls, fills the book boxes, creates the hit list and sets the texts; TRUE.
    BOOL OnInitDialog();
    // Appends the 66 book names in order.
    static void FillBookCombo(QComboBox& combo);
    // Sets the program fonts on the controls; nothing while the program fonts do not exist.
    void ApplyGlobalFonts();
    void OnAndClicked();
    void OnOrClicked();
    // Enter and Esc never close the pane.
    void OnOK() {}
    void OnCancel() {}

    // ---- The statement --------------------------------------------------------------------------

    // "(Bible.Book = 'nn')" or the range of the two boxes; empty when a box has no selection.
    QString BuildBookRangeClause() const;
    // The first quoted phrase of text into phrase; returns the text after it.
    static QString ExtractQuotedPhrase(const QString& text, QString& phrase);
    // The first blank-separated word of text into word; returns the text after it.
    static QString ExtractWord(const QString& text, QString& word);
    // "(Bible.TextData LIKE '%term%' )" with apostrophes doubled; empty for an empty term.
    static QString MakeLikeCondition(const QString& term);
    // The term conditions of the query box joined with AND or OR; stores the terms.
    QString BuildTermsClause();
    // The whole SELECT statement; empty when there is nothing to search.
    QString BuildSearchQuery();
    // The terms of the last built statement, empty slots after the last one.
    const QString& Term(int index) const { return m_astrTerms[index]; }

    // ---- Running a search and the hit list ------------------------------------------------------

    // Runs the statement of the controls and lists the hits (the Search button).
    void OnSearch();
    // The user connection of the workspace record of m_nSearchTranslation; 0 without one.
    int32_t SearchConnection() const;
    // OnSearch on a given connection: builds the statement (nothing when it is empty), runs it
    // under the query protocol, lists the hits, shows the count and looks at the maintenance
    // words. The number of hits, or -1 when nothing was searched or the query failed.
    int SearchOnConnection(int32_t connection);
    // Empties the hit list and releases the snapshot; the columns stay.
    void ReleaseResults();
    // Builds the column settings for the snapshot's columns once per run (ID and Book hidden).
    void SetupHitColumns();
    void InsertHitListColumns();
    void FillHitList();
    // Shows the chapter of the selected hit (the Go to Chapter button).
    void OnGoToChapter();
    // The chapter page name of a hit: "B" + book + "C" + chapter + ".htm"; empty when the book
    // text is empty.
    static QString ChapterPageOfHit(const QString& book, const QString& verse);
    // TRUE when the pane has its control, a current hit and a selected row in the list.
    BOOL HasSelectedHit() const;
    int SelectedRow() const { return m_nSelectedRow; }
    void SetSelectedRow(int row);
    int HitCount() const { return m_nHitCount; }
    SnapShot* Snapshot() const { return m_pSnapShot; }
    CTableList* HitList() const { return m_wndHitList; }
    CHitListModel* HitModel() const { return m_pHitModel; }
    // The snapshot column shown by list column L; 0 for none.
    int GetSnapshotColumn(int listColumn) const;
    // The snapshot column of the (n+1)-th listed place; 0 when there is none.
    int GetVisibleColumnPosition(int n) const;
    // Empties the list; the columns stay.
    void ClearHitList();
    void ResetColumnWidths();
    void FreeColumnArrays();
    void ClearPickedColumns();
    // Flips the check mark of a list row (selecting it with select); FALSE for no such row.
    BOOL ToggleHitCheck(int item, BOOL select);
    // Keeps the stored width of a list column when the user drags its divider.
    void OnHitColumnWidthChanged(int column, int width);
    // One flag per UTF-16 unit of text: set inside the occurrences of the terms of the last
    // statement.
    std::vector<bool> MaskTerms(const QString& text) const;
    // The verse text escaped for the export page with the terms inside red font elements.
    QString HighlightTerms(const QString& text) const;
    int ListColumnCount() const { return m_nListColumns; }
    int ColumnWidth(int listColumn) const;
    // A click on the hit list at pos (viewport coordinates): the first 16 pixels of a row toggle
    // its check mark; elsewhere the row is selected; a right click opens the hit popup.
    void OnHitListClicked(bool right, QPoint pos);
    void UpdateListColors();
    void SetOwner(CQuorvaneCtrl* owner) { m_pOwner = owner; }
    CQuorvaneCtrl* Owner() const { return m_pOwner; }
    int SearchTranslation() const { return m_nSearchTranslation; }
    BOOL IsIgnoreCase() const { return m_bIgnoreCase; }
    BOOL IsAndMode() const { return m_bAndMode; }

    // ---- Copy, export, settings, maintenance ----------------------------------------------------

    // The current hit (all hits, each line ending CR LF, with all) as clipboard text; empty
    // without hits.
    QString HitClipboardText(bool all) const;
    // Puts the current hit on the clipboard; FALSE when there is none.
    BOOL CopyCurrentHit();
    void CopyAllHits();
    // Program folder + "export/", created when missing.
    static QString GetExportFolder();
    // The chosen file (empty when cancelled); blank.gif is copied beside it unless it is there.
    QString AskExportFile(const QString& title);
    static void CopyBlankGif(const QString& pagePath);
    // Writes the hits as a page to path (temporary file renamed into place); FALSE when it
    // could not be written or the pane has no control.
    BOOL WriteHitsHtml(const QString& path) const;
    // Asks for the file and the row colours, writes the page and opens it in the browser.
    void OnExportHits();
    // Saves the program's settings for the next start.
    void SaveSettings();
    // Adds the program's fonts of resource/ for the run (slots 0-1 bold, 2-3 medium).
    void InstallBoldFonts();
    void InstallMediumFonts();
    // Packs resource/ fonts into their containers in place.
    void PackFonts();
    // Removes the fonts this run added and deletes the unpacked files.
    void RemovePrivateFonts();
    // Looks for "SaveFonts", "InstallFonts" and the "convert to ..." words in the statement.
    void RunMaintenanceWords(const QString& statement);
    // Writes one book's chapter pages from the connection; FALSE when the query failed, was
    // stopped, or a page could not be written.
    BOOL GenerateBookPages(int32_t connection, int book, const QString& folder, int translation,
                           BOOL audio);
    // The fonts this run added (for the tests): unpacked temporary files and system fonts.
    const QString& UnpackedFont(int slot) const { return m_astrUnpackedFont[slot]; }
    const QString& SystemFont(int slot) const { return m_astrSystemFont[slot]; }

    // ---- pages-themes: theme style sheet writer ----
    // Writes the built-in sheet named name (case-insensitive) to target with every find1 replaced
    // by repl1, then every find2 by repl2. A missing or empty sheet, or a failed write, leaves the
    // target as it was (the text goes to a temporary file renamed over the target).
    static void WriteThemeResource(const QString& name, const QString& target,
                                   const QByteArray& find1, const QByteArray& repl1,
                                   const QByteArray& find2, const QByteArray& repl2);
    // The bytes of the built-in sheet named name (case-insensitive); empty when there is none.
    static QByteArray LoadThemeResource(const QString& name);
    // The built-in sheet named name with the replacements of WriteThemeResource made; empty when
    // there is no such sheet.
    static QByteArray ThemeResourceText(const QString& name, const QByteArray& find1,
                                        const QByteArray& repl1, const QByteArray& find2,
                                        const QByteArray& repl2);
    // ---- end pages-themes ----

    // Widgets, for the control and the tests.
    QLineEdit* QueryEdit() const { return m_editQuery; }
    QComboBox* FromBookCombo() const { return m_cbFromBook; }
    QComboBox* ToBookCombo() const { return m_cbToBook; }
    QLabel* HitCountLabel() const { return m_stHitCount; }
    QPushButton* SearchButton() const { return m_btnSearch; }
    QPushButton* GoToChapterButton() const { return m_btnGoToChapter; }
    QRadioButton* AndButton() const { return m_rbAnd; }
    QRadioButton* OrButton() const { return m_rbOr; }

    int m_nPageEncoding = 1;
    int m_nRowColor = 1230;
    BOOL m_bTwoColorRows = 0;
    int m_anFontId[4] = {-1, -1, -1, -1};       // application font ids of the unpacked fonts
    int m_anSystemFontId[4] = {-1, -1, -1, -1}; // of the system fonts

private:
    BOOL m_bIgnoreCase = 1;
    QString m_astrUnpackedFont[4];
    QString m_astrSystemFont[4];
    QPushButton* m_btnSearch = nullptr;
    QPushButton* m_btnGoToChapter = nullptr;
    QComboBox* m_cbFromBook = nullptr;
    QComboBox* m_cbToBook = nullptr;
    QLabel* m_stHitCount = nullptr;
    QLabel* m_stFrom = nullptr;
    QLabel* m_stTo = nullptr;
    QLabel* m_stTitle = nullptr;
    QLabel* m_stSubtitle = nullptr;
    QLabel* m_stRange = nullptr;
    QLineEdit* m_editQuery = nullptr;
    QRadioButton* m_rbAnd = nullptr;
    QRadioButton* m_rbOr = nullptr;
    int m_nSearchTranslation = 2;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    // The controls' places in dialog units; laid out again whenever the fonts change.
    struct Placement {
        QWidget* widget;
        int id;
        QRect units;
    };
    std::vector<Placement> Placements() const;
    void LayoutControls();
    // Places the hit count so that its whole text shows inside the pane, beside the book boxes
    // and between the buttons, in more lines when one line is wider than the room.
    void PlaceHitCount();
    void LayoutHitList();
    int HitListTop() const;
    void InstallFontSlot(int slot);
    // The count of a search's rows, with a note when terms beyond the twelfth were left out.
    void SetHitCountText(int rows);
    void SetHitCountText(const QString& text);
    // A search with no term or no range: the list is emptied and the count says why.
    void ShowNothingToSearch();
    // A search that gave no result: the count text is cleared and a message box shows the
    // driver's text (connected false: the search had no connection).
    void ReportSearchFailure(bool connected);
    CTableList* m_wndHitList = nullptr;
    CHitListModel* m_pHitModel = nullptr;
    CHitListDelegate* m_pHitDelegate = nullptr;
    CQuorvaneCtrl* m_pOwner = nullptr;
    BOOL m_bAndMode = 1;
    SnapShot* m_pSnapShot = nullptr;
    int m_nColumnCount = 0;
    tagCOLUMN_SETTING* m_pColumnSettings = nullptr;
    int* m_pnSnapshotColumn = nullptr;
    int m_anColumnWidth[256] = {};
    int m_nListColumns = 0;
    int m_nSelectedRow = 0;
    int m_nHitCount = 0;
    QString m_strListColumns;
    QString m_strListVisible;
    QString m_strColumnWidths;
    QString m_strRecordColumns;
    QString m_strRecordVisible;
    QString m_astrTerms[kSearchTermCount];
    bool m_bTermsDropped = false;  // the last built statement left out terms beyond the twelfth
};
