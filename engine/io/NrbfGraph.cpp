/*
 * Holds the in-memory side of an NRBF object graph: names for its type codes, class and array
 * records, and lookups that follow references between them. Objects live in one map keyed by id,
 * and records point at each other through ObjectRef, so a reference may name an id that is absent.
 * The Find functions answer that with a null pointer, while RootClass, GetValue, GetClass and
 * GetArray turn it into an error text built by Fail. Add chooses a free id itself; Insert takes
 * the caller's.
 */
#include "engine/io/NrbfGraph.h"

#include <algorithm>
#include <limits>

namespace tq::nrbf {

// The switch has no default, so a compiler can warn about an enumerator left out. The final return
// covers a number cast to the enum that matches none of them.
const char* PrimitiveName(PrimitiveType type) {
  switch (type) {
  case PrimitiveType::Boolean:
    return "Boolean";
  case PrimitiveType::Byte:
    return "Byte";
  case PrimitiveType::Char:
    return "Char";
  case PrimitiveType::Decimal:
    return "Decimal";
  case PrimitiveType::Double:
    return "Double";
  case PrimitiveType::Int16:
    return "Int16";
  case PrimitiveType::Int32:
    return "Int32";
  case PrimitiveType::Int64:
    return "Int64";
  case PrimitiveType::SByte:
    return "SByte";
  case PrimitiveType::Single:
    return "Single";
  case PrimitiveType::TimeSpan:
    return "TimeSpan";
  case PrimitiveType::DateTime:
    return "DateTime";
  case PrimitiveType::UInt16:
    return "UInt16";
  case PrimitiveType::UInt32:
    return "UInt32";
  case PrimitiveType::UInt64:
    return "UInt64";
  case PrimitiveType::Null:
    return "Null";
  case PrimitiveType::String:
    return "String";
  }
  return "?";
}

// Like PrimitiveName, falls through to "?" for a code outside the enum.
const char* RecordName(RecordType type) {
  switch (type) {
  case RecordType::SerializedStreamHeader:
    return "SerializedStreamHeader";
  case RecordType::ClassWithId:
    return "ClassWithId";
  case RecordType::SystemClassWithMembers:
    return "SystemClassWithMembers";
  case RecordType::ClassWithMembers:
    return "ClassWithMembers";
  case RecordType::SystemClassWithMembersAndTypes:
    return "SystemClassWithMembersAndTypes";
  case RecordType::ClassWithMembersAndTypes:
    return "ClassWithMembersAndTypes";
  case RecordType::BinaryObjectString:
    return "BinaryObjectString";
  case RecordType::BinaryArray:
    return "BinaryArray";
  case RecordType::MemberPrimitiveTyped:
    return "MemberPrimitiveTyped";
  case RecordType::MemberReference:
    return "MemberReference";
  case RecordType::ObjectNull:
    return "ObjectNull";
  case RecordType::MessageEnd:
    return "MessageEnd";
  case RecordType::BinaryLibrary:
    return "BinaryLibrary";
  case RecordType::ObjectNullMultiple256:
    return "ObjectNullMultiple256";
  case RecordType::ObjectNullMultiple:
    return "ObjectNullMultiple";
  case RecordType::ArraySinglePrimitive:
    return "ArraySinglePrimitive";
  case RecordType::ArraySingleObject:
    return "ArraySingleObject";
  case RecordType::ArraySingleString:
    return "ArraySingleString";
  case RecordType::MethodCall:
    return "MethodCall";
  case RecordType::MethodReturn:
    return "MethodReturn";
  }
  return "?";
}

// MS-NRBF leaves code 4 unused and gives 17 to Null and 18 to String, so the test accepts exactly
// the types that carry a value of their own. A code cast from unchecked input is fine here: 0 or
// 200 gives false.
bool IsValuePrimitive(PrimitiveType type) {
  auto code = static_cast<uint8_t>(type);
  return code >= 1 && code <= 16 && code != 4;
}

// className matters only for the two class kinds and primitive only for Primitive and
// PrimitiveArray. A PrimitiveArray of Int32 reads "Int32[]".
std::string MemberType::Describe() const {
  switch (kind) {
  case BinaryType::Primitive:
    return PrimitiveName(primitive);
  case BinaryType::String:
    return "String";
  case BinaryType::Object:
    return "Object";
  case BinaryType::SystemClass:
    return "system class " + className;
  case BinaryType::Class:
    return "class " + className;
  case BinaryType::ObjectArray:
    return "Object[]";
  case BinaryType::StringArray:
    return "String[]";
  case BinaryType::PrimitiveArray:
    return std::string(PrimitiveName(primitive)) + "[]";
  }
  return "?";
}

// The words are made to stand inside a sentence, which is why Object gives a phrase with its
// article and not a type name.
const char* KindName(ValueKind kind) {
  switch (kind) {
  case ValueKind::Null:
    return "null";
  case ValueKind::Boolean:
    return "Boolean";
  case ValueKind::Byte:
    return "Byte";
  case ValueKind::SByte:
    return "SByte";
  case ValueKind::Char:
    return "Char";
  case ValueKind::Int16:
    return "Int16";
  case ValueKind::Int32:
    return "Int32";
  case ValueKind::Int64:
    return "Int64";
  case ValueKind::UInt16:
    return "UInt16";
  case ValueKind::UInt32:
    return "UInt32";
  case ValueKind::UInt64:
    return "UInt64";
  case ValueKind::Single:
    return "Single";
  case ValueKind::Double:
    return "Double";
  case ValueKind::Decimal:
    return "Decimal";
  case ValueKind::TimeSpan:
    return "TimeSpan";
  case ValueKind::DateTime:
    return "DateTime";
  case ValueKind::String:
    return "String";
  case ValueKind::Object:
    return "an object reference";
  }
  return "?";
}

// Maps the kind of the stored value to its stream type. Null and String have primitive codes too,
// but they give nullopt here, as does an object reference, so a caller must handle those three
// itself.
std::optional<PrimitiveType> Value::Primitive() const {
  switch (Kind()) {
  case ValueKind::Boolean:
    return PrimitiveType::Boolean;
  case ValueKind::Byte:
    return PrimitiveType::Byte;
  case ValueKind::SByte:
    return PrimitiveType::SByte;
  case ValueKind::Char:
    return PrimitiveType::Char;
  case ValueKind::Int16:
    return PrimitiveType::Int16;
  case ValueKind::Int32:
    return PrimitiveType::Int32;
  case ValueKind::Int64:
    return PrimitiveType::Int64;
  case ValueKind::UInt16:
    return PrimitiveType::UInt16;
  case ValueKind::UInt32:
    return PrimitiveType::UInt32;
  case ValueKind::UInt64:
    return PrimitiveType::UInt64;
  case ValueKind::Single:
    return PrimitiveType::Single;
  case ValueKind::Double:
    return PrimitiveType::Double;
  case ValueKind::Decimal:
    return PrimitiveType::Decimal;
  case ValueKind::TimeSpan:
    return PrimitiveType::TimeSpan;
  case ValueKind::DateTime:
    return PrimitiveType::DateTime;
  case ValueKind::Null:
  case ValueKind::String:
  case ValueKind::Object:
    return std::nullopt;
  }
  return std::nullopt;
}

// Leaves the member's type unset, in contrast to the overload that takes one. Returning the record
// allows calls to be chained. Names are not checked for duplicates.
ClassRecord& ClassRecord::Add(std::string name, Value value) {
  members.push_back(Member{std::move(name), std::move(value), std::nullopt});
  return *this;
}

ClassRecord& ClassRecord::Add(std::string name, Value value, MemberType type) {
  members.push_back(Member{std::move(name), std::move(value), std::move(type)});
  return *this;
}

// Searches in the order of adding, so with two members of the same name the first one is found.
const Member* ClassRecord::Find(std::string_view name) const {
  for (const Member& member : members)
    if (member.name == name) return &member;
  return nullptr;
}

Member* ClassRecord::Find(std::string_view name) {
  // Casting const away is valid because this overload runs only on a record that is not const.
  return const_cast<Member*>(static_cast<const ClassRecord&>(*this).Find(name));
}

ArrayRecord ArrayRecord::Single(MemberType elementType, std::vector<Value> elements) {
  ArrayRecord array;
  // The size has to be read before elements is moved from below. The array gets one dimension:
  // three elements give lengths {3}.
  array.lengths = {static_cast<int32_t>(elements.size())};
  array.elementType = std::move(elementType);
  array.elements = std::move(elements);
  return array;
}

int32_t Graph::NextId() const {
  if (m_objects.empty()) return 1;
  // The map is ordered by id, so its last entry has the largest. Ids 3 and 7 give 8; gaps are not
  // filled.
  int32_t largest = m_objects.rbegin()->first;
  // Ids may be zero or negative in the map, and max keeps the result positive: a largest id of -5
  // gives 1. The test against the limit prevents a signed overflow in largest + 1.
  if (largest < std::numeric_limits<int32_t>::max()) return std::max(1, largest + 1);
  // A read graph may use the largest id; fall back to the first free positive one.
  int32_t id = 1;
  while (m_objects.count(id)) ++id;
  return id;
}

// Returns the reference that other records store to point at this one. It does not make the record
// the root, even when it is the first.
ObjectRef Graph::Add(ClassRecord record) {
  int32_t id = NextId();
  m_objects.emplace(id, std::move(record));
  return ObjectRef{id};
}

ObjectRef Graph::Add(ArrayRecord record) {
  int32_t id = NextId();
  m_objects.emplace(id, std::move(record));
  return ObjectRef{id};
}

// An id already in use keeps its first object, and the call returns false, so a caller must check
// the result to notice a duplicate.
bool Graph::Insert(int32_t id, Object object) { return m_objects.emplace(id, std::move(object)).second; }

// The root is reset along with the objects, because ids start again at 1 and an old root could
// otherwise name an unrelated new object. m_source is left as it was.
void Graph::Clear() {
  m_objects.clear();
  m_root = ObjectRef{};
}

// Null means that no object has this id, which is an ordinary outcome for a dangling reference.
const Object* Graph::Find(ObjectRef ref) const {
  auto it = m_objects.find(ref.id);
  return it == m_objects.end() ? nullptr : &it->second;
}

Object* Graph::Find(ObjectRef ref) {
  auto it = m_objects.find(ref.id);
  return it == m_objects.end() ? nullptr : &it->second;
}

// Null covers two cases, a missing object and an array under that id. Callers that must tell them
// apart use Find and test the type themselves, as GetClass does.
const ClassRecord* Graph::FindClass(ObjectRef ref) const {
  const Object* object = Find(ref);
  return object ? std::get_if<ClassRecord>(object) : nullptr;
}

ClassRecord* Graph::FindClass(ObjectRef ref) {
  Object* object = Find(ref);
  return object ? std::get_if<ClassRecord>(object) : nullptr;
}

// The counterpart of FindClass: a class record under the id gives null here.
const ArrayRecord* Graph::FindArray(ObjectRef ref) const {
  const Object* object = Find(ref);
  return object ? std::get_if<ArrayRecord>(object) : nullptr;
}

ArrayRecord* Graph::FindArray(ObjectRef ref) {
  Object* object = Find(ref);
  return object ? std::get_if<ArrayRecord>(object) : nullptr;
}

// Puts the source in front when there is one: with source "a.dat" the text reads "a.dat: the
// stream has no root object".
Error Graph::Fail(std::string message) const {
  if (m_source.empty()) return Error{std::move(message)};
  return Error{m_source + ": " + message};
}

// Tests existence, then record type, then class name, so the error names the first thing that is
// wrong. An empty expectedClass accepts a class record of whatever name; otherwise the match is
// exact.
Result<const ClassRecord*> Graph::RootClass(std::string_view expectedClass) const {
  const Object* object = Find(m_root);
  if (!object) return Fail("the stream has no root object");
  const ClassRecord* record = std::get_if<ClassRecord>(object);
  if (!record) return Fail("the root object is an array, expected a class record");
  if (!expectedClass.empty() && record->className != expectedClass)
    return Fail("the root object is a " + record->className + ", expected a " + std::string(expectedClass));
  return record;
}

// The pointer returned leads into owner, not to a copy, so it must not be used after owner is
// gone.
Result<const Value*> Graph::GetValue(const ClassRecord& owner, std::string_view member) const {
  const Member* found = owner.Find(member);
  if (!found) return Fail(owner.className + " has no member " + std::string(member));
  return &found->value;
}

// Reads the member as a reference and then follows it. With owner class "Car", member "engine" and
// a reference to absent object 12, the error reads "Car.engine refers to object 12, which is
// missing".
Result<const ClassRecord*> Graph::GetClass(const ClassRecord& owner, std::string_view member,
                                           std::string_view expectedClass) const {
  Result<ObjectRef> ref = Get<ObjectRef>(owner, member);
  // The text from Get is passed on without another call to Fail, which would put the source in
  // front of it again.
  if (!ref) return Error{ref.ErrorMessage()};
  std::string where = owner.className + "." + std::string(member);
  const Object* object = Find(*ref);
  if (!object) return Fail(where + " refers to object " + std::to_string(ref->id) + ", which is missing");
  const ClassRecord* record = std::get_if<ClassRecord>(object);
  if (!record) return Fail(where + " refers to an array, expected a class record");
  if (!expectedClass.empty() && record->className != expectedClass)
    return Fail(where + " refers to a " + record->className + ", expected a " + std::string(expectedClass));
  return record;
}

// Follows a member in the same steps as GetClass but wants an array, and checks neither its
// element type nor its lengths. Callers have to test those before they use the elements.
Result<const ArrayRecord*> Graph::GetArray(const ClassRecord& owner, std::string_view member) const {
  Result<ObjectRef> ref = Get<ObjectRef>(owner, member);
  if (!ref) return Error{ref.ErrorMessage()};
  std::string where = owner.className + "." + std::string(member);
  const Object* object = Find(*ref);
  if (!object) return Fail(where + " refers to object " + std::to_string(ref->id) + ", which is missing");
  const ArrayRecord* array = std::get_if<ArrayRecord>(object);
  if (!array) return Fail(where + " refers to a class record, expected an array");
  return array;
}

} // namespace tq::nrbf
