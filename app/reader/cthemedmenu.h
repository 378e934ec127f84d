// The program's owner-drawn menu. Every item of a themed popup carries a record (text, flags,
// command id, icon index in one shared icon list) that the menu object owns; a proxy style hands
// the measuring and painting of those items to the menu, which draws them in the classic look
// (system colours) or in the three colours of the current colour theme.
//
// A "menu handle" is the widget that holds the items: a QMenu for a popup (a themed popup is its
// own CThemedMenu object), or the QMenuBar made when a menu bar is loaded from a resource.
#pragma once

#include "app/reader/cimagelistex.h"
#include "common/qvs_common.h"
#include "platform/types.h"
#include "platform/winmsg.h"

#include <QImage>
#include <QList>
#include <QMenu>
#include <QString>

#include <cstdint>

class QAction;
class QKeyEvent;
class QPainter;
class QStyleOptionMenuItem;

using HMENU = QWidget*;       // a QMenu popup, or the QMenuBar of a loaded menu bar
using UINT_PTR = uintptr_t;   // a command id, or for a popup item the popup's menu handle

// Item flags of the menu functions.
constexpr UINT MF_STRING = 0x0;
constexpr UINT MF_BYCOMMAND = 0x0;
constexpr UINT MF_GRAYED = 0x1;
constexpr UINT MF_DISABLED = 0x2;
constexpr UINT MF_CHECKED = 0x8;
constexpr UINT MF_POPUP = 0x10;
constexpr UINT MF_END = 0x80;
constexpr UINT MF_OWNERDRAW = 0x100;
constexpr UINT MF_BYPOSITION = 0x400;
constexpr UINT MF_SEPARATOR = 0x800;
// The high word of a WM_MENUCHAR answer that chooses the item at once.
constexpr UINT MNC_EXECUTE = 2;
// Tracking flags; the chosen command id is always returned (see TrackPopupMenu).
constexpr UINT TPM_RIGHTBUTTON = 0x2;
constexpr UINT TPM_RETURNCMD = 0x100;
// Owner-draw item states and control type.
constexpr UINT ODS_SELECTED = 0x1;
constexpr UINT ODS_GRAYED = 0x2;
constexpr UINT ODS_CHECKED = 0x8;
constexpr UINT ODT_MENU = 1;

// The record of one owner-drawn item; the item's data points at it.
struct ThemedMenuItem {
    QString m_pszText;        // item text, accelerator after a tab ("Maximize Work Area\tF10"); null: none
    int m_nIconIndex = -1;    // normal image in the shared icon list, -1 for none
    UINT m_nFlags = 0;        // MF_ flags the item was last inserted or modified with
    UINT_PTR m_nID = 0;       // command id; popup item: the popup's menu handle; separator: 0
    BOOL m_bClaimed = FALSE;  // mark used while synchronising with the live menu
};

// What the menu is asked to measure: the record in itemData, the size comes back.
struct MEASUREITEMSTRUCT {
    UINT CtlType = ODT_MENU;
    UINT CtlID = 0;
    UINT itemID = 0;
    UINT itemWidth = 0;              // pixels, set by MeasureItem
    UINT itemHeight = 0;             // pixels, set by MeasureItem
    ThemedMenuItem* itemData = nullptr;
};
using LPMEASUREITEMSTRUCT = MEASUREITEMSTRUCT*;

// What the menu is asked to paint: the item's rectangle on the painter, its state and record.
struct DRAWITEMSTRUCT {
    UINT CtlType = ODT_MENU;
    UINT CtlID = 0;
    UINT itemID = 0;
    UINT itemAction = 0;
    UINT itemState = 0;              // ODS_SELECTED, ODS_GRAYED, ODS_CHECKED
    HMENU hwndItem = nullptr;        // the menu holding the item
    QPainter* hDC = nullptr;         // the target; drawing uses its coordinates
    RECT rcItem{};                   // the item's rectangle
    ThemedMenuItem* itemData = nullptr;
    const QImage* hbmpChecked = nullptr;  // the checked-state bitmap of a radio item, else null
};
using LPDRAWITEMSTRUCT = DRAWITEMSTRUCT*;

class CThemedMenu : public QMenu {
    Q_OBJECT

public:
    explicit CThemedMenu(QWidget* parent = nullptr);
    // Tears the menu down (DestroyMenu), popups made by the loader included.
    ~CThemedMenu() override;

    // ---- The menu handle ----
    // A new empty popup (this object itself) attached after the old handle was destroyed; TRUE.
    BOOL CreatePopupMenu();
    // A new empty menu bar (a QMenuBar the caller takes with Detach); TRUE.
    BOOL CreateMenu();
    // Attaches a handle; FALSE when one is attached already or the handle is null.
    BOOL Attach(HMENU hMenu);
    // Gives the handle away without touching the records; null when none. A detached menu bar
    // belongs to the caller (the frame installs it).
    HMENU Detach();
    HMENU GetSafeHmenu() const { return m_hMenu; }
    // The themed menu object attached to a handle, or null.
    static CThemedMenu* FromHandle(HMENU hMenu);

    // ---- Building and upkeep ----
    // Builds the menu from menu resource nIDResource; FALSE when there is none.
    virtual BOOL LoadMenu(UINT nIDResource);
    // Builds the menu from a menu resource by name ("#128" for resource 128, case ignored);
    // FALSE (menu unchanged) when not found or malformed.
    virtual BOOL LoadMenu(const QString& lpszResourceName);
    // Tears down records, popups and the handle; FALSE when there was no handle.
    virtual BOOL DestroyMenu();
    // Appends an owner-drawn item (id 0: a separator; MF_POPUP: nIDNewItem is the popup's handle).
    // A negative icon resource shows the command's icon from the shared list, if any. TRUE when
    // the item was appended. An appended CThemedMenu popup belongs to this menu from then on:
    // tearing down deletes it, so it must live on the heap.
    BOOL AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, const QString& lpszNewItem, int nIconResource = -1);
    // Gives every item of the command in the menu tree the icon of a bitmap resource and, when
    // lpszText is not null, a new text; FALSE when no item carries the command.
    BOOL SetItemIcon(const QString& lpszText, UINT nID, int nBitmapResource);
    // The text of the record at a position (MF_BYPOSITION) or of the first item of a command in
    // the menu tree; FALSE when there is none.
    BOOL GetItemText(UINT nIDOrPosition, QString& strText, UINT nFlags);
    // Synchronises the records of a themed popup with its live items; a null menu is ignored.
    static void UpdateMenu(HMENU pPopup);
    // The answer to a typed character in a popup: position | MNC_EXECUTE << 16, or 0.
    static platform::LRESULT OnMenuChar(UINT nChar, UINT nFlags, HMENU pMenu);
    // TRUE when the handle is a popup that themed menus made or appended.
    static BOOL IsThemedPopup(HMENU pMenu);
    // Shows the popup at (x, y) in screen pixels and waits; the chosen command id, 0 for none.
    // The caller runs the id (the owner's command) itself.
    UINT TrackPopupMenu(UINT nFlags, int x, int y, QWidget* pOwner);
    // The command id an action of a menu carries, 0 for none.
    static UINT ItemCommandId(const QAction* action);

    // ---- Windows version and visual style (fixed answers on this platform) ----
    static int DetectShellType();
    static BOOL IsClassicThemeActive();
    static BOOL IsXpVisualStyle();
    static BOOL UseXpLayout();

    // ---- Measuring and drawing ----
    virtual void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct);
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
    void DrawItemClassic(LPDRAWITEMSTRUCT lpDrawItemStruct);
    void DrawItemThemed(LPDRAWITEMSTRUCT lpDrawItemStruct);
    // The three colours of the current colour command (theApp.m_nCurrentColorCommand).
    static COLORREF ThemeMenuColorDark();
    static COLORREF ThemeMenuColorMedium();
    static COLORREF ThemeMenuColorLight();
    // The same for a given colour command.
    static COLORREF ThemeMenuColorDark(UINT colorCommand);
    static COLORREF ThemeMenuColorMedium(UINT colorCommand);
    static COLORREF ThemeMenuColorLight(UINT colorCommand);
    // TRUE.
    BOOL DrawCheckClassic(QPainter* pDC, const RECT* pRect, BOOL bSelected, const QImage* hbmCheck);
    BOOL DrawCheckThemed(QPainter* pDC, const RECT* pRect, const QImage* hbmCheck, const COLORREF* pMedium,
                         BOOL bSelected);
    void DrawRadioDot(QPainter* pDC, int x, int y, COLORREF colour);
    void DrawCheckTick(QPainter* pDC, int x, int y, COLORREF colour, BOOL bShorter);
    // The item height every non-separator item has at least (the system's menu line height).
    static int SystemMenuLineHeight();

    // ---- Shared icon list and bitmap effects ----
    // Each channel moved towards 255 by f (0 < f <= 1); any other f: the colour unchanged.
    static COLORREF LightenColor(COLORREF colour, double f);
    // Puts image nImage of pSource into the shared list as the icon of nID (with its faded,
    // shadow and greyed images); the index of the normal image, -1 when the source lacks it.
    static int AddCommandIcon(CImageListEx* pSource, int nImage, UINT nID);
    // The first shared-list index carrying the command, -1 for none.
    static int FindIconIndex(UINT nID);
    // TRUE when nIndex + 1 and nIndex + 2 exist and carry nIndex's command.
    static BOOL HasDerivedImages(int nIndex);
    // Loads a bitmap resource into pList masked by COLOR_3DFACE; TRUE when the list took it.
    static BOOL AddBitmapToList(CImageListEx* pList, UINT nBitmapResource);
    // A 16-colour bitmap resource mapped to the system colours; a null image otherwise.
    static QImage LoadMappedBitmap(UINT nBitmapResource);
    // biClrUsed's low 16 bits, else 2, 16 or 256 for 1, 4 or 8 bits per pixel, else 0.
    static WORD BitmapColourCount(const BITMAPINFOHEADER* pHeader);
    // Image nImage of pList over COLOR_3DFACE as a 16 x 16 bitmap in pBitmap; TRUE.
    static BOOL IconToBitmap(QPainter* pDC, CImageListEx* pList, int nImage, QImage* pBitmap);
    static void FadeBitmap(QImage* pBitmap);
    static void ShadowBitmap(QImage* pBitmap);
    static void GreyBitmap(QImage* pBitmap, COLORREF replacement);
    static void ReplaceGreyWithFace(QImage* pBitmap);
    static void DrawDisabledEmbossed(QPainter* pDC, int x, int y, int cx, int cy, QImage* pBitmap, int srcX,
                                     int srcY, COLORREF background);
    static void DrawDisabledGreyed(QPainter* pDC, int x, int y, int cx, int cy, QImage* pBitmap,
                                   COLORREF background);
    static void DrawEmbossedMono(QPainter* hDC, int x, int y, int cx, int cy, const QImage* hBitmap, int srcX,
                                 int srcY, COLORREF background);
    // Frees the shared icon list and its ids (run when the application object goes away).
    static void FreeSharedIcons();

    // ---- Members ----
    HMENU m_hMenu = nullptr;                  // the attached handle, null when none
    QList<ThemedMenuItem*> m_arrItems;        // records of this menu's items, owned, position order
    QList<HMENU> m_arrSubMenus;               // popups appended to this menu
    BOOL m_bEmbossDisabled = FALSE;           // monochrome embossed disabled icons (classic look)
    BOOL m_bMenuBar = FALSE;                  // loaded from a resource: top-level items are text

    // The layout switches that the frame and the control set before building a menu.
    static inline BOOL s_bXpStyleClassic = 1;
    static inline BOOL s_bXpStyleThemed = 1;
    static inline int s_nShellType = 8;       // a current desktop
    static inline QList<HMENU> s_arrThemedPopups;
    static inline BOOL s_bClassicThemeChecked = FALSE;
    static inline BOOL s_bClassicTheme = FALSE;
    static inline CImageListEx* s_imageListIcons = nullptr;  // made on first use, freed at exit
    static inline QList<UINT> s_arrIconCommandIds;           // parallel to s_imageListIcons
    static inline BOOL s_bPlainBitmapsLoaded = FALSE;

protected:
    void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    BOOL AppendItem(const QString& text, UINT flags, UINT_PTR id, int iconResource);
    void AlignAcceleratorTexts();
    void RestoreMenuBarItems();
    // The icon index for a command from a bitmap resource (negative: the command's existing
    // icon); current when the bitmap cannot be loaded.
    static int LoadItemIcon(UINT nID, int nBitmapResource, int current);

    friend class CThemedMenuStyle;
    // The record of the action QMenu last prepared a style option for (measuring, painting).
    mutable const QAction* m_pOptionAction = nullptr;
};
