/*
 * Turns the bytes of an MS-NRBF stream into a Graph in one forward pass followed by a pass over
 * the references. A Parser moves one cursor through the bytes: Parse checks the header and takes
 * top-level records until MessageEnd, while ReadClass and ReadArray recurse through ReadValue for
 * records nested in members or elements. Library names, class layouts and strings are kept by id
 * along the way, because later records name them only by id. References can point forward, so they
 * are queued and settled after the last record.
 */
#include "engine/io/NrbfReader.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <system_error>

namespace tq::nrbf {
namespace {

// Thrown only inside this file and caught in Reader::Read: every byte read can fail, and
// one catch at the boundary keeps the record code readable.
struct ParseFailure {
  // Counted from the start of the byte span. Callers save the cursor before reading a field or
  // record code, so the message points at where the bad item begins, not at where reading stopped.
  std::size_t offset;
  std::string message;
};

constexpr int kMaxRank = 32; // .NET's limit on array dimensions

// The layout of a class, stored under the object id of the record that spelled it out, so that a
// later ClassWithId can reuse it. names and types run in parallel, and an empty type means that
// neither the record nor the lookup supplied one.
struct ClassMetadata {
  std::string className;
  std::string library;
  std::vector<std::string> names;
  std::vector<std::optional<MemberType>> types;
  bool typesInRecord = true;
};

// A MemberReference waiting for the end of the stream, when every id is known. The value sits
// at `index` among the members or elements of object `owner`.
struct PendingReference {
  // Owner and index are used instead of a pointer because element vectors can reallocate while
  // they grow and an array is moved into the graph only after its elements are read.
  int32_t owner;
  std::size_t index;
  int32_t target;
  std::size_t offset;
};

// One value record: a value, or a run of `count` nulls.
struct ValueRead {
  Value value;
  // How many members or elements the caller must advance by; it is above 1 only for the two
  // null-run records.
  std::size_t count = 1;
};

bool IsClassRecord(RecordType type) {
  switch (type) {
  case RecordType::ClassWithId:
  case RecordType::SystemClassWithMembers:
  case RecordType::ClassWithMembers:
  case RecordType::SystemClassWithMembersAndTypes:
  case RecordType::ClassWithMembersAndTypes:
    return true;
  default:
    return false;
  }
}

std::string Describe(RecordType type) {
  std::string name = RecordName(type);
  // Any byte can be cast to RecordType, so a code outside the enumeration gets here and is shown
  // by number, e.g. "record type 42".
  if (name == "?") return "record type " + std::to_string(static_cast<int>(type));
  return name + " record";
}

bool IsArrayRecord(RecordType type) {
  return type == RecordType::BinaryArray || type == RecordType::ArraySinglePrimitive ||
         type == RecordType::ArraySingleObject || type == RecordType::ArraySingleString;
}

// The fewest bytes one value of the type can take in the stream. ReadArray uses it to reject a
// length that the remaining bytes cannot hold.
std::size_t MinimumSize(PrimitiveType type) {
  switch (type) {
  case PrimitiveType::Int16:
  case PrimitiveType::UInt16:
    return 2;
  case PrimitiveType::Int32:
  case PrimitiveType::UInt32:
  case PrimitiveType::Single:
    return 4;
  case PrimitiveType::Int64:
  case PrimitiveType::UInt64:
  case PrimitiveType::Double:
  case PrimitiveType::TimeSpan:
  case PrimitiveType::DateTime:
    return 8;
  default:
    return 1; // Boolean, Byte, SByte, Char (1 to 3 bytes), Decimal (a string)
  }
}

// Decimal.ToString with the invariant culture: an optional minus, digits, optional fraction.
bool IsDecimalText(std::string_view text) {
  // "-12.345" passes as a minus, two digits, a point and three digits. "-", ".5", "5." and "1e5"
  // fail, since both digit runs need at least one digit and nothing may follow the fraction.
  std::size_t i = 0;
  if (i < text.size() && text[i] == '-') ++i;
  std::size_t digits = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  if (digits == 0) return false;
  if (i == text.size()) return true;
  if (text[i] != '.') return false;
  ++i;
  std::size_t fraction = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++fraction;
  return fraction > 0 && i == text.size();
}

// Length in bytes of the well-formed UTF-8 sequence starting at text[i], 0 when malformed.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t i) {
  // The caller must pass i < text.size(), as the lead byte is read unchecked; the continuation
  // test checks its own bounds, so a sequence cut off by the end of the text counts as malformed.
  auto byte = [&](std::size_t k) { return static_cast<uint8_t>(text[k]); };
  auto continuation = [&](std::size_t k) { return k < text.size() && (byte(k) & 0xC0) == 0x80; };
  uint8_t b0 = byte(i);
  if (b0 < 0x80) return 1;
  // Two-byte leads start at 0xC2 because 0xC0 and 0xC1 could only encode values below 0x80, which
  // already fit in one byte.
  if (b0 >= 0xC2 && b0 <= 0xDF) return continuation(i + 1) ? 2 : 0;
  if (b0 >= 0xE0 && b0 <= 0xEF) {
    if (!continuation(i + 1) || !continuation(i + 2)) return 0;
    uint8_t b1 = byte(i + 1);
    if (b0 == 0xE0 && b1 < 0xA0) return 0;  // overlong
    if (b0 == 0xED && b1 >= 0xA0) return 0; // a UTF-16 surrogate
    return 3;
  }
  if (b0 >= 0xF0 && b0 <= 0xF4) {
    if (!continuation(i + 1) || !continuation(i + 2) || !continuation(i + 3)) return 0;
    uint8_t b1 = byte(i + 1);
    if (b0 == 0xF0 && b1 < 0x90) return 0;  // overlong
    if (b0 == 0xF4 && b1 >= 0x90) return 0; // beyond U+10FFFF
    return 4;
  }
  return 0;
}

bool IsValidUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    std::size_t length = Utf8SequenceLength(text, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

class Parser {
public:
  Parser(std::span<const uint8_t> bytes, const ReadOptions& options) : m_bytes(bytes), m_options(options) {}

  Graph Parse();

private:
  // Being noreturn lets callers go on after a failed check as if it had passed, and lets
  // value-returning functions end in a Fail.
  [[noreturn]] void Fail(std::size_t offset, std::string message) const {
    throw ParseFailure{offset, std::move(message)};
  }
  // The cursor never passes the end of the bytes, because reads check Need or Remaining before
  // advancing, so this subtraction does not wrap.
  std::size_t Remaining() const { return m_bytes.size() - m_pos; }
  void Need(std::size_t count, const char* what) const;
  uint8_t U8(const char* what);
  template <typename T> T Fixed(const char* what);
  int32_t I32(const char* what) { return Fixed<int32_t>(what); }
  int32_t Count(const char* what);
  std::string LengthPrefixedString(const char* what);
  char16_t Utf8Char();
  Value Primitive(PrimitiveType type);
  PrimitiveType PrimitiveCode(const char* what);

  void DefineId(int32_t id, std::size_t offset);
  void CountValues(std::uint64_t count, std::size_t offset);
  const std::string& Library(int32_t id, std::size_t offset) const;
  void ReadLibrary(std::size_t offset);
  std::string ReadString(std::size_t offset);
  MemberType ReadTypeInfo(BinaryType kind);
  BinaryType ReadBinaryType();

  ObjectRef ReadClass(RecordType type, std::size_t offset, int depth, bool nested);
  void ReadMembers(ClassRecord& record, int32_t id, int depth);
  ObjectRef ReadArray(RecordType type, std::size_t offset, int depth);
  void ReadElements(ArrayRecord& array, int32_t id, std::uint64_t total, int depth);
  ValueRead ReadValue(int32_t owner, std::size_t index, std::size_t slotsLeft, int depth);
  Value& Slot(const PendingReference& reference);
  std::size_t NullRun(int64_t count, std::size_t slotsLeft, std::size_t offset) const;

  // The bytes and the options are borrowed, so both must outlive the parser.
  std::span<const uint8_t> m_bytes;
  const ReadOptions& m_options;
  std::size_t m_pos = 0;
  Graph m_graph;
  // Library ids live in their own map and are not checked against object ids, while classes,
  // arrays and strings share the one id space in m_definedIds.
  std::map<int32_t, std::string> m_libraries;
  std::map<int32_t, ClassMetadata> m_metadata;
  std::map<int32_t, std::string> m_strings;
  std::set<int32_t> m_definedIds;
  std::vector<PendingReference> m_pending;
  // Running total of members and elements over the whole stream, so many small records count
  // against maxValues just as one large array does.
  std::uint64_t m_valueCount = 0;
};

void Parser::Need(std::size_t count, const char* what) const {
  // Compares with what is left rather than adding count to the cursor, so a huge count cannot
  // overflow the check.
  if (count > Remaining()) Fail(m_pos, std::string("unexpected end of data reading ") + what);
}

uint8_t Parser::U8(const char* what) {
  Need(1, what);
  return m_bytes[m_pos++];
}

template <typename T> T Parser::Fixed(const char* what) {
  using Bits = std::conditional_t<sizeof(T) == 8, uint64_t, std::conditional_t<sizeof(T) == 4, uint32_t, uint16_t>>;
  Need(sizeof(T), what);
  Bits bits = 0;
  // Builds the value from the lowest byte up, which gives little-endian order on any host: 2C 01
  // becomes 0x2C | 0x01 << 8 = 300. The bits are then reinterpreted as T, so signed integers and
  // floats share this path.
  for (std::size_t i = 0; i < sizeof(T); ++i)
    bits |= static_cast<Bits>(static_cast<Bits>(m_bytes[m_pos + i]) << (8 * i));
  m_pos += sizeof(T);
  return std::bit_cast<T>(bits);
}

int32_t Parser::Count(const char* what) {
  std::size_t at = m_pos;
  int32_t count = I32(what);
  if (count < 0) Fail(at, std::string(what) + " is negative (" + std::to_string(count) + ")");
  return count;
}

std::string Parser::LengthPrefixedString(const char* what) {
  std::size_t at = m_pos;
  uint32_t length = 0;
  // Each byte carries seven bits of the length, lowest group first, and its top bit says that
  // another byte follows: AC 02 gives 0x2C + (2 << 7) = 300.
  for (int shift = 0;; shift += 7) {
    uint8_t byte = U8(what);
    // The fifth byte may add only bits 28 to 30, which keeps the length at or below 2^31 - 1. The
    // same test rejects a continuation bit here, so the loop ends after five bytes at most.
    if (shift == 28 && byte > 0x07) Fail(at, std::string("length prefix of ") + what + " is malformed");
    length |= static_cast<uint32_t>(byte & 0x7F) << shift;
    if (!(byte & 0x80)) break;
  }
  // Checked before the text is allocated, so a false length cannot ask for more memory than the
  // stream has bytes.
  if (length > Remaining())
    Fail(at, std::string(what) + " length " + std::to_string(length) + " exceeds the " + std::to_string(Remaining()) +
                 " bytes left");
  std::string text(reinterpret_cast<const char*>(m_bytes.data() + m_pos), length);
  if (!IsValidUtf8(text)) Fail(at, std::string(what) + " is not valid UTF-8");
  m_pos += length;
  return text;
}

// A Char is stored as the UTF-8 encoding of one UTF-16 unit, so 1 to 3 bytes.
char16_t Parser::Utf8Char() {
  std::size_t at = m_pos;
  Need(1, "Char");
  uint8_t lead = m_bytes[m_pos];
  // Asks for the full sequence that the lead byte announces, so a character cut short is reported
  // as the end of data and not as bad UTF-8. Stray leads ask for one byte and are rejected by the
  // length check below.
  Need(lead >= 0xF8 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1, "Char");
  std::string_view rest(reinterpret_cast<const char*>(m_bytes.data() + m_pos), Remaining());
  std::size_t length = Utf8SequenceLength(rest, 0);
  // Four-byte sequences are well-formed UTF-8 but stand for two UTF-16 units, which one Char
  // cannot hold.
  if (length == 0 || length > 3) Fail(at, "Char is not a valid UTF-8 character");
  auto b = [&](std::size_t k) { return static_cast<uint32_t>(m_bytes[m_pos + k]); };
  // Joins the payload bits of the bytes: E2 82 AC gives 0x2000 | 0x80 | 0x2C = 0x20AC. Three bytes
  // carry 16 bits at most, so the cast to char16_t loses nothing.
  uint32_t code = length == 1   ? b(0)
                  : length == 2 ? ((b(0) & 0x1F) << 6) | (b(1) & 0x3F)
                                : ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
  m_pos += length;
  return static_cast<char16_t>(code);
}

PrimitiveType Parser::PrimitiveCode(const char* what) {
  std::size_t at = m_pos;
  auto type = static_cast<PrimitiveType>(U8(what));
  if (!IsValuePrimitive(type))
    Fail(at, std::string(what) + " " + std::to_string(static_cast<int>(type)) + " is not a primitive type");
  return type;
}

Value Parser::Primitive(PrimitiveType type) {
  switch (type) {
  case PrimitiveType::Boolean:
    return U8("Boolean") != 0; // as .NET's BinaryReader
  case PrimitiveType::Byte:
    return U8("Byte");
  case PrimitiveType::SByte:
    return static_cast<int8_t>(U8("SByte"));
  case PrimitiveType::Char:
    return Utf8Char();
  case PrimitiveType::Int16:
    return Fixed<int16_t>("Int16");
  case PrimitiveType::Int32:
    return Fixed<int32_t>("Int32");
  case PrimitiveType::Int64:
    return Fixed<int64_t>("Int64");
  case PrimitiveType::UInt16:
    return Fixed<uint16_t>("UInt16");
  case PrimitiveType::UInt32:
    return Fixed<uint32_t>("UInt32");
  case PrimitiveType::UInt64:
    return Fixed<uint64_t>("UInt64");
  case PrimitiveType::Single:
    return Fixed<float>("Single");
  case PrimitiveType::Double:
    return Fixed<double>("Double");
  case PrimitiveType::TimeSpan:
    return TimeSpan{Fixed<int64_t>("TimeSpan")};
  case PrimitiveType::DateTime:
    return DateTime{Fixed<int64_t>("DateTime")};
  case PrimitiveType::Decimal: {
    std::size_t at = m_pos;
    std::string text = LengthPrefixedString("Decimal");
    if (!IsDecimalText(text)) Fail(at, "Decimal \"" + text + "\" is not a decimal number");
    return Decimal{std::move(text)};
  }
  case PrimitiveType::Null:
  case PrimitiveType::String:
    break;
  }
  // PrimitiveCode already refuses such codes when they come from the stream, but types supplied by
  // the memberTypes lookup reach this function without that check.
  Fail(m_pos, "primitive type " + std::to_string(static_cast<int>(type)) + " has no value");
}

// Called before the members or elements of an object are read, so a nested record that repeats the
// id of its container is caught as well.
void Parser::DefineId(int32_t id, std::size_t offset) {
  if (!m_definedIds.insert(id).second) Fail(offset, "object id " + std::to_string(id) + " is defined twice");
}

void Parser::CountValues(std::uint64_t count, std::size_t offset) {
  // m_valueCount never exceeds maxValues, so the subtraction cannot wrap and no sum can overflow.
  // With a limit of 100 and 90 counted, 10 more pass and 11 fail.
  if (count > m_options.maxValues - m_valueCount)
    Fail(offset, "the stream holds more than " + std::to_string(m_options.maxValues) + " members and elements");
  m_valueCount += count;
}

const std::string& Parser::Library(int32_t id, std::size_t offset) const {
  auto it = m_libraries.find(id);
  if (it == m_libraries.end())
    Fail(offset, "library id " + std::to_string(id) + " is not defined by an earlier BinaryLibrary");
  return it->second;
}

void Parser::ReadLibrary(std::size_t offset) {
  int32_t id = I32("library id");
  std::string name = LengthPrefixedString("library name");
  if (!m_libraries.emplace(id, std::move(name)).second)
    Fail(offset, "library id " + std::to_string(id) + " is defined twice");
}

std::string Parser::ReadString(std::size_t offset) {
  int32_t id = I32("string id");
  std::string text = LengthPrefixedString("string");
  DefineId(id, offset);
  // Kept for references that may appear anywhere in the stream; the text itself is also returned
  // for the place where the record stands.
  m_strings.emplace(id, text);
  return text;
}

BinaryType Parser::ReadBinaryType() {
  std::size_t at = m_pos;
  uint8_t code = U8("member type");
  // The codes run from 0 to 7 without a gap, so one comparison covers the enumeration.
  if (code > static_cast<uint8_t>(BinaryType::PrimitiveArray))
    Fail(at, "member type " + std::to_string(code) + " is not a binary type");
  return static_cast<BinaryType>(code);
}

MemberType Parser::ReadTypeInfo(BinaryType kind) {
  switch (kind) {
  case BinaryType::Primitive:
    return MemberType::Primitive(PrimitiveCode("primitive type"));
  case BinaryType::PrimitiveArray:
    return MemberType::PrimitiveArray(PrimitiveCode("array element type"));
  case BinaryType::SystemClass:
    return MemberType::SystemClass(LengthPrefixedString("type name"));
  case BinaryType::Class: {
    std::string name = LengthPrefixedString("type name");
    // The offset is saved in its own statement because I32 moves the cursor and the evaluation
    // order of the two arguments is unspecified.
    std::size_t at = m_pos;
    return MemberType::Class(std::move(name), Library(I32("library id"), at));
  }
  case BinaryType::String:
    return MemberType::String();
  case BinaryType::Object:
    return MemberType::Object();
  case BinaryType::ObjectArray:
    return MemberType::ObjectArray();
  case BinaryType::StringArray:
    return MemberType::StringArray();
  }
  return MemberType::Object();
}

ObjectRef Parser::ReadClass(RecordType type, std::size_t offset, int depth, bool nested) {
  // Top-level records have depth 0 and each nested one adds 1, so a record at exactly maxDepth is
  // still accepted. The limit bounds the recursion through ReadMembers, ReadElements and
  // ReadValue, and with it the call stack.
  if (depth > m_options.maxDepth) Fail(offset, "records nest deeper than " + std::to_string(m_options.maxDepth));
  int32_t id = I32("object id");
  ClassMetadata meta;
  if (type == RecordType::ClassWithId) {
    std::size_t at = m_pos;
    int32_t metadataId = I32("metadata id");
    // Only records that spell out their layout are entered in m_metadata, so the id of an object
    // that was itself read from a ClassWithId is not accepted here.
    auto it = m_metadata.find(metadataId);
    if (it == m_metadata.end())
      Fail(at, "ClassWithId refers to metadata id " + std::to_string(metadataId) +
                   ", which no earlier class record defines");
    meta = it->second;
    DefineId(id, offset);
    CountValues(meta.names.size(), offset);
  } else {
    meta.className = LengthPrefixedString("class name");
    std::size_t countAt = m_pos;
    int32_t count = Count("member count");
    // Every member name takes at least its one length byte, so a larger count cannot be genuine.
    // Checking it first also bounds the reserves below.
    if (static_cast<std::size_t>(count) > Remaining())
      Fail(countAt,
           "member count " + std::to_string(count) + " exceeds the " + std::to_string(Remaining()) + " bytes left");
    CountValues(static_cast<std::uint64_t>(count), countAt);
    meta.names.reserve(count);
    for (int32_t i = 0; i < count; ++i) meta.names.push_back(LengthPrefixedString("member name"));
    meta.typesInRecord =
        type == RecordType::ClassWithMembersAndTypes || type == RecordType::SystemClassWithMembersAndTypes;
    if (meta.typesInRecord) {
      std::vector<BinaryType> kinds;
      kinds.reserve(count);
      // The stream lists the type codes of all members first and their details after that, so two
      // loops are needed. For an Int32 and a String member it holds the two codes, then a single
      // detail byte for the Int32.
      for (int32_t i = 0; i < count; ++i) kinds.push_back(ReadBinaryType());
      for (BinaryType kind : kinds) meta.types.push_back(ReadTypeInfo(kind));
    }
    if (type == RecordType::ClassWithMembers || type == RecordType::ClassWithMembersAndTypes) {
      std::size_t at = m_pos;
      meta.library = Library(I32("library id"), at);
    }
    if (!meta.typesInRecord) {
      meta.types.assign(meta.names.size(), std::nullopt);
      // Primitive members are stored as bare bytes without a record code, so their types must be
      // known before the values are read. The lookup gets a record with the names and null values
      // only; members it leaves untyped are read as value records.
      if (m_options.memberTypes) {
        ClassRecord shape(meta.className, meta.library);
        for (const std::string& name : meta.names) shape.Add(name, Null{});
        if (std::optional<std::vector<MemberType>> known = m_options.memberTypes(shape)) {
          if (known->size() != meta.names.size())
            Fail(offset, "member types for " + meta.className + " list " + std::to_string(known->size()) +
                             " types for " + std::to_string(meta.names.size()) + " members");
          for (std::size_t i = 0; i < known->size(); ++i) meta.types[i] = (*known)[i];
        }
      }
    }
    DefineId(id, offset);
    // Stored with the types the lookup gave, so later ClassWithId records of this class use them
    // without asking again. DefineId has just proved the id new, so the emplace cannot collide.
    m_metadata.emplace(id, meta);
  }

  ClassRecord record(meta.className, meta.library);
  // A record found where a value belongs is stored inline, which marks it as a value type; records
  // read from the top-level loop are not.
  record.valueType = nested;
  record.typesInRecord = meta.typesInRecord;
  record.members.reserve(meta.names.size());
  // All members start out null, and ReadMembers relies on this: for a null run it assigns only the
  // first member and steps over the rest.
  for (std::size_t i = 0; i < meta.names.size(); ++i)
    record.members.push_back(Member{meta.names[i], Null{}, meta.types[i]});
  // Inserted before the values are read, so the stream's order of objects is kept; map nodes
  // stay put while nested records are added.
  m_graph.Insert(id, std::move(record));
  ReadMembers(*m_graph.FindClass(ObjectRef{id}), id, depth);
  return ObjectRef{id};
}

void Parser::ReadMembers(ClassRecord& record, int32_t id, int depth) {
  std::vector<Member>& members = record.members;
  for (std::size_t i = 0; i < members.size();) {
    const std::optional<MemberType>& type = members[i].type;
    if (type && type->kind == BinaryType::Primitive) {
      members[i].value = Primitive(type->primitive);
      ++i;
      continue;
    }
    std::size_t at = m_pos;
    ValueRead read = ReadValue(id, i, members.size() - i, depth);
    members[i].value = std::move(read.value);
    std::size_t filled = read.count;
    // A primitive member has no record that could be null, so a run may not reach over one. With a
    // run of 3 at member 1, members 2 and 3 are checked here and reading goes on at member 4;
    // member 1 is already known not to be primitive.
    for (std::size_t k = i + 1; k < i + filled; ++k) {
      if (members[k].type && members[k].type->kind == BinaryType::Primitive)
        Fail(at, "a null run covers " + record.className + "." + members[k].name + ", a primitive member");
    }
    i += filled;
  }
}

ObjectRef Parser::ReadArray(RecordType type, std::size_t offset, int depth) {
  if (depth > m_options.maxDepth) Fail(offset, "records nest deeper than " + std::to_string(m_options.maxDepth));
  int32_t id = I32("array id");
  ArrayRecord array;
  switch (type) {
  case RecordType::ArraySinglePrimitive:
    array.lengths = {Count("array length")};
    array.elementType = MemberType::Primitive(PrimitiveCode("array element type"));
    break;
  case RecordType::ArraySingleObject:
    array.lengths = {Count("array length")};
    array.elementType = MemberType::Object();
    break;
  case RecordType::ArraySingleString:
    array.lengths = {Count("array length")};
    array.elementType = MemberType::String();
    break;
  default: {
    std::size_t at = m_pos;
    uint8_t shape = U8("array shape");
    if (shape > static_cast<uint8_t>(ArrayShape::RectangularOffset))
      Fail(at, "array shape " + std::to_string(shape) + " is not a BinaryArray type");
    array.shape = static_cast<ArrayShape>(shape);
    bool rectangular = array.shape == ArrayShape::Rectangular || array.shape == ArrayShape::RectangularOffset;
    bool offsets = array.shape == ArrayShape::SingleOffset || array.shape == ArrayShape::JaggedOffset ||
                   array.shape == ArrayShape::RectangularOffset;
    at = m_pos;
    int32_t rank = I32("array rank");
    // Only the rectangular shapes have more than one dimension; a jagged array is a
    // one-dimensional array whose elements are arrays.
    if (rank < 1 || rank > kMaxRank || (!rectangular && rank != 1))
      Fail(at, "array rank " + std::to_string(rank) + " does not fit its shape");
    // A new ArrayRecord starts with lengths {0}; left in place, it would stand as an extra
    // dimension and turn the total into 0.
    array.lengths.clear();
    for (int32_t i = 0; i < rank; ++i) array.lengths.push_back(Count("array length"));
    // The lower bounds follow as a block after all the lengths, not paired with them.
    if (offsets)
      for (int32_t i = 0; i < rank; ++i) array.lowerBounds.push_back(I32("array lower bound"));
    array.elementType = ReadTypeInfo(ReadBinaryType());
    break;
  }
  }

  std::uint64_t total = 1;
  for (int32_t length : array.lengths) {
    // Any zero length makes the array empty, even when the product has already stopped growing at
    // the limit.
    if (length == 0) total = 0;
    // Past the limit the exact size no longer matters, and stopping keeps it from overflowing.
    if (total <= std::min<std::uint64_t>(m_options.maxValues, std::uint64_t{1} << 32))
      total *= static_cast<std::uint64_t>(length);
  }
  CountValues(total, offset);
  // Division avoids overflow in total times size: with 11 bytes left, 11 / 4 allows two Int32
  // values, so a length of 3 fails. Other element types are exempt because one null-run record can
  // fill many elements.
  if (array.elementType.kind == BinaryType::Primitive && total > Remaining() / MinimumSize(array.elementType.primitive))
    Fail(offset, "array of " + std::to_string(total) + " " + PrimitiveName(array.elementType.primitive) +
                     " exceeds the " + std::to_string(Remaining()) + " bytes left");
  DefineId(id, offset);
  ReadElements(array, id, total, depth);
  m_graph.Insert(id, std::move(array));
  return ObjectRef{id};
}

// Elements grow as they are read rather than being allocated from the length up front, so a
// damaged length costs memory only for the elements really present.
void Parser::ReadElements(ArrayRecord& array, int32_t id, std::uint64_t total, int depth) {
  std::vector<Value>& elements = array.elements;
  // This is only a starting capacity. 1000 nulls take 5 bytes as one ObjectNullMultiple record, so
  // the vector may have to grow past it.
  elements.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(total, Remaining())));
  if (array.elementType.kind == BinaryType::Primitive) {
    while (elements.size() < total) elements.push_back(Primitive(array.elementType.primitive));
    return;
  }
  while (elements.size() < total) {
    ValueRead read = ReadValue(id, elements.size(), total - elements.size(), depth);
    if (read.count == 1)
      elements.push_back(std::move(read.value));
    else
      elements.resize(elements.size() + read.count);
  }
}

std::size_t Parser::NullRun(int64_t count, std::size_t slotsLeft, std::size_t offset) const {
  // A run of 0 would leave ReadMembers on the same member without progress, and one longer than
  // the slots left would run past the last member or the declared array size.
  if (count < 1 || static_cast<uint64_t>(count) > slotsLeft)
    Fail(offset,
         "null run of " + std::to_string(count) + " does not fit the " + std::to_string(slotsLeft) + " values left");
  return static_cast<std::size_t>(count);
}

ValueRead Parser::ReadValue(int32_t owner, std::size_t index, std::size_t slotsLeft, int depth) {
  for (;;) {
    std::size_t at = m_pos;
    auto type = static_cast<RecordType>(U8("record type"));
    switch (type) {
    // A library record may stand in front of the value that uses it but is no value itself, so the
    // loop goes on to the next record.
    case RecordType::BinaryLibrary:
      ReadLibrary(at);
      continue;
    case RecordType::ObjectNull:
      return {};
    case RecordType::ObjectNullMultiple256:
      return {Null{}, NullRun(U8("null count"), slotsLeft, at)};
    case RecordType::ObjectNullMultiple:
      return {Null{}, NullRun(I32("null count"), slotsLeft, at)};
    case RecordType::MemberReference: {
      int32_t target = I32("reference id");
      // The value stays an ObjectRef for now, even if the target is a string; Parse replaces it
      // with the text at the end. The offset is kept so that a dangling reference is reported
      // where it occurred.
      m_pending.push_back(PendingReference{owner, index, target, at});
      return {ObjectRef{target}};
    }
    case RecordType::BinaryObjectString:
      return {ReadString(at)};
    case RecordType::MemberPrimitiveTyped:
      return {Primitive(PrimitiveCode("primitive type"))};
    default:
      break;
    }
    if (IsClassRecord(type)) return {ReadClass(type, at, depth + 1, true)};
    if (IsArrayRecord(type)) return {ReadArray(type, at, depth + 1)};
    Fail(at, "unexpected " + Describe(type) + " where a value belongs");
  }
}

// Usable only after the last record, when every owner is in the graph with all its members or
// elements.
Value& Parser::Slot(const PendingReference& reference) {
  Object& owner = *m_graph.Find(ObjectRef{reference.owner});
  if (ClassRecord* record = std::get_if<ClassRecord>(&owner)) return record->members[reference.index].value;
  return std::get<ArrayRecord>(owner).elements[reference.index];
}

Graph Parser::Parse() {
  std::size_t at = m_pos;
  uint8_t first = U8("stream header");
  if (first != static_cast<uint8_t>(RecordType::SerializedStreamHeader))
    Fail(at, "the stream does not start with a SerializedStreamHeader (record type " + std::to_string(first) + ")");
  int32_t rootId = I32("root id");
  I32("header id");
  int32_t major = I32("major version");
  int32_t minor = I32("minor version");
  if (major != 1 || minor != 0)
    Fail(at, "format version " + std::to_string(major) + "." + std::to_string(minor) + " is not 1.0");

  for (;;) {
    at = m_pos;
    auto type = static_cast<RecordType>(U8("record type"));
    // The only regular way out of the loop; a stream that ends without MessageEnd fails in the U8
    // above.
    if (type == RecordType::MessageEnd) break;
    if (type == RecordType::BinaryLibrary)
      ReadLibrary(at);
    else if (type == RecordType::BinaryObjectString)
      ReadString(at);
    else if (IsClassRecord(type))
      ReadClass(type, at, 0, false);
    else if (IsArrayRecord(type))
      ReadArray(type, at, 0);
    else
      Fail(at, "unexpected " + Describe(type) + " between objects");
  }

  for (const PendingReference& reference : m_pending) {
    // Strings are looked up first because they are not objects of the graph. Each reference
    // receives its own copy of the text, and an ObjectRef remains only where its target is a class
    // record or an array.
    if (auto text = m_strings.find(reference.target); text != m_strings.end())
      Slot(reference) = text->second;
    else if (!m_graph.Find(ObjectRef{reference.target}))
      Fail(reference.offset,
           "reference to object id " + std::to_string(reference.target) + ", which the stream never defines");
  }
  if (m_strings.count(rootId)) Fail(0, "the root is a string, not an object");
  if (!m_graph.Find(ObjectRef{rootId})) Fail(0, "root object id " + std::to_string(rootId) + " is never defined");
  m_graph.SetRoot(ObjectRef{rootId});
  // The move is explicit because m_graph is a member and would otherwise be copied. It leaves the
  // parser without its graph, so a Parser serves for one Parse.
  return std::move(m_graph);
}

} // namespace

Result<Graph> Reader::Read(std::span<const std::uint8_t> bytes, std::string_view source, const ReadOptions& options) {
  try {
    // The parser and its tables live only for this call; on failure the partly built graph goes
    // with them and the caller receives just the Error.
    Parser parser(bytes, options);
    Graph graph = parser.Parse();
    graph.SetSource(std::string(source));
    return graph;
  } catch (const ParseFailure& failure) {
    return Error{std::string(source) + " at offset " + std::to_string(failure.offset) + ": " + failure.message};
  }
}

Result<Graph> Reader::ReadFile(const std::filesystem::path& path, const ReadOptions& options) {
  std::string source = path.string();
  std::error_code error;
  std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error) return Error{source + ": cannot read: " + error.message()};
  // Checked before the buffer is allocated, so an oversized file costs no memory.
  if (size > options.maxFileBytes)
    return Error{source + ": " + std::to_string(size) + " bytes is over the limit of " +
                 std::to_string(options.maxFileBytes)};
  std::ifstream file(path, std::ios::binary);
  if (!file) return Error{source + ": cannot open for reading"};
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // The size was taken before the file was opened, so both directions are tested: a short read
  // means that it shrank, and a byte still waiting after the last one means that it grew.
  if (file.gcount() != static_cast<std::streamsize>(bytes.size()) || file.peek() != EOF)
    return Error{source + ": the file changed while it was read"};
  return Read(bytes, source, options);
}

MemberTypeLookup Reader::MemberTypesFrom(const Graph& typed) {
  std::map<std::string, std::vector<MemberType>> byClass;
  for (const auto& [id, object] : typed.Objects()) {
    if (const ClassRecord* record = std::get_if<ClassRecord>(&object)) {
      std::vector<MemberType>& types = byClass[record->className];
      // Objects are visited in id order and each record replaces the list of its class, so the
      // record with the largest id decides. A member without a declared type is left out, and
      // ReadClass then rejects the shorter list by its size.
      types.clear();
      for (const Member& member : record->members)
        if (member.type) types.push_back(*member.type);
    }
  }
  // The table is captured by value, so the lookup stays usable after the typed graph is gone.
  // Classes are matched by name alone; the library plays no part.
  return [byClass](const ClassRecord& record) -> std::optional<std::vector<MemberType>> {
    auto it = byClass.find(record.className);
    if (it == byClass.end()) return std::nullopt;
    return it->second;
  };
}

} // namespace tq::nrbf
