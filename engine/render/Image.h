#pragma once
// An RGBA8 picture in memory, read from and written to PNG.
//
// Row 0 is the top row, as in the file; the GL backend calls FlipVertical() before upload
// because GL textures start at the bottom row.

#include "engine/core/Result.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

namespace tq {

/// One pixel, 8 bits per channel, straight (not premultiplied) alpha.
struct Rgba8 {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
  uint8_t a = 0;

  friend bool operator==(const Rgba8&, const Rgba8&) = default;
};

class Image {
public:
  /// Largest width or height accepted from a file, in pixels; bigger ones are refused before any
  /// memory is set aside for them.
  static constexpr int kMaxSide = 16384;

  Image() = default;
  /// A `width` x `height` image (pixels, 0 or more) filled with `fill`.
  Image(int width, int height, Rgba8 fill = {});

  int Width() const { return m_width; }
  int Height() const { return m_height; }
  bool Empty() const { return m_width == 0 || m_height == 0; }

  /// Pixel at column x, row y (0 = top); both must be inside the image.
  Rgba8 GetPixel(int x, int y) const;
  void SetPixel(int x, int y, Rgba8 color);
  /// Every pixel, row by row from the top, 4 bytes each (r, g, b, a): what the GPU upload reads.
  std::span<const uint8_t> Bytes() const { return m_pixels; }
  std::span<uint8_t> MutableBytes() { return m_pixels; }

  /// Reverses the row order in place.
  void FlipVertical();

  /// Reads a PNG of any colour type and bit depth, converted to RGBA8. Errors name `path`.
  static Result<Image> LoadPng(const std::filesystem::path& path);
  /// Decodes PNG bytes already in memory (a download, a packed resource); errors name `source`.
  static Result<Image> DecodePng(std::span<const uint8_t> bytes, std::string_view source);
  /// Writes the image as an 8-bit RGBA PNG, replacing `path` only once the whole file is written.
  Result<void> SavePng(const std::filesystem::path& path) const;
  /// Encodes the image as 8-bit RGBA PNG bytes; errors name `source`.
  Result<std::vector<uint8_t>> EncodePng(std::string_view source) const;

  friend bool operator==(const Image&, const Image&) = default;

private:
  int m_width = 0;
  int m_height = 0;
  std::vector<uint8_t> m_pixels;
};

} // namespace tq
