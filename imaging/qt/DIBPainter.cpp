/*
 * Turns bottom-up BMP-style pixel rows, from a CDIB or a ThumbnailBitmap, into top-down QImage
 * copies and paints a CDIB. Both ToQImage overloads first build a 256-entry colour table, then
 * share FromBottomUpRows, which checks the sizes, wraps the rows in a QImage of the matching
 * format and mirrors it vertically. Draw paints nothing when the conversion gives a null image.
 */
#include "imaging/qt/DIBPainter.h"

#include <QPainter>
#include <QVector>

namespace imaging {

namespace {

// Rows as a BMP file lays them out (bottom-up, padded to 4 bytes) as a top-down QImage copy.
QImage FromBottomUpRows(int width, int height, int bitCount, qsizetype stride,
                        const std::vector<uint8_t>& rows, const QVector<QRgb>& table) {
  // A buffer shorter than stride x height rows gives a null image. For example, width 3 at 24 bits
  // has a stride of 12, so two rows need at least 24 bytes.
  if (width <= 0 || height <= 0 || stride <= 0) return QImage();
  if (rows.size() < static_cast<size_t>(stride) * static_cast<size_t>(height)) return QImage();
  const uchar* bits = rows.data();

  QImage picture;
  switch (bitCount) {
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
          // The high nibble holds the left pixel: a byte 0xA3 gives index 10 at an even x and 3 at
          // the following odd x.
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
  // The rows are stored bottom-up; mirroring also detaches the image from the caller's buffer.
  return picture.mirrored(false, true);
}

}  // namespace

QImage ToQImage(const CDIB& dib) {
  // Any compressed CDIB gives a null image, so Draw paints nothing for it.
  if (dib.GetCompression() != 0) return QImage();
  QVector<QRgb> table;
  // Asks for all 256 entries whatever the bit count; the formats below use only as many as they
  // need.
  for (uint32_t i = 0; i < 256; ++i) table.push_back(dib.ColorAt(i));
  return FromBottomUpRows(dib.GetWidth(), dib.GetHeight(), dib.GetBitCount(),
                          static_cast<qsizetype>(dib.GetStride()), dib.Bits(), table);
}

QImage ToQImage(const ThumbnailBitmap& bitmap) {
  // Entries the bitmap does not supply stay black. A table of 10 bytes fills two entries; its last
  // two bytes are not read.
  QVector<QRgb> table(256, qRgb(0, 0, 0));
  for (size_t i = 0; i + 3 < bitmap.colorTable.size() && i / 4 < 256; i += 4) {
    table[static_cast<qsizetype>(i / 4)] =
        qRgb(bitmap.colorTable[i + 2], bitmap.colorTable[i + 1], bitmap.colorTable[i]);
  }
  return FromBottomUpRows(bitmap.width, bitmap.height, bitmap.bitCount, bitmap.stride, bitmap.bits,
                          table);
}

void Draw(const CDIB& dib, QPainter& painter, int x, int y) {
  const QImage picture = ToQImage(dib);
  if (picture.isNull()) return;
  painter.drawImage(x, y, picture);
}

}  // namespace imaging
