/*
 * Checks control::ChangeType against a table of conversions and pins the numeric values of several
 * result codes. Each row names a source variant, a target type, the expected result code and, on
 * success, the expected value. One loop runs every row with the output preset to the text
 * "untouched", so a failing conversion must leave the output exactly as it was, while a successful
 * one must produce the listed value.
 */
#include <gtest/gtest.h>

#include "control/Dispatch.h"

namespace {

using control::ChangeType;
using control::HResult;
using control::Variant;
using control::VarType;

// One row of the conversion table; the name labels failures through SCOPED_TRACE.
struct ConversionCase {
  const char* name;
  Variant from;
  VarType to;
  HResult expectedResult;
  Variant expected;  // meaningful when the conversion succeeds
};

// Worked cases: "2.5" into I2 gives 2 and "3.6" into I4 gives 4, so fractions round half to even.
// "40000" exceeds the I2 maximum of 32767 and "3000000000" the I4 maximum of 2147483647, so both
// report overflow rather than wrap. Text "-1" becomes true and "0" false, while a word becomes a
// type mismatch.
const ConversionCase kConversions[] = {
    {"numeric text into I2", Variant::Text("12"), VarType::I2, control::kSOk, Variant::I2(12)},
    {"blanks and sign", Variant::Text("  -7 "), VarType::I2, control::kSOk, Variant::I2(-7)},
    {"fraction rounds half to even", Variant::Text("2.5"), VarType::I2, control::kSOk,
     Variant::I2(2)},
    {"fraction rounds up", Variant::Text("3.6"), VarType::I4, control::kSOk, Variant::I4(4)},
    {"words are no number", Variant::Text("zwölf"), VarType::I2, control::kDispETypeMismatch, {}},
    {"empty text is no number", Variant::Text(""), VarType::I4, control::kDispETypeMismatch, {}},
    {"hexadecimal is no number",
     Variant::Text("0x10"),
     VarType::I4,
     control::kDispETypeMismatch,
     {}},
    {"trailing garbage", Variant::Text("12abc"), VarType::I2, control::kDispETypeMismatch, {}},
    {"text past the I2 range", Variant::Text("40000"), VarType::I2, control::kDispEOverflow, {}},
    {"I4 past the I2 range", Variant::I4(-40000), VarType::I2, control::kDispEOverflow, {}},
    {"I4 within the I2 range", Variant::I4(-300), VarType::I2, control::kSOk, Variant::I2(-300)},
    {"text past the I4 range",
     Variant::Text("3000000000"),
     VarType::I4,
     control::kDispEOverflow,
     {}},
    {"bool into I4", Variant::Bool(true), VarType::I4, control::kSOk, Variant::I4(1)},
    {"empty into I2", Variant::Empty(), VarType::I2, control::kSOk, Variant::I2(0)},
    {"number into text", Variant::I4(-12), VarType::Bstr, control::kSOk, Variant::Text("-12")},
    {"bool into text", Variant::Bool(true), VarType::Bstr, control::kSOk, Variant::Text("True")},
    {"true text into bool", Variant::Text("TRUE"), VarType::Bool, control::kSOk,
     Variant::Bool(true)},
    {"false text into bool", Variant::Text("false"), VarType::Bool, control::kSOk,
     Variant::Bool(false)},
    {"numeric text into bool", Variant::Text("-1"), VarType::Bool, control::kSOk,
     Variant::Bool(true)},
    {"zero text into bool", Variant::Text("0"), VarType::Bool, control::kSOk, Variant::Bool(false)},
    {"word into bool", Variant::Text("ja"), VarType::Bool, control::kDispETypeMismatch, {}},
    {"number into bool", Variant::I2(2), VarType::Bool, control::kSOk, Variant::Bool(true)},
};

TEST(Dispatch, ChangeTypeConvertsAsAPropertyWriteDoes) {
  for (const ConversionCase& c : kConversions) {
    SCOPED_TRACE(c.name);
    // Preset to a value that no successful row expects, so the failure branch can show that the
    // output was never written.
    Variant out = Variant::Text("untouched");
    const HResult result = ChangeType(c.from, c.to, out);
    EXPECT_EQ(result, c.expectedResult);
    // Only a success is compared with the expected value; error rows carry an empty Variant that
    // is never read.
    if (result == control::kSOk) {
      EXPECT_EQ(out, c.expected);
    } else {
      EXPECT_EQ(out, Variant::Text("untouched"));
    }
  }
}

TEST(Dispatch, ResultCodesHaveTheirKnownValues) {
  // The casts compare each code as an unsigned 32-bit value, the form the literals are written in.
  EXPECT_EQ(static_cast<uint32_t>(control::kDispEMemberNotFound), 0x80020003u);
  EXPECT_EQ(static_cast<uint32_t>(control::kDispETypeMismatch), 0x80020005u);
  EXPECT_EQ(static_cast<uint32_t>(control::kCtlESetNotSupported), 0x800A017Fu);
  // Succeeded must treat this error code as a failure.
  EXPECT_FALSE(control::Succeeded(control::kCtlESetNotSupported));
}

}  // namespace
