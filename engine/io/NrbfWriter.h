#pragma once
// Writes an nrbf::Graph as MS-NRBF, byte for byte as .NET's BinaryFormatter (TypesAlways, the
// default) writes the objects the graph describes.
//
// What that means, so the output matches .NET's:
//   - SerializedStreamHeader (root id, header id -1, version 1.0) first, MessageEnd last.
//   - Objects are written breadth-first from the root; a reference to an object not yet
//     written is a MemberReference and the object follows later. Structs (valueType) are
//     written inline where they are referenced, under negative ids.
//   - Ids come from one counter shared by objects, strings and libraries, in the order .NET
//     meets them, including the ids .NET uses up on repeated references.
//   - A BinaryLibrary precedes the first record that needs it. A class whose metadata was
//     already written (same name, library, members and types) becomes a ClassWithId.
//   - Equal strings are one BinaryObjectString and MemberReferences after that.
//   - Null members are ObjectNull each; null runs in arrays become ObjectNullMultiple256
//     (under 256) or ObjectNullMultiple.
// The graph's own ids are only handles and are not kept.

#include "engine/core/Result.h"
#include "engine/io/NrbfGraph.h"

#include <cstdint>
#include <filesystem>
#include <vector>

namespace tq::nrbf {

class Writer {
public:
  /// The stream for `graph`. Fails when the graph is inconsistent: no root, a reference to a
  /// missing object, a member holding another kind than its declared type, array lengths
  /// that do not match the elements, or structs that contain themselves.
  static Result<std::vector<std::uint8_t>> Write(const Graph& graph);
  /// Writes the stream to `path` through AtomicFile (a synced temporary renamed over the old file,
  /// then the folder synced; mode 0600), so a crash leaves the old or the new file whole.
  static Result<void> WriteFile(const Graph& graph, const std::filesystem::path& path);
};

} // namespace tq::nrbf
