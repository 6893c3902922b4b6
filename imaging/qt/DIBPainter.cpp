#include "imaging/qt/DIBPainter.h"

#include <QPainter>
#include <QVector>

namespace imaging {

QImage ToQImage(const CDIB& dib) {
  const int width = dib.GetWidth();
  const int height = dib.GetHeight();
  const qsizetype stride = static_cast<qsizetype>(dib.GetStride());
  if (width <= 0 || height <= 0 || dib.GetCompression() != 0) return QImage();
  if (dib.Bits().size() < static_cast<size_t>(stride) * static_cast<size_t>(height)) {
    return QImage();
  }
  const uchar* bits = dib.Bits().data();

  QVector<QRgb> table;
  for (uint32_t i = 0; i < 256; ++i) table.push_back(dib.ColorAt(i));

  QImage picture;
  switch (dib.GetBitCount()) {
    case 1:
      picture = QImage(bits, width, height, stride, QImage::Format_Mono);
      picture.setColorTable(table.mid(0, 2));
      break;
    case 4: {
      // Qt has no 4-bit format: unpack the two pixels of every byte into an 8-bit copy.
      picture = QImage(width, height, QImage::Format_Indexed8);
      picture.setColorTable(table.mid(0, 16));
      for (int y = 0; y < height; ++y) {
        const uchar* row = bits + y * stride;
        uchar* out = picture.scanLine(y);
        for (int x = 0; x < width; ++x) {
          out[x] = (x % 2 == 0) ? (row[x / 2] >> 4) : (row[x / 2] & 0x0F);
        }
      }
      break;
    }
    case 8:
      picture = QImage(bits, width, height, stride, QImage::Format_Indexed8);
      picture.setColorTable(table);
      break;
    case 16:
      picture = QImage(bits, width, height, stride, QImage::Format_RGB555);
      break;
    case 24:
      picture = QImage(bits, width, height, stride, QImage::Format_BGR888);
      break;
    case 32:
      picture = QImage(bits, width, height, stride, QImage::Format_RGB32);
      break;
    default:
      return QImage();
  }
  // The rows are stored bottom-up; mirroring also detaches the image from the CDIB's buffer.
  return picture.mirrored(false, true);
}

void Draw(const CDIB& dib, QPainter& painter, int x, int y) {
  const QImage picture = ToQImage(dib);
  if (picture.isNull()) return;
  painter.drawImage(x, y, picture);
}

}  // namespace imaging
