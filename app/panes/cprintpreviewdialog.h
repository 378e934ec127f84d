// CPrintPreviewDialog: the editor's print preview. A full-screen dialog that shows one printer
// page at a time, zoomed to fit, formatted against the printer the user chose; Page Up and Page
// Down (and its context menu) move between pages, Ctrl+P asks the caller to print (result 443).
#pragma once

#include "app/panes/editprint.h"
#include "common/qvs_common.h"

#include <QBrush>
#include <QDialog>
#include <QPointer>
#include <QString>

class CQuorvaneCtrl;
class QPrinter;
class QTextEdit;

class CPrintPreviewDialog : public QDialog {
    Q_OBJECT

public:
    enum : UINT { IDC_PREVIOUS = 1001, IDC_NEXT = 1002, ID_PRINT = 443 };

    // The preview for the control (parent of the dialog; may be NULL in tests).
    explicit CPrintPreviewDialog(CQuorvaneCtrl* owner);
    ~CPrintPreviewDialog() override;

    // Screen-sized, the caption set, formatting started for the whole document. FALSE.
    BOOL OnInitDialog();
    // Sets up formatting of the editor's text against the printer; nonzero when it could (0
    // without editor, printer or ruler data).
    BOOL StartFormatting(QTextEdit* edit, QWidget* ruler, QPainter* drawing, QPrinter* printer,
                         BOOL selectionOnly);
    // Formats (and draws, with render) the current page onto m_pDrawDC; 0 when idle or the
    // current start lies outside the text.
    BOOL FormatPage(BOOL render);
    void EndFormatting();
    BOOL CanGoNext() const;
    BOOL CanGoPrevious() const;
    void NextPage();
    void PreviousPage();
    // Commands 2 (close with 0), 443 (close with 443), 1001, 1002; always TRUE.
    BOOL OnCommand(UINT id);
    // 0 enabled, 1 disabled for 1001, 1002 and 443.
    UINT GetCommandState(UINT id) const;
    // The caption "Preview page %ld of '%s'".
    QString Caption() const;
    // The largest whole percentage (at least 5) at which a page of the size (pixels) fits the
    // client area less a 4-pixel margin on each side.
    static int ZoomPercent(int pageWidth, int pageHeight, int clientWidth, int clientHeight);

    // Given by the caller before the dialog runs.
    CQuorvaneCtrl* m_pOwner = nullptr;
    QPointer<QTextEdit> m_hRichEdit;
    QPointer<QWidget> m_hRuler;
    QPrinter* m_pPrinterDC = nullptr;  // the caller's; not deleted here
    QString m_strTitle;

    // Formatting state.
    QPainter* m_pDrawDC = nullptr;    // during painting only
    int m_nState = 0;                 // 0 idle, 1 set up, 2 a page was formatted
    FORMATRANGE m_fr;
    RECT m_rcText{};
    LONG m_nEnd = 0;
    LONG m_nCurrentStart = 0;
    LONG m_nNextStart = 0;
    LONG m_nPage = 1;
    LONG m_nPagesKnown = 0;
    QBrush m_brGrey;                  // 50 % grey pattern of the page shadow
    Entry* m_pPageStarts = nullptr;   // int32 first characters of the pages known

protected:
    void showEvent(QShowEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void reject() override;

private:
    void UpdateCaption();
    bool m_bInitialised = false;
};
