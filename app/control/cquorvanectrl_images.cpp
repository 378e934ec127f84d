// The tree's image lists: level images, state marks and entry icons, in a small and a large
// size, and the image the tree caption shows.
#include "app/control/cquorvanectrl.h"

#include "app/control/cbrowserworkspace.h"
#include "app/control/cworkspacetreectrl.h"
#include "app/control/treebitmaps.h"

namespace {

// Mask colours passed to AddBitmap: red for the level images and caption buttons, black for the
// state marks.
constexpr COLORREF kLevelMask = RGB(255, 0, 0);
constexpr COLORREF kStateMask = RGB(0, 0, 0);

// The target is emptied and takes the source's size even when the source has no handle, which
// leaves it with no icons. Otherwise each pixmap becomes one icon, in the same order.
void CopyImages(const CImageListEx& from, qvs_image_list& to)
{
    to.icons.clear();
    to.imageSize = QSize(from.Width(), from.Height());
    if (const ImageListHandle handle = from.GetHandle()) {
        to.icons.reserve(handle->images.size());
        for (const QPixmap& image : handle->images)
            to.icons.append(QIcon(image));
    }
}

}  // namespace

BOOL CQuorvaneCtrl::CreateExtraImageList()
{
    if (!m_imlCaptionButtons.Create(2))
        return FALSE;
    m_imlCaptionButtons.AddBitmap(DrawTreeBitmap(TreeBitmapExtra), 2, kLevelMask, nullptr);
    return TRUE;
}

BOOL CQuorvaneCtrl::CreateStateImageLists()
{
    // Both state lists are tried even if the first fails; the result is TRUE only when both were
    // created.
    const BOOL small = m_imlStateSmall.Create(4);
    if (small)
        m_imlStateSmall.AddBitmap(DrawTreeBitmap(TreeBitmapStateSmall), 4, kStateMask, nullptr);
    const BOOL large = m_imlStateLarge.Create(4);
    if (large)
        m_imlStateLarge.AddBitmap(DrawTreeBitmap(TreeBitmapStateLarge), 4, kStateMask, nullptr);
    return small && large;
}

BOOL CQuorvaneCtrl::CreateNodeImageLists(int initial)
{
    const BOOL small = m_imlTreeSmall.Create(initial);
    const BOOL large = m_imlTreeLarge.Create(initial);
    return small && large;
}

void CQuorvaneCtrl::CreateTreeImageLists()
{
    CreateNodeImageLists(24);
}

int CQuorvaneCtrl::AddLevelImages()
{
    return LoadNodeImages();
}

int CQuorvaneCtrl::LoadNodeImages()
{
    const int small = m_imlTreeSmall.AddBitmap(DrawTreeBitmap(TreeBitmapLevelsSmall), 24, kLevelMask, nullptr);
    const int large = m_imlTreeLarge.AddBitmap(DrawTreeBitmap(TreeBitmapLevelsLarge), 24, kLevelMask, nullptr);
    // A failed small add gives -1. Otherwise the large list's AddBitmap result is returned, which
    // InitTreeImages stores as levelImageBase of the first workspace entry.
    return small < 0 ? -1 : large;
}

void CQuorvaneCtrl::InitTreeImages()
{
    CreateExtraImageList();
    CreateStateImageLists();
    CreateNodeImageLists(24);
    const int base = LoadNodeImages();
    if (m_pWorkspace)
        m_pWorkspace->m_Workspace[0].levelImageBase = base;
    m_hViewRootItem = nullptr;
    SetLargeIcons(m_bLargeIcons);
}

void CQuorvaneCtrl::AttachTreeImages(const CImageListEx& normal, const CImageListEx& state)
{
    CopyImages(normal, m_treeNormalImages);
    CopyImages(state, m_treeStateImages);
    m_wndTree->SetNodeImageList(&m_treeNormalImages, TVSIL_NORMAL);
    m_wndTree->SetNodeImageList(&m_treeStateImages, TVSIL_STATE);
}

BOOL CQuorvaneCtrl::SetLargeIcons(BOOL large)
{
    if (!m_wndTree)
        return FALSE;
    m_bLargeIcons = large;
    const int nominal = large ? 32 : 16;
    AttachTreeImages(large ? m_imlTreeLarge : m_imlTreeSmall, large ? m_imlStateLarge : m_imlStateSmall);
    m_wndTree->setIconSize(QSize(nominal, nominal));
    if (!large)
        m_wndTree->setIndentation(17);

    // The measured height picks the state marks. Small icons at height 32 keep the small node
    // images with the large marks. Heights above 32, or from 17 to 31 with small icons, get marks
    // drawn to that height. Any other height keeps the marks attached above; for example, large
    // icons at height 24 change nothing.
    int h = MeasureTreeItemHeight();
    if (h <= 0)
        h = nominal;
    if (h == 32 && !large) {
        AttachTreeImages(m_imlTreeSmall, m_imlStateLarge);
        return TRUE;
    }
    if (h > 32 || (!large && h > 16 && h < 32)) {
        // Items of another height get state marks as high as they are, kept for the next call.
        if (!m_imlStateCustom.GetHandle() || m_imlStateCustom.Height() != h) {
            m_imlStateCustom.Destroy();
            m_imlStateCustom.SetImageSize(4, h);
            if (m_imlStateCustom.Create(4))
                m_imlStateCustom.AddBitmap(DrawFittedStateBitmap(h), 4, kStateMask, nullptr);
        }
        if (m_imlStateCustom.GetHandle())
            AttachTreeImages(large ? m_imlTreeLarge : m_imlTreeSmall, m_imlStateCustom);
    }
    return TRUE;
}

void CQuorvaneCtrl::SetCaptionIcon(int index)
{
    m_imlTreeLarge.SetCurrent(index);
    RECT area;
    // Only the tree image part of the caption is repainted, and only when that area is enabled and
    // has a rect.
    if (m_bTreeImageArea && GetCaptionIconRect(ClientRect(), area, TRUE))
        repaint(area.left, area.top, area.right - area.left, area.bottom - area.top);
}
