/*
 * Writes the demo page's sample files, the same bytes on every run. Each entry of kScenes is drawn
 * by DrawScene from its own seed for the Next generator, saved as a JPEG under a ".part" name and
 * then renamed into place. After that, a text note, a CSV table and a pseudo-random file of
 * kFilmBytes go through WriteBytes. Files that already exist are skipped, so a rerun only fills
 * the gaps, and the first failure stops everything with `error` set.
 */
#include "host/demo/DemoPhotos.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QSaveFile>
#include <cstdint>

namespace host {
namespace {

constexpr int kPhotoWidth = 3000;
constexpr int kPhotoHeight = 2000;
// 48 MiB is 50,331,648 bytes, filled as 12,582,912 32-bit words.
constexpr qint64 kFilmBytes = 48LL * 1024 * 1024;

// `name` is a path relative to the target folder and may include a subfolder. The colours feed the
// sky gradient, the hill layers, the ground band and the sun.
struct Scene {
  const char* name;
  QColor skyTop, skyBottom, hills, ground, sun;
};

const Scene kScenes[] = {
    {"Strand.jpg", QColor(40, 110, 200), QColor(190, 225, 250), QColor(60, 140, 170),
     QColor(235, 215, 160), QColor(255, 240, 180)},
    {"Berge.jpg", QColor(20, 60, 140), QColor(170, 200, 235), QColor(90, 100, 120),
     QColor(70, 120, 60), QColor(255, 250, 220)},
    {"Abendrot.jpg", QColor(60, 30, 90), QColor(250, 140, 60), QColor(80, 40, 60),
     QColor(40, 30, 40), QColor(255, 200, 90)},
    {"Wald.jpg", QColor(90, 150, 210), QColor(210, 230, 240), QColor(30, 90, 40),
     QColor(50, 110, 40), QColor(255, 255, 230)},
    {"See.jpg", QColor(70, 130, 200), QColor(220, 235, 245), QColor(60, 110, 90),
     QColor(40, 90, 150), QColor(255, 245, 200)},
    {"Urlaub 2026/Hafen.jpg", QColor(30, 80, 160), QColor(200, 220, 240), QColor(120, 110, 100),
     QColor(30, 70, 120), QColor(255, 235, 170)},
};

// A small linear congruential generator: the same files on every machine.
uint32_t Next(uint32_t& state) {
  // Unsigned arithmetic wraps modulo 2^32. Each call advances the state and returns the new value.
  state = state * 1664525u + 1013904223u;
  return state;
}

QImage DrawScene(const Scene& scene, uint32_t seed) {
  QImage image(kPhotoWidth, kPhotoHeight, QImage::Format_RGB32);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  // The gradient ends at 60% of the height (1200 px), and the area below it takes the bottom
  // colour.
  QLinearGradient sky(0, 0, 0, kPhotoHeight * 0.6);
  sky.setColorAt(0, scene.skyTop);
  sky.setColorAt(1, scene.skyBottom);
  painter.fillRect(image.rect(), sky);

  // The sun is centred at (2100, 500) with a radius of 360 px and fades to a fully transparent
  // copy of its own colour.
  QRadialGradient sun(QPointF(kPhotoWidth * 0.7, kPhotoHeight * 0.25), kPhotoHeight * 0.18);
  sun.setColorAt(0, scene.sun);
  sun.setColorAt(1, QColor(scene.sun.red(), scene.sun.green(), scene.sun.blue(), 0));
  painter.setPen(Qt::NoPen);
  painter.setBrush(sun);
  painter.drawEllipse(QPointF(kPhotoWidth * 0.7, kPhotoHeight * 0.25), kPhotoHeight * 0.18,
                      kPhotoHeight * 0.18);

  uint32_t state = seed;
  for (int layer = 0; layer < 3; ++layer) {
    QPainterPath hills(QPointF(0, kPhotoHeight));
    // The layer bases lie at 900, 1100 and 1300 px. Ridge points are 150 px apart, 21 of them from
    // x=0 to x=3000, and each rises 0..259 px above its base. Later layers are painted over
    // earlier ones and are darkened by factors of 100, 125 and 150.
    const double base = kPhotoHeight * (0.45 + 0.1 * layer);
    for (int x = 0; x <= kPhotoWidth; x += 150) {
      hills.lineTo(x, base - static_cast<double>(Next(state) % 260));
    }
    hills.lineTo(kPhotoWidth, kPhotoHeight);
    hills.closeSubpath();
    painter.setBrush(scene.hills.darker(100 + 25 * layer));
    painter.drawPath(hills);
  }
  QLinearGradient ground(0, kPhotoHeight * 0.75, 0, kPhotoHeight);
  ground.setColorAt(0, scene.ground);
  ground.setColorAt(1, scene.ground.darker(140));
  // The band starts at 1560 px, a little below where the gradient begins (1500 px), and reaches
  // the bottom edge.
  painter.fillRect(QRectF(0, kPhotoHeight * 0.78, kPhotoWidth, kPhotoHeight * 0.22), ground);
  // The painter is ended before the pixels are changed directly through scanLine.
  painter.end();

  // Fine grain, as a camera's sensor gives it: the JPEGs get the size of real photos.
  for (int y = 0; y < kPhotoHeight; ++y) {
    // Format_RGB32 stores each pixel as one QRgb word, so a row holds 3000 of them.
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < kPhotoWidth; ++x) {
      // The top four bits of the state give 0..15, and subtracting 8 shifts that to -8..+7. qBound
      // then keeps every channel within 0..255.
      const int grain = static_cast<int>(Next(state) >> 28) - 8;
      const QRgb pixel = row[x];
      row[x] = qRgb(qBound(0, qRed(pixel) + grain, 255), qBound(0, qGreen(pixel) + grain, 255),
                    qBound(0, qBlue(pixel) + grain, 255));
    }
  }
  return image;
}

// QSaveFile replaces `path` only when commit succeeds. A failed open, a short write or a failed
// commit leaves the error text set.
bool WriteBytes(const QString& path, const QByteArray& bytes, std::string& error) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    error = "cannot write " + path.toStdString();
    return false;
  }
  return true;
}

}  // namespace

bool WriteDemoFiles(const std::string& folder, std::string& error) {
  const QDir root(QString::fromStdString(folder));
  // The seed is raised before the existence check, so every scene keeps its seed whichever files
  // are present: the first scene gets 13, the sixth 18.
  uint32_t seed = 12;
  for (const Scene& scene : kScenes) {
    ++seed;
    const QString path = root.filePath(QString::fromUtf8(scene.name));
    if (QFileInfo::exists(path)) continue;
    // mkpath creates the target folder and any subfolder taken from the scene name.
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
      error = "cannot make the folder for " + path.toStdString();
      return false;
    }
    // Written under a scratch name and renamed, so an interrupted run leaves no half photo.
    const QString scratch = path + QStringLiteral(".part");
    // The picture is saved as JPEG at quality 90. On either failure the scratch file is removed.
    if (!DrawScene(scene, seed).save(scratch, "JPEG", 90) || !QFile::rename(scratch, path)) {
      QFile::remove(scratch);
      error = "cannot write " + path.toStdString();
      return false;
    }
  }
  const QString note = root.filePath(QStringLiteral("Liesmich.txt"));
  if (!QFileInfo::exists(note) &&
      !WriteBytes(note,
                  QByteArrayLiteral("Beispieldateien der Demo-Seite: sechs Fotos, eine Tabelle "
                                    "und ein Film.\n"),
                  error)) {
    return false;
  }
  const QString table = root.filePath(QStringLiteral("Reiseplan.csv"));
  if (!QFileInfo::exists(table) &&
      !WriteBytes(table, QByteArrayLiteral("Tag;Ort\n1;Strand\n2;Berge\n3;See\n"), error)) {
    return false;
  }
  const QString film = root.filePath(QStringLiteral("Urlaubsfilm.mp4"));
  if (!QFileInfo::exists(film)) {
    QByteArray bytes(kFilmBytes, Qt::Uninitialized);
    // A fixed seed of its own, so the large file is identical on every run.
    uint32_t state = 7;
    auto* words = reinterpret_cast<uint32_t*>(bytes.data());
    for (qint64 i = 0; i < kFilmBytes / 4; ++i) words[i] = Next(state);
    if (!WriteBytes(film, bytes, error)) return false;
  }
  return true;
}

}  // namespace host
