#pragma once
// Glyph atlas: single-channel 8-bit coverage textures ("pages") packed with a shelf packer.
//
// Rows are stored top-first, one byte per texel, with no row padding, so a page uploads as an
// R8 texture as it is. A bitmap goes on a shelf of about its height, or else on the free end of
// any shelf tall enough, before a page grows. A full page first grows (doubling, up to the
// maximum size), then a new page starts. Growing a page changes the texture size, so normalised
// UVs of everything on it change; `UvGeneration()` tells when that has happened.
// `Revision()` increases on every change; the GPU side compares it (or a page's revision) with
// the one it last uploaded. Each page's texels are the R8 texture the renderer draws it from, so
// the atlas is held once on the CPU.

#include "engine/render/Texture.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tq {

/// Normalised texture rectangle. (u0, v0) is the top-left texel corner of the region, (u1, v1)
/// the bottom-right one; v grows downwards, in the order the rows are stored.
struct UvRect {
  float u0 = 0.0f;
  float v0 = 0.0f;
  float u1 = 0.0f;
  float v1 = 0.0f;
  friend bool operator==(const UvRect&, const UvRect&) = default;
};

/// Where an inserted bitmap lives: page index and texel rectangle (x, y from the top-left).
struct AtlasRegion {
  int page = -1;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool Valid() const { return page >= 0; }
};

class GlyphAtlas {
public:
  /// Default edge of a new page, texels.
  static constexpr int kDefaultInitialSize = 256;
  /// Default largest edge a page grows to, texels (every GL 3.3 / GLES 3 device supports it).
  static constexpr int kDefaultMaxSize = 2048;
  /// Empty texels kept around every region so bilinear filtering never samples a neighbour.
  static constexpr int kPadding = 1;

  /// Pages start at `initialSize` square and grow up to `maxSize`; both are powers of two,
  /// initialSize <= maxSize (asserted).
  explicit GlyphAtlas(int initialSize = kDefaultInitialSize, int maxSize = kDefaultMaxSize);

  /// Copies a `width` x `height` coverage bitmap into the atlas and returns where it went.
  /// `pixels` points at the top row; the next row is `pitch` bytes on (negative for bottom-up
  /// buffers). Returns an invalid region, with a logged error, when the bitmap is larger than a
  /// whole page can hold. A zero-sized bitmap takes no space and returns an invalid region.
  AtlasRegion Insert(int width, int height, const std::uint8_t* pixels, int pitch);

  /// UVs of `region` for its page's current size.
  UvRect Uv(const AtlasRegion& region) const;

  /// Number of pages so far (0 until the first insert).
  int PageCount() const { return static_cast<int>(m_pages.size()); }
  /// Page edge lengths, texels.
  int PageWidth(int page) const;
  int PageHeight(int page) const;
  /// Page texels, PageWidth * PageHeight bytes, top row first.
  const std::vector<std::uint8_t>& PagePixels(int page) const;
  /// The page as an R8 texture (its rows in the atlas's order, top first), with a texture revision
  /// that moves with the page; the reference stays valid until `Clear()`.
  const Texture& PageTexture(int page) const;
  /// Coverage at one texel of a page, 0..255.
  std::uint8_t Texel(int page, int x, int y) const;
  /// Revision of the last change to this page's texels or size; values are never reused, not
  /// even after `Clear()`, so a stale upload is always noticed.
  std::uint64_t PageRevision(int page) const;
  /// Increases whenever any page changes or a page is added; starts at 0.
  std::uint64_t Revision() const { return m_revision; }

  /// Increases whenever existing UVs go stale (a page grew, or the atlas was cleared); text laid
  /// out under an older value must be laid out again. Starts at 0.
  std::uint64_t UvGeneration() const { return m_uvGeneration; }

  /// Drops every page and region (the font forgets its glyphs along with it); bumps the revision.
  void Clear();

private:
  struct Shelf {
    int y = 0;
    int height = 0;
    int cursorX = 0;
  };
  struct Page {
    // The page's texels and size. Held apart from the page so drawn quads keep pointing at it
    // when pages are added.
    std::unique_ptr<Texture> texture = std::make_unique<Texture>();
    std::vector<Shelf> shelves;
    int usedHeight = 0;
    std::uint64_t revision = 0;
    int Width() const { return texture->width; }
    int Height() const { return texture->height; }
    std::vector<std::uint8_t>& Pixels() { return texture->pixels; }
  };

  bool TryPlace(Page& page, int width, int height, bool loose, int& x, int& y);
  bool Grow(Page& page);
  Page& AddPage();
  /// Marks the page changed, for the atlas and for the renderer.
  void Touch(Page& page);

  std::vector<Page> m_pages;
  int m_initialSize;
  int m_maxSize;
  std::uint64_t m_revision = 0;
  std::uint64_t m_uvGeneration = 0;
};

} // namespace tq
