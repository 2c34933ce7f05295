/*
 * Turns an object graph into the bytes of an MS-NRBF stream, in memory or in a file. Emitter
 * starts at the root and works through a queue: writing an object's values finds the objects they
 * refer to, which are queued once and written later as records of their own, while value types are
 * written inline. Objects, strings, libraries and inline structs draw their numbers from one
 * counter, so the order of lookups decides the ids. Libraries must be registered before the record
 * that names them begins. Any WriteFailure thrown on the way ends in Writer::Write, which returns
 * it as an Error.
 */
#include "engine/io/NrbfWriter.h"

#include "engine/platform/AtomicFile.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <unistd.h>

namespace tq::nrbf {
namespace {

// Thrown only inside this file and caught in Writer::Write, like the reader's failures.
struct WriteFailure {
  std::string message;
};

// Structs nest by value, so deeper nesting than this means one contains itself.
constexpr int kMaxDepth = 64;

// Names the member or element being written, built into text only when something fails.
struct Where {
  // Both names are views, so the strings behind them must outlive this object. The default index
  // npos means that no element is named.
  std::string_view owner;
  std::string_view member;
  std::size_t index = std::string_view::npos;

  // Owner "Foo" with member "hp" gives "Foo.hp"; owner "array 7" with index 3 gives "array 7[3]".
  std::string Text() const {
    std::string text(owner);
    if (!member.empty()) text += "." + std::string(member);
    if (index != std::string_view::npos) text += "[" + std::to_string(index) + "]";
    return text;
  }
};

[[noreturn]] void Fail(const Where& where, const std::string& message) {
  throw WriteFailure{where.Text() + ": " + message};
}

// What the first full record of a class name put in the stream. Later instances are compared with
// it and, when all of it matches, refer to it by id instead of repeating names and types.
struct WrittenMetadata {
  // Id of the instance that carried the names and types; negative when that instance was an inline
  // value type.
  int32_t id;
  std::string library;
  std::vector<std::string> names;
  std::vector<MemberType> types;
  bool typesInRecord;
};

// The .NET name of a declared type, as it appears in the name of an array of that type.
std::string TypeName(const MemberType& type) {
  switch (type.kind) {
  case BinaryType::Primitive:
    return std::string("System.") + PrimitiveName(type.primitive);
  case BinaryType::String:
    return "System.String";
  case BinaryType::Object:
    return "System.Object";
  case BinaryType::SystemClass:
  case BinaryType::Class:
    return type.className;
  case BinaryType::ObjectArray:
    return "System.Object[]";
  case BinaryType::StringArray:
    return "System.String[]";
  case BinaryType::PrimitiveArray:
    return std::string("System.") + PrimitiveName(type.primitive) + "[]";
  }
  return "System.Object";
}

// Gives an empty name for every kind but Class. Library ignores empty names, so callers can pass
// the result on unchecked.
std::string LibraryOfType(const MemberType& type) {
  return type.kind == BinaryType::Class ? type.library : std::string();
}

// The type a member declares when it refers to this array and says nothing itself.
MemberType ArrayType(const ArrayRecord& array) {
  // Plain one-dimensional arrays of primitives, strings and objects have binary types of their
  // own. Any other array is declared as a class whose name is the element type's name plus a
  // suffix.
  if (array.shape == ArrayShape::Single) {
    switch (array.elementType.kind) {
    case BinaryType::Primitive:
      return MemberType::PrimitiveArray(array.elementType.primitive);
    case BinaryType::String:
      return MemberType::StringArray();
    case BinaryType::Object:
      return MemberType::ObjectArray();
    default:
      break;
    }
  }
  // The suffix goes after the whole element name, so a jagged array whose elements are Int32
  // arrays becomes "System.Int32[][]".
  std::string suffix = "[]";
  if (array.shape == ArrayShape::Rectangular || array.shape == ArrayShape::RectangularOffset) {
    // Built in steps: GCC 12 sees a false overlap in the one-line concatenation.
    suffix.assign(1, '[');
    // One comma fewer than there are dimensions: three lengths give "[,,]". The max keeps an empty
    // list from wrapping below zero, since Declared can get here before WriteArray has checked the
    // rank.
    suffix.append(std::max<std::size_t>(array.lengths.size(), 1) - 1, ',');
    suffix.push_back(']');
  } else if (array.shape == ArrayShape::SingleOffset)
    suffix = "[*]";
  std::string name = TypeName(array.elementType) + suffix;
  std::string library = LibraryOfType(array.elementType);
  return library.empty() ? MemberType::SystemClass(std::move(name))
                         : MemberType::Class(std::move(name), std::move(library));
}

// Holds the state of one stream: the output, the id tables and the queue. It serves for a single
// Run, which moves the output away at the end.
class Emitter {
public:
  explicit Emitter(const Graph& graph) : m_graph(graph) {}
  std::vector<uint8_t> Run();

private:
  // Keeps the three kinds of key apart, so a string that equals a library name is not taken for
  // it. Their ids still come from the same counter.
  enum class KeyKind { Object, String, Library };

  void U8(uint8_t value) { m_out.push_back(value); }
  void Record(RecordType type) { U8(static_cast<uint8_t>(type)); }
  template <typename T> void Fixed(T value);
  void I32(int32_t value) { Fixed(value); }
  void LengthPrefixed(std::string_view text);
  void Utf8Char(char16_t unit);
  void PrimitiveBytes(const Value& value, PrimitiveType type, const Where& where);

  int32_t Id(KeyKind kind, int32_t object, std::string_view text, bool& isNew);
  int32_t ValueTypeId(const Where& where);
  int32_t NextCount(const Where& where);
  int32_t Library(const std::string& name);

  const Object& Target(ObjectRef ref, const Where& where) const;
  MemberType Declared(const Member& member, const Where& where) const;
  std::string LibraryOfValue(const Value& value) const;
  void CheckType(const MemberType& type, const Where& where) const;
  void TypeInfo(const MemberType& type);

  void WriteClass(const ClassRecord& record, int32_t id, int depth);
  void WriteArray(const ArrayRecord& array, int32_t id, const Where& where);
  void WriteValue(const Value& value, const MemberType& declared, int depth, const Where& where);
  void WriteNulls(std::size_t count);

  const Graph& m_graph;
  std::vector<uint8_t> m_out;
  // Starts at 1, which leaves 0 free for Library to return when there is no library.
  int64_t m_counter = 1;
  // Maps an object's id in the graph to its id in the stream. Value types reached through a member
  // or element get no entry, as they are written inline.
  std::map<int32_t, int32_t> m_objectIds;
  // The transparent comparison lets find take a string_view without building a string.
  std::map<std::string, int32_t, std::less<>> m_stringIds;
  std::map<std::string, int32_t, std::less<>> m_libraryIds;
  // These five fields remember the latest lookup made through Id, so that an immediate repeat can
  // be answered without using up a number.
  bool m_hasPrevious = false;
  KeyKind m_previousKind = KeyKind::Object;
  int32_t m_previousObject = 0;
  std::string m_previousText;
  int32_t m_previousId = 0;
  // Keyed by class name alone and filled once per name; a later class with the same name but a
  // different layout does not replace the entry.
  std::map<std::string, WrittenMetadata, std::less<>> m_metadata;
  // Graph ids of objects that have a stream id but no record yet, first in, first out.
  std::deque<int32_t> m_queue;
};

template <typename T> void Emitter::Fixed(T value) {
  using Bits = std::conditional_t<sizeof(T) == 8, uint64_t, std::conditional_t<sizeof(T) == 4, uint32_t, uint16_t>>;
  // The cast needs an integer of exactly the value's size, so this takes types of 2, 4 or 8 bytes;
  // single bytes go through U8.
  auto bits = std::bit_cast<Bits>(value);
  // Shifting puts the lowest byte first whatever the host's byte order: the 16-bit value 0x0102 is
  // written as 02 01.
  for (std::size_t i = 0; i < sizeof(T); ++i) U8(static_cast<uint8_t>(bits >> (8 * i)));
}

void Emitter::LengthPrefixed(std::string_view text) {
  // The length counts bytes, not characters, and is written seven bits at a time, lowest first,
  // with the top bit set while more follow. 300 becomes AC 02; an empty text is a single 0 byte.
  auto length = static_cast<uint32_t>(text.size());
  while (length >= 0x80) {
    U8(static_cast<uint8_t>(length | 0x80));
    length >>= 7;
  }
  U8(static_cast<uint8_t>(length));
  m_out.insert(m_out.end(), text.begin(), text.end());
}

void Emitter::Utf8Char(char16_t unit) {
  // A single UTF-16 unit never exceeds 0xFFFF, so three bytes are enough: 0x20AC becomes E2 82 AC.
  uint32_t code = unit;
  if (code >= 0xD800 && code <= 0xDFFF) code = 0xFFFD; // .NET's encoder replaces lone surrogates
  if (code < 0x80) {
    U8(static_cast<uint8_t>(code));
  } else if (code < 0x800) {
    U8(static_cast<uint8_t>(0xC0 | (code >> 6)));
    U8(static_cast<uint8_t>(0x80 | (code & 0x3F)));
  } else {
    U8(static_cast<uint8_t>(0xE0 | (code >> 12)));
    U8(static_cast<uint8_t>(0x80 | ((code >> 6) & 0x3F)));
    U8(static_cast<uint8_t>(0x80 | (code & 0x3F)));
  }
}

void Emitter::PrimitiveBytes(const Value& value, PrimitiveType type, const Where& where) {
  // The types must match exactly, with no widening. The dereferences below rely on this, because
  // As gives a null pointer for a value of another type.
  if (value.Primitive() != type)
    Fail(where, std::string("declared ") + PrimitiveName(type) + " but holds " + KindName(value.Kind()));
  switch (type) {
  case PrimitiveType::Boolean:
    U8(*value.As<bool>() ? 1 : 0);
    return;
  case PrimitiveType::Byte:
    U8(*value.As<uint8_t>());
    return;
  case PrimitiveType::SByte:
    U8(static_cast<uint8_t>(*value.As<int8_t>()));
    return;
  case PrimitiveType::Char:
    // The one character type has no fixed size: it takes one to three bytes, depending on its
    // value.
    Utf8Char(*value.As<char16_t>());
    return;
  case PrimitiveType::Int16:
    Fixed(*value.As<int16_t>());
    return;
  case PrimitiveType::Int32:
    Fixed(*value.As<int32_t>());
    return;
  case PrimitiveType::Int64:
    Fixed(*value.As<int64_t>());
    return;
  case PrimitiveType::UInt16:
    Fixed(*value.As<uint16_t>());
    return;
  case PrimitiveType::UInt32:
    Fixed(*value.As<uint32_t>());
    return;
  case PrimitiveType::UInt64:
    Fixed(*value.As<uint64_t>());
    return;
  case PrimitiveType::Single:
    Fixed(*value.As<float>());
    return;
  case PrimitiveType::Double:
    Fixed(*value.As<double>());
    return;
  case PrimitiveType::TimeSpan:
    Fixed(value.As<TimeSpan>()->ticks);
    return;
  case PrimitiveType::DateTime:
    Fixed(value.As<DateTime>()->raw);
    return;
  case PrimitiveType::Decimal:
    // Decimals are stored as length-prefixed text, not as binary digits.
    LengthPrefixed(value.As<Decimal>()->text);
    return;
  case PrimitiveType::Null:
  case PrimitiveType::String:
    break;
  }
  Fail(where, "no primitive value");
}

int32_t Emitter::NextCount(const Where& where) {
  // The largest number handed out is 2147483646, so both it and its negative fit an id.
  if (m_counter >= std::numeric_limits<int32_t>::max()) Fail(where, "too many objects for 32-bit ids");
  return static_cast<int32_t>(m_counter++);
}

// Mirrors how .NET's ObjectWriter numbers things: every lookup but an immediate repeat of the
// previous one takes a number from the counter, even when the thing already has an id.
int32_t Emitter::Id(KeyKind kind, int32_t object, std::string_view text, bool& isNew) {
  // Objects are compared by graph id, strings and libraries by text; the field that does not apply
  // is passed as 0 or empty.
  bool same = kind == KeyKind::Object ? object == m_previousObject : text == m_previousText;
  if (m_hasPrevious && kind == m_previousKind && same) {
    isNew = false;
    return m_previousId;
  }
  // Taken before the tables are searched, so a number is spent even when an old id is returned. If
  // "a" got 5 and "b" got 6, another "a" uses up 7 and returns 5; a further "a" straight after
  // returns 5 and uses up nothing.
  int32_t fresh = NextCount(Where{"graph", {}});
  int32_t id = fresh;
  isNew = true;
  if (kind == KeyKind::Object) {
    auto [it, inserted] = m_objectIds.emplace(object, fresh);
    isNew = inserted;
    id = it->second;
  } else {
    auto& table = kind == KeyKind::String ? m_stringIds : m_libraryIds;
    if (auto it = table.find(text); it != table.end()) {
      isNew = false;
      id = it->second;
    } else {
      table.emplace(std::string(text), fresh);
    }
  }
  // Remembered for known keys as well as new ones, since a repeat is judged against the last
  // lookup, not the last new id.
  m_hasPrevious = true;
  m_previousKind = kind;
  m_previousObject = object;
  m_previousText.assign(text);
  m_previousId = id;
  return id;
}

// Inline structs share the counter but take its negative. They bypass Id, so they leave the
// remembered lookup as it was.
int32_t Emitter::ValueTypeId(const Where& where) { return -NextCount(where); }

// Registers a library the first time it is needed and writes its BinaryLibrary record then.
int32_t Emitter::Library(const std::string& name) {
  if (name.empty()) return 0;
  // A known library is answered here without going through Id, so unlike a repeated string it uses
  // up no number.
  if (auto it = m_libraryIds.find(name); it != m_libraryIds.end()) return it->second;
  bool isNew = false;
  int32_t id = Id(KeyKind::Library, 0, name, isNew);
  // The record goes straight into the output. Call this only between records; in the middle of one
  // it would split that record's bytes.
  Record(RecordType::BinaryLibrary);
  I32(id);
  LengthPrefixed(name);
  return id;
}

const Object& Emitter::Target(ObjectRef ref, const Where& where) const {
  // Stops on a reference to an object the graph does not hold, so what follows can use the object
  // without a check, as can Run when it takes a queued id.
  const Object* object = m_graph.Find(ref);
  if (!object) Fail(where, "refers to object " + std::to_string(ref.id) + ", which the graph lacks");
  return *object;
}

void Emitter::CheckType(const MemberType& type, const Where& where) const {
  bool primitive = type.kind == BinaryType::Primitive || type.kind == BinaryType::PrimitiveArray;
  if (primitive && !IsValuePrimitive(type.primitive))
    Fail(where, "declared type " + type.Describe() + " has no primitive type");
  // Library registers nothing for an empty name, so TypeInfo's lookup would throw an exception
  // that Writer::Write does not catch.
  if (type.kind == BinaryType::Class && type.library.empty())
    Fail(where, "class type " + type.className + " has no library (system classes are SystemClass)");
}

MemberType Emitter::Declared(const Member& member, const Where& where) const {
  // An explicit type wins. Otherwise the type follows from the value, so the same member can get
  // different types in two instances: a null gives Object where a reference gives the class it
  // points to.
  if (member.type) {
    CheckType(*member.type, where);
    return *member.type;
  }
  const Value& value = member.value;
  if (std::optional<PrimitiveType> primitive = value.Primitive()) return MemberType::Primitive(*primitive);
  if (value.Kind() == ValueKind::String) return MemberType::String();
  if (const ObjectRef* ref = value.As<ObjectRef>()) {
    const Object& object = Target(*ref, where);
    if (const ArrayRecord* array = std::get_if<ArrayRecord>(&object)) return ArrayType(*array);
    const ClassRecord& record = std::get<ClassRecord>(object);
    return record.library.empty() ? MemberType::SystemClass(record.className)
                                  : MemberType::Class(record.className, record.library);
  }
  return MemberType::Object();
}

std::string Emitter::LibraryOfValue(const Value& value) const {
  const ObjectRef* ref = value.As<ObjectRef>();
  const Object* object = ref ? m_graph.Find(*ref) : nullptr;
  // A dangling reference counts as having no library here; WriteValue reports it when it comes to
  // the value.
  if (!object) return {};
  if (const ClassRecord* record = std::get_if<ClassRecord>(object)) return record->library;
  return LibraryOfType(std::get<ArrayRecord>(*object).elementType);
}

// Additional type information; every library it names was registered before the record began.
void Emitter::TypeInfo(const MemberType& type) {
  switch (type.kind) {
  case BinaryType::Primitive:
  case BinaryType::PrimitiveArray:
    U8(static_cast<uint8_t>(type.primitive));
    return;
  case BinaryType::SystemClass:
    LengthPrefixed(type.className);
    return;
  case BinaryType::Class:
    LengthPrefixed(type.className);
    I32(m_libraryIds.at(type.library));
    return;
  // For the other kinds the kind byte already says everything, so nothing is added.
  default:
    return;
  }
}

// Resolves types and registers libraries first, then writes the record head, then the member
// values in order. The depth is 0 for a queued object and one more for each struct written inside
// another. Ordinary references go through the queue and do not recurse, so cycles between them
// never reach the depth limit.
void Emitter::WriteClass(const ClassRecord& record, int32_t id, int depth) {
  Where self{record.className, {}};
  if (depth > kMaxDepth) Fail(self, "structs nest deeper than " + std::to_string(kMaxDepth) + "; one contains itself");
  int32_t libraryId = Library(record.library);

  std::vector<MemberType> types;
  std::vector<std::string> names;
  types.reserve(record.members.size());
  names.reserve(record.members.size());
  for (const Member& member : record.members) {
    types.push_back(Declared(member, Where{record.className, member.name}));
    names.push_back(member.name);
  }
  // .NET looks up the library of every non-primitive member before it writes the record:
  // the value's own type, or the declared type for a null.
  for (std::size_t i = 0; i < types.size(); ++i) {
    if (types[i].kind == BinaryType::Primitive || types[i].kind == BinaryType::String) continue;
    const Value& value = record.members[i].value;
    Library(value.IsNull() ? LibraryOfType(types[i]) : LibraryOfValue(value));
  }
  // A declared type can come from another library than the value it holds. If a member declared
  // with a class from library A holds an object from B, the loop above registers B and this one A,
  // which TypeInfo then looks up.
  for (const MemberType& type : types) Library(LibraryOfType(type));

  auto known = m_metadata.find(record.className);
  // ClassWithId carries no names, types or library of its own, so a reader takes them all from the
  // earlier record. A difference in any of them calls for a full record.
  bool reuse = known != m_metadata.end() && known->second.library == record.library && known->second.names == names &&
               known->second.types == types && known->second.typesInRecord == record.typesInRecord;
  if (reuse) {
    Record(RecordType::ClassWithId);
    I32(id);
    I32(known->second.id);
  } else {
    bool system = record.library.empty();
    if (record.typesInRecord)
      Record(system ? RecordType::SystemClassWithMembersAndTypes : RecordType::ClassWithMembersAndTypes);
    else
      Record(system ? RecordType::SystemClassWithMembers : RecordType::ClassWithMembers);
    I32(id);
    LengthPrefixed(record.className);
    I32(static_cast<int32_t>(names.size()));
    for (const std::string& name : names) LengthPrefixed(name);
    if (record.typesInRecord) {
      // The kind bytes of all members come first and the extra information of all members after
      // them, so the two loops cannot be merged.
      for (const MemberType& type : types) U8(static_cast<uint8_t>(type.kind));
      for (const MemberType& type : types) TypeInfo(type);
    }
    if (!system) I32(libraryId);
    // Keeps the first layout written under this name. Instances with another layout are written in
    // full each time.
    if (known == m_metadata.end())
      m_metadata.emplace(record.className, WrittenMetadata{id, record.library, names, types, record.typesInRecord});
  }

  // Primitive members are bare bytes with no record type in front, even when the record leaves out
  // the types. A reader of such a stream must get the types from elsewhere.
  for (std::size_t i = 0; i < types.size(); ++i) {
    Where where{record.className, record.members[i].name};
    if (types[i].kind == BinaryType::Primitive)
      PrimitiveBytes(record.members[i].value, types[i].primitive, where);
    else
      WriteValue(record.members[i].value, types[i], depth, where);
  }
}

void Emitter::WriteValue(const Value& value, const MemberType& declared, int depth, const Where& where) {
  // Object and system-class declarations (interfaces, System.ValueType) may hold anything.
  ValueKind kind = value.Kind();
  bool open = declared.kind == BinaryType::Object || declared.kind == BinaryType::SystemClass;
  // Classes and arrays must hold a reference and strings a string; a null fits any of them. Just
  // the kind is compared, not the class, so a member declared as one class may refer to an object
  // of another.
  ValueKind wanted = declared.kind == BinaryType::String ? ValueKind::String : ValueKind::Object;
  if (!open && kind != wanted && kind != ValueKind::Null)
    Fail(where, "declared " + declared.Describe() + " but holds " + KindName(kind));

  if (kind == ValueKind::Null) {
    Record(RecordType::ObjectNull);
  } else if (std::optional<PrimitiveType> primitive = value.Primitive()) {
    Record(RecordType::MemberPrimitiveTyped);
    // The declared type does not tell which primitive is stored here, so the value brings its own
    // type byte.
    U8(static_cast<uint8_t>(*primitive));
    PrimitiveBytes(value, *primitive, where);
  } else if (const std::string* text = value.As<std::string>()) {
    bool isNew = false;
    // Strings are shared by text: the first use writes the characters with an id, and later equal
    // strings become references to it.
    int32_t id = Id(KeyKind::String, 0, *text, isNew);
    if (isNew) {
      Record(RecordType::BinaryObjectString);
      I32(id);
      LengthPrefixed(*text);
    } else {
      Record(RecordType::MemberReference);
      I32(id);
    }
  } else {
    ObjectRef ref = *value.As<ObjectRef>();
    const Object& object = Target(ref, where);
    const ClassRecord* record = std::get_if<ClassRecord>(&object);
    // A value type is copied in place under a fresh negative id. Two references to the same one in
    // the graph therefore write it twice.
    if (record && record->valueType) {
      WriteClass(*record, ValueTypeId(where), depth + 1);
      return;
    }
    bool isNew = false;
    int32_t id = Id(KeyKind::Object, ref.id, {}, isNew);
    // Queued at the first reference only, so each object gets one record and a cycle comes to an
    // end. The reference written below may point forwards to an object still waiting.
    if (isNew) m_queue.push_back(ref.id);
    Record(RecordType::MemberReference);
    I32(id);
  }
}

void Emitter::WriteNulls(std::size_t count) {
  // Picks the shortest form: 1 null is an ObjectNull, 3 take a one-byte count and 300 a four-byte
  // count. The one-byte form ends at 255.
  if (count == 0) return;
  if (count == 1) {
    Record(RecordType::ObjectNull);
  } else if (count < 256) {
    Record(RecordType::ObjectNullMultiple256);
    U8(static_cast<uint8_t>(count));
  } else {
    Record(RecordType::ObjectNullMultiple);
    I32(static_cast<int32_t>(count));
  }
}

void Emitter::WriteArray(const ArrayRecord& array, int32_t id, const Where& where) {
  bool rectangular = array.shape == ArrayShape::Rectangular || array.shape == ArrayShape::RectangularOffset;
  bool offsets = array.shape == ArrayShape::SingleOffset || array.shape == ArrayShape::JaggedOffset ||
                 array.shape == ArrayShape::RectangularOffset;
  std::size_t rank = array.lengths.size();
  // Only rectangular arrays may have several dimensions. A jagged array is one-dimensional, with
  // arrays as its elements.
  if (rank < 1 || rank > 32 || (!rectangular && rank != 1))
    Fail(where, std::to_string(rank) + " dimensions do not fit the array's shape");
  // Shapes with offsets need one lower bound per dimension; the others must have none.
  if (array.lowerBounds.size() != (offsets ? rank : 0))
    Fail(where, "has " + std::to_string(array.lowerBounds.size()) + " lower bounds for " + std::to_string(rank) +
                    " dimensions");
  uint64_t total = 1;
  for (int32_t length : array.lengths) {
    if (length < 0) Fail(where, "has a negative length");
    total *= static_cast<uint64_t>(length);
    if (total > array.elements.size()) break;
  }
  if (total != array.elements.size())
    Fail(where,
         "lengths give " + std::to_string(total) + " elements but it holds " + std::to_string(array.elements.size()));
  CheckType(array.elementType, where);

  // Registered before the record begins, because TypeInfo needs the library's id in the middle of
  // it.
  Library(LibraryOfType(ArrayType(array)));
  Library(LibraryOfType(array.elementType));
  BinaryType elementKind = array.elementType.kind;
  // Used only by the three compact records below. Their shape has a single dimension, so the total
  // is that one 32-bit length and nothing is lost.
  int32_t length = static_cast<int32_t>(total);
  // Plain one-dimensional arrays of primitives, strings or objects get a compact record; every
  // other combination spells out its shape, dimensions and element type in a BinaryArray.
  if (array.shape == ArrayShape::Single && elementKind == BinaryType::Primitive) {
    Record(RecordType::ArraySinglePrimitive);
    I32(id);
    I32(length);
    U8(static_cast<uint8_t>(array.elementType.primitive));
  } else if (array.shape == ArrayShape::Single && elementKind == BinaryType::String) {
    Record(RecordType::ArraySingleString);
    I32(id);
    I32(length);
  } else if (array.shape == ArrayShape::Single && elementKind == BinaryType::Object) {
    Record(RecordType::ArraySingleObject);
    I32(id);
    I32(length);
  } else {
    Record(RecordType::BinaryArray);
    I32(id);
    U8(static_cast<uint8_t>(array.shape));
    I32(static_cast<int32_t>(rank));
    for (int32_t each : array.lengths) I32(each);
    // Writes nothing for shapes without offsets, as the check above made sure the list is empty.
    for (int32_t bound : array.lowerBounds) I32(bound);
    U8(static_cast<uint8_t>(elementKind));
    TypeInfo(array.elementType);
  }

  // Counts nulls not yet written, so that a run becomes one record. The elements a, null, null, b,
  // null give a, a run of 2, b and a single null.
  std::size_t nulls = 0;
  for (std::size_t i = 0; i < array.elements.size(); ++i) {
    Where element{where.owner, {}, i};
    const Value& value = array.elements[i];
    if (elementKind == BinaryType::Primitive) {
      PrimitiveBytes(value, array.elementType.primitive, element);
    } else if (value.IsNull()) {
      ++nulls;
    } else {
      WriteNulls(nulls);
      nulls = 0;
      // Nesting starts again at 0, since arrays are written from the queue and never inside a
      // struct.
      WriteValue(value, array.elementType, 0, element);
    }
  }
  // Writes the run that ends the array, which no later element would flush.
  WriteNulls(nulls);
}

std::vector<uint8_t> Emitter::Run() {
  ObjectRef root = m_graph.Root();
  if (!m_graph.Find(root)) throw WriteFailure{"the graph has no root object"};
  bool isNew = false;
  // The first lookup of the stream, so the root gets id 1.
  int32_t rootId = Id(KeyKind::Object, root.id, {}, isNew);
  Record(RecordType::SerializedStreamHeader);
  I32(rootId);
  I32(-1); // no header objects
  // Major version 1, followed by minor version 0.
  I32(1);
  I32(0);
  // Queued by hand, as WriteValue queues only what a member or element refers to.
  m_queue.push_back(root.id);
  while (!m_queue.empty()) {
    int32_t next = m_queue.front();
    m_queue.pop_front();
    const Object& object = *m_graph.Find(ObjectRef{next});
    // Present for every queued id, because Id stores it before the object is queued.
    int32_t id = m_objectIds.at(next);
    if (const ClassRecord* record = std::get_if<ClassRecord>(&object)) {
      WriteClass(*record, id, 0);
    } else {
      // A named local, because Where keeps only a view of it while the array is written.
      std::string label = "array " + std::to_string(next);
      WriteArray(std::get<ArrayRecord>(object), id, Where{label, {}});
    }
  }
  Record(RecordType::MessageEnd);
  return std::move(m_out);
}

} // namespace

Result<std::vector<std::uint8_t>> Writer::Write(const Graph& graph) {
  try {
    return Emitter(graph).Run();
  } catch (const WriteFailure& failure) {
    // The message starts with the graph's source when it has one.
    if (graph.Source().empty()) return Error{failure.message};
    return Error{graph.Source() + ": " + failure.message};
  }
}

Result<void> Writer::WriteFile(const Graph& graph, const std::filesystem::path& path) {
  // The whole stream is built before the file is touched, so a graph that cannot be written leaves
  // an existing file as it was.
  Result<std::vector<std::uint8_t>> bytes = Write(graph);
  if (!bytes) return Error{path.string() + ": " + bytes.ErrorMessage()};
  // The view carries its length, so zero bytes in the stream do not cut it short.
  const std::string_view view(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  if (Result<void> written = AtomicFile::Write(path, view); !written)
    return Error{path.string() + ": " + written.ErrorMessage()};
  return {};
}

} // namespace tq::nrbf
