#include <gtest/gtest.h>

#include <mutex>
#include <string>

#include "tests/transfer/NetworkFixtures.h"
#include "tests/transfer/TransferFixture.h"

namespace transfertest {
namespace {

// An HTTPS upload service on loopback with a certificate the test made; it keeps the bodies.
class TlsService {
 public:
  explicit TlsService(const TestCertificate& certificate)
      : server_(certificate.certFile.c_str(), certificate.keyFile.c_str()) {
    auto handler = [this](const httplib::Request& request, httplib::Response& response) {
      {
        std::lock_guard<std::mutex> guard(lock_);
        targets_.push_back(request.path);
        // The parts as a standard multipart reader sees them.
        std::string parts;
        for (const auto& [name, part] : request.files) {
          parts += name + "|" + part.filename + "|" + part.content_type + "|" + part.content + "\n";
        }
        bodies_.push_back(parts);
      }
      response.set_content(request.path == "/URI_Check" ? "CHECK_RESULT 0;ok\r\n" : "OK\r\n",
                           "text/plain");
    };
    server_.Server().Post("/URI_Check", handler);
    server_.Server().Post("/transfer/upload/380", handler);
    server_.Start();
  }
  std::string Url() const { return "https://127.0.0.1:" + std::to_string(server_.Port()) + "/"; }
  std::vector<std::string> Bodies() {
    std::lock_guard<std::mutex> guard(lock_);
    return bodies_;
  }
  std::vector<std::string> Targets() {
    std::lock_guard<std::mutex> guard(lock_);
    return targets_;
  }

 private:
  LoopbackServer<httplib::SSLServer> server_;
  std::mutex lock_;
  std::vector<std::string> targets_;
  std::vector<std::string> bodies_;
};

TEST_F(TransferTest, HttpsUploadIsVerifiedAgainstTheTrustedCertificate) {
  const TestCertificate certificate = MakeTestCertificate(folder);
  ASSERT_TRUE(certificate.ok) << "openssl could not make a certificate";
  TlsService service(certificate);
  owner.control.server = service.Url();
  owner.control.sid = "TLS";
  MakeFile(folder + "/a.bin", Pattern(5000));
  auto list = MakeList({folder + "/a.bin"});

  // Against the system's CA store the test's own certificate is not trusted: nothing is sent.
  EXPECT_EQ(Run(*list), 0);
  EXPECT_TRUE(service.Bodies().empty());
  const auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find("Zertifikat"), std::string::npos);

  // Trusting the test's certificate, the check and the upload go through.
  options.caFile = certificate.certFile;
  transfer.reset();
  EXPECT_EQ(Run(*list), 1);
  ASSERT_EQ(service.Targets(), (std::vector<std::string>{"/URI_Check", "/transfer/upload/380"}));
  const auto bodies = service.Bodies();
  ASSERT_EQ(bodies.size(), 2u);
  // The check text part ends with its last line: the line end before the delimiter is the
  // delimiter's own.
  EXPECT_EQ(bodies[0], "CHECK||text/plain|CHECK_FILE a.bin;5000;0\nsid|||TLS\n");
  EXPECT_TRUE(bodies[1] == "f0|a.bin|application/octet-stream|" + Pattern(5000) + "\nsid|||TLS\n");
  EXPECT_EQ(owner.control.propRefresh, "error=0");
}

}  // namespace
}  // namespace transfertest
