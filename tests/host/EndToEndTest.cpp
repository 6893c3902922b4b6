// The whole upload as a page and a user see it: upload-host runs page scripts against
// upload-service, both started here on free loopback ports, and what the service stored is
// compared with the sources.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QProcessEnvironment>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/host/HostRunner.h"
#include "tests/support/Sandbox.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kSession = "722625241749AF8C77F3BBBB420AFA4D084505";

using hosttest::BinDir;
using hosttest::HostRun;

// Pseudo-random bytes: nothing compresses them, and a shifted byte shows.
std::string Bytes(size_t count, uint32_t seed) {
  std::string bytes(count, '\0');
  uint32_t state = seed;
  for (char& byte : bytes) {
    state = state * 1664525u + 1013904223u;
    byte = static_cast<char>(state >> 24);
  }
  return bytes;
}

// A photo-like JPEG: a gradient under grain, so its size is that of a real photo.
bool WritePhoto(const std::string& path, int width, int height, uint32_t seed) {
  QImage image(width, height, QImage::Format_RGB32);
  uint32_t state = seed;
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) {
      state = state * 1664525u + 1013904223u;
      const int grain = static_cast<int>(state >> 27);
      row[x] = qRgb((x * 255 / width + grain) & 255, (y * 255 / height + grain) & 255,
                    (128 + grain * 3) & 255);
    }
  }
  return image.save(QString::fromStdString(path), "JPEG", 92);
}

// A service of its own, on a free port, stopped when the object goes.
class Service {
 public:
  Service(const std::string& root, const QStringList& extra) {
    QStringList args = {"--port", "0", "--root", QString::fromStdString(root)};
    args << extra;
    process_.start(QString::fromStdString(BinDir() + "/upload-service"), args);
    if (!process_.waitForStarted(30000)) return;
    std::string banner;
    while (banner.find('\n') == std::string::npos && process_.waitForReadyRead(30000)) {
      banner += process_.readAllStandardOutput().toStdString();
    }
    const size_t at = banner.find("http://127.0.0.1:");
    if (at != std::string::npos) url_ = banner.substr(at, banner.find('/', at + 17) + 1 - at);
  }
  ~Service() {
    process_.terminate();
    if (!process_.waitForFinished(30000)) process_.kill();
  }
  const std::string& Url() const { return url_; }

 private:
  QProcess process_;
  std::string url_;
};

HostRun RunHost(const std::string& configHome, const std::string& scriptFile,
                const QStringList& extra = {},
                const std::map<QString, QString>& extraEnvironment = {}) {
  QStringList args = {"--script", QString::fromStdString(scriptFile)};
  args << extra;
  return hosttest::RunHost(configHome, args, extraEnvironment);
}

std::vector<std::string> LinesStartingWith(const std::string& text, const std::string& start) {
  std::vector<std::string> found;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(start, 0) == 0) found.push_back(line.substr(start.size()));
  }
  return found;
}

std::string Joined(const std::vector<std::string>& parts) {
  std::string text;
  for (const std::string& part : parts) text += (text.empty() ? "" : ",") + part;
  return text;
}

// Every file below `root`, by its path relative to it.
std::map<std::string, uintmax_t> StoredFiles(const std::string& root) {
  std::map<std::string, uintmax_t> files;
  if (!fs::exists(root)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) {
      files[fs::relative(entry.path(), root).string()] = entry.file_size();
    }
  }
  return files;
}

// A source file of a scenario: bytes, or a photo of the given size.
struct Source {
  const char* path;  // relative to the scenario's source folder
  size_t bytes;      // when not a photo
  int width = 0;
  int height = 0;
};

// What the service holds afterwards, relative to the session folder.
struct Stored {
  const char* path;
  const char* source;  // identical to this source (relative path); nullptr: a converted copy
  int width = 0;       // of a converted copy
  int height = 0;
  uintmax_t maxBytes = 0;  // a converted copy's size limit, 0: none
};

struct Scenario {
  const char* name;
  QStringList serviceArgs;
  std::vector<Source> sources;
  // The page script after the prelude (`src` is the source folder); it ends with the upload.
  const char* script;
  std::vector<Stored> stored;  // exactly these files, nothing else
  const char* refresh;         // the Refresh events, "error|message" joined with ","
  const char* propRefresh;     // PropRefresh read after the run; "undefined" when the page closed
  const char* boxes;           // a text standard error must hold, "" for none
  // The service's folder for the upload: the SID's, or "anonymous" for the single-image
  // control, which sends SI instead.
  const char* session = kSession;
  const char* printed = "";  // a line the script must have printed, "" for none
};

class EndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = testsupport::MakeTempFolder("endtoend");
    configHome_ = folder_ + "/config";
    fs::create_directories(configHome_);
  }
  std::string folder_;
  std::string configHome_;
};

constexpr const char* kPrelude = R"JS(
host.on('Refresh', function (error, message) { host.print('Refresh=' + error + '|' + message); });
// The second file of three is under way: its strip shows a percent past the start.
function secondUnderWay() {
  var lines = host.tree().split('\n');
  var second = lines.some(function (l) { return l.indexOf('"text":"Datei 2 von 3...') >= 0; });
  var percent = -1;
  lines.forEach(function (l) {
    var m = /"text":"(\d+) % von [^"]*".*"visible":true/.exec(l);
    if (m) percent = Number(m[1]);
  });
  return second && percent >= 10 && percent <= 80;
}
)JS";

constexpr size_t kMiB = 1024 * 1024;

// Slow: every scenario starts a service and a host; the photo sets are 3000x2000 JPEGs.
TEST_F(EndToEndTest, PageScriptsUploadToTheReferenceService) {
  const Scenario scenarios[] = {
      {"FolderNotRecursive",
       {},
       {{"Fotos/a.bin", 200000}, {"Fotos/b.txt", 17}, {"Fotos/tief/c.bin", 3000}},
       // The folder is walked to any depth either way; without RecursiveUpload the names go
       // without their folders.
       "upload.RecursiveUpload = 0; upload.Add(src + '/Fotos'); upload.Upload();",
       {{"a.bin", "Fotos/a.bin"}, {"b.txt", "Fotos/b.txt"}, {"c.bin", "Fotos/tief/c.bin"}},
       "0|",
       "error=0",
       ""},
      {"FolderRecursive",
       {},
       {{"Fotos/a.bin", 200000}, {"Fotos/b.txt", 17}, {"Fotos/tief/c.bin", 3000}},
       "upload.RecursiveUpload = 1; upload.Add(src + '/Fotos'); upload.Upload();",
       {{"Fotos/a.bin", "Fotos/a.bin"},
        {"Fotos/b.txt", "Fotos/b.txt"},
        {"Fotos/tief/c.bin", "Fotos/tief/c.bin"}},
       "0|",
       "error=0",
       ""},
      {"ConvertedPhotoSet",
       {},
       {{"Reise/eins.jpg", 0, 3000, 2000},
        {"Reise/zwei.jpg", 0, 2000, 3000},
        {"Reise/notiz.txt", 40}},
       "upload.ConversionSizeType = 2; upload.Add(src + '/Reise'); upload.Upload();",
       {{"eins.jpg", nullptr, 640, 426},
        {"notiz.txt", "Reise/notiz.txt"},
        {"zwei.jpg", nullptr, 320, 480}},
       "0|",
       "error=0",
       ""},
      {"SingleImageByteLimit",
       {},
       {{"gross.jpg", 0, 3000, 2000}},
       "upload.ControlType = 1; upload.ConvertSize = 30000; upload.Add(src + '/gross.jpg');"
       "upload.Upload();",
       {{"gross.jpg", nullptr, 0, 0, 30000}},
       "0|",
       "error=0",
       "",
       "anonymous"},
      // A byte limit no copy can meet: the conversion fails, nothing goes out.
      {"SingleImageByteLimitUnreachable",
       {},
       {{"gross.jpg", 0, 3000, 2000}},
       "upload.ControlType = 1; upload.ConvertSize = 100; upload.Add(src + '/gross.jpg');"
       "upload.Upload();"
       "host.print('List=' + /konnte nicht konvertiert werden/.test(host.tree()));",
       {},
       "",
       "",
       "",
       "anonymous",
       "List=true"},
      {"DropZoneSizeDialogUpload",
       {},
       {{"a.jpg", 0, 3000, 2000}, {"b.jpg", 0, 3000, 2000}, {"c.jpg", 0, 3000, 2000}},
       "upload.ControlType = 2; upload.MaxFileSize = 80000; host.answer('Hochladen');"
       "upload.Add(src + '/a.jpg'); upload.Add(src + '/b.jpg'); upload.Add(src + '/c.jpg');"
       "upload.Upload();",
       // Each converted copy has some 34 KB: the first two fit under the limit, the third not.
       {{"a.jpg", nullptr, 800, 533}, {"b.jpg", nullptr, 800, 533}},
       "0|",
       "error=0",
       "size: "},
      {"DropZoneSizeDialogCancel",
       {},
       {{"a.jpg", 0, 3000, 2000}, {"b.jpg", 0, 3000, 2000}, {"c.jpg", 0, 3000, 2000}},
       "upload.ControlType = 2; upload.MaxFileSize = 80000; host.answer('Abbrechen');"
       "upload.Add(src + '/a.jpg'); upload.Add(src + '/b.jpg'); upload.Add(src + '/c.jpg');"
       "upload.Upload();",
       {},
       "",
       "",
       "size: "},
      {"CheckRefusesOneFile",
       {"--deny-ext", "exe"},
       {{"Paket/setup.exe", 5000}, {"Paket/liesmich.txt", 300}},
       "upload.Add(src + '/Paket'); upload.Upload();",
       {{"liesmich.txt", "Paket/liesmich.txt"}},
       "0|",
       "error=0",
       "setup.exe"},
      {"CancelDuringTheSecondOfThree",
       {},
       {{"Film/1.bin", 40 * kMiB}, {"Film/2.bin", 40 * kMiB}, {"Film/3.bin", 40 * kMiB}},
       "upload.Add(src + '/Film');"
       "var t = host.every(2, function () {"
       "  if (secondUnderWay()) { host.stop(t); host.answer('yes'); host.click('Abbrechen'); }"
       "});"
       "upload.Upload();",
       {{"1.bin", "Film/1.bin"}},
       "",
       "",
       "Wollen Sie den Upload-Vorgang wirklich abbrechen?"},
      {"PageClosesDuringTheSecondOfThree",
       {},
       {{"Film/1.bin", 40 * kMiB}, {"Film/2.bin", 40 * kMiB}, {"Film/3.bin", 40 * kMiB}},
       "upload.Add(src + '/Film');"
       "var t = host.every(2, function () {"
       "  if (secondUnderWay()) { host.stop(t); host.close(); }"
       "});"
       "upload.Upload();",
       {{"1.bin", "Film/1.bin"}},
       "",
       "undefined",
       ""},
  };
  for (const Scenario& scenario : scenarios) {
    SCOPED_TRACE(scenario.name);
    const std::string base = folder_ + "/" + scenario.name;
    const std::string src = base + "/src";
    const std::string root = base + "/uploads";
    uint32_t seed = 1;
    for (const Source& source : scenario.sources) {
      const std::string path = src + "/" + source.path;
      fs::create_directories(fs::path(path).parent_path());
      if (source.width > 0) {
        ASSERT_TRUE(WritePhoto(path, source.width, source.height, ++seed));
      } else {
        ASSERT_TRUE(testsupport::WriteFile(path, Bytes(source.bytes, ++seed)));
      }
    }
    Service service(root, scenario.serviceArgs);
    ASSERT_FALSE(service.Url().empty());
    const std::string script = base + "/page.js";
    ASSERT_TRUE(testsupport::WriteFile(
        script, "var src = '" + src + "';\nupload.Server = '" + service.Url() + "';\n" + kPrelude +
                    scenario.script + "\nhost.print('PropRefresh=' + upload.PropRefresh);\n"));
    const HostRun run = RunHost(configHome_, script, {"--size", "680x480"});
    ASSERT_EQ(run.exitCode, 0) << run.err;

    EXPECT_EQ(Joined(LinesStartingWith(run.out, "Refresh=")), scenario.refresh) << run.out;
    const auto propRefresh = LinesStartingWith(run.out, "PropRefresh=");
    ASSERT_EQ(propRefresh.size(), 1u) << run.out;
    EXPECT_EQ(propRefresh[0], scenario.propRefresh);
    if (*scenario.printed) {
      EXPECT_NE(run.out.find(scenario.printed), std::string::npos) << run.out;
    }
    if (*scenario.boxes) {
      EXPECT_NE(run.err.find(scenario.boxes), std::string::npos) << run.err;
    }

    const std::string session = root + "/" + scenario.session;
    const auto files = StoredFiles(session);
    std::string expectedNames, storedNames;
    for (const Stored& stored : scenario.stored) expectedNames += std::string(stored.path) + ";";
    std::string sizes;
    for (const auto& [name, size] : files) {
      storedNames += name + ";";
      sizes += name + "=" + std::to_string(size) + " ";
    }
    // The order of both is by name: the scenarios list their files that way.
    EXPECT_EQ(storedNames, expectedNames) << sizes << "\n" << run.err;
    for (const Stored& stored : scenario.stored) {
      const std::string path = session + "/" + stored.path;
      if (!files.count(stored.path)) continue;
      if (stored.source) {
        EXPECT_TRUE(testsupport::ReadFile(path) == testsupport::ReadFile(src + "/" + stored.source))
            << stored.path << " differs from its source";
        continue;
      }
      QImageReader reader(QString::fromStdString(path));
      const QSize size = reader.size();
      EXPECT_EQ(reader.format(), "jpeg") << stored.path;
      if (stored.width > 0) {
        EXPECT_EQ(size, QSize(stored.width, stored.height)) << stored.path;
      }
      if (stored.maxBytes > 0) {
        EXPECT_LE(files.at(stored.path), stored.maxBytes) << stored.path;
        EXPECT_GT(size.width(), 0) << stored.path;
      }
    }
  }
}

}  // namespace

namespace {

// One line of the window tree that holds `text` and is shown.
bool ShownText(const std::string& tree, const std::string& text) {
  std::istringstream lines(tree);
  for (std::string line; std::getline(lines, line);) {
    if (line.find("\"text\":\"" + text) != std::string::npos &&
        line.find("\"visible\":true") != std::string::npos) {
      return true;
    }
  }
  return false;
}

// The converter box and the progress box as the user sees them at one point of a real run: a
// red photo being converted, then a 40 MiB file a third of the way out.
TEST_F(EndToEndTest, TheBoxesAsTheUserSeesThemDuringARun) {
  const std::string src = folder_ + "/src";
  fs::create_directories(src + "/Mappe");
  // Red photos under grain: each takes long enough to convert that the box is seen at work.
  for (const char* name : {"rot1.jpg", "rot2.jpg", "rot3.jpg"}) {
    QImage red(3000, 2000, QImage::Format_RGB32);
    uint32_t state = 9;
    for (int y = 0; y < red.height(); ++y) {
      auto* row = reinterpret_cast<QRgb*>(red.scanLine(y));
      for (int x = 0; x < red.width(); ++x) {
        state = state * 1664525u + 1013904223u;
        const int grain = static_cast<int>(state >> 28);
        row[x] = qRgb(200 + grain, 30 + grain, 30 + grain);
      }
    }
    ASSERT_TRUE(red.save(QString::fromStdString(src + "/Mappe/" + name), "JPEG", 90));
  }
  ASSERT_TRUE(testsupport::WriteFile(src + "/Mappe/film.bin", Bytes(40 * kMiB, 5)));
  Service service(folder_ + "/uploads", {});
  ASSERT_FALSE(service.Url().empty());
  const std::string shots = folder_ + "/shots";
  fs::create_directories(shots);
  const std::string script = folder_ + "/boxes.js";
  ASSERT_TRUE(testsupport::WriteFile(script, "upload.Server = '" + service.Url() + "';\n" +
                                                 "var shots = '" + shots + "';\n" + R"JS(
var converter = false, progress = false;
function percent(tree) {
  var found = -1;
  tree.split('\n').forEach(function (l) {
    var m = /"text":"(\d+) % von [^"]*".*"visible":true/.exec(l);
    if (m) found = Number(m[1]);
  });
  return found;
}
function save(name, tree) {
  host.screenshot(shots + '/' + name + '.png');
  host.print('TREE-' + name + '=' + encodeURIComponent(tree));
}
var timer = host.every(2, function () {
  var tree = host.tree();
  if (!converter && /"class":"CConverterBox"[^\n]*"visible":true/.test(tree) &&
      /Konvertiere Mappe\\\\rot2\.jpg/.test(tree)) {
    converter = true;
    save('converter', tree);
  }
  var p = percent(tree);
  if (!progress && /"class":"CProgressorBox"[^\n]*"visible":true/.test(tree) &&
      /film\.bin/.test(tree) && p >= 20 && p <= 80) {
    progress = true;
    save('progress', tree);
  }
});
upload.ConversionSizeType = 2;
upload.RecursiveUpload = 1;
upload.Add(SRC);
upload.Upload();
host.stop(timer);
)JS"));
  {
    std::string text = testsupport::ReadFile(script);
    text.replace(text.find("SRC"), 3, "'" + src + "/Mappe'");
    ASSERT_TRUE(testsupport::WriteFile(script, text));
  }
  const HostRun run = RunHost(configHome_, script, {"--size", "680x480"});
  ASSERT_EQ(run.exitCode, 0) << run.err;

  const auto decode = [](const std::string& encoded) {
    return QByteArray::fromPercentEncoding(QByteArray::fromStdString(encoded)).toStdString();
  };
  const auto converterTree = LinesStartingWith(run.out, "TREE-converter=");
  const auto progressTree = LinesStartingWith(run.out, "TREE-progress=");
  ASSERT_EQ(converterTree.size(), 1u) << run.out.substr(0, 2000);
  ASSERT_EQ(progressTree.size(), 1u) << run.out.substr(0, 2000);

  // The converter box: its line names the photo and its place in the list, the picture area
  // shows the photo, the bar is drawn from the left in its blue.
  const std::string converting = decode(converterTree[0]);
  EXPECT_TRUE(ShownText(converting, "Konvertiere Mappe\\\\rot2.jpg... (")) << converting;
  EXPECT_TRUE(ShownText(converting, "Abbrechen")) << converting;
  EXPECT_TRUE(ShownText(converting, "verbleibende Zeit:")) << converting;
  const QImage converterShot(QString::fromStdString(shots + "/converter.png"));
  ASSERT_FALSE(converterShot.isNull());
  const QColor photo = converterShot.pixelColor(340, 250);
  EXPECT_GT(photo.red(), 170) << photo.name().toStdString();
  EXPECT_LT(photo.green(), 70) << photo.name().toStdString();
  EXPECT_LT(photo.blue(), 70) << photo.name().toStdString();

  // The progress box: the batch strip and the file strip with their percent texts, the file's
  // path, and the cancel button; the bars are blue at their left end, the empty rest light.
  const std::string uploading = decode(progressTree[0]);
  EXPECT_TRUE(ShownText(uploading, "Datei 1 von 4...") ||
              ShownText(uploading, "Datei 2 von 4...") ||
              ShownText(uploading, "Datei 3 von 4...") || ShownText(uploading, "Datei 4 von 4..."))
      << uploading;
  EXPECT_TRUE(ShownText(uploading, "verbleibende Zeit:")) << uploading;
  EXPECT_TRUE(ShownText(uploading, src + "/Mappe/film.bin")) << uploading;
  EXPECT_TRUE(ShownText(uploading, "Abbrechen")) << uploading;
  const QImage progressShot(QString::fromStdString(shots + "/progress.png"));
  ASSERT_FALSE(progressShot.isNull());
  for (const QPoint at : {QPoint(8, 12), QPoint(8, 72)}) {
    const QColor bar = progressShot.pixelColor(at);
    EXPECT_GT(bar.blue(), bar.red() + 60)
        << at.x() << "," << at.y() << " " << bar.name().toStdString();
  }
  const QColor empty = progressShot.pixelColor(340, 300);
  EXPECT_GT(empty.lightness(), 200) << empty.name().toStdString();
}

}  // namespace

namespace {

// The main job's demo page on a machine without a display: the sample files made by
// make-demo-files go out whole or converted, and a screenshot is written for every stage.
// Slow: some 2 s (six 3000x2000 photos and a 48 MiB file).
TEST_F(EndToEndTest, TheDemoPageRunsToItsEnd) {
  const std::string files = folder_ + "/Beispieldateien";
  const std::string shots = folder_ + "/shots";
  fs::create_directories(shots);
  QProcess maker;
  maker.start(QString::fromStdString(BinDir() + "/make-demo-files"),
              {QString::fromStdString(files)});
  ASSERT_TRUE(maker.waitForFinished(60000));
  ASSERT_EQ(maker.exitCode(), 0) << maker.readAllStandardError().toStdString();
  Service service(folder_ + "/uploads", {});
  ASSERT_FALSE(service.Url().empty());
  const HostRun run =
      RunHost(configHome_, std::string(UPLOAD_SOURCE_DIR) + "/host/demo/demo-page.js",
              {"--size", "680x480", "--param", "Server=" + QString::fromStdString(service.Url())},
              {{"UPLOAD_DEMO_FILES", QString::fromStdString(files)},
               {"UPLOAD_DEMO_SHOTS", QString::fromStdString(shots)}});
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_EQ(Joined(LinesStartingWith(run.out, "Refresh=")), "0|");
  for (const char* shot :
       {"1-gesammelt.png", "2-konvertieren.png", "3-hochladen.png", "4-fertig.png"}) {
    EXPECT_FALSE(QImage(QString::fromStdString(shots + "/" + shot)).isNull()) << shot;
  }
  const std::string session = folder_ + "/uploads/" + kSession + "/Beispieldateien";
  const auto stored = StoredFiles(session);
  EXPECT_EQ(stored.size(), 9u);
  for (const char* same : {"Liesmich.txt", "Reiseplan.csv", "Urlaubsfilm.mp4"}) {
    EXPECT_TRUE(testsupport::ReadFile(session + "/" + same) ==
                testsupport::ReadFile(files + "/" + same))
        << same;
  }
  for (const char* photo : {"Strand.jpg", "Urlaub 2026/Hafen.jpg"}) {
    EXPECT_EQ(QImageReader(QString::fromStdString(session + "/" + photo)).size(), QSize(640, 426))
        << photo;
  }
}

}  // namespace
