// Uploads through the reference service, started in-process on a free loopback port, and
// compares what it stored with the sources byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "service/ServiceOptions.h"
#include "service/UploadService.h"
#include "service/UploadStore.h"
#include "tests/support/Sandbox.h"
#include "tests/transfer/NetworkFixtures.h"
#include "tests/transfer/TransferFixture.h"

namespace transfertest {
namespace {

namespace fs = std::filesystem;
using testsupport::FilesBelow;

// `size` bytes from a xorshift generator: every byte value occurs, CR, LF and the boundary's
// "--" among them, so a framing fault or a misplaced block shows in the comparison.
std::string RandomBytes(size_t size, uint64_t seed) {
  std::string bytes(size, '\0');
  uint64_t state = seed | 1;
  for (size_t i = 0; i < size; ++i) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    bytes[i] = static_cast<char>(state >> 24);
  }
  return bytes;
}

// Every regular file below `folder`, relative to it, with "/" between levels.
// One source file: where it lies below the test folder, and where the service must store it
// when the whole batch goes in one request (relative names) and when each file goes alone
// (bare names).
struct SourceFile {
  std::string local;
  std::string bytes;
  std::string storedTogether;
  std::string storedAlone;
};

// The batch: a folder "Fotos 2024" walked to depth three, so the relative names carry "\",
// holding an empty file, a binary file of a few MB whose length is no multiple of the block
// size, and a name with blanks and umlauts; beside it a file added by itself, whose relative
// name is its local path and so is sent under its bare name.
std::vector<SourceFile> MakeSources() {
  return {
      {"Fotos 2024/Grüße aus Köln.txt", "Schöne Grüße\r\n--~~~ keine Grenze\r\n",
       "Fotos 2024/Grüße aus Köln.txt", "Grüße aus Köln.txt"},
      {"Fotos 2024/leer.dat", "", "Fotos 2024/leer.dat", "leer.dat"},
      {"Fotos 2024/Urlaub/Strand/daten.bin", RandomBytes(3 * 1024 * 1024 + 517, 0x5eed),
       "Fotos 2024/Urlaub/Strand/daten.bin", "daten.bin"},
      {"Fotos 2024/Urlaub/notiz.txt", "Bitte nicht löschen.", "Fotos 2024/Urlaub/notiz.txt",
       "notiz.txt"},
      {"einzeln mit Ä und ß.bin", RandomBytes(70 * 1024, 0xbeef), "einzeln mit Ä und ß.bin",
       "einzeln mit Ä und ß.bin"},
  };
}

class ServiceRoundTripTest : public TransferTest {
 protected:
  void StartService(const std::string& root, service::ServiceOptions serviceOptions = {}) {
    serviceOptions.port = 0;
    serviceOptions.root = root;
    serviceOptions.keepAliveSeconds = 1;
    service_ = std::make_unique<service::UploadService>(serviceOptions, nullptr);
    std::string error;
    ASSERT_TRUE(service_->Start(error)) << error;
    owner.control.server = std::string(service_->IsSecure() ? "https" : "http") +
                           "://127.0.0.1:" + std::to_string(service_->Port()) + "/";
  }
  void StopService() {
    // The transfer object holds its kept-alive connection, which the service's stop waits for.
    transfer.reset();
    if (service_) service_->Stop();
    service_.reset();
  }
  void TearDown() override {
    StopService();
    TransferTest::TearDown();
  }

  std::unique_ptr<service::UploadService> service_;
};

TEST_F(ServiceRoundTripTest, EveryFileArrivesByteForByteInBothVariants) {
  struct Case {
    const char* label;
    int16_t controlType;
    bool together;  // one request for the whole batch, relative names kept
  };
  const Case cases[] = {
      {"standard control, one request", 0, true},
      {"drop zone, one request per file", 2, false},
  };
  const std::vector<SourceFile> sources = MakeSources();
  for (const SourceFile& source : sources) MakeFile(folder + "/src/" + source.local, source.bytes);

  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string root = testsupport::MakeTempFolder("root");
    StartService(root);
    owner.Reset();
    owner.control.controlType = c.controlType;
    owner.control.useCheck = 1;
    owner.control.recursiveUpload = 1;
    owner.control.sid = std::string("rund-") + std::to_string(c.controlType);
    errorText.clear();
    errorCode = 0;
    MakeTransfer();
    auto list = MakeList({folder + "/src/Fotos 2024", folder + "/src/einzeln mit Ä und ß.bin"}, 2);
    ASSERT_EQ(list->GetCount(), sources.size());

    const int result = c.controlType == 2 ? transfer->UploadPerFile(*list, errorText, errorCode)
                                          : transfer->Upload(*list, errorText, errorCode);
    EXPECT_EQ(result, 1) << errorText;
    EXPECT_EQ(errorCode, 0);
    EXPECT_EQ(owner.control.propRefresh, "error=0");
    EXPECT_TRUE(Boxes().empty()) << Boxes().front().text;
    // The check reply let every file through: no entry carries a refusal.
    EXPECT_EQ(list->GetCount(), sources.size());

    const fs::path session = fs::path(root) / service::SessionFolderName(owner.control.sid);
    std::vector<std::string> expected;
    for (const SourceFile& source : sources) {
      const std::string stored = c.together ? source.storedTogether : source.storedAlone;
      expected.push_back(stored);
      const fs::path path = session / stored;
      ASSERT_TRUE(fs::is_regular_file(path)) << stored;
      const std::string got = testsupport::ReadFile(path.string());
      EXPECT_EQ(got.size(), source.bytes.size()) << stored;
      EXPECT_TRUE(got == source.bytes) << stored << " differs from its source";
    }
    std::sort(expected.begin(), expected.end());
    // Nothing else was stored, and no temporary copy was left behind under a final name.
    EXPECT_EQ(FilesBelow(session), expected);
    StopService();
  }
}

// Over HTTPS the service's certificate is verified: one the client does not trust stops the run
// before anything is sent; once trusted, the files arrive whole.
TEST_F(ServiceRoundTripTest, HttpsUploadToTheServiceIsVerifiedAndArrivesWhole) {
  const TestCertificate certificate = MakeTestCertificate(folder);
  ASSERT_TRUE(certificate.ok) << "openssl could not make a certificate";
  const std::string root = testsupport::MakeTempFolder("tlsroot");
  service::ServiceOptions serviceOptions;
  serviceOptions.tlsCert = certificate.certFile;
  serviceOptions.tlsKey = certificate.keyFile;
  StartService(root, serviceOptions);
  ASSERT_EQ(owner.control.server.rfind("https://", 0), 0u);
  owner.control.sid = "tls";
  const std::string bytes = RandomBytes(200 * 1024 + 3, 0x71);
  MakeFile(folder + "/sicher.bin", bytes);
  auto list = MakeList({folder + "/sicher.bin"});
  const fs::path stored = fs::path(root) / service::SessionFolderName("tls") / "sicher.bin";

  EXPECT_EQ(Run(*list), 0);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_NE(Boxes()[0].text.find("Zertifikat"), std::string::npos);
  EXPECT_FALSE(fs::exists(stored));

  options.caFile = certificate.certFile;
  dialogs.ClearBoxes();
  errorText.clear();
  transfer.reset();
  EXPECT_EQ(Run(*list), 1) << errorText;
  EXPECT_EQ(errorCode, 0);
  EXPECT_EQ(owner.control.propRefresh, "error=0");
  EXPECT_TRUE(Boxes().empty());
  EXPECT_TRUE(testsupport::ReadFile(stored.string()) == bytes);
}

// The service answers the check with a name as it was sent, '"' encoded; the verdict still
// reaches the file, so refusing another file does not take this one off the list, and the file
// is stored under its own name.
TEST_F(ServiceRoundTripTest, FileWithQuotesInItsNameSurvivesAnotherFilesRefusal) {
  const std::string root = testsupport::MakeTempFolder("quoteroot");
  service::ServiceOptions serviceOptions;
  serviceOptions.deniedExtensions = {"exe"};
  StartService(root, serviceOptions);
  owner.control.sid = "zitat";
  const std::string quoted = "Zitat \"eins\".bin";
  MakeFile(folder + "/" + quoted, "angenommen");
  MakeFile(folder + "/weg.exe", "abgelehnt");
  auto list = MakeList({folder + "/" + quoted, folder + "/weg.exe"});
  ASSERT_EQ(list->GetCount(), 2u);

  EXPECT_EQ(Run(*list), 1) << errorText;
  EXPECT_EQ(errorCode, 0);
  ASSERT_EQ(list->GetCount(), 1u);
  const auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find("weg.exe: "), std::string::npos);
  EXPECT_EQ(boxes[0].text.find("Zitat"), std::string::npos);
  const fs::path session = fs::path(root) / service::SessionFolderName("zitat");
  EXPECT_EQ(FilesBelow(session), std::vector<std::string>{quoted});
  EXPECT_EQ(testsupport::ReadFile((session / quoted).string()), "angenommen");
}

// Names that a Linux file may have and that look like an escape, a folder separator of the wire
// or a field end: each file arrives under exactly its own name, none overwrites another, and the
// check lets every one through (a verdict that missed its file would take it off the list).
TEST_F(ServiceRoundTripTest, EveryLocalNameArrivesExactlyAndNoTwoFilesCollide) {
  struct Case {
    const char* label;
    int16_t controlType;
    bool together;  // relative names in one request; else bare names, one request per file
  };
  const Case cases[] = {
      {"standard control, relative names", 0, true},
      {"drop zone, bare names", 2, false},
  };
  struct Name {
    std::string local;  // below the added folder "Namen"
    std::string alone;  // stored name when sent bare (the list drops ';' from bare names)
  };
  const std::vector<Name> names = {
      {"x\"y.txt", "x\"y.txt"},
      {"x%22y.txt", "x%22y.txt"},
      {"sub\\a.txt", "sub\\a.txt"},
      {"sub/b.txt", "b.txt"},
      {"sub/a.txt", "a.txt"},
      {"100%.txt", "100%.txt"},
      {"%5C.txt", "%5C.txt"},
      {"semi;colon.txt", "semicolon.txt"},
      {"zeile\r\nzwei.txt", "zeile\r\nzwei.txt"},
      {" vorn.txt", " vorn.txt"},
      {"hinten.txt ", "hinten.txt "},
      {"tab\t.txt", "tab\t.txt"},
      {"a;b/c.txt", "c.txt"},
  };
  for (std::size_t i = 0; i < names.size(); ++i) {
    MakeFile(folder + "/src/Namen/" + names[i].local, "Datei " + std::to_string(i));
  }

  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string root = testsupport::MakeTempFolder("nameroot");
    StartService(root);
    owner.Reset();
    owner.control.controlType = c.controlType;
    owner.control.useCheck = 1;
    owner.control.recursiveUpload = 1;
    owner.control.sid = "namen";
    errorText.clear();
    errorCode = 0;
    MakeTransfer();
    // Listed by path (directory mode 1): listed by relative name, "sub\\a.txt" and "sub/a.txt"
    // would share one display text and so one place on the list.
    auto list = MakeList({folder + "/src/Namen"}, 1);
    ASSERT_EQ(list->GetCount(), names.size());

    const int result = c.controlType == 2 ? transfer->UploadPerFile(*list, errorText, errorCode)
                                          : transfer->Upload(*list, errorText, errorCode);
    EXPECT_EQ(result, 1) << errorText;
    EXPECT_EQ(errorCode, 0);
    EXPECT_TRUE(Boxes().empty()) << Boxes().front().text;
    EXPECT_EQ(list->GetCount(), names.size());

    const fs::path session = fs::path(root) / service::SessionFolderName("namen");
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < names.size(); ++i) {
      const std::string stored = c.together ? "Namen/" + names[i].local : names[i].alone;
      expected.push_back(stored);
      EXPECT_EQ(testsupport::ReadFile((session / stored).string()), "Datei " + std::to_string(i))
          << stored;
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FilesBelow(session), expected);
    StopService();
  }
}

}  // namespace
}  // namespace transfertest
