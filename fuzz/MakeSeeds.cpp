// Writes the seed corpus of every fuzz target into the folder given as the only argument, one
// sub-folder per target, from the same code that makes these inputs in the system: the control's
// request bytes, the DIB writer, the property stream writer.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "control/Persistence.h"
#include "imaging/DIB.h"
#include "transfer/MultipartFormat.h"
#include "transfer/WireName.h"

namespace fs = std::filesystem;

namespace {

// Creates the folder and any missing parents, then writes seed-0, seed-1 and so on in binary mode,
// so CR LF pairs and NUL bytes stay as given. A file with the same name is truncated and
// rewritten.
void WriteSeeds(const fs::path& folder, const std::vector<std::string>& seeds) {
  fs::create_directories(folder);
  for (std::size_t i = 0; i < seeds.size(); ++i) {
    std::ofstream(folder / ("seed-" + std::to_string(i)), std::ios::binary) << seeds[i];
  }
}

// The replies cover well-formed lines, leading blanks and empty lines, a result missing its text,
// an empty name field, the lowest 32-bit value, a number wider than 32 bits, bare LF line ends,
// and tab- and blank-padded fields.
std::vector<std::string> CheckReplies() {
  return {
      "SID=abc\r\nVERSION=1.0\r\nCHECK_FILE_RESULT a.jpg;0;OK\r\nCHECK_RESULT 0;OK\r\n",
      "SI=x\r\nCHECK_FILE_RESULT B\\x%22y.jpg;1;zu gro\xc3\x9f\r\nCHECK_RESULT 1;Nicht alle\r\n",
      "  CHECK_RESULT 0;ok\r\n\r\nhello\r\n",
      "CHECK_FILE_RESULT a.jpg;5\r\nCHECK_FILE_RESULT ;x;y\r\nCHECK_RESULT -2147483648;z",
      "CHECK_RESULT 99999999999;overflow\nCHECK_FILE_RESULT\t a ; 7 ; text \n",
  };
}

// The names cover quotes, valid and broken percent escapes, backslashes, semicolons with slashes,
// leading and trailing blanks, control characters, a drive prefix and an embedded NUL. The NUL
// name is built with an explicit length of 3, because a plain literal would end at the NUL.
std::vector<std::string> WireNames() {
  // The literal is split because a hex escape swallows any hex digit that follows it, so an 'e'
  // written straight after "\x9f" would change the byte.
  return {"a.jpg",
          "Fotos 2024/Gr\xc3\xbc\xc3\x9f"
          "e.txt",
          "x\"y.txt",
          "x%22y.txt",
          "sub\\a.txt",
          "a;b/c;d.txt",
          " lead",
          "trail ",
          "x\r\ny\t",
          "%2E%2E\\x",
          "C:\\x.jpg",
          "B\\\\x",
          "%zz%4",
          std::string("a\0b", 3)};
}

// Gives the default picture as written, plus a 3x5 picture with a three-entry palette. The second
// seed is added only when Create succeeds.
std::vector<std::string> Dibs() {
  std::vector<std::string> seeds;
  imaging::CDIB standard;
  std::ostringstream first;
  standard.Write(first);
  seeds.push_back(first.str());
  imaging::CDIB small;
  const std::vector<imaging::PaletteEntry> palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  if (small.Create(3, 5, &palette)) {
    std::ostringstream second;
    small.Write(second);
    seeds.push_back(second.str());
  }
  return seeds;
}

// The first stream holds the default values and the second holds filled ones. The third is the
// first half of the default stream, as a cut-off input: for example, 100 bytes give the first 50.
std::vector<std::string> PropertyStreams() {
  control::PersistedProperties values;
  const std::string plain = control::SaveToStream(values);
  values.server = "https://example.invalid:8443/";
  values.port = 8443;
  values.sid = "s\xc3\xa4tze";
  values.uriCheck = "/URI_Check";
  values.uriUpload = "/upload";
  values.useCheck = 1;
  values.extDeny = "exe,bat";
  values.showPreview = 1;
  return {plain, control::SaveToStream(values), plain.substr(0, plain.size() / 2)};
}

// Builds a POST head with the transfer's own header lines. Content-Length is counted from the
// body's bytes, so a 10-byte body gives "Content-Length: 10", and the body follows the blank line.
std::string Request(const std::string& target, const std::string& body) {
  std::string request = "POST " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
  for (const std::string& line : transfer::HeaderLines()) request += line + "\r\n";
  return request + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Covers check and upload bodies whose names have quotes, semicolons and parent levels, a
// drop-zone body, byte ranges that overlap or are open-ended or suffix-only, a chunked body behind
// Expect, and a path that climbs upward with a long header name.
std::vector<std::string> ServiceRequests() {
  const std::string session = transfer::BuildSessionParts(0, "fuzz", "", "");
  const std::string check =
      session + transfer::BuildPartHeader("CHECK", "", std::string(transfer::kTextContentType)) +
      transfer::BuildCheckLine(0, "a.jpg", 2048, 0) +
      transfer::BuildCheckLine(0, "B/x\"y;z.txt", 10, 0) +
      transfer::BuildCheckLine(0, "w.exe", 1, 0) + transfer::BuildClosing();
  const std::string upload =
      session +
      transfer::BuildPartHeader("f0", "B/x\"y.txt", std::string(transfer::kOctetContentType)) +
      "Inhalt\r\n" + transfer::BuildPartHeader("f1", "../up", transfer::ImageContentType("jpeg")) +
      "x\r\n" + transfer::BuildClosing();
  const std::string dropZone =
      transfer::BuildSessionParts(1, "", "si", "m") +
      transfer::BuildPartHeader("uploadFile", "a.txt", std::string(transfer::kOctetContentType)) +
      "a\r\n" + transfer::BuildClosing();
  // The stats request is appended after a complete request, so one connection carries two requests
  // in a row.
  const std::string stats = "GET /stats HTTP/1.1\r\nHost: x\r\n\r\n";
  return {
      Request("/transfer/URI_Check", check),
      Request("/transfer/upload", upload),
      Request("/upload", dropZone) + stats,
      stats + "GET /skins/1.bmp HTTP/1.1\r\nHost: x\r\nRange: bytes=0-9,20-29,0-\r\n\r\n",
      "GET /skins/1.bmp HTTP/1.1\r\nRange: bytes=-100\r\nConnection: close\r\n\r\n",
      "POST /upload HTTP/1.1\r\nExpect: 100-continue\r\nTransfer-Encoding: chunked\r\n"
      "Content-Type: multipart/form-data; boundary=b\r\n\r\n5\r\n--b\r\n\r\n0\r\n\r\n",
      "GET /../../etc/passwd HTTP/1.0\r\n" + std::string(50, 'X') + ": y\r\n\r\n",
  };
}

}  // namespace

// Exactly one argument is required; otherwise the usage line is printed and the exit code is 2.
// Each target's seeds go into their own sub-folder of the corpus folder.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz-seeds CORPUS_FOLDER\n");
    return 2;
  }
  const fs::path corpus = argv[1];
  WriteSeeds(corpus / "check-reply", CheckReplies());
  WriteSeeds(corpus / "wire-name", WireNames());
  WriteSeeds(corpus / "dib", Dibs());
  WriteSeeds(corpus / "property-stream", PropertyStreams());
  WriteSeeds(corpus / "service-request", ServiceRequests());
  return 0;
}
