// CDocViewer: the document pane's host of a document viewer control (window class "SCCVIEWER")
// that shows a file given by path and answers status queries. The program registers its own
// control (CViewerControl) at start; a host made while no class is registered has no window, and
// then every operation finds none.
#pragma once

#include "platform/types.h"

#include <QString>
#include <QWidget>

#include <cstddef>
#include <cstdint>

class CQuorvaneCtrl;

// Messages the host sends the viewer control, with the record each one carries.
enum : UINT {
    VIEWER_VIEWFILE = 2076,   // ViewerViewRecord; answer 0 when the file is shown
    VIEWER_CLOSEFILE = 2025,  // no record
    VIEWER_GETSTATUS = 2034,  // ViewerStatusRecord; answer 0 when the record holds a text
};

// The "show a file" record: zero-filled, its own size first, path kind 2 (a path in 8-bit text).
struct ViewerViewRecord {
    uint32_t size = sizeof(ViewerViewRecord);
    uint32_t pathKind = 2;
    const char* path = nullptr;  // NUL-terminated UTF-8 path, at most 1024 bytes with the NUL
    char reserved[280] = {};
};
static_assert(sizeof(ViewerViewRecord) == 296, "the viewer expects a 296-byte record");

// The status record: zero-filled, its own size first; the viewer writes its text at offset 268.
struct ViewerStatusRecord {
    uint32_t size = sizeof(ViewerStatusRecord);
    char reserved[264] = {};
    char text[340] = {};  // NUL-terminated 8-bit text
};
static_assert(sizeof(ViewerStatusRecord) == 608, "the viewer expects a 608-byte record");
static_assert(offsetof(ViewerStatusRecord, text) == 268, "the status text sits at offset 268");

class CDocViewer;

// The window procedure of the viewer control's window class "SCCVIEWER": answers one message
// with its record (NULL for VIEWER_CLOSEFILE).
using ViewerWndProc = intptr_t (*)(CDocViewer* window, UINT message, void* record);

// Registers the window class "SCCVIEWER" with its procedure (NULL unregisters it); the viewer
// control does this when the program starts. Returns the procedure registered before.
ViewerWndProc RegisterViewerClass(ViewerWndProc proc);

class CDocViewer : public QWidget {
    Q_OBJECT

public:
    // Longest path the view record carries, in bytes with its NUL.
    static constexpr int kMaxPathBytes = 1024;

    CDocViewer();
    ~CDocViewer() override;

    // Creates the viewer window as a child of parent with the control id; FALSE when it exists
    // already or the window class "SCCVIEWER" is not registered.
    BOOL Create(QWidget* parent, UINT id);
    // Destroys the window (the shown file is closed first); FALSE without one.
    BOOL DestroyWindow();
    // The viewer's window; NULL while none exists.
    QWidget* GetSafeHwnd() const { return m_bHasWindow ? const_cast<CDocViewer*>(this) : nullptr; }

    // Shows the file at path after closing the shown one; the open flag afterwards (FALSE without
    // a window, for an empty path or one longer than the record can carry).
    BOOL ViewFile(const QString& path);
    // Shows the viewer's status text in the control's status area while the document pane shows
    // the viewer.
    void ShowStatus();
    // Closes the shown file; 1 when one was open and the window exists, else 0.
    BOOL CloseFile();
    BOOL IsFileOpen() const { return m_bFileOpen; }

    CQuorvaneCtrl* m_pOwner = nullptr;  // set by the control's pane layout

private:
    // The window's answer to a message; -1 without a window.
    intptr_t SendViewerMessage(UINT message, void* record);
    // True while the owner's document pane shows the viewer and the viewer's window exists.
    bool IsShownByDocPane() const;
    // Asks the viewer for its status and shows the text.
    void FetchAndShowStatus();

    void* m_hViewerModule = nullptr;  // the viewer library; never loaded here
    BOOL m_bFileOpen = 0;             // a file is shown
    bool m_bHasWindow = false;
    ViewerWndProc m_pfnWndProc = nullptr;
};
