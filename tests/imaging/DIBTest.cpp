/*
 * Tests CDIB, which holds a BMP picture as a header block (a 40-byte info header plus colour
 * table) and a buffer of padded pixel rows. BmpSpec and MakeBmp build BMP bytes by hand, one field
 * bent per case, and ReadBytes feeds them to Read from a string stream. The tests check sizes,
 * strides and colour tables, and check that refused input leaves the earlier picture exactly as it
 * was. The fixture installs a scripted dialog service, so file dialogs and failure boxes from Load
 * and Save are answered and recorded without a window. Two tests lower a process resource limit
 * around a single call and restore it straight after.
 */
#include <Magick++.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "imaging/DIB.h"
#include "imaging/ImageLibrary.h"
#include "platform/DialogService.h"
#include "platform/ScriptedDialogService.h"
#include "tests/support/Sandbox.h"

namespace {

using imaging::CDIB;

class ImageLibraryEnvironment : public ::testing::Environment {
 public:
  // Runs once before any test, because several tests write pictures through Magick.
  void SetUp() override { imaging::InitializeImageLibrary(""); }
};
// googletest takes ownership of the environment; keeping the returned pointer in a namespace-scope
// constant makes the registration happen before the tests run.
const auto* const kImageLibrary = ::testing::AddGlobalTestEnvironment(new ImageLibraryEnvironment);

// Stores the low 16 bits little-endian; s must already hold at least at + 2 bytes.
void Put16(std::string& s, size_t at, uint32_t v) {
  s[at] = static_cast<char>(v & 0xFF);
  s[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
// Little-endian store, e.g. 1334 = 0x536 becomes the bytes 0x36, 0x05, 0, 0.
void Put32(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
uint32_t Get32(const std::string& s, size_t at) {
  uint32_t v = 0;
  // Walks from the highest byte down so each shift moves the earlier bytes up; this is the inverse
  // of Put32.
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(s[at + i]);
  return v;
}

// The fields of a hand-made BMP file with a 40-byte info header; each test case bends one.
struct BmpSpec {
  // The defaults give a 4x3, 24-bit, uncompressed file with no colour table, which Read accepts.
  int32_t width = 4;
  int32_t height = 3;
  uint16_t bitCount = 24;
  uint32_t compression = 0;
  uint32_t colorsUsed = 0;
  uint32_t tableEntries = 0;  // colour-table entries actually present
  int64_t fileSizeDelta = 0;  // added to the true file size in the file-size field
  // Added to the true row offset before it is stored in the pixel-offset field.
  int64_t pixelOffsetDelta = 0;
  uint32_t headerSize = 40;
  size_t truncateBy = 0;  // bytes cut from the end of the file
};

// Lays out the 14-byte file header, headerSize bytes of info header, tableEntries 4-byte entries
// and then the rows; only fields inside the first 40 header bytes are filled, and the rest stay
// zero.
std::string MakeBmp(const BmpSpec& spec) {
  // Rows pad to whole 4-byte words: 24 bits x 4 pixels = 96 bits, (96 + 31) / 32 * 4 = 12 bytes.
  const uint32_t stride =
      ((static_cast<uint32_t>(spec.bitCount) * static_cast<uint32_t>(std::abs(spec.width)) + 31) /
       32) *
      4;
  const uint32_t rows = stride * static_cast<uint32_t>(std::abs(spec.height));
  // For the defaults this is 14 + 40 + 0 = 54.
  const uint32_t offset = 14 + spec.headerSize + spec.tableEntries * 4;
  std::string file(offset + rows, '\0');
  file[0] = 'B';
  file[1] = 'M';
  // A negative fileSizeDelta wraps through the uint32 cast, so the field can also be made smaller
  // than the file.
  Put32(file, 2, static_cast<uint32_t>(file.size() + spec.fileSizeDelta));
  Put32(file, 10, static_cast<uint32_t>(offset + spec.pixelOffsetDelta));
  Put32(file, 14, spec.headerSize);
  Put32(file, 18, static_cast<uint32_t>(spec.width));
  Put32(file, 22, static_cast<uint32_t>(spec.height));
  // Colour planes, which is always 1 here.
  Put16(file, 26, 1);
  Put16(file, 28, spec.bitCount);
  Put32(file, 30, spec.compression);
  // 46 = 14 + 32, the colours-used field of the info header; compression at 30 is 14 + 16.
  Put32(file, 46, spec.colorsUsed);
  for (uint32_t i = 0; i < spec.tableEntries; ++i) {
    // Table entries are stored blue, green, red, reserved, so byte 2 of entry i sets its red to i.
    file[offset - spec.tableEntries * 4 + i * 4 + 2] = static_cast<char>(i);  // red = index
  }
  // Gives each row byte a value that differs from its neighbours, so lost or shifted rows show up.
  for (uint32_t i = 0; i < rows; ++i) file[offset + i] = static_cast<char>(i * 7);
  // Cuts the file after the size fields are written, so those fields still describe the uncut
  // file.
  file.resize(file.size() - spec.truncateBy);
  return file;
}

bool ReadBytes(CDIB& dib, const std::string& bytes) {
  std::istringstream stream(bytes);
  return dib.Read(stream);
}

// Installs the scripted dialog service for each test and puts back whatever was installed before,
// so later tests see the service they expect.
class DIBTest : public ::testing::Test {
 protected:
  void SetUp() override { previous_ = platform::SetDialogService(&dialogs_); }
  void TearDown() override { platform::SetDialogService(previous_); }
  platform::ScriptedDialogService dialogs_;
  platform::IDialogService* previous_ = nullptr;
};

TEST_F(DIBTest, NewPictureIsBlack16x16WithGreyRamp) {
  CDIB dib;
  // A CDIB that was never created or read is 16x16 at 8 bits with a 256-entry grey ramp; ColorAt
  // answers 0xAARRGGBB with alpha FF.
  EXPECT_EQ(dib.GetWidth(), 16);
  EXPECT_EQ(dib.GetHeight(), 16);
  EXPECT_EQ(dib.GetBitCount(), 8);
  EXPECT_EQ(dib.GetStride(), 16u);
  EXPECT_EQ(dib.NumColors(), 256u);
  ASSERT_EQ(dib.Bits().size(), 256u);
  for (uint8_t b : dib.Bits()) EXPECT_EQ(b, 0);
  EXPECT_EQ(dib.ColorAt(0), 0xFF000000u);
  EXPECT_EQ(dib.ColorAt(128), 0xFF808080u);
  EXPECT_EQ(dib.ColorAt(255), 0xFFFFFFFFu);
}

TEST_F(DIBTest, CreatePadsRowsAndAppliesPalette) {
  CDIB dib;
  std::vector<imaging::PaletteEntry> palette = {{255, 0, 0}, {0, 0, 255}};
  ASSERT_TRUE(dib.Create(5, 3, &palette));
  // Five 8-bit pixels pad to 8 bytes, so 3 rows take 24 bytes.
  EXPECT_EQ(dib.GetStride(), 8u);
  EXPECT_EQ(dib.Bits().size(), 24u);
  EXPECT_EQ(dib.NumColors(), 2u);
  EXPECT_EQ(dib.ColorAt(0), 0xFFFF0000u);
  EXPECT_EQ(dib.ColorAt(1), 0xFF0000FFu);
  EXPECT_EQ(dib.ColorAt(2), 0xFF020202u);  // the ramp goes on after the palette

  // 257 entries, zero width and negative width are each refused.
  std::vector<imaging::PaletteEntry> tooMany(257);
  EXPECT_FALSE(dib.Create(5, 3, &tooMany));
  EXPECT_FALSE(dib.Create(0, 3));
  EXPECT_FALSE(dib.Create(-5, 3));
  EXPECT_EQ(dib.GetWidth(), 5);  // refused arguments change nothing
}

TEST_F(DIBTest, CreateWithoutMemoryKeepsTheOldPicture) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers reserve address space of their own";
#endif
  CDIB dib;
  ASSERT_TRUE(dib.Create(7, 5));
  const auto header = dib.HeaderBlock();
  const auto bits = dib.Bits();

  // Room for a little more than the process has now, far less than 32768 x 32768 bytes.
  std::ifstream statm("/proc/self/statm");
  unsigned long pages = 0;
  ASSERT_TRUE(statm >> pages);
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_AS, &old), 0);
  rlimit tight = old;
  tight.rlim_cur = pages * static_cast<unsigned long>(sysconf(_SC_PAGESIZE)) + (256ul << 20);
  ASSERT_EQ(setrlimit(RLIMIT_AS, &tight), 0);
  const bool created = dib.Create(CDIB::kMaxSide, CDIB::kMaxSide);
  // Puts the old limit back before the checks, so the following tests run without the tight limit.
  ASSERT_EQ(setrlimit(RLIMIT_AS, &old), 0);

  EXPECT_FALSE(created);
  EXPECT_EQ(dib.HeaderBlock(), header);
  EXPECT_EQ(dib.Bits(), bits);
}

TEST_F(DIBTest, WriteOf16x16Gives1334BytesWithRowsAt1078) {
  CDIB dib;
  std::ostringstream out;
  ASSERT_TRUE(dib.Write(out));
  const std::string file = out.str();
  // 1334 = 14 file header + 40 info header + 256 * 4 table + 16 * 16 rows; rows start at 14 + 40 +
  // 1024 = 1078.
  ASSERT_EQ(file.size(), 1334u);
  EXPECT_EQ(file.substr(0, 2), "BM");
  EXPECT_EQ(Get32(file, 2), 1334u);
  EXPECT_EQ(Get32(file, 6), 0u);
  EXPECT_EQ(Get32(file, 10), 1078u);
  // The 1064 bytes after the file header are the header block: 40 + 1024.
  EXPECT_EQ(file.substr(14, 1064), std::string(dib.HeaderBlock().begin(), dib.HeaderBlock().end()));

  CDIB back;
  // Reading into a 3x3 picture shows that Read replaces the size as well as the bytes.
  ASSERT_TRUE(back.Create(3, 3));
  ASSERT_TRUE(ReadBytes(back, file));
  EXPECT_EQ(back.HeaderBlock(), dib.HeaderBlock());
  EXPECT_EQ(back.Bits(), dib.Bits());
}

TEST_F(DIBTest, TwentyFourBitBmpFromTheImageLibraryLoads) {
  const std::string path = testsupport::MakeTempFolder("dib") + "/photo.bmp";
  Magick::Image image(Magick::Geometry(60, 45), Magick::Color("red"));
  image.type(Magick::TrueColorType);
  // The BMP3 prefix makes Magick write that BMP flavour whatever the file name says.
  image.write("BMP3:" + path);

  CDIB dib;
  ASSERT_TRUE(dib.Load(path));
  EXPECT_EQ(dib.GetWidth(), 60);
  EXPECT_EQ(dib.GetHeight(), 45);
  EXPECT_EQ(dib.GetBitCount(), 24);
  // 60 pixels x 3 bytes = 180, already a multiple of 4, so no padding.
  EXPECT_EQ(dib.GetStride(), 180u);
  ASSERT_GE(dib.Bits().size(), 180u * 45u);
  // 24-bit rows are stored blue, green, red, so a red picture begins 0, ?, 255.
  EXPECT_EQ(dib.Bits()[0], 0);    // blue
  EXPECT_EQ(dib.Bits()[2], 255);  // red
}

TEST_F(DIBTest, CoreHeaderWithThreeByteColourTable) {
  // 2x2, 8 bits, 12-byte header, 4 colour entries of 3 bytes (a count of 4 is the only way to
  // say fewer than 256 in a core file, so the rows follow the full 256-entry table).
  std::string file(14 + 12 + 256 * 3 + 8, '\0');
  file[0] = 'B';
  file[1] = 'M';
  Put32(file, 2, static_cast<uint32_t>(file.size()));
  Put32(file, 10, 14 + 12 + 256 * 3);
  Put32(file, 14, 12);
  // A core header has 16-bit width, height, planes and bit count at 18, 20, 22 and 24, and its
  // table starts at 26 with 3-byte entries.
  Put16(file, 18, 2);
  Put16(file, 20, 2);
  Put16(file, 22, 1);
  Put16(file, 24, 8);
  file[26 + 3 * 1 + 0] = 10;  // entry 1: blue
  file[26 + 3 * 1 + 1] = 20;  // green
  file[26 + 3 * 1 + 2] = 30;  // red
  file[14 + 12 + 256 * 3] = 1;

  CDIB dib;
  ASSERT_TRUE(ReadBytes(dib, file));
  EXPECT_EQ(dib.GetWidth(), 2);
  EXPECT_EQ(dib.GetHeight(), 2);
  EXPECT_EQ(dib.GetStride(), 4u);
  EXPECT_EQ(dib.NumColors(), 256u);
  // Alpha FF, red 30 (0x1E), green 20 (0x14), blue 10 (0x0A).
  EXPECT_EQ(dib.ColorAt(1), 0xFF1E140Au);
  EXPECT_EQ(dib.Bits()[0], 1);
  EXPECT_EQ(dib.HeaderBlock()[0], 40);  // held as an info header from now on
}

TEST_F(DIBTest, ColourCountFollowsBitCountAndColoursUsed) {
  struct Case {
    uint16_t bitCount;
    uint32_t colorsUsed;
    uint32_t tableEntries;
    uint32_t expected;
  };
  // With colours used 0, the count follows the bit count (1 → 2, 4 → 16, 8 → 256); a set count is
  // taken as given but is capped by the bit count (4 bits with 200 gives 16); 24 and 32 bits have
  // no table unless one is named.
  const Case cases[] = {
      {1, 0, 2, 2},     {4, 0, 16, 16}, {8, 0, 256, 256}, {8, 17, 17, 17},
      {4, 200, 16, 16}, {24, 0, 0, 0},  {24, 3, 3, 3},    {32, 0, 0, 0},
  };
  for (const Case& c : cases) {
    BmpSpec spec;
    spec.bitCount = c.bitCount;
    spec.colorsUsed = c.colorsUsed;
    spec.tableEntries = c.tableEntries;
    CDIB dib;
    ASSERT_TRUE(ReadBytes(dib, MakeBmp(spec))) << c.bitCount << "/" << c.colorsUsed;
    EXPECT_EQ(dib.NumColors(), c.expected) << c.bitCount << "/" << c.colorsUsed;
  }
}

// Each case starts from a 7x5 picture and requires Read to fail and leave header and rows byte for
// byte as they were.
TEST_F(DIBTest, HostileFilesAreRefusedAndTheOldPictureStays) {
  struct Case {
    const char* what;
    BmpSpec spec;
    std::string bytes;  // used instead of spec when not empty
  };
  // Copies the default spec and applies one change to it.
  auto with = [](auto change) {
    BmpSpec spec;
    change(spec);
    return spec;
  };
  const Case cases[] = {
      {"not BM", {}, "XM" + MakeBmp({}).substr(2)},
      {"shorter than a file header", {}, "BM\x10"},
      {"pixel rows cut short", with([](BmpSpec& s) { s.truncateBy = 5; }), ""},
      {"file size beyond the file", with([](BmpSpec& s) { s.fileSizeDelta = 1 << 20; }), ""},
      {"file size below the rows", with([](BmpSpec& s) { s.fileSizeDelta = -4; }), ""},
      {"pixel offset past the end", with([](BmpSpec& s) { s.pixelOffsetDelta = 1 << 20; }), ""},
      {"pixel offset inside the header", with([](BmpSpec& s) { s.pixelOffsetDelta = -20; }), ""},
      {"negative width", with([](BmpSpec& s) { s.width = -4; }), ""},
      {"negative height", with([](BmpSpec& s) { s.height = -3; }), ""},
      {"zero height", with([](BmpSpec& s) { s.height = 0; }), ""},
      {"huge width", with([](BmpSpec& s) {
         s.width = 0x7FFFFFFF;
         s.truncateBy = 0;
       }),
       ""},
      {"colours used above 256", with([](BmpSpec& s) { s.colorsUsed = 300; }), ""},
      {"unknown bit count", with([](BmpSpec& s) { s.bitCount = 7; }), ""},
      {"compressed rows", with([](BmpSpec& s) {
         // Compression 1 with 8 bits names run-length encoded rows, which Read refuses.
         s.bitCount = 8;
         s.compression = 1;
         s.tableEntries = 256;
       }),
       ""},
      {"unknown header size", with([](BmpSpec& s) { s.headerSize = 64; }), ""},
      {"colour table cut short", with([](BmpSpec& s) {
         // With colours used 0, an 8-bit file needs 256 entries, but the pixel offset sits after
         // only 10.
         s.bitCount = 8;
         s.tableEntries = 10;
         s.colorsUsed = 0;
       }),
       ""},
  };
  for (const Case& c : cases) {
    CDIB dib;
    ASSERT_TRUE(dib.Create(7, 5));
    const auto header = dib.HeaderBlock();
    const auto bits = dib.Bits();
    std::string bytes = c.bytes;
    if (bytes.empty()) {
      // A huge width would make the hand-made file huge; its rows are cut to a few bytes instead.
      if (c.spec.width == 0x7FFFFFFF) {
        BmpSpec small = c.spec;
        small.width = 4;
        bytes = MakeBmp(small);
        // Width field at 18: the file claims far more row bytes than it holds.
        Put32(bytes, 18, 0x7FFFFFFF);
      } else {
        bytes = MakeBmp(c.spec);
      }
    }
    EXPECT_FALSE(ReadBytes(dib, bytes)) << c.what;
    EXPECT_EQ(dib.HeaderBlock(), header) << c.what;
    EXPECT_EQ(dib.Bits(), bits) << c.what;
  }
}

// A 108-byte header is accepted; MakeBmp leaves its extra 68 bytes zero, and only the first 40 are
// kept.
TEST_F(DIBTest, LaterInfoHeaderVersionsKeepTheirFirstFortyBytes) {
  BmpSpec spec;
  spec.headerSize = 108;
  CDIB dib;
  ASSERT_TRUE(ReadBytes(dib, MakeBmp(spec)));
  EXPECT_EQ(dib.GetWidth(), 4);
  EXPECT_EQ(dib.GetStride(), 12u);
  EXPECT_EQ(dib.HeaderBlock()[0], 40);
}

// Read takes the stream's current position as the start of "BM", so a BMP can sit after other
// bytes.
TEST_F(DIBTest, ReadStartsAtTheStreamPosition) {
  std::string prefix = "some archive bytes";
  std::istringstream stream(prefix + MakeBmp({}));
  stream.seekg(static_cast<std::streamoff>(prefix.size()));
  CDIB dib;
  ASSERT_TRUE(dib.Read(stream));
  EXPECT_EQ(dib.GetWidth(), 4);
}

TEST_F(DIBTest, LoadAsksForAPathWhenGivenNone) {
  const std::string folder = testsupport::MakeTempFolder("dib");
  CDIB source;
  ASSERT_TRUE(source.Create(9, 2));
  ASSERT_TRUE(source.Save(folder + "/a.bmp"));

  dialogs_.QueuePaths({folder + "/a.bmp"});
  CDIB dib;
  // An empty path opens the file dialog, which is answered from the queued paths.
  EXPECT_TRUE(dib.Load(""));
  EXPECT_EQ(dib.GetWidth(), 9);
  ASSERT_EQ(dialogs_.Boxes().size(), 1u);
  EXPECT_EQ(dialogs_.Boxes()[0].kind, "file");

  EXPECT_FALSE(dib.Load(""));  // no answer queued: the dialog was cancelled
  // Neither the cancelled dialog nor the missing file changes the 9-wide picture.
  EXPECT_FALSE(dib.Load(folder + "/missing.bmp"));
  EXPECT_EQ(dib.GetWidth(), 9);
}

TEST_F(DIBTest, SaveReportsFailuresAndLeavesNoHalfFile) {
  const std::string folder = testsupport::MakeTempFolder("dib");
  CDIB dib;

  EXPECT_FALSE(dib.Save(folder + "/no/such/folder/x.bmp"));
  ASSERT_EQ(dialogs_.Boxes().size(), 1u);
  // The open failure is reported in a box rather than only through the return value.
  EXPECT_EQ(dialogs_.Boxes()[0].text, "Failed to open file");

  // A file-size limit below the picture makes the write fail part-way.
  dialogs_.ClearBoxes();
  // With SIGXFSZ ignored, a write past the size limit fails with an error instead of ending the
  // process.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  rlimit small = old;
  // 1000 bytes is below the 1334 bytes of the default picture.
  small.rlim_cur = 1000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool saved = dib.Save(folder + "/short.bmp");
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old), 0);
  EXPECT_FALSE(saved);
  ASSERT_EQ(dialogs_.Boxes().size(), 1u);
  EXPECT_EQ(dialogs_.Boxes()[0].text, "Failed to save file");
  // The partly written file is removed rather than left behind.
  EXPECT_FALSE(std::filesystem::exists(folder + "/short.bmp"));

  dialogs_.ClearBoxes();
  EXPECT_FALSE(dib.Save(""));  // the save dialog was cancelled
  EXPECT_TRUE(dialogs_.Boxes().size() == 1u && dialogs_.Boxes()[0].kind == "file");
}

TEST_F(DIBTest, LoadFromResourceReadsARegisteredBmp) {
  std::vector<imaging::PaletteEntry> palette = {{1, 2, 3}};
  CDIB source;
  ASSERT_TRUE(source.Create(3, 2, &palette));
  std::ostringstream out;
  ASSERT_TRUE(source.Write(out));
  // Resources are registered by number; 4712 holds only a cut-off file, and 1 is not registered
  // here.
  CDIB::RegisterResource(4711, out.str());
  CDIB::RegisterResource(4712, "BM but nothing else");

  CDIB dib;
  ASSERT_TRUE(dib.LoadFromResource(4711));
  EXPECT_EQ(dib.GetWidth(), 3);
  EXPECT_EQ(dib.NumColors(), 1u);
  EXPECT_EQ(dib.ColorAt(0), 0xFF010203u);
  EXPECT_FALSE(dib.LoadFromResource(4712));
  EXPECT_FALSE(dib.LoadFromResource(1));
  EXPECT_EQ(dib.GetWidth(), 3);
}

}  // namespace
