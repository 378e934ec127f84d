// The document of the reader's single-document pair: it holds nothing of its own; the view
// definition and the pages belong to the pane control.
#pragma once

#include "platform/types.h"

#include <QString>

class CQvsBrowserCView;

class CQvsBrowserDoc {
public:
    CQvsBrowserDoc() = default;
    virtual ~CQvsBrowserDoc() = default;

    // The first (only) view, or null.
    CQvsBrowserCView* GetFirstView() const { return m_pView; }
    void AddView(CQvsBrowserCView* view) { m_pView = view; }
    void RemoveView(CQvsBrowserCView* view);

    // out = the control's document path, empty without a control window.
    void GetControlDocumentPath(QString& out) const;
    // With an empty path: the control's document folder becomes the current directory.
    void SetCurrentFolder(const QString& path);
    // Empties the path name; the title becomes string 10039 ("Untitled").
    void ResetTitle();
    // The main window's text becomes the application name; TRUE.
    BOOL SetMainWindowTitle();

    virtual void SetTitle(const QString& title) { m_strTitle = title; }
    virtual BOOL IsModified() const { return m_bModified; }
    virtual void SetModifiedFlag(BOOL modified = TRUE) { m_bModified = modified; }
    virtual BOOL OnNewDocument();
    // Opening a file only resets the document.
    virtual BOOL OnOpenDocument(const QString& path);
    // Nothing is ever written: FALSE.
    virtual BOOL OnSaveDocument(const QString& path);
    // Sends command 409 to the control (close the table and the view).
    virtual void OnCloseDocument();
    // Notes the control's modified flag; TRUE: closing may go on (nothing is ever saved).
    virtual BOOL SaveModified();
    virtual BOOL DoSave(const QString& path, BOOL replace);

    const QString& GetTitle() const { return m_strTitle; }
    const QString& GetPathName() const { return m_strPathName; }

private:
    CQvsBrowserCView* m_pView = nullptr;
    QString m_strTitle;
    QString m_strPathName;
    BOOL m_bModified = 0;
};
