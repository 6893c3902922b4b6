#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace transfer {

// The bytes of the upload and check requests: header block, boundary, session parts, part
// headers, check lines. Every function answers exactly the bytes that go on the wire.

inline constexpr std::string_view kBoundary = "~~~~~~~~~~~~~~~~~~~~~~~~~~~13135263082950";
inline constexpr std::string_view kLineEnd = "\r\n";
inline constexpr std::string_view kUserAgent = "QUENTO UploadControl Version 1.0";

// Every request uses kBoundary, except one whose file data turned out to hold the line "--"
// kBoundary: that one is sent again with a boundary of RandomBoundary. The functions below take
// the boundary of their request.

// A boundary as long as kBoundary, its tildes followed by random letters and digits.
std::string RandomBoundary();

// The request headers, one per element, without line ends (Content-Type, Accept, User-Agent).
std::vector<std::string> HeaderLines(std::string_view boundary = kBoundary);

// "--" boundary "\r\n".
std::string BuildDelimiterLine(std::string_view boundary = kBoundary);
// "--" boundary "--\r\n".
std::string BuildClosing(std::string_view boundary = kBoundary);
std::string BuildLineEnd();

// The body's first bytes: the "sid" part in control types 0 and 2, else the "si" and "msgid"
// parts. The values are sent as they are.
std::string BuildSessionParts(int16_t controlType, const std::string& sid, const std::string& si,
                              const std::string& msgid, std::string_view boundary = kBoundary);

// The part name of a file part ("f0", "f1", ... or "uploadFile" in control type 2) or, for
// index -1, of the check text part ("CHECK" or "checkReply").
std::string PartName(int16_t controlType, int index);

// A part's header lines and the empty line after them. `fileName` is a local name (folder levels
// separated by '/'), sent as EncodeWireName writes it; the filename attribute is left out when
// it is empty. `contentTypeLine` ends in "\r\n".
std::string BuildPartHeader(const std::string& partName, const std::string& fileName,
                            const std::string& contentTypeLine,
                            std::string_view boundary = kBoundary);

inline constexpr std::string_view kTextContentType = "Content-Type: text/plain\r\n";
inline constexpr std::string_view kOctetContentType = "Content-Type: application/octet-stream\r\n";
// "Content-Type: image/<format>\r\n".
std::string ImageContentType(const std::string& formatName);

// One check line: "CHECK_FILE name;size;0\r\n" ("checkFile" in control type 2). `name` is a
// local name, written as in the part header, so it cannot start a line of its own and the
// server's verdict names it the same way.
std::string BuildCheckLine(int16_t controlType, const std::string& name, uint32_t size, int kind);

}  // namespace transfer
