// The bitmap resources of menu items. A Qt resource ":/res/bitmap/<id>" wins; otherwise the
// program draws the image: the toolbar's pictures for the commands on the toolbar, a door for
// Exit, a globe for the web pages and a swatch of the pane colour for each colour theme, all on
// light grey RGB(192,192,192) in 16 x 16 cells.
#pragma once

#include "common/qvs_common.h"
#include "platform/types.h"

#include <QImage>

// The image of bitmap resource id (RGB32) and its header as the resource describes it (bit
// count and colours used); a null image when there is no such bitmap.
QImage MenuBitmapResource(UINT id, BITMAPINFOHEADER* header);
