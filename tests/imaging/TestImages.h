#pragma once

#include <Magick++.h>
#include <zlib.h>

#include <cstdint>
#include <list>
#include <string>

#include "imaging/ImageLibrary.h"
#include "tests/support/Sandbox.h"

// Pictures and broken files made on the spot for the image tests.
namespace testimages {

inline void InitLibrary() { imaging::InitializeImageLibrary(""); }

// A picture with smooth areas, edges and some noise, so that it compresses like a photo.
inline Magick::Image MakePicture(int width, int height, bool noise = true) {
  Magick::Image image;
  image.size(Magick::Geometry(static_cast<unsigned>(width), static_cast<unsigned>(height)));
  image.read("gradient:#d03020-#2040c0");
  image.strokeColor("black");
  image.fillColor("#f0e040");
  image.draw(
      Magick::DrawableCircle(width / 3.0, height / 2.0, width / 3.0 + height / 5.0, height / 2.0));
  image.fillColor("#20a040");
  image.draw(Magick::DrawableRectangle(width * 0.6, height * 0.2, width * 0.9, height * 0.7));
  if (noise) image.addNoise(Magick::GaussianNoise);
  return image;
}

// Writes a picture of the given size in the format the extension names.
inline std::string WritePicture(const std::string& folder, const std::string& name, int width,
                                int height, bool noise = true) {
  const std::string path = folder + "/" + name;
  Magick::Image image = MakePicture(width, height, noise);
  image.write(path);
  return path;
}

// An animated GIF whose frames have the given sizes.
inline std::string WriteAnimation(const std::string& folder, const std::string& name,
                                  std::initializer_list<std::pair<int, int>> sizes) {
  std::list<Magick::Image> frames;
  int index = 0;
  for (const auto& [width, height] : sizes) {
    Magick::Image frame = MakePicture(width, height, false);
    frame.magick("GIF");
    frame.animationDelay(20);
    if (index++ % 2 == 1) frame.flop();
    frames.push_back(frame);
  }
  const std::string path = folder + "/" + name;
  Magick::writeImages(frames.begin(), frames.end(), path, true);
  return path;
}

// A TIFF holding `pages` pages of the given size.
inline std::string WriteMultiPageTiff(const std::string& folder, const std::string& name, int pages,
                                      int width, int height) {
  std::list<Magick::Image> images;
  for (int i = 0; i < pages; ++i) {
    Magick::Image page = MakePicture(width + i * 10, height + i * 10, false);
    page.magick("TIFF");
    images.push_back(page);
  }
  const std::string path = folder + "/" + name;
  Magick::writeImages(images.begin(), images.end(), path, true);
  return path;
}

// Appends `value` as `bytes` big-endian bytes.
inline void PutBigEndianBytes(std::string& out, std::uint32_t value, int bytes) {
  for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8)
    out.push_back(static_cast<char>(value >> shift));
}

// A camera's EXIF block (APP1 segment) holding an Orientation tag and, when makerNoteBytes is not
// 0, an Exif sub-IFD with a maker note of that many bytes.
inline std::string MakeExifSegment(int orientation, int makerNoteBytes) {
  constexpr std::uint32_t kIfd0 = 8;
  const std::uint32_t entries = makerNoteBytes > 0 ? 2 : 1;
  const std::uint32_t exifIfd = kIfd0 + 2 + 12 * entries + 4;
  const std::uint32_t makerNote = exifIfd + 2 + 12 + 4;
  std::string tiff = "MM";
  PutBigEndianBytes(tiff, 42, 2);
  PutBigEndianBytes(tiff, kIfd0, 4);
  PutBigEndianBytes(tiff, entries, 2);
  PutBigEndianBytes(tiff, 0x0112, 2);  // Orientation, one SHORT
  PutBigEndianBytes(tiff, 3, 2);
  PutBigEndianBytes(tiff, 1, 4);
  PutBigEndianBytes(tiff, static_cast<std::uint32_t>(orientation), 2);
  PutBigEndianBytes(tiff, 0, 2);
  if (makerNoteBytes > 0) {
    PutBigEndianBytes(tiff, 0x8769, 2);  // pointer to the Exif sub-IFD, one LONG
    PutBigEndianBytes(tiff, 4, 2);
    PutBigEndianBytes(tiff, 1, 4);
    PutBigEndianBytes(tiff, exifIfd, 4);
  }
  PutBigEndianBytes(tiff, 0, 4);  // no further IFD
  if (makerNoteBytes > 0) {
    PutBigEndianBytes(tiff, 1, 2);
    PutBigEndianBytes(tiff, 0x927C, 2);  // MakerNote, UNDEFINED bytes
    PutBigEndianBytes(tiff, 7, 2);
    PutBigEndianBytes(tiff, static_cast<std::uint32_t>(makerNoteBytes), 4);
    PutBigEndianBytes(tiff, makerNote, 4);
    PutBigEndianBytes(tiff, 0, 4);
    for (int i = 0; i < makerNoteBytes; ++i)
      tiff.push_back(static_cast<char>((i * 131 + 7) & 0xFF));
  }
  std::string segment = "\xFF\xE1";
  PutBigEndianBytes(segment, static_cast<std::uint32_t>(2 + 6 + tiff.size()), 2);
  segment += std::string("Exif\0\0", 6);
  segment += tiff;
  return segment;
}

// Turns an upright picture into the pixels a camera stores for `orientation`, so that a viewer
// that honours the tag shows the upright picture again.
inline void StoreForOrientation(Magick::Image& upright, int orientation) {
  switch (orientation) {
    case 2:
      upright.flop();
      break;
    case 3:
      upright.rotate(180);
      break;
    case 4:
      upright.flip();
      break;
    case 6:
      upright.rotate(270);
      break;
    case 8:
      upright.rotate(90);
      break;
    default:
      break;
  }
}

// An upright width x height picture with a green square in its top-left corner, stored turned as
// `orientation` says.
inline Magick::Image MakeTurnedPicture(int uprightWidth, int uprightHeight, int orientation) {
  Magick::Image image = MakePicture(uprightWidth, uprightHeight);
  image.fillColor("#00ff00");
  image.strokeColor("#00ff00");
  image.draw(Magick::DrawableRectangle(0, 0, uprightWidth / 4.0, uprightHeight / 4.0));
  StoreForOrientation(image, orientation);
  return image;
}

// The same as a TIFF, whose own Orientation tag says how it is stored.
inline std::string WriteTurnedTiff(const std::string& folder, const std::string& name,
                                   int uprightWidth, int uprightHeight, int orientation) {
  Magick::Image image = MakeTurnedPicture(uprightWidth, uprightHeight, orientation);
  image.orientation(static_cast<Magick::OrientationType>(orientation));
  const std::string path = folder + "/" + name;
  image.write(path);
  return path;
}

// The same as a camera JPEG, whose EXIF block says how it is stored, with a maker note of
// makerNoteBytes bytes (a real camera's can be tens of kilobytes) and a colour profile of
// colourProfileBytes bytes when that is not 0.
inline std::string WriteCameraJpeg(const std::string& folder, const std::string& name,
                                   int uprightWidth, int uprightHeight, int orientation,
                                   int makerNoteBytes = 0, int colourProfileBytes = 0) {
  Magick::Image image = MakeTurnedPicture(uprightWidth, uprightHeight, orientation);
  image.quality(90);
  if (colourProfileBytes > 0) {
    const std::string profile(static_cast<std::size_t>(colourProfileBytes), '\x5A');
    image.iccColorProfile(Magick::Blob(profile.data(), profile.size()));
  }
  const std::string path = folder + "/" + name;
  image.write(path);
  std::string bytes = testsupport::ReadFile(path);
  bytes.insert(2, MakeExifSegment(orientation, makerNoteBytes));
  testsupport::WriteFile(path, bytes);
  return path;
}

inline void PutBigEndian(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(value >> shift));
}

inline void PutPngChunk(std::string& out, const std::string& type, const std::string& data) {
  PutBigEndian(out, static_cast<std::uint32_t>(data.size()));
  const std::string body = type + data;
  out += body;
  PutBigEndian(out, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                                                     static_cast<uInt>(body.size()))));
}

// A valid PNG of a few kilobytes that declares side x side one-bit pixels, all black: read in
// full it would need gigabytes of pixel cache.
inline std::string MakeDecompressionBomb(int side) {
  std::string ihdr;
  PutBigEndian(ihdr, static_cast<std::uint32_t>(side));
  PutBigEndian(ihdr, static_cast<std::uint32_t>(side));
  ihdr +=
      std::string("\x01\x00\x00\x00\x00", 5);  // depth 1, grey, deflate, no filter, no interlace
  const std::size_t rowBytes = 1 + (static_cast<std::size_t>(side) + 7) / 8;
  z_stream stream{};
  deflateInit(&stream, 9);
  std::string compressed;
  std::string row(rowBytes, '\0');
  std::string buffer(1 << 16, '\0');
  for (int y = 0; y < side; ++y) {
    stream.next_in = reinterpret_cast<Bytef*>(row.data());
    stream.avail_in = static_cast<uInt>(row.size());
    const int flush = (y + 1 == side) ? Z_FINISH : Z_NO_FLUSH;
    do {
      stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
      stream.avail_out = static_cast<uInt>(buffer.size());
      deflate(&stream, flush);
      compressed.append(buffer.data(), buffer.size() - stream.avail_out);
    } while (stream.avail_out == 0);
  }
  deflateEnd(&stream);
  std::string png("\x89PNG\r\n\x1a\n", 8);
  PutPngChunk(png, "IHDR", ihdr);
  PutPngChunk(png, "IDAT", compressed);
  PutPngChunk(png, "IEND", "");
  return png;
}

// A BMP header declaring width x height 24-bit pixels followed by almost no pixel data.
inline std::string MakeHostileBmpHeader(std::int32_t width, std::int32_t height) {
  std::string bmp;
  auto put = [&bmp](std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) bmp.push_back(static_cast<char>(value >> (8 * i)));
  };
  bmp += "BM";
  put(54 + 16, 4);
  put(0, 4);
  put(54, 4);
  put(40, 4);
  put(static_cast<std::uint32_t>(width), 4);
  put(static_cast<std::uint32_t>(height), 4);
  put(1, 2);
  put(24, 2);
  for (int i = 0; i < 6; ++i) put(0, 4);
  bmp += std::string(16, '\0');
  return bmp;
}

// A real JPEG whose frame header is changed to declare width x height.
inline std::string MakeHostileJpeg(const std::string& folder, int width, int height) {
  const std::string path = WritePicture(folder, "seed.jpg", 64, 48, false);
  std::string bytes = testsupport::ReadFile(path);
  const auto sof = bytes.find("\xFF\xC0");
  if (sof != std::string::npos && sof + 9 <= bytes.size()) {
    bytes[sof + 5] = static_cast<char>(height >> 8);
    bytes[sof + 6] = static_cast<char>(height & 0xFF);
    bytes[sof + 7] = static_cast<char>(width >> 8);
    bytes[sof + 8] = static_cast<char>(width & 0xFF);
  }
  return bytes;
}

}  // namespace testimages
