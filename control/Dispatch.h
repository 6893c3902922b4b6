#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace control {

// Result codes of the dispatch layer, with the values hosts and page scripts know them by.
using HResult = int32_t;
constexpr HResult kSOk = 0;
constexpr HResult kDispEMemberNotFound = static_cast<HResult>(0x80020003u);
constexpr HResult kDispEUnknownName = static_cast<HResult>(0x80020006u);
constexpr HResult kDispETypeMismatch = static_cast<HResult>(0x80020005u);
constexpr HResult kDispEOverflow = static_cast<HResult>(0x8002000Au);
constexpr HResult kDispEBadParamCount = static_cast<HResult>(0x8002000Eu);
// The control error for a property that cannot be set (code 383).
constexpr HResult kCtlESetNotSupported = static_cast<HResult>(0x800A017Fu);

inline bool Succeeded(HResult result) { return result >= 0; }

// The value kinds the control's interface uses. Empty stands for "no value" (a method's result,
// a missing argument).
enum class VarType { Empty, Bstr, I2, I4, Bool };

// One value crossing the dispatch interface. Exactly the field of its type is meaningful:
// `text` for Bstr (UTF-8 bytes), `number` for I2 (within the signed 16-bit range), I4 and Bool
// (0 or 1).
struct Variant {
  VarType type = VarType::Empty;
  std::string text;
  int32_t number = 0;

  static Variant Empty() { return Variant{}; }
  static Variant Text(std::string value) { return Variant{VarType::Bstr, std::move(value), 0}; }
  static Variant I2(int16_t value) { return Variant{VarType::I2, {}, value}; }
  static Variant I4(int32_t value) { return Variant{VarType::I4, {}, value}; }
  static Variant Bool(bool value) { return Variant{VarType::Bool, {}, value ? 1 : 0}; }

  bool operator==(const Variant&) const = default;
};

// Converts `value` to `type` as a property write does before it reaches the setter:
// - to Bstr: numbers as decimal text, booleans as "True"/"False", Empty as "".
// - to I2/I4: numeric text (surrounding blanks allowed, a decimal fraction rounds to the nearest
//   integer, halves to even) or a number; text that is not a number answers kDispETypeMismatch,
//   a value outside the target's range kDispEOverflow. Booleans give 1 or 0, Empty gives 0.
// - to Bool: "true"/"false" (any case) or numeric text, non-zero meaning true; numbers non-zero.
// On failure `out` is left unchanged.
HResult ChangeType(const Variant& value, VarType type, Variant& out);

// Member names compare without regard to ASCII case.
bool NamesEqual(std::string_view a, std::string_view b);

// The names of the value kinds ("BSTR", "I2", "I4", "BOOL", "EMPTY"), for listings.
const char* VarTypeName(VarType type);

// What a dispatch identifier names.
enum class MemberKind { Property, Method };

// One row of an object's dispatch table as hosts see it.
struct MemberInfo {
  int32_t dispId = 0;
  std::string name;
  MemberKind kind = MemberKind::Property;
  VarType type = VarType::Empty;    // property type, or the method's result type
  std::vector<VarType> parameters;  // methods only
  bool readOnly = false;            // writes are refused with kCtlESetNotSupported
};

// Receives the events of a dispatch object (the page's event handlers). Called on the UI
// thread, synchronously from inside the object's call that fires the event; the handler may
// call back into the object, including writes that rebuild its windows.
class IEventSink {
 public:
  virtual ~IEventSink() = default;
  // `dispId` and `name` identify the event (StartInit 1, Refresh 2 for the upload control);
  // `args` are its parameters in declaration order.
  virtual void OnEvent(int32_t dispId, const std::string& name,
                       const std::vector<Variant>& args) = 0;
};

// The late-bound interface of an object that a page scripts: properties and methods by
// dispatch identifier, names looked up without regard to ASCII case. UI thread only.
class IDispatchObject {
 public:
  virtual ~IDispatchObject() = default;

  // The identifier of a property or method name; kDispEUnknownName when there is none.
  virtual HResult GetIdOfName(std::string_view name, int32_t& dispId) const = 0;
  // Every property and method in identifier order of the table.
  virtual std::vector<MemberInfo> Members() const = 0;

  // Reads a property; the value comes in the property's own type. kDispEMemberNotFound for an
  // unknown identifier or a method.
  virtual HResult GetProperty(int32_t dispId, Variant& value) = 0;
  // Writes a property: the value is converted to the property's type first (ChangeType); a
  // failed conversion answers its error and changes nothing, not even the modified mark.
  virtual HResult PutProperty(int32_t dispId, const Variant& value) = 0;
  // Calls a method with its arguments (converted to the parameter types). For a property
  // identifier, no argument reads it and one argument writes it. kDispEBadParamCount when the
  // number of arguments does not fit.
  virtual HResult Invoke(int32_t dispId, const std::vector<Variant>& args, Variant& result) = 0;

  // Connects the page's event handlers (not owned; nullptr disconnects).
  virtual void SetEventSink(IEventSink* sink) = 0;
};

// Convenience for hosts: the same calls by name.
HResult GetPropertyByName(IDispatchObject& object, std::string_view name, Variant& value);
HResult PutPropertyByName(IDispatchObject& object, std::string_view name, const Variant& value);
HResult InvokeByName(IDispatchObject& object, std::string_view name,
                     const std::vector<Variant>& args, Variant& result);

}  // namespace control
