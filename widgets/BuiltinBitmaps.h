#pragma once

#include <QImage>
#include <cstdint>

namespace widgets {

// The bitmaps the panels show when no skin replaces them, by their resource numbers. The
// variants for IsKorvoUser carry that brand's colours.
enum class BitmapId : int {
  Band = 213,           // the band between the file selector and the transfer list
  BandArrow = 214,      // the arrow inside the band, beside the upload title
  Banner = 215,         // the banner at the top left, beside the workspace title
  PreviewHeader = 217,  // the header picture of the preview strip (117 x 46)
  BannerKorvo = 218,
  BandArrowKorvo = 219,
  BandKorvo = 220,
  DropArrow = 221,  // the drop-zone arrow; pure red shows the background colour
  DropArrowKorvo = 222,
};

// Every built-in bitmap, in resource order (the widget sheet shows them all).
inline constexpr BitmapId kAllBitmaps[] = {
    BitmapId::Band,          BitmapId::BandArrow,   BitmapId::Banner,
    BitmapId::PreviewHeader, BitmapId::BannerKorvo, BitmapId::BandArrowKorvo,
    BitmapId::BandKorvo,     BitmapId::DropArrow,   BitmapId::DropArrowKorvo};

// The picture of a built-in bitmap, drawn once on first use (UI thread). The drop-zone arrows
// are kDropArrowSize large with pure red wherever the background must show through.
QImage BuiltinBitmap(BitmapId id);

// The drop-zone arrow for the IsKorvoUser flag: 222 when it is non-zero, else 221.
BitmapId DropArrowFor(int16_t isKorvoUser);

// The drop-zone arrow's size: the area in which pure red is replaced (59 x 24 pixels).
inline constexpr int kDropArrowWidth = 59;
inline constexpr int kDropArrowHeight = 24;
// The part of it that the drop-zone strip shows.
inline constexpr int kDropArrowShownWidth = 51;
inline constexpr int kDropArrowShownHeight = 20;

}  // namespace widgets
