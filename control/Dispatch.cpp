/*
 * Converts dispatch values between the interface's kinds and adds by-name access to dispatch
 * objects. ChangeType picks a converter by target kind. Text goes through ParseNumber, which
 * accepts only plain decimals. Integer targets then pass through ToInteger's rounding and range
 * check. Bool targets first try the words true and false. The by-name helpers look up the
 * identifier and then make the matching call on the object.
 */
#include "control/Dispatch.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>

namespace control {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

// A decimal number as a page writes it: blanks around, an optional sign, digits, optionally a
// fraction. Hexadecimal, exponents, "inf" and "nan" are not numbers here.
std::optional<double> ParseNumber(const std::string& text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  if (begin == end) return std::nullopt;
  size_t i = begin;
  if (text[i] == '+' || text[i] == '-') ++i;
  size_t digits = 0;
  while (i < end && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  if (i < end && text[i] == '.') {
    ++i;
    while (i < end && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  }
  // digits counts integer and fraction digits together, so ".5" and "5." pass while "-", "." or
  // "1e3" fail.
  if (digits == 0 || i != end) return std::nullopt;
  // Only the trimmed span reaches strtod, and it has already been checked to be digits, so strtod
  // consumes all of it.
  return std::strtod(text.substr(begin, end - begin).c_str(), nullptr);
}

// Rounds to the nearest integer, halves to even, and checks the target range.
HResult ToInteger(double value, int64_t low, int64_t high, int32_t& out) {
  // Under the default rounding mode, nearbyint rounds halves to even: 2.5 gives 2 and 3.5 gives 4.
  const double rounded = std::nearbyint(value);
  // A digit string too long for a double becomes infinity, which lands outside every range and
  // answers overflow.
  if (!(rounded >= static_cast<double>(low) && rounded <= static_cast<double>(high))) {
    return kDispEOverflow;
  }
  out = static_cast<int32_t>(rounded);
  return kSOk;
}

HResult ToIntegerType(const Variant& value, VarType type, Variant& out) {
  // The bounds are -32768..32767 for I2 and the int32 limits for I4. For example, the text "40000"
  // converted to I2 answers kDispEOverflow.
  const int64_t low = type == VarType::I2 ? std::numeric_limits<int16_t>::min()
                                          : std::numeric_limits<int32_t>::min();
  const int64_t high = type == VarType::I2 ? std::numeric_limits<int16_t>::max()
                                           : std::numeric_limits<int32_t>::max();
  int32_t number = 0;
  switch (value.type) {
    case VarType::Empty:
      break;
    case VarType::Bool:
      number = value.number != 0 ? 1 : 0;
      break;
    case VarType::I2:
    case VarType::I4:
      // An I4 value can fall outside the I2 range, for example I4 40000 converted to I2. It is
      // refused here rather than truncated.
      if (value.number < low || value.number > high) return kDispEOverflow;
      number = value.number;
      break;
    case VarType::Bstr: {
      const std::optional<double> parsed = ParseNumber(value.text);
      if (!parsed) return kDispETypeMismatch;
      const HResult result = ToInteger(*parsed, low, high, number);
      if (!Succeeded(result)) return result;
      break;
    }
  }
  // For an Empty source no case sets number, so the result holds 0.
  out = Variant{type, {}, number};
  return kSOk;
}

HResult ToBool(const Variant& value, Variant& out) {
  switch (value.type) {
    case VarType::Empty:
      out = Variant::Bool(false);
      return kSOk;
    case VarType::Bool:
    case VarType::I2:
    case VarType::I4:
      out = Variant::Bool(value.number != 0);
      return kSOk;
    case VarType::Bstr: {
      // Blanks are trimmed only for the word comparison. ParseNumber below trims on its own, so it
      // receives the original text.
      std::string_view text = value.text;
      while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
      while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
      if (EqualsNoCase(text, "true")) {
        out = Variant::Bool(true);
        return kSOk;
      }
      if (EqualsNoCase(text, "false")) {
        out = Variant::Bool(false);
        return kSOk;
      }
      // With this, "0.0" gives false, "  TRUE " gives true, and "yes" answers kDispETypeMismatch.
      const std::optional<double> parsed = ParseNumber(value.text);
      if (!parsed) return kDispETypeMismatch;
      out = Variant::Bool(*parsed != 0.0);
      return kSOk;
    }
  }
  // Reached only for a kind value outside the enum.
  return kDispETypeMismatch;
}

}  // namespace

HResult ChangeType(const Variant& value, VarType type, Variant& out) {
  switch (type) {
    case VarType::Empty:
      out = Variant::Empty();
      return kSOk;
    case VarType::Bstr:
      switch (value.type) {
        case VarType::Empty:
          out = Variant::Text("");
          break;
        case VarType::Bstr:
          out = value;
          break;
        case VarType::I2:
        case VarType::I4:
          out = Variant::Text(std::to_string(value.number));
          break;
        case VarType::Bool:
          // Because ToBool compares without case, "True" and "False" convert back to the same
          // Bool.
          out = Variant::Text(value.number != 0 ? "True" : "False");
          break;
      }
      return kSOk;
    case VarType::I2:
    case VarType::I4:
      return ToIntegerType(value, type, out);
    case VarType::Bool:
      return ToBool(value, out);
  }
  return kDispETypeMismatch;
}

const char* VarTypeName(VarType type) {
  switch (type) {
    case VarType::Empty:
      return "EMPTY";
    case VarType::Bstr:
      return "BSTR";
    case VarType::I2:
      return "I2";
    case VarType::I4:
      return "I4";
    case VarType::Bool:
      return "BOOL";
  }
  return "EMPTY";
}

bool NamesEqual(std::string_view a, std::string_view b) { return EqualsNoCase(a, b); }

// All three by-name helpers return the lookup's error, such as kDispEUnknownName, without calling
// the object's property or method.
HResult GetPropertyByName(IDispatchObject& object, std::string_view name, Variant& value) {
  int32_t dispId = 0;
  const HResult found = object.GetIdOfName(name, dispId);
  if (!Succeeded(found)) return found;
  return object.GetProperty(dispId, value);
}

HResult PutPropertyByName(IDispatchObject& object, std::string_view name, const Variant& value) {
  int32_t dispId = 0;
  const HResult found = object.GetIdOfName(name, dispId);
  if (!Succeeded(found)) return found;
  return object.PutProperty(dispId, value);
}

HResult InvokeByName(IDispatchObject& object, std::string_view name,
                     const std::vector<Variant>& args, Variant& result) {
  int32_t dispId = 0;
  const HResult found = object.GetIdOfName(name, dispId);
  if (!Succeeded(found)) return found;
  return object.Invoke(dispId, args, result);
}

}  // namespace control
