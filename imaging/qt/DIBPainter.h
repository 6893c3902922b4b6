#pragma once

#include <QImage>

#include "imaging/DIB.h"
#include "imaging/ThumbnailBitmap.h"

class QPainter;

namespace imaging {

// The picture of a CDIB as a top-down QImage: a view of its bits with its colour table, copied
// once so the result does not depend on the CDIB staying alive. A null image when the pixel
// format cannot be shown.
QImage ToQImage(const CDIB& dib);
// The same for a thumbnail bitmap (the converter box's picture).
QImage ToQImage(const ThumbnailBitmap& bitmap);

// Paints the CDIB 1:1 with its top-left corner at (x, y), at its own size.
void Draw(const CDIB& dib, QPainter& painter, int x, int y);

}  // namespace imaging
