// The tree's bitmaps, drawn by the program itself: the level images, the state marks and the
// two extra images, each a strip of equally wide images over its mask colour.
#pragma once

#include "platform/types.h"

#include <QPixmap>

// Bitmap ids of the strips.
enum : UINT {
    TreeBitmapLevelsSmall = 16,  // 24 images of 16 x 16 over red: 12 levels, plain and selected
    TreeBitmapStateSmall = 17,   // 4 images of 4 x 16 over black
    TreeBitmapLevelsLarge = 18,  // 24 images of 32 x 32 over red
    TreeBitmapStateLarge = 19,   // 4 images of 4 x 32 over black
    TreeBitmapExtra = 22,        // 2 images of 16 x 16 over red
};

// The strip of bitmap id; a null pixmap for an unknown id.
QPixmap DrawTreeBitmap(UINT id);

// The 16 x height strip of bitmap 17 centred on black, for items of that height; null for a
// height below 1.
QPixmap DrawFittedStateBitmap(int height);
