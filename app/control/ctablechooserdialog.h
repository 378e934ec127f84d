// CTableChooserDialog: the modal chooser of one name out of a list: an ODBC data source, a table
// of a connection, one of a given comma list of names, or a view. The caller fills the input
// fields between construction and the modal run and reads the output fields after an OK.
// COpenVDFDialog and CSaveXMLDialog: the program's two file dialogs.
#pragma once

#include "app/reader/cgui_bitmapdialog.h"
#include "common/qvs_common.h"
#include "platform/types.h"

#include <QDialog>
#include <QFileDialog>
#include <QString>

class CListViewEx;
class QStandardItemModel;
class QTabBar;

class CTableChooserDialog : public QDialog {
    Q_OBJECT

public:
    // Control ids of the dialog's template.
    enum : int { IdOk = 1, IdCancel = 2, IdList = 720, IdTab = 763 };
    // Templates: 312 data sources (and views), 313 tables.
    enum : UINT { TemplateDataSource = 312, TemplateTable = 313 };

    // The dialog on the template with the parent; the controls are made at once, filled by
    // OnInitDialog. A template the program does not have makes the modal run return -1.
    CTableChooserDialog(UINT templateId, QWidget* parent);
    ~CTableChooserDialog() override;

    // Modal run: IDOK (1) after an OK, IDCANCEL (0 in Qt terms is mapped to 2) after Cancel,
    // -1 for an unknown template. The list is filled anew at every run.
    int DoModal();
    int exec() override;

    // Sets the list up and fills it by mode; enables OK when there is something to choose. TRUE.
    BOOL OnInitDialog();
    void SetupList();
    // Each fill returns TRUE when it listed something to choose.
    BOOL FillFromSnapShot();
    BOOL FillDataSources();
    BOOL FillTables(BOOL systemTables);
    BOOL FillNames();
    // OK button or Enter: takes the selected item (a beep when none is selected).
    void OnOK();
    void OnCancel();
    void reject() override;
    // Clicks in the list: a click selects the item under the cursor, a double click chooses it.
    void OnListClick(bool right);
    void OnListDoubleClick();

    // ---- Inputs and outputs ----
    QString m_strSourceName;    // in: preselected source / caption; out: the chosen source
    QString m_strDescription;   // out: the chosen item's second column
    QString m_strSelection;     // out: the chosen item's first column
    QString m_strViewName;      // out: copy of the selection in view mode
    QString m_strNameList;      // in: comma-separated names for table mode
    BOOL m_bNameListMode = 0;   // in: table mode from the name list alone
    int32_t m_hConnection = 0;  // in: connection whose tables are listed; 0 none
    SnapShot* m_pSnapShot = nullptr;  // in: rows for view mode (not owned); NULL none
    UINT m_nCaptionId = 4;      // in: caption string id in data-source mode
    UINT m_nOkTextId = 10012;   // in: OK text string id in data-source mode
    BOOL m_bSystemTables = 0;   // in: system tables (listed only from the name list)
    // The view mode's snapshot columns of the first and second list column (1-based; 0 none).
    int32_t m_nViewNameColumn = 1;
    int32_t m_nViewDescriptionColumn = 2;

    // ---- For the program and its tests ----
    CListViewEx* List() const { return m_hList; }
    QTabBar* Tab() const { return m_tab; }
    CXPButton* OkButton() const { return m_btnOK; }
    CXPButton* CancelButton() const { return m_btnCancel; }
    UINT TemplateId() const { return m_nTemplateId; }
    HIMAGELIST ImageList() const { return m_hImageList; }
    // The item's text of a list column; empty for none.
    QString ItemText(int row, int column) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    enum class Mode { View, Table, DataSource };
    Mode CurrentMode() const;
    // Appends an item with image 0 and its first-column text; its index, -1 on failure.
    int InsertItem(int position, const QString& text);
    void SetItemText(int row, int column, const QString& text);
    // The window in the dialog that has the keyboard focus; NULL when none.
    QWidget* FocusWindow() const;

    UINT m_nTemplateId;
    CListViewEx* m_hList = nullptr;          // the list-view control 720
    QStandardItemModel* m_model = nullptr;   // the list's items
    HIMAGELIST m_hImageList = nullptr;       // owned; NULL without images
    QTabBar* m_tab = nullptr;                // the tab control 763
    CXPButton* m_btnOK = nullptr;
    CXPButton* m_btnCancel = nullptr;
    bool m_bInitialized = false;
};

// The file dialog flag that hides the read-only check box (a Qt file dialog has none).
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;

// The open dialog of view definition files and the save dialog of exported hits; they add nothing
// to the framework's file dialog. A file name with wildcards opens its folder filtered by them.
class COpenVDFDialog : public QFileDialog {
    Q_OBJECT

public:
    COpenVDFDialog(BOOL openDialog, const QString& defaultExtension, const QString& fileName,
                   DWORD flags, const QString& filter, QWidget* parent);
};

class CSaveXMLDialog : public QFileDialog {
    Q_OBJECT

public:
    CSaveXMLDialog(BOOL openDialog, const QString& defaultExtension, const QString& fileName,
                   DWORD flags, const QString& filter, QWidget* parent);
};
