#pragma once
// Pixels the GPU draws from: sprites (RGBA8) and glyph atlas pages (R8). The backend uploads a
// texture again whenever its revision changes.

#include <cstdint>
#include <memory>
#include <vector>

namespace tq {

enum class TextureFormat { Rgba8, R8 };

struct Texture {
  int width = 0;
  int height = 0;
  TextureFormat format = TextureFormat::Rgba8;
  /// Rows bottom-up (GL order), width * height * (4 or 1) bytes.
  std::vector<std::uint8_t> pixels;
  /// Bump after changing pixels so the backend re-uploads.
  std::uint64_t revision = 1;
  bool linearFilter = true;
  /// Backend-owned handle (0 = not uploaded yet).
  mutable std::uint32_t gpuHandle = 0;
  mutable std::uint64_t gpuRevision = 0;
  /// Backend-owned: shared by copies of this texture that use the same GPU texture; the backend
  /// frees the GPU texture once no copy holds it any more.
  mutable std::shared_ptr<void> gpuLease;
};

} // namespace tq
