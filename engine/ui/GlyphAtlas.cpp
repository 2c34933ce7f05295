#include "engine/ui/GlyphAtlas.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstring>

namespace tq {

namespace {

constexpr bool IsPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

// A shelf accepts a shorter bitmap only while the waste stays small; otherwise a 6 px dot would
// sit alone in a 40 px row and the page would fill with air.
constexpr bool ShelfFits(int shelfHeight, int height) {
  return height <= shelfHeight && height * 10 >= shelfHeight * 7;
}

} // namespace

GlyphAtlas::GlyphAtlas(int initialSize, int maxSize) : m_initialSize(initialSize), m_maxSize(maxSize) {
  assert(IsPowerOfTwo(initialSize) && IsPowerOfTwo(maxSize) && initialSize <= maxSize);
}

AtlasRegion GlyphAtlas::Insert(int width, int height, const std::uint8_t* pixels, int pitch) {
  assert(width >= 0 && height >= 0);
  if (width == 0 || height == 0) {
    return {};
  }
  assert(pixels != nullptr && (pitch >= width || -pitch >= width));
  const int paddedWidth = width + 2 * kPadding;
  const int paddedHeight = height + 2 * kPadding;
  if (paddedWidth > m_maxSize || paddedHeight > m_maxSize) {
    Log::Error("Glyph atlas: a {}x{} bitmap does not fit a {}x{} page; it is left out", width, height, m_maxSize,
               m_maxSize);
    return {};
  }

  int pageIndex = -1;
  int x = 0;
  int y = 0;
  // A snug shelf first; then, before any page grows, the free end of any shelf tall enough.
  for (const bool loose : {false, true}) {
    for (int i = 0; i < PageCount() && pageIndex < 0; ++i) {
      if (TryPlace(m_pages[static_cast<std::size_t>(i)], paddedWidth, paddedHeight, loose, x, y)) {
        pageIndex = i;
      }
    }
  }
  // Only the newest page may still grow; the older ones reached the maximum before it was added.
  if (pageIndex < 0 && !m_pages.empty()) {
    Page& last = m_pages.back();
    while (pageIndex < 0 && Grow(last)) {
      if (TryPlace(last, paddedWidth, paddedHeight, false, x, y)) {
        pageIndex = PageCount() - 1;
      }
    }
  }
  if (pageIndex < 0) {
    Page& page = AddPage();
    while (!TryPlace(page, paddedWidth, paddedHeight, false, x, y)) {
      const bool grew = Grow(page);
      assert(grew && "a bitmap within the maximum page size always fits an empty page");
      (void)grew;
    }
    pageIndex = PageCount() - 1;
  }

  Page& page = m_pages[static_cast<std::size_t>(pageIndex)];
  const int left = x + kPadding;
  const int top = y + kPadding;
  for (int row = 0; row < height; ++row) {
    std::memcpy(&page.Pixels()[static_cast<std::size_t>(top + row) * page.Width() + left],
                pixels + static_cast<std::ptrdiff_t>(row) * pitch, static_cast<std::size_t>(width));
  }
  Touch(page);
  return {pageIndex, left, top, width, height};
}

// Commits the space when it returns true; a failed attempt leaves the page unchanged. A loose
// attempt takes any shelf the bitmap fits under and opens no new one.
bool GlyphAtlas::TryPlace(Page& page, int width, int height, bool loose, int& x, int& y) {
  Shelf* best = nullptr;
  for (Shelf& shelf : page.shelves) {
    const bool fits = loose ? height <= shelf.height : ShelfFits(shelf.height, height);
    if (fits && shelf.cursorX + width <= page.Width() && (best == nullptr || shelf.height < best->height)) {
      best = &shelf;
    }
  }
  if (best == nullptr && loose) {
    return false;
  }
  if (best == nullptr) {
    if (page.usedHeight + height > page.Height() || width > page.Width()) {
      return false;
    }
    page.shelves.push_back({page.usedHeight, height, 0});
    page.usedHeight += height;
    best = &page.shelves.back();
  }
  x = best->cursorX;
  y = best->y;
  best->cursorX += width;
  return true;
}

// Height first: that keeps existing rows and only adds room below them; width doubles after,
// which lengthens every shelf at once.
bool GlyphAtlas::Grow(Page& page) {
  int newWidth = page.Width();
  int newHeight = page.Height();
  if (page.Height() <= page.Width() && page.Height() < m_maxSize) {
    newHeight *= 2;
  } else if (page.Width() < m_maxSize) {
    newWidth *= 2;
  } else if (page.Height() < m_maxSize) {
    newHeight *= 2;
  } else {
    return false;
  }
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(newWidth) * newHeight, 0);
  for (int row = 0; row < page.Height(); ++row) {
    std::memcpy(&pixels[static_cast<std::size_t>(row) * newWidth],
                &page.Pixels()[static_cast<std::size_t>(row) * page.Width()], static_cast<std::size_t>(page.Width()));
  }
  page.Pixels() = std::move(pixels);
  page.texture->width = newWidth;
  page.texture->height = newHeight;
  Touch(page);
  ++m_uvGeneration;
  return true;
}

GlyphAtlas::Page& GlyphAtlas::AddPage() {
  Page& page = m_pages.emplace_back();
  page.texture->width = m_initialSize;
  page.texture->height = m_initialSize;
  page.texture->format = TextureFormat::R8;
  page.Pixels().assign(static_cast<std::size_t>(m_initialSize) * m_initialSize, 0);
  Touch(page);
  return page;
}

void GlyphAtlas::Touch(Page& page) {
  page.revision = ++m_revision;
  ++page.texture->revision;
}

UvRect GlyphAtlas::Uv(const AtlasRegion& region) const {
  if (!region.Valid()) {
    return {};
  }
  const Page& page = m_pages.at(static_cast<std::size_t>(region.page));
  const float w = static_cast<float>(page.Width());
  const float h = static_cast<float>(page.Height());
  return {static_cast<float>(region.x) / w, static_cast<float>(region.y) / h,
          static_cast<float>(region.x + region.width) / w, static_cast<float>(region.y + region.height) / h};
}

int GlyphAtlas::PageWidth(int page) const { return m_pages.at(static_cast<std::size_t>(page)).Width(); }

int GlyphAtlas::PageHeight(int page) const { return m_pages.at(static_cast<std::size_t>(page)).Height(); }

const std::vector<std::uint8_t>& GlyphAtlas::PagePixels(int page) const {
  return m_pages.at(static_cast<std::size_t>(page)).texture->pixels;
}

const Texture& GlyphAtlas::PageTexture(int page) const { return *m_pages.at(static_cast<std::size_t>(page)).texture; }

std::uint8_t GlyphAtlas::Texel(int page, int x, int y) const {
  const Page& p = m_pages.at(static_cast<std::size_t>(page));
  assert(x >= 0 && x < p.Width() && y >= 0 && y < p.Height());
  return p.texture->pixels[static_cast<std::size_t>(y) * p.Width() + x];
}

std::uint64_t GlyphAtlas::PageRevision(int page) const { return m_pages.at(static_cast<std::size_t>(page)).revision; }

void GlyphAtlas::Clear() {
  m_pages.clear();
  ++m_revision;
  ++m_uvGeneration;
}

} // namespace tq
