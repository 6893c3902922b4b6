/*
 * Pins the multipart wire format byte for byte: the fixed boundary with its delimiter and closing
 * lines, the request headers, the session parts chosen by control type, part names and headers,
 * and check lines. It also checks that quotes, semicolons and line ends in a file name are
 * percent-encoded, and that a part header and a check line write the same name identically.
 */
#include <gtest/gtest.h>

#include "transfer/MultipartFormat.h"

namespace transfer {
namespace {

const std::string kDelimiter = "--~~~~~~~~~~~~~~~~~~~~~~~~~~~13135263082950\r\n";

TEST(MultipartFormatTest, BoundaryHeadersAndClosing) {
  // The delimiter is "--", the 41-character boundary and CRLF, which makes 45 bytes; the closing
  // puts "--" before the CRLF, so 45 + 2 = 47.
  EXPECT_EQ(kBoundary.size(), 41u);
  EXPECT_EQ(BuildDelimiterLine(), kDelimiter);
  EXPECT_EQ(BuildClosing(), "--~~~~~~~~~~~~~~~~~~~~~~~~~~~13135263082950--\r\n");
  EXPECT_EQ(BuildClosing().size(), 47u);
  std::string block;
  for (const auto& line : HeaderLines()) block += line + "\r\n";
  EXPECT_EQ(block,
            "Content-Type: multipart/form-data; boundary=~~~~~~~~~~~~~~~~~~~~~~~~~~~13135263082950"
            "\r\nAccept: */*\r\nUser-Agent: QUENTO UploadControl Version 1.0\r\n");
}

TEST(MultipartFormatTest, SessionPartsByControlType) {
  const std::string sid =
      kDelimiter + "Content-Disposition: form-data; name=\"sid\"\r\n\r\nABCD\r\n";
  // Control types 0 and 2 send only the sid part; type 1, and any other type such as 7, sends si
  // and msgid instead.
  EXPECT_EQ(BuildSessionParts(0, "ABCD", "si1", "m1"), sid);
  EXPECT_EQ(BuildSessionParts(2, "ABCD", "si1", "m1"), sid);
  // 45 delimiter bytes, 46 for the disposition line with its blank line, 4 for the value and 2 for
  // the value's CRLF.
  EXPECT_EQ(sid.size(), 45u + 46u + 4u + 2u);
  const std::string si = kDelimiter + "Content-Disposition: form-data; name=\"si\"\r\n\r\nsi1\r\n" +
                         kDelimiter +
                         "Content-Disposition: form-data; name=\"msgid\"\r\n\r\nm1\r\n";
  EXPECT_EQ(BuildSessionParts(1, "ABCD", "si1", "m1"), si);
  EXPECT_EQ(BuildSessionParts(7, "ABCD", "si1", "m1"), si);
}

TEST(MultipartFormatTest, PartNamesAndHeaders) {
  struct {
    int16_t controlType;
    int index;
    const char* name;
  } const names[] = {{0, 0, "f0"},         {0, 12, "f12"},       {1, 3, "f3"},
                     {2, 0, "uploadFile"}, {2, 5, "uploadFile"}, {0, -1, "CHECK"},
                     {1, -1, "CHECK"},     {2, -1, "checkReply"}};
  // Types 0 and 1 name file parts "f" plus the index, while type 2 always uses uploadFile. Index
  // -1 names the check part: CHECK, or checkReply for type 2.
  for (const auto& n : names) EXPECT_EQ(PartName(n.controlType, n.index), n.name);

  EXPECT_EQ(BuildPartHeader("f0", "a.jpg", ImageContentType("jpeg")),
            kDelimiter +
                "Content-Disposition: form-data; name=\"f0\"; filename=\"a.jpg\"\r\n"
                "Content-Type: image/jpeg\r\n\r\n");
  // No file name, no filename attribute.
  EXPECT_EQ(BuildPartHeader("CHECK", "", std::string(kTextContentType)),
            kDelimiter +
                "Content-Disposition: form-data; name=\"CHECK\"\r\n"
                "Content-Type: text/plain\r\n\r\n");
  // Folder levels go on the wire separated by backslashes.
  EXPECT_EQ(BuildPartHeader("f1", "B/C/y.bin", std::string(kOctetContentType)),
            kDelimiter +
                "Content-Disposition: form-data; name=\"f1\"; filename=\"B\\C\\y.bin\"\r\n"
                "Content-Type: application/octet-stream\r\n\r\n");
}

TEST(MultipartFormatTest, FileNamesCannotBreakOutOfTheirAttributeOrLine) {
  const std::string header = BuildPartHeader("f0", "evil\"; name=\"sid\r\n\r\nx", "");
  // The first CRLF is still the delimiter's own, because the name's CR and LF become %0D%0A while
  // '"' and ';' become %22 and %3B, so the name can add no attribute or line.
  EXPECT_EQ(header.find("\r\n"), kDelimiter.size() - 2);
  EXPECT_EQ(header, kDelimiter +
                        "Content-Disposition: form-data; name=\"f0\"; "
                        "filename=\"evil%22%3B name=%22sid%0D%0A%0D%0Ax\"\r\n\r\n");

  EXPECT_EQ(BuildCheckLine(0, "a.jpg", 2048, 0), "CHECK_FILE a.jpg;2048;0\r\n");
  EXPECT_EQ(BuildCheckLine(2, "a.jpg", 2048, 0), "checkFile a.jpg;2048;0\r\n");
  // A size above the 32-bit signed range is still printed in full.
  EXPECT_EQ(BuildCheckLine(0, "big.bin", 3000000000u, 0), "CHECK_FILE big.bin;3000000000;0\r\n");
  EXPECT_EQ(BuildCheckLine(0, "a\r\nCHECK_FILE b", 1, 0), "CHECK_FILE a%0D%0ACHECK_FILE b;1;0\r\n");
}

// The part header and the check line write a name the same way, so the name the server reads
// from the check is the one it later receives with the file, and the one its verdict carries.
TEST(MultipartFormatTest, PartHeaderAndCheckLineCarryTheSameWireName) {
  for (const char* name : {"a.jpg", "x\"y.txt", "x%22y.txt", "sub\\a.txt", "sub/a.txt", "a;b/c.txt",
                           " lead.txt", "trail.txt "}) {
    SCOPED_TRACE(name);
    const std::string header = BuildPartHeader("f0", name, std::string(kOctetContentType));
    const std::string line = BuildCheckLine(0, name, 1, 0);
    // Drops the 11 bytes of "CHECK_FILE " and the 6 of ";1;0\r\n", leaving the name exactly as the
    // check line writes it.
    const std::string wire = line.substr(11, line.size() - 11 - 6);
    EXPECT_NE(header.find("filename=\"" + wire + "\"\r\n"), std::string::npos) << header;
  }
}

}  // namespace
}  // namespace transfer
