// CTableTabWnd: the tab row of the control's table slot. The table pane lies below the tabs, a
// sibling window that the tab window keeps fitted into its display area. Tabs chosen by the user
// are reported to the owner control; tabs selected by the program notify nobody.
#pragma once

#include "platform/types.h"

#include <QIcon>
#include <QPointer>
#include <QString>
#include <QTabBar>

#include <vector>

class CQuorvaneCtrl;
class CTablePane;

class CTableTabWnd : public QTabBar {
    Q_OBJECT

public:
    // Makes the tab window and its table pane, both children of parent.
    explicit CTableTabWnd(QWidget* parent);
    ~CTableTabWnd() override;

    int GetItemCount() const { return count(); }
    // The tab's text into text (emptied first); FALSE for a tab that does not exist.
    BOOL GetTabText(int index, QString& text) const;
    // Sets text and image of a tab, or appends a tab when index equals the count.
    void SetTab(int index, int image, const QString& text);
    // Inserts a tab with image 0 (none for an empty text); its index, -1 for a bad index.
    int InsertTab(int index, const QString& text);
    BOOL DeleteTab(int index);
    int GetCurSel() const { return currentIndex(); }
    // Selects the tab without notifying; the index when it was selected already, 1 when the
    // selection changed, 0 for a bad index.
    int SetCurSel(int index);
    // Step the selection with wrapping; the selected index afterwards.
    int SelectNextTab();
    int SelectPreviousTab();
    // Removes tabs past count and appends empty ones up to it.
    void SetTabCount(int count);
    // Puts the table pane into the display area below the tabs. With the left slot and the
    // layout flag 0x2000000 the area reaches 4 pixels further right.
    void FitTablePane(uint32_t slot, uint32_t layoutFlags);

    // The tab image list: cleared at every node selection; icons are appended and used by index.
    void ResetImageList();
    int AddImage(const QIcon& icon);
    int ImageCount() const { return int(m_himlTabs.size()); }

    CTablePane* TablePane() const { return m_tablePane; }
    CQuorvaneCtrl* m_pOwner = nullptr;  // set by the control's layout

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void Notify(UINT code);
    void SetImage(int index, int image);

    QPointer<CTablePane> m_tablePane;
    std::vector<QIcon> m_himlTabs;
    int m_nProgrammatic = 0;  // above 0 while the program changes the tabs
};
