/*
 * Runs an UploadService through ServiceFixture on a local port and drives it with HTTP, HTTPS and
 * raw socket requests. The tests cover the check request, which gives one verdict per listed file
 * against quota and denied types, and multipart uploads stored under a per-session folder. They
 * also cover refusal of names and session ids that would leave the root, bodies cut short,
 * read-only skin files with range requests, connection counting on kept-alive connections, and
 * start-up errors. Each test changes options before StartService and then inspects the reply, the
 * files under Root(), the fixture's log and the service's counters.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "service/UploadService.h"
#include "tests/service/CheckReplyReader.h"
#include "tests/service/ServiceFixture.h"

using namespace servicetest;
namespace fs = std::filesystem;

namespace {

// Sends the "sid" field and the CHECK_FILE lines to CheckBody under the name "CHECK"; the
// drop-zone case further down uses "checkReply" instead.
std::string StandardCheck(const std::string& sid, const std::string& lines) {
  return CheckBody(FieldPart("sid", sid), "CHECK", lines);
}

}  // namespace

class UploadServiceTest : public ServiceFixture {};

TEST_F(UploadServiceTest, CheckAnswersEveryFileAllowedDeniedOrOverQuota) {
  options.quota = 5000;
  options.deniedExtensions = {"exe", "bat"};
  StartService();
  // 3000 bytes already stored for this session.
  ASSERT_TRUE(
      Post("/transfer/upload/380", UploadBody("s1", {{"old.bin", std::string(3000, 'o')}})));

  // 3000 of 5000 bytes are already used. a.jpg's 1500 fits and brings the total to 4500. setup.EXE
  // is refused for its type even in upper case. big.jpg's 600 would reach 5100 and is refused.
  // old.bin's 3400 still fits because it replaces the stored 3000 rather than adding to it: 3400 +
  // 1500 = 4900.
  const auto res = Post("/URI_Check", StandardCheck("s1",
                                                    "CHECK_FILE a.jpg;1500;0\r\n"
                                                    "CHECK_FILE B\\setup.EXE;10;0\r\n"
                                                    "CHECK_FILE B\\big.jpg;600;0\r\n"
                                                    "CHECK_FILE old.bin;3400;0\r\n"));
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  // The reply is the session line, then VERSION, then one CHECK_FILE_RESULT per file in request
  // order with code 0, 1 or 2, and finally a CHECK_RESULT of 1 because at least one file was
  // refused.
  EXPECT_EQ(res->body,
            "SID=s1\r\n"
            "VERSION=1.0\r\n"
            "CHECK_FILE_RESULT a.jpg;0;OK\r\n"
            "CHECK_FILE_RESULT B\\setup.EXE;2;Dateityp nicht erlaubt\r\n"
            "CHECK_FILE_RESULT B\\big.jpg;1;Nicht genügend Speicherplatz\r\n"
            "CHECK_FILE_RESULT old.bin;0;OK\r\n"
            "CHECK_RESULT 1;Nicht alle Dateien können hochgeladen werden.\r\n");
  // ReadAsControl parses the reply the way control type 0 would, so wellFormed shows the standard
  // control accepts this exact layout.
  const auto view = ReadAsControl(res->body, 0);
  EXPECT_TRUE(view.wellFormed);
  EXPECT_EQ(view.files.at("B\\big.jpg").code, 1);
}

TEST_F(UploadServiceTest, UploadsBeyondTheQuotaAreDroppedAndTheConnectionStaysInStep) {
  options.quota = 10000;
  StartService();
  httplib::Client client("127.0.0.1", Port());
  client.set_keep_alive(true);
  const std::string fits = RandomBytes(6000, 11);
  // a.bin's 6000 fits. b.bin's 6000 would reach 12000 and is dropped. c.bin's 4000 brings the
  // total to exactly 10000 and is kept, so reaching the quota itself is allowed.
  const auto res = Post(client, "/transfer/upload/380",
                        UploadBody("q", {{"a.bin", fits},
                                         {"b.bin", RandomBytes(6000, 12)},
                                         {"c.bin", RandomBytes(4000, 13)}}));
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_NE(res->body.find("UPLOAD_FILE_RESULT b.bin;1;Nicht genügend Speicherplatz\r\n"),
            std::string::npos)
      << res->body;
  EXPECT_EQ(FilesBelow(Root() / "q"), (std::vector<std::string>{"a.bin", "c.bin"}));
  EXPECT_EQ(testsupport::ReadFile((Root() / "q" / "a.bin").string()), fits);
  // An empty .incoming folder shows the dropped b.bin left no partial piece behind.
  EXPECT_TRUE(fs::is_empty(Root() / ".incoming"));
  // The refused file's bytes were read to the end, so the next request on the same connection
  // is understood, and the check now knows the session is full.
  const auto check = Post(client, "/URI_Check", StandardCheck("q", "CHECK_FILE d.bin;1;0\r\n"));
  ASSERT_TRUE(check);
  // Even a 1-byte file is now refused, because the session holds the full 10000.
  EXPECT_EQ(ReadAsControl(check->body, 0).files.at("d.bin").code, 1);
  // A single counted connection proves the upload and the check shared the kept-alive socket.
  EXPECT_EQ(Service().ConnectionCount(), 1u);
}

TEST_F(UploadServiceTest, CheckRepliesSuitEachControlType) {
  StartService();
  struct Case {
    const char* what;
    std::string body;
    const char* path;
    int controlType;
    const char* sessionLine;
  };
  // The single-image control names its session with "si" plus "msgid", is answered on any path
  // ending in URI_Check, and gets an "SI=" line back. The drop zone uses "checkReply" and
  // lowercase "checkFile" lines.
  const Case cases[] = {
      {"standard", StandardCheck("abc", "CHECK_FILE a.jpg;2048;0\r\n"), "/URI_Check", 0,
       "SID=abc\r\n"},
      {"single image",
       CheckBody(FieldPart("si", "xyz") + FieldPart("msgid", "7"), "CHECK",
                 "CHECK_FILE a.jpg;2048;0\r\n"),
       "/some/where/URI_Check", 1, "SI=xyz\r\n"},
      {"drop zone", CheckBody(FieldPart("sid", "d1"), "checkReply", "checkFile p.jpg;5;0\r\n"),
       "/URI_Check", 2, "SID=d1\r\n"},
  };
  for (const auto& c : cases) {
    const auto res = Post(c.path, c.body);
    ASSERT_TRUE(res) << c.what;
    EXPECT_EQ(res->status, 200) << c.what;
    // rfind with position 0 is a starts-with test: the session line must open the reply.
    EXPECT_EQ(res->body.rfind(c.sessionLine, 0), 0u) << c.what << ": " << res->body;
    const auto view = ReadAsControl(res->body, c.controlType);
    EXPECT_TRUE(view.wellFormed) << c.what << ": " << res->body;
    EXPECT_EQ(view.batchCode, 0) << c.what;
    EXPECT_EQ(view.files.size(), 1u) << c.what;
  }
  // Not a form at all: refused with a status the control reports as "(Status=400)".
  httplib::Client client("127.0.0.1", Port());
  // A text/plain body is not a multipart form, so the check is refused with 400 instead of being
  // parsed.
  const auto plain = client.Post("/URI_Check", "CHECK_FILE a.jpg;1;0\r\n", "text/plain");
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->status, 400);
}

TEST_F(UploadServiceTest, UploadedFilesAreStoredByteForByteUnderTheirRelativeNames) {
  StartService();
  // The names cover nested levels, a space and a non-ASCII letter, a 3 MiB file that arrives in
  // many reads, content resembling the boundary, and a zero-byte file.
  const std::vector<UploadFile> files = {
      {"a.jpg", RandomBytes(1000, 1)},
      {"B\\x.jpg", RandomBytes(1024, 2)},
      {"B\\C\\deep name ä.bin", RandomBytes(3 * 1024 * 1024 + 7, 3)},
      // Bytes that look like the boundary, line ends and an empty file.
      {"B\\tricky.txt", "\r\n--" + kBoundary.substr(0, 30) + "\r\n--\r\n"},
      {"empty.txt", ""},
  };
  const auto res = Post("/transfer/upload/380", UploadBody("sess-1", files));
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_NE(res->body.find("UPLOAD_RESULT 0;OK"), std::string::npos) << res->body;
  const fs::path session = Root() / "sess-1";
  for (const auto& file : files) {
    std::string relative = file.name;
    // Backslashes in sent names become folder levels on disk, so the expected path swaps them for
    // slashes.
    std::replace(relative.begin(), relative.end(), '\\', '/');
    EXPECT_EQ(testsupport::ReadFile((session / relative).string()), file.bytes) << file.name;
  }
  // The file count equals the upload count, so no extra file or folder entry was created in the
  // session.
  EXPECT_EQ(FilesBelow(session).size(), files.size());
  EXPECT_TRUE(fs::is_empty(Root() / ".incoming"));

  // The single-image control's "si" names the session; the drop zone sends "uploadFile".
  const std::string single = FieldPart("si", "one") + FieldPart("msgid", "9") +
                             FilePartHeader("f0", "p.jpg", "image/jpeg") + "JPEG\r\n" + Closing();
  ASSERT_TRUE(Post("/transfer/upload/380", single));
  EXPECT_EQ(testsupport::ReadFile((Root() / "one" / "p.jpg").string()), "JPEG");
  // The drop zone sends its file under the field "uploadFile" with no content type.
  const std::string drop =
      FieldPart("sid", "two") + FilePartHeader("uploadFile", "q.jpg") + "Q\r\n" + Closing();
  ASSERT_TRUE(Post("/transfer/upload/380", drop));
  EXPECT_EQ(testsupport::ReadFile((Root() / "two" / "q.jpg").string()), "Q");
}

TEST_F(UploadServiceTest, NamesThatWouldLeaveTheRootAreRefusedAndNothingIsWrittenOutside) {
  options.deniedExtensions = {"exe"};
  StartService();
  const std::vector<UploadFile> files = {
      {"..\\..\\escape1.txt", "x"}, {"B\\..\\..\\..\\escape2.txt", "x"},
      {"/tmp/escape3.txt", "x"},    {"\\escape4.txt", "x"},
      {"C:\\escape5.txt", "x"},     {"run.exe", "x"},
      {"fine.txt", "kept"},
  };
  // The session id tries the same.
  const auto res = Post("/transfer/upload/380", UploadBody("../..", files));
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  // Code 3 marks a refused name; the reply still lists the file under the name it was sent with.
  EXPECT_NE(res->body.find("UPLOAD_FILE_RESULT ..\\..\\escape1.txt;3;Ungültiger Dateiname"),
            std::string::npos)
      << res->body;
  EXPECT_NE(res->body.find("UPLOAD_FILE_RESULT run.exe;2;"), std::string::npos);
  EXPECT_NE(res->body.find("UPLOAD_RESULT 1;"), std::string::npos);
  // Only the root exists beside the skin folder, and inside it only the one good file.
  std::vector<std::string> besideRoot;
  // Base() holds the skin folder and the upload root, so any escaped file or folder would show up
  // in this listing.
  for (const auto& entry : fs::directory_iterator(Base()))
    besideRoot.push_back(entry.path().filename().string());
  std::sort(besideRoot.begin(), besideRoot.end());
  EXPECT_EQ(besideRoot, (std::vector<std::string>{"skins", "uploads"}));
  // Session "../.." becomes the single folder "%2E.%2F..": the leading dot and the slash are
  // percent-encoded, so it stays one level under the root, and only fine.txt is written there.
  EXPECT_EQ(FilesBelow(Root()), std::vector<std::string>{"%2E.%2F../fine.txt"});
  EXPECT_FALSE(fs::exists("/tmp/escape3.txt"));
}

TEST_F(UploadServiceTest, ABodyCutShortLeavesNoFileUnderItsName) {
  StartService();
  const std::string whole = RandomBytes(5000, 4);
  const std::string cut = RandomBytes(200000, 5);
  std::string body = UploadBody("drop", {{"whole.bin", whole}, {"cut.bin", cut}});
  const std::string head =
      "POST /transfer/upload/380 HTTP/1.1\r\nHost: 127.0.0.1\r\n"
      "Content-Type: " +
      kContentType + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  // The client goes away in the middle of cut.bin.
  const std::size_t cutAt = body.find(cut) + cut.size() / 2;
  // Content-Length promises the whole body, but only part of it is sent, up to the middle of
  // cut.bin.
  SendRaw(head + body.substr(0, cutAt), false);
  // The request's log line is written only once the server has given up on the body, which makes
  // the later file checks race-free.
  ASSERT_TRUE(log.WaitFor("POST /transfer/upload/380 bytes="));
  EXPECT_TRUE(log.WaitFor("status=400"));
  // The cut file never reaches its final name, and its partial piece is removed from .incoming.
  EXPECT_FALSE(fs::exists(Root() / "drop" / "cut.bin"));
  EXPECT_TRUE(fs::is_empty(Root() / ".incoming"));
  // The file before it arrived whole and is kept.
  EXPECT_EQ(testsupport::ReadFile((Root() / "drop" / "whole.bin").string()), whole);

  // A body that stops right before its closing delimiter also leaves the last file out.
  body = UploadBody("drop2", {{"last.bin", "abc"}});
  const std::string head2 =
      "POST /transfer/upload/380 HTTP/1.1\r\nHost: 127.0.0.1\r\n"
      "Content-Type: " +
      kContentType + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  // Drops the closing delimiter and the two bytes before it, so the last part's end is never
  // confirmed even though all its content arrived.
  SendRaw(head2 + body.substr(0, body.size() - Closing().size() - 2), false);
  // This is the second connection the service has seen, so its log line marks the moment this
  // request was handled.
  ASSERT_TRUE(log.WaitFor("connection=2"));
  EXPECT_FALSE(fs::exists(Root() / "drop2" / "last.bin"));
  EXPECT_TRUE(fs::is_empty(Root() / ".incoming"));
}

TEST_F(UploadServiceTest, SkinsAreServedReadOnlyAndTraversalIsRefused) {
  const std::string bitmap = RandomBytes(5000, 6);
  fs::create_directories(fs::path(options.skins) / "blue");
  testsupport::WriteFile(options.skins + "/blue/1.bmp", bitmap);
  testsupport::WriteFile(Base() + "/secret.txt", "secret");
  // A symbolic link inside the skin folder that points outside it; serving it would leak
  // secret.txt.
  fs::create_symlink(Base() + "/secret.txt", fs::path(options.skins) / "link.bmp");
  StartService();

  httplib::Client client("127.0.0.1", Port());
  const auto res = client.Get("/skins/blue/1.bmp");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(res->body, bitmap);
  EXPECT_EQ(res->get_header_value("Content-Type"), "image/bmp");
  EXPECT_EQ(res->get_header_value("Content-Length"), std::to_string(bitmap.size()));

  // A missing file, a folder, the symbolic link and an empty name must all give 404.
  for (const char* path : {"/skins/missing.bmp", "/skins/blue", "/skins/link.bmp", "/skins/"}) {
    const auto refused = client.Get(path);
    ASSERT_TRUE(refused) << path;
    EXPECT_EQ(refused->status, 404) << path;
  }
  // Raw request lines, because clients tidy "..", "%2e%2e" and "%2f" away.
  for (const char* path : {"/skins/../secret.txt", "/skins/%2e%2e/secret.txt",
                           "/skins/blue/..%2f..%2fsecret.txt", "/skins//etc/passwd"}) {
    const std::string reply = SendRaw(
        std::string("GET ") + path + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", true);
    // Each traversal form must get 404, and the reply must contain no part of the secret file.
    EXPECT_EQ(reply.rfind("HTTP/1.1 404", 0), 0u) << path << ": " << reply;
    EXPECT_EQ(reply.find("secret"), std::string::npos) << path;
  }
  // Read-only: nothing writes into the skin folder.
  const auto post = Post("/skins/blue/1.bmp", UploadBody("s", {{"1.bmp", "overwritten"}}));
  ASSERT_TRUE(post);
  EXPECT_EQ(testsupport::ReadFile(options.skins + "/blue/1.bmp"), bitmap);
}

// Ranges that would repeat the file (200 times "0-") are not answered one by one: the reply is
// the whole file once. Plain ranges are still answered as asked.
TEST_F(UploadServiceTest, SkinRangesCannotMakeTheReplyOutgrowTheFile) {
  const std::string bitmap = RandomBytes(10000, 11);
  testsupport::WriteFile(options.skins + "/1.bmp", bitmap);
  StartService();
  httplib::Client client("127.0.0.1", Port());

  // One Range header holding 200 copies of "0-", each of which asks for the whole file.
  std::string repeated = "bytes=0-";
  for (int i = 1; i < 200; ++i) repeated += ",0-";
  const auto whole = client.Get("/skins/1.bmp", {{"Range", repeated}});
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->status, 200);
  EXPECT_EQ(whole->body, bitmap);

  // Overlapping ranges that together cover the file are also answered as the whole file with
  // status 200.
  const auto overlapping = client.Get("/skins/1.bmp", {{"Range", "bytes=0-5999,4000-9999"}});
  ASSERT_TRUE(overlapping);
  EXPECT_EQ(overlapping->status, 200);
  EXPECT_EQ(overlapping->body, bitmap);

  const auto one = client.Get("/skins/1.bmp", {{"Range", "bytes=100-199"}});
  ASSERT_TRUE(one);
  EXPECT_EQ(one->status, 206);
  EXPECT_EQ(one->body, bitmap.substr(100, 100));

  // Two separate ranges get a multipart/byteranges reply. A body under 1000 bytes shows that only
  // the 20 requested bytes plus part headers were sent.
  const auto two = client.Get("/skins/1.bmp", {{"Range", "bytes=0-9,500-509"}});
  ASSERT_TRUE(two);
  EXPECT_EQ(two->status, 206);
  EXPECT_NE(two->get_header_value("Content-Type").find("multipart/byteranges"), std::string::npos);
  EXPECT_NE(two->body.find(bitmap.substr(500, 10)), std::string::npos);
  EXPECT_LT(two->body.size(), 1000u);
}

TEST_F(UploadServiceTest, ManyRequestsOnOneKeptAliveConnectionCountAsOne) {
  StartService();
  {
    httplib::Client client("127.0.0.1", Port());
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    for (int i = 0; i < 40; ++i) {
      const auto res = Post(client, "/transfer/upload/380",
                            UploadBody("k", {{"f" + std::to_string(i) + ".txt", "x"}}));
      ASSERT_TRUE(res) << i;
      ASSERT_EQ(res->status, 200) << i;
    }
  }
  EXPECT_EQ(FilesBelow(Root() / "k").size(), 40u);
  httplib::Client reader("127.0.0.1", Port());
  const auto stats = reader.Get("/stats");
  ASSERT_TRUE(stats);
  // The /stats reply opens with the connection count; the 40 uploads came on one socket, and this
  // GET uses a second client.
  EXPECT_EQ(stats->body.rfind("connections=1\n", 0), 0u) << stats->body;
  EXPECT_EQ(Service().ConnectionCount(), 1u);
  // One log line per request names the method, path, bytes, status and connection.
  ASSERT_TRUE(log.WaitForCount("POST /transfer/upload/380 bytes=", 40));
  const auto lines = log.Lines();
  // Counts only the upload lines that end with status 200 on connection 1, so every logged upload
  // came over the first socket.
  const auto requests = std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
    return line.rfind("POST /transfer/upload/380 bytes=", 0) == 0 &&
           line.find(" status=200 connection=1") != std::string::npos;
  });
  EXPECT_EQ(requests, 40);
}

TEST_F(UploadServiceTest, APortInUseIsAStartUpError) {
  StartService();
  service::ServiceOptions second = options;
  second.port = Port();
  // A separate root leaves the port as the only thing the two services share, so the failure must
  // come from listening.
  second.root = Base() + "/second";
  service::UploadService other(second, nullptr);
  std::string error;
  EXPECT_FALSE(other.Start(error));
  EXPECT_NE(error.find("cannot listen"), std::string::npos) << error;
}

TEST_F(UploadServiceTest, ServesHttpsWithTheGivenCertificate) {
  // The certificate is made with the openssl command-line tool, so the test is skipped where that
  // tool is absent.
  if (std::system("openssl version > /dev/null 2>&1") != 0) GTEST_SKIP() << "no openssl CLI";
  const std::string cert = Base() + "/cert.pem";
  const std::string key = Base() + "/key.pem";
  const std::string command =
      "openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=localhost "
      "-addext subjectAltName=DNS:localhost,IP:127.0.0.1 -days 1 "
      "-keyout " +
      key + " -out " + cert + " > /dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  options.tlsCert = cert;
  options.tlsKey = key;
  StartService();
  EXPECT_TRUE(Service().IsSecure());
  {
    httplib::SSLClient client("127.0.0.1", Port());
    client.set_ca_cert_path(cert.c_str());
    client.enable_server_certificate_verification(true);
    const auto res = client.Post("/URI_Check", StandardCheck("tls", "CHECK_FILE a.jpg;1;0\r\n"),
                                 kContentType.c_str());
    ASSERT_TRUE(res) << httplib::to_string(res.error());
    EXPECT_EQ(res->status, 200);
    EXPECT_TRUE(ReadAsControl(res->body, 0).wellFormed);
    const auto upload =
        client.Post("/transfer/upload/380",
                    UploadBody("tls", {{"B\\s.bin", RandomBytes(70000, 7)}}), kContentType.c_str());
    ASSERT_TRUE(upload);
    EXPECT_EQ(fs::file_size(Root() / "tls" / "B" / "s.bin"), 70000u);
  }
  // Plain HTTP on the TLS port gets no reply.
  httplib::Client plain("127.0.0.1", Port());
  // A plain client on the TLS port gets no HTTP reply at all, so Get returns an empty result.
  EXPECT_FALSE(plain.Get("/stats"));

  // A missing key file is a start-up error, not a server without TLS.
  StopService();
  // The certificate file is still valid; only the key path points to a file that does not exist.
  options.tlsKey = Base() + "/missing.pem";
  service::UploadService broken(options, nullptr);
  std::string error;
  EXPECT_FALSE(broken.Start(error));
  EXPECT_NE(error.find("certificate"), std::string::npos);
}
