#pragma once
// Reads an MS-NRBF stream (what .NET's BinaryFormatter writes) into an nrbf::Graph.
//
// Every read is bounds-checked: a truncated, corrupted or hostile stream gives an error naming
// the source and the byte offset, never a crash. Lengths are capped by the bytes left, the
// number of values by ReadOptions::maxValues and the nesting of inline records by maxDepth.
// References may point forwards or backwards and may form cycles; each must name an object
// the stream defines.
//
// Records read: SerializedStreamHeader, BinaryLibrary, ClassWithMembersAndTypes,
// SystemClassWithMembersAndTypes, ClassWithMembers, SystemClassWithMembers, ClassWithId,
// BinaryObjectString, MemberReference, MemberPrimitiveTyped, ObjectNull, ObjectNullMultiple,
// ObjectNullMultiple256, BinaryArray, ArraySinglePrimitive, ArraySingleObject,
// ArraySingleString, MessageEnd. Remoting records (method calls) are refused.

#include "engine/core/Result.h"
#include "engine/io/NrbfGraph.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace tq::nrbf {

/// Member types of a class record that carries only member names (ClassWithMembers and
/// SystemClassWithMembers, written with FormatterTypeStyle.TypesWhenNeeded). Given the record
/// with names and no values, returns one type per member, or nothing when unknown.
using MemberTypeLookup = std::function<std::optional<std::vector<MemberType>>(const ClassRecord&)>;

struct ReadOptions {
  /// Deepest nesting of records written inline (structs inside structs); deeper is an error.
  int maxDepth = 64;
  /// Most members and array elements in the whole stream; more is an error. Bounds memory
  /// where null runs let a few bytes stand for many elements.
  std::size_t maxValues = std::size_t{1} << 20;
  /// Largest file ReadFile accepts, in bytes.
  std::uintmax_t maxFileBytes = std::uintmax_t{64} << 20;
  /// Types for records without member types. Without it (or when it returns nothing) each
  /// member value is read as a record, which fits only streams whose primitives are typed.
  MemberTypeLookup memberTypes;
};

class Reader {
public:
  /// Parses a whole stream; `source` names it in messages (a file path). Trailing bytes after
  /// MessageEnd are ignored, as .NET does.
  static Result<Graph> Read(std::span<const std::uint8_t> bytes, std::string_view source,
                            const ReadOptions& options = {});
  /// Reads and parses a file; a missing, unreadable or oversized file is an error.
  static Result<Graph> ReadFile(const std::filesystem::path& path, const ReadOptions& options = {});
  /// Member types by class name, learned from a stream written with them (for reading the same
  /// classes from streams written without).
  static MemberTypeLookup MemberTypesFrom(const Graph& typed);
};

} // namespace tq::nrbf
