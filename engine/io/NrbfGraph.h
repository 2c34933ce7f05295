#pragma once
// The object graph of an MS-NRBF stream, the format of .NET's BinaryFormatter.
//
// Contents
//   Format codes      PrimitiveType, BinaryType, ArrayShape, RecordType
//   MemberType        the declared type of a member or array element
//   Value             one member or element: null, a primitive, a string or an object reference
//   ClassRecord       an object: class name, library, members in order
//   ArrayRecord       an array: shape, lengths, element type, elements in row-major order
//   Graph             the objects by id and the root, with checked lookups
//
// Strings are plain values here: the reader resolves references to string records into the
// text, and the writer gives equal strings one string record and references after that, as
// .NET does for one string instance. Objects refer to each other by id (ObjectRef), so
// shared objects and cycles are ordinary.
//
// Building a graph for the writer:
//   nrbf::Graph graph;
//   nrbf::ClassRecord player("PlayerData");
//   player.Add("PlayerCoins", coins);
//   nrbf::ClassRecord game("GameData");
//   game.Add("Activity", activity).Add("m_PlayerData", graph.Add(std::move(player)));
//   graph.SetRoot(graph.Add(std::move(game)));

#include "engine/core/Result.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace tq::nrbf {

/// Library name our own classes are written with: what .NET names the game's assembly.
inline constexpr std::string_view kDefaultLibrary =
    "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

/// Primitive type codes as the format numbers them (PrimitiveTypeEnumeration).
enum class PrimitiveType : uint8_t {
  Boolean = 1,
  Byte = 2,
  Char = 3,
  Decimal = 5,
  Double = 6,
  Int16 = 7,
  Int32 = 8,
  Int64 = 9,
  SByte = 10,
  Single = 11,
  TimeSpan = 12,
  DateTime = 13,
  UInt16 = 14,
  UInt32 = 15,
  UInt64 = 16,
  Null = 17,
  String = 18
};

/// How a declared type is described in a record (BinaryTypeEnumeration).
enum class BinaryType : uint8_t {
  Primitive = 0,
  String = 1,
  Object = 2,
  SystemClass = 3,
  Class = 4,
  ObjectArray = 5,
  StringArray = 6,
  PrimitiveArray = 7
};

/// Array kinds of the BinaryArray record (BinaryArrayTypeEnumeration).
enum class ArrayShape : uint8_t {
  Single = 0,
  Jagged = 1,
  Rectangular = 2,
  SingleOffset = 3,
  JaggedOffset = 4,
  RectangularOffset = 5
};

/// Record type codes (RecordTypeEnumeration); the reader and writer speak these.
enum class RecordType : uint8_t {
  SerializedStreamHeader = 0,
  ClassWithId = 1,
  SystemClassWithMembers = 2,
  ClassWithMembers = 3,
  SystemClassWithMembersAndTypes = 4,
  ClassWithMembersAndTypes = 5,
  BinaryObjectString = 6,
  BinaryArray = 7,
  MemberPrimitiveTyped = 8,
  MemberReference = 9,
  ObjectNull = 10,
  MessageEnd = 11,
  BinaryLibrary = 12,
  ObjectNullMultiple256 = 13,
  ObjectNullMultiple = 14,
  ArraySinglePrimitive = 15,
  ArraySingleObject = 16,
  ArraySingleString = 17,
  MethodCall = 21,
  MethodReturn = 22
};

/// Format name of a primitive type ("Int32"), "?" for a code outside the enumeration.
const char* PrimitiveName(PrimitiveType type);
/// Format name of a record type ("ClassWithId"), "?" for a code outside the enumeration.
const char* RecordName(RecordType type);
/// True for the primitive codes a member or array element may hold (not Null, String or 4).
bool IsValuePrimitive(PrimitiveType type);

/// The declared type of a member or of array elements, as a record describes it.
struct MemberType {
  BinaryType kind = BinaryType::Object;
  PrimitiveType primitive = PrimitiveType::Null; ///< Primitive and PrimitiveArray only.
  std::string className;                         ///< SystemClass and Class only.
  std::string library;                           ///< Class only: the library's name.

  static MemberType Primitive(PrimitiveType type) { return {BinaryType::Primitive, type, {}, {}}; }
  static MemberType String() { return {BinaryType::String, PrimitiveType::Null, {}, {}}; }
  static MemberType Object() { return {BinaryType::Object, PrimitiveType::Null, {}, {}}; }
  static MemberType SystemClass(std::string name) {
    return {BinaryType::SystemClass, PrimitiveType::Null, std::move(name), {}};
  }
  static MemberType Class(std::string name, std::string library = std::string(kDefaultLibrary)) {
    return {BinaryType::Class, PrimitiveType::Null, std::move(name), std::move(library)};
  }
  static MemberType ObjectArray() { return {BinaryType::ObjectArray, PrimitiveType::Null, {}, {}}; }
  static MemberType StringArray() { return {BinaryType::StringArray, PrimitiveType::Null, {}, {}}; }
  static MemberType PrimitiveArray(PrimitiveType type) { return {BinaryType::PrimitiveArray, type, {}, {}}; }

  /// Readable form for messages: "Int32", "String", "class PlayerData", "Int32[]".
  std::string Describe() const;
  bool operator==(const MemberType&) const = default;
};

/// The null value (ObjectNull).
struct Null {
  bool operator==(const Null&) const = default;
};

/// A reference to an object of the graph by its id.
struct ObjectRef {
  int32_t id = 0;
  bool operator==(const ObjectRef&) const = default;
};

/// A System.Decimal as the format stores it: its invariant-culture text, e.g. "-12.345".
struct Decimal {
  std::string text;
  bool operator==(const Decimal&) const = default;
};

/// A System.TimeSpan in 100-nanosecond ticks.
struct TimeSpan {
  int64_t ticks = 0;
  bool operator==(const TimeSpan&) const = default;
};

/// A System.DateTime as stored: ticks in the low 62 bits, DateTimeKind in the top 2.
struct DateTime {
  int64_t raw = 0;
  int64_t Ticks() const { return raw & 0x3FFF'FFFF'FFFF'FFFFll; }
  int Kind() const { return static_cast<int>(static_cast<uint64_t>(raw) >> 62); }
  bool operator==(const DateTime&) const = default;
};

/// What a Value holds; the order matches the alternatives of Value.
enum class ValueKind : uint8_t {
  Null,
  Boolean,
  Byte,
  SByte,
  Char,
  Int16,
  Int32,
  Int64,
  UInt16,
  UInt32,
  UInt64,
  Single,
  Double,
  Decimal,
  TimeSpan,
  DateTime,
  String,
  Object
};

/// Readable name of a value kind ("Int32", "null", "object reference").
const char* KindName(ValueKind kind);

/// One member or array element. Construct from the exact C++ type of the .NET type:
/// int32_t for Int32, char16_t for Char, std::string for String, ObjectRef for an object.
class Value {
public:
  Value() = default;
  Value(Null) {}
  Value(bool v) : m_data(v) {}
  Value(uint8_t v) : m_data(v) {}
  Value(int8_t v) : m_data(v) {}
  Value(char16_t v) : m_data(v) {}
  Value(int16_t v) : m_data(v) {}
  Value(int32_t v) : m_data(v) {}
  Value(int64_t v) : m_data(v) {}
  Value(uint16_t v) : m_data(v) {}
  Value(uint32_t v) : m_data(v) {}
  Value(uint64_t v) : m_data(v) {}
  Value(float v) : m_data(v) {}
  Value(double v) : m_data(v) {}
  Value(Decimal v) : m_data(std::move(v)) {}
  Value(TimeSpan v) : m_data(v) {}
  Value(DateTime v) : m_data(v) {}
  Value(std::string v) : m_data(std::move(v)) {}
  Value(const char* v) : m_data(std::string(v)) {}
  Value(ObjectRef v) : m_data(v) {}

  ValueKind Kind() const { return static_cast<ValueKind>(m_data.index()); }
  bool IsNull() const { return Kind() == ValueKind::Null; }
  /// The held value when it is a T, else nullptr.
  template <typename T> const T* As() const { return std::get_if<T>(&m_data); }
  template <typename T> T* As() { return std::get_if<T>(&m_data); }
  /// The primitive type code of a primitive value; nothing for null, strings and objects.
  std::optional<PrimitiveType> Primitive() const;

  bool operator==(const Value&) const = default;

private:
  std::variant<Null, bool, uint8_t, int8_t, char16_t, int16_t, int32_t, int64_t, uint16_t, uint32_t, uint64_t, float,
               double, Decimal, TimeSpan, DateTime, std::string, ObjectRef>
      m_data;
};

/// The value kind a C++ type stands for; used by the typed getters.
template <typename T> constexpr ValueKind KindOf() {
  if constexpr (std::is_same_v<T, Null>)
    return ValueKind::Null;
  else if constexpr (std::is_same_v<T, bool>)
    return ValueKind::Boolean;
  else if constexpr (std::is_same_v<T, uint8_t>)
    return ValueKind::Byte;
  else if constexpr (std::is_same_v<T, int8_t>)
    return ValueKind::SByte;
  else if constexpr (std::is_same_v<T, char16_t>)
    return ValueKind::Char;
  else if constexpr (std::is_same_v<T, int16_t>)
    return ValueKind::Int16;
  else if constexpr (std::is_same_v<T, int32_t>)
    return ValueKind::Int32;
  else if constexpr (std::is_same_v<T, int64_t>)
    return ValueKind::Int64;
  else if constexpr (std::is_same_v<T, uint16_t>)
    return ValueKind::UInt16;
  else if constexpr (std::is_same_v<T, uint32_t>)
    return ValueKind::UInt32;
  else if constexpr (std::is_same_v<T, uint64_t>)
    return ValueKind::UInt64;
  else if constexpr (std::is_same_v<T, float>)
    return ValueKind::Single;
  else if constexpr (std::is_same_v<T, double>)
    return ValueKind::Double;
  else if constexpr (std::is_same_v<T, Decimal>)
    return ValueKind::Decimal;
  else if constexpr (std::is_same_v<T, TimeSpan>)
    return ValueKind::TimeSpan;
  else if constexpr (std::is_same_v<T, DateTime>)
    return ValueKind::DateTime;
  else if constexpr (std::is_same_v<T, std::string>)
    return ValueKind::String;
  else {
    static_assert(std::is_same_v<T, ObjectRef>, "not a value type of the graph");
    return ValueKind::Object;
  }
}

/// A named member of a class record.
struct Member {
  std::string name; ///< As the .NET field is named, e.g. "m_PlayerData".
  Value value;
  /// Declared type; when empty the writer derives it from the value (null: Object).
  std::optional<MemberType> type;
  bool operator==(const Member&) const = default;
};

/// An object: what ClassWithMembersAndTypes and its relatives carry.
struct ClassRecord {
  std::string className;       ///< Full .NET type name without the library, e.g. "GameData".
  std::string library;         ///< Empty for a system class (mscorlib), written without a library.
  std::vector<Member> members; ///< In field order; the order is part of the format.
  /// A .NET struct or enum: written inline where it is referenced, under a negative id.
  bool valueType = false;
  /// False for ClassWithMembers/SystemClassWithMembers, whose member types are known only to
  /// the program that wrote them; the members still carry them when known.
  bool typesInRecord = true;

  ClassRecord() = default;
  /// A class of ours (library defaults to the game's) or, with an empty library, a system class.
  explicit ClassRecord(std::string name, std::string lib = std::string(kDefaultLibrary))
      : className(std::move(name)), library(std::move(lib)) {}

  /// Appends a member whose declared type follows from the value. Returns *this for chaining.
  ClassRecord& Add(std::string name, Value value);
  /// Appends a member with an explicit declared type (needed for a null of a class type).
  ClassRecord& Add(std::string name, Value value, MemberType type);
  /// The first member with this name, or nullptr.
  const Member* Find(std::string_view name) const;
  Member* Find(std::string_view name);

  bool operator==(const ClassRecord&) const = default;
};

/// An array. Elements of a primitive element type are primitives of that type; others are
/// null, strings, boxed primitives (Object elements) or object references.
struct ArrayRecord {
  ArrayShape shape = ArrayShape::Single; ///< Single and zero-based unless built otherwise.
  std::vector<int32_t> lengths{0};       ///< One per dimension.
  std::vector<int32_t> lowerBounds;      ///< One per dimension for the *Offset shapes, else empty.
  MemberType elementType;                ///< Declared element type, e.g. Primitive Int32 for int[].
  std::vector<Value> elements;           ///< Row-major; as many as the lengths multiply to.

  /// A one-dimensional zero-based array.
  static ArrayRecord Single(MemberType elementType, std::vector<Value> elements);

  bool operator==(const ArrayRecord&) const = default;
};

/// A stored object: a class record or an array.
using Object = std::variant<ClassRecord, ArrayRecord>;

/// The objects of one stream by id, and its root. Lookup errors name the graph's source.
class Graph {
public:
  /// Adds an object under a new id (one above the largest so far) and returns its reference.
  ObjectRef Add(ClassRecord record);
  ObjectRef Add(ArrayRecord record);
  /// Adds an object under a given id; false (and nothing added) when the id is taken. Reader.
  bool Insert(int32_t id, Object object);
  /// Removes every object and the root.
  void Clear();

  /// The object the stream is about: GameData for a save file.
  void SetRoot(ObjectRef root) { m_root = root; }
  ObjectRef Root() const { return m_root; }
  /// Where the graph came from (a file path), used in messages; empty for a built graph.
  const std::string& Source() const { return m_source; }
  void SetSource(std::string source) { m_source = std::move(source); }

  /// Every object by id; ids read from a stream are the stream's own.
  const std::map<int32_t, Object>& Objects() const { return m_objects; }
  /// The object, class record or array behind a reference; nullptr when there is none.
  const Object* Find(ObjectRef ref) const;
  Object* Find(ObjectRef ref);
  const ClassRecord* FindClass(ObjectRef ref) const;
  ClassRecord* FindClass(ObjectRef ref);
  const ArrayRecord* FindArray(ObjectRef ref) const;
  ArrayRecord* FindArray(ObjectRef ref);

  /// The root as a class record, checking its class name when one is given.
  Result<const ClassRecord*> RootClass(std::string_view expectedClass = {}) const;
  /// A member's value, which must exist.
  Result<const Value*> GetValue(const ClassRecord& owner, std::string_view member) const;
  /// A member's value as a T; an error names the member and both kinds when they differ.
  template <typename T> Result<T> Get(const ClassRecord& owner, std::string_view member) const;
  /// The class record a member refers to; an error when it is null, not a class, or not
  /// of the expected class name (when one is given).
  Result<const ClassRecord*> GetClass(const ClassRecord& owner, std::string_view member,
                                      std::string_view expectedClass = {}) const;
  /// The array a member refers to; an error when it is null or not an array.
  Result<const ArrayRecord*> GetArray(const ClassRecord& owner, std::string_view member) const;

  /// Same objects under the same ids and the same root; the source is not compared.
  /// Same objects under the same ids and the same root; the source is not compared.
  bool operator==(const Graph& other) const { return m_objects == other.m_objects && m_root == other.m_root; }

private:
  Error Fail(std::string message) const;
  int32_t NextId() const;

  std::map<int32_t, Object> m_objects;
  ObjectRef m_root;
  std::string m_source;
};

template <typename T> Result<T> Graph::Get(const ClassRecord& owner, std::string_view member) const {
  Result<const Value*> value = GetValue(owner, member);
  if (!value) return Error{value.ErrorMessage()};
  if (const T* typed = (*value)->template As<T>()) return *typed;
  return Fail(owner.className + "." + std::string(member) + " is " + KindName((*value)->Kind()) + ", expected " +
              KindName(KindOf<T>()));
}

} // namespace tq::nrbf
