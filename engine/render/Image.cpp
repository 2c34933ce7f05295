/*
 * Converts between an in-memory RGBA8 pixel buffer and PNG through libpng. Loading reads the whole
 * file into bytes, checks the signature, then decodes into buffers owned by DecodePng and moves
 * the pixels into the new image. Saving runs the other way: EncodePng builds the bytes, SavePng
 * puts them on disk. A PngIo on the caller's stack is both libpng's error pointer and its io
 * pointer, so it must outlive the png struct, and it carries the failure text out after a longjmp.
 */
#include "engine/render/Image.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fmt/format.h>
#include <new>
#include <png.h>
#include <system_error>
#include <unistd.h>

namespace tq {
namespace {

// libpng reports errors by longjmp. Its callbacks and the functions holding the setjmp keep no
// locals with destructors and change no locals after setjmp; every container lives in a caller's
// frame, which longjmp does not touch.
struct PngIo {
  const uint8_t* data = nullptr;
  size_t size = 0;
  size_t offset = 0;
  std::vector<uint8_t>* sink = nullptr;
  char message[256] = {};
};

void OnPngError(png_structp png, png_const_charp message) {
  auto* io = static_cast<PngIo*>(png_get_error_ptr(png));
  // Copied, because the text is still needed after the png struct is destroyed; anything beyond
  // 255 characters is cut off.
  std::snprintf(io->message, sizeof io->message, "%s", message);
  png_longjmp(png, 1);
}

// Warnings are about ancillary chunks (colour profiles, text) that never change the pixels.
void OnPngWarning(png_structp, png_const_charp) {}

void ReadFromMemory(png_structp png, png_bytep out, size_t count) {
  auto* io = static_cast<PngIo*>(png_get_io_ptr(png));
  // offset never exceeds size, so the subtraction cannot wrap, while offset + count could. With
  // size 100 and offset 90, a request for 20 fails because only 10 bytes remain.
  if (count > io->size - io->offset) png_error(png, "the file ends early (truncated)");
  std::memcpy(out, io->data + io->offset, count);
  io->offset += count;
}

void WriteToMemory(png_structp png, png_bytep data, size_t count) {
  auto* io = static_cast<PngIo*>(png_get_io_ptr(png));
  // A C++ exception must not travel through libpng's C frames, so it becomes a flag here.
  // png_error is raised after the catch block has ended, because a longjmp out of a handler would
  // skip its cleanup.
  bool stored = true;
  try {
    io->sink->insert(io->sink->end(), data, data + count);
  } catch (const std::bad_alloc&) {
    stored = false;
  }
  if (!stored) png_error(png, "out of memory");
}

// Needed even though it does nothing: given a null flush callback, libpng uses a default that
// treats the io pointer as a FILE*.
void FlushNothing(png_structp) {}

// rows[y] points into pixels, so pixels must not be resized once rows is filled.
struct Decoded {
  std::vector<uint8_t> pixels;
  std::vector<png_bytep> rows;
  png_uint_32 width = 0;
  png_uint_32 height = 0;
};

// Reads the header and asks libpng to turn any colour type and depth into 8-bit RGBA.
void ConfigureRead(png_structp png, png_infop info, Decoded& out) {
  png_read_info(png, info);
  int depth = 0, colorType = 0;
  png_get_IHDR(png, info, &out.width, &out.height, &depth, &colorType, nullptr, nullptr, nullptr);
  // tRNS precedes the image data in a PNG, so png_read_info has already seen it if it exists.
  const bool hasTransparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  // Spreads low depths over the full range: 1-bit samples 0 and 1 become 0 and 255.
  if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (hasTransparency) png_set_tRNS_to_alpha(png);
  if (depth == 16) png_set_scale_16(png);
  if ((colorType & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(png);
  // Adds an opaque alpha byte where the file has none. With a tRNS chunk the alpha comes from
  // png_set_tRNS_to_alpha instead.
  if ((colorType & PNG_COLOR_MASK_ALPHA) == 0 && !hasTransparency) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  // All transformations must be requested before this call; from here on png_get_rowbytes reports
  // the converted layout.
  png_read_update_info(png, info);
  // png_read_image writes this many bytes through each row pointer, so a mismatch with the stride
  // would overrun the rows. A width of 100 must give 400.
  if (png_get_rowbytes(png, info) != size_t{out.width} * 4) png_error(png, "unsupported pixel layout");

  const size_t stride = size_t{out.width} * 4;
  out.pixels.resize(stride * out.height);
  out.rows.resize(out.height);
  for (png_uint_32 y = 0; y < out.height; ++y) out.rows[y] = out.pixels.data() + stride * y;
}

bool RunDecode(png_structp png, png_infop info, Decoded& out) {
  // Returns 0 at first; a libpng error in the calls below lands here again with 1. The frame must
  // still be active then, so those calls stay inside this function.
  if (setjmp(png_jmpbuf(png))) return false;
  ConfigureRead(png, info, out);
  png_read_image(png, out.rows.data());
  // Reads on to the end of the PNG, so a file cut off after its pixel data is still reported as
  // damaged.
  png_read_end(png, nullptr);
  return true;
}

// Borrows the row pointers; the caller keeps them and the pixels alive during the encode.
struct EncodeJob {
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  png_bytepp rows = nullptr;
};

bool RunEncode(png_structp png, png_infop info, const EncodeJob& job) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, job.width, job.height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, job.rows);
  png_write_end(png, nullptr);
  return true;
}

std::string Describe(const std::filesystem::path& path) { return path.string(); }

std::string SystemError(int code) { return std::generic_category().message(code); }

} // namespace

Image::Image(int width, int height, Rgba8 fill) : m_width(width), m_height(height) {
  assert(width >= 0 && height >= 0);
  // Widened before multiplying: 40000 x 40000 pixels fit an int, but their 6.4 billion bytes do
  // not.
  m_pixels.resize(size_t(width) * size_t(height) * 4);
  for (size_t i = 0; i < m_pixels.size(); i += 4) {
    m_pixels[i] = fill.r;
    m_pixels[i + 1] = fill.g;
    m_pixels[i + 2] = fill.b;
    m_pixels[i + 3] = fill.a;
  }
}

Rgba8 Image::GetPixel(int x, int y) const {
  assert(x >= 0 && y >= 0 && x < m_width && y < m_height);
  // In an image 4 pixels wide, (1, 2) starts at byte (2 * 4 + 1) * 4 = 36.
  const uint8_t* p = &m_pixels[(size_t(y) * m_width + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

void Image::SetPixel(int x, int y, Rgba8 color) {
  assert(x >= 0 && y >= 0 && x < m_width && y < m_height);
  uint8_t* p = &m_pixels[(size_t(y) * m_width + x) * 4];
  p[0] = color.r;
  p[1] = color.g;
  p[2] = color.b;
  p[3] = color.a;
}

void Image::FlipVertical() {
  const size_t stride = size_t(m_width) * 4;
  // Swaps row pairs from the outside in. With height 5, rows 0 and 4 then 1 and 3 change places
  // and row 2 stays; with height 0, bottom starts at -1 and nothing runs.
  for (int top = 0, bottom = m_height - 1; top < bottom; ++top, --bottom)
    std::swap_ranges(m_pixels.begin() + top * stride, m_pixels.begin() + (top + 1) * stride,
                     m_pixels.begin() + bottom * stride);
}

Result<Image> Image::LoadPng(const std::filesystem::path& path) {
  std::error_code ec;
  // Checked before opening because fopen can succeed on a directory, which would only fail later
  // with a less clear message.
  if (!std::filesystem::is_regular_file(path, ec)) {
    const bool missing = !std::filesystem::exists(path, ec);
    return Error{
        fmt::format("{}: cannot load PNG: {}", Describe(path), missing ? "no such file" : "not a regular file")};
  }
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return Error{fmt::format("{}: cannot open PNG: {}", Describe(path), SystemError(errno))};
  std::vector<uint8_t> bytes;
  uint8_t chunk[65536];
  size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
  const bool readFailed = std::ferror(file) != 0;
  // Kept before fclose, which may overwrite errno.
  const int readErrno = errno;
  std::fclose(file);
  if (readFailed) return Error{fmt::format("{}: cannot read PNG: {}", Describe(path), SystemError(readErrno))};
  return DecodePng(bytes, Describe(path));
}

Result<Image> Image::DecodePng(std::span<const uint8_t> bytes, std::string_view source) {
  constexpr size_t kSignature = 8;
  // The length test comes first so that png_sig_cmp has 8 bytes to read.
  if (bytes.size() < kSignature || png_sig_cmp(bytes.data(), 0, kSignature) != 0)
    return Error{fmt::format("{}: not a PNG file (no PNG signature)", source)};

  PngIo io;
  io.data = bytes.data();
  io.size = bytes.size();
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &io, OnPngError, OnPngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    // Accepts a null png or info, so one call covers both partial failures.
    png_destroy_read_struct(&png, &info, nullptr);
    return Error{fmt::format("{}: cannot start the PNG decoder (out of memory)", source)};
  }
  png_set_read_fn(png, &io, ReadFromMemory);
  // Enforced while the header is read, before the pixel buffer is sized. It caps that buffer at
  // 16384 * 16384 * 4 bytes, 1 GiB, and keeps both sides within int.
  png_set_user_limits(png, kMaxSide, kMaxSide);

  Decoded decoded;
  bool ok = false;
  // Catches the buffer allocations in ConfigureRead, which throw through C++ frames only. The png
  // struct is then destroyed on the same path as after a libpng error.
  try {
    ok = RunDecode(png, info, decoded);
  } catch (const std::bad_alloc&) {
    std::snprintf(io.message, sizeof io.message, "image too large for memory");
  }
  png_destroy_read_struct(&png, &info, nullptr);
  if (!ok) return Error{fmt::format("{}: damaged or unsupported PNG: {}", source, io.message)};

  Image image;
  image.m_width = static_cast<int>(decoded.width);
  image.m_height = static_cast<int>(decoded.height);
  image.m_pixels = std::move(decoded.pixels);
  return image;
}

Result<std::vector<uint8_t>> Image::EncodePng(std::string_view source) const {
  // PNG does not allow a zero width or height.
  if (Empty()) return Error{fmt::format("{}: cannot save an empty image as PNG", source)};
  std::vector<uint8_t> bytes;
  std::vector<png_bytep> rows(m_height);
  // libpng's row type is not const, but writing only reads the rows.
  auto* pixels = const_cast<uint8_t*>(m_pixels.data());
  for (int y = 0; y < m_height; ++y) rows[y] = pixels + size_t(y) * m_width * 4;

  PngIo io;
  io.sink = &bytes;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &io, OnPngError, OnPngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, &info);
    return Error{fmt::format("{}: cannot start the PNG encoder (out of memory)", source)};
  }
  png_set_write_fn(png, &io, WriteToMemory, FlushNothing);
  // Needs no try block: WriteToMemory reports a failed allocation as a libpng error. Bytes already
  // produced are dropped when this fails.
  const bool ok =
      RunEncode(png, info, {static_cast<png_uint_32>(m_width), static_cast<png_uint_32>(m_height), rows.data()});
  png_destroy_write_struct(&png, &info);
  if (!ok) return Error{fmt::format("{}: cannot encode PNG: {}", source, io.message)};
  return bytes;
}

Result<void> Image::SavePng(const std::filesystem::path& path) const {
  // Encoding comes first, so an image that cannot be encoded touches no file.
  Result<std::vector<uint8_t>> encoded = EncodePng(Describe(path));
  if (!encoded) return Error{encoded.ErrorMessage()};

  // Written beside the target and renamed over it, so a failed save never leaves half a file.
  std::filesystem::path temporary = path;
  // Appended to the full name, so a.png becomes a.png.tmp in the same directory, and the rename
  // stays within one file system.
  temporary += ".tmp";
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (!file) return Error{fmt::format("{}: cannot save PNG: {}", Describe(path), SystemError(errno))};
  const std::vector<uint8_t>& bytes = encoded.Value();
  bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // The call stands left of && so that it runs even after an earlier failure; the same holds for
  // fsync and fclose.
  written = std::fflush(file) == 0 && written;
  // Follows fflush because fsync covers only data already handed to the system. Renaming before
  // the data is on disk could leave an incomplete target after a crash.
  written = fsync(fileno(file)) == 0 && written;
  const int writeErrno = errno;
  written = std::fclose(file) == 0 && written;
  std::error_code ec;
  if (!written) {
    std::filesystem::remove(temporary, ec);
    return Error{fmt::format("{}: cannot save PNG: {}", Describe(path), SystemError(writeErrno))};
  }
  std::filesystem::rename(temporary, path, ec);
  if (ec) {
    // Taken now because remove() reuses ec.
    const std::string reason = ec.message();
    std::filesystem::remove(temporary, ec);
    return Error{fmt::format("{}: cannot save PNG: {}", Describe(path), reason)};
  }
  return {};
}

} // namespace tq
