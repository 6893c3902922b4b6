/*
 * Checks how one line of a check reply is sorted into session, version, batch result, file result
 * or unrecognised, depending on the control type. It also checks how a raw reply is split into
 * lines. Each table row gives a line, a control type and the expected kind, name, code and text;
 * fields that a kind does not fill are expected empty or zero.
 */
#include <gtest/gtest.h>

#include "transfer/CheckReply.h"

namespace transfer {
namespace {

TEST(CheckReplyTest, LineClassification) {
  using K = CheckLineKind;
  // The session key follows the control type: "SID=" for types 0 and 2, "SI=" for type 1. A blank
  // or empty value is unrecognised. A code is read as a leading integer, so " -3abc" gives -3, and
  // a code with no digits makes the whole line unrecognised. Keywords are case-sensitive and need
  // a following blank.
  struct {
    const char* line;
    int16_t controlType;
    K kind;
    const char* name;
    int32_t code;
    const char* text;
  } const cases[] = {
      {"SID=abc", 0, K::kSession, "", 0, ""},
      {"SID=abc", 1, K::kUnrecognised, "", 0, ""},
      {"SI=abc", 1, K::kSession, "", 0, ""},
      {"SI=abc", 0, K::kUnrecognised, "", 0, ""},
      {"SID=   ", 0, K::kUnrecognised, "", 0, ""},
      {"SID=", 2, K::kUnrecognised, "", 0, ""},
      {"VERSION=1.0", 1, K::kVersion, "", 0, ""},
      {"VERSION=", 0, K::kUnrecognised, "", 0, ""},
      {"CHECK_RESULT 0;ok", 0, K::kBatchResult, "", 0, "ok"},
      {"CHECK_RESULT 2; Kontingent erschöpft ", 0, K::kBatchResult, "", 2, "Kontingent erschöpft"},
      {"CHECK_RESULT  -3abc;x", 0, K::kBatchResult, "", -3, "x"},
      {"CHECK_RESULT kein Semikolon ", 0, K::kBatchResult, "", 0, "kein Semikolon"},
      {"CHECK_RESULT x;unreadable code", 0, K::kUnrecognised, "", 0, ""},
      {"check_result 0;ok", 0, K::kUnrecognised, "", 0, ""},
      {"CHECK_RESULT", 0, K::kUnrecognised, "", 0, ""},
      {"CHECK_RESULTS 0;ok", 0, K::kUnrecognised, "", 0, ""},
      {"CHECK_FILE_RESULT a.jpg;5;zu groß", 0, K::kFileResult, "a.jpg", 5, "zu groß"},
      {"CHECK_FILE_RESULT  B\\x.jpg ; 0 ; fine ", 2, K::kFileResult, "B\\x.jpg", 0, "fine"},
      {"CHECK_FILE_RESULT a.jpg;5", 0, K::kFileResult, "a.jpg", 0, "a.jpg;5"},
      {"CHECK_FILE_RESULT a.jpg;x;why", 0, K::kUnrecognised, "", 0, ""},
      {"hello", 0, K::kUnrecognised, "", 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const CheckLine got = ClassifyCheckLine(c.line, c.controlType);
    EXPECT_EQ(got.kind, c.kind);
    EXPECT_EQ(got.name, c.name);
    EXPECT_EQ(got.code, c.code);
    EXPECT_EQ(got.text, c.text);
  }
}

// Leading blanks and tabs and every CR and LF are removed, trailing blanks stay, lines left empty
// are dropped, and a last line without a line end is kept.
TEST(CheckReplyTest, ReplyLinesLoseLeadingBlanksLineEndsAndEmptyLines) {
  const auto lines = SplitReplyLines("  SID=abc\r\n\r\n\t \r\n\tCHECK_RESULT 0;ok  \r\nlast");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "SID=abc");
  EXPECT_EQ(lines[1], "CHECK_RESULT 0;ok  ");
  EXPECT_EQ(lines[2], "last");
  EXPECT_TRUE(SplitReplyLines("\r\n \n").empty());
}

}  // namespace
}  // namespace transfer
