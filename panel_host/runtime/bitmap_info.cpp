/*
 * Checks and decodes BMP bitmaps, whether whole files or a module's resources found by id.
 * check_bmp reads the file and info headers and refuses anything outside the header sizes, bit
 * depths, compressions, dimensions and byte counts it accepts, returning a sentence that names the
 * fault. decode_bmp runs that check before handing the bytes to stb_image, which is built here to
 * read only BMP and only from memory. Module resources come without the 14-byte file header, so
 * bmp_file_from_resource rebuilds it, working out where the pixel data starts. The id-based
 * functions chain find_bitmap, that rebuild, and then the check or the decode.
 */
#include "bitmap_info.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "common/host_error.h"

#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

namespace panel_host {
namespace {

// Size of the file header ("BM", file size, reserved word, pixel offset) that comes before the
// info header.
constexpr std::size_t kFileHeader = 14;

// Little-endian reads with unchecked span indexing, so callers first make sure the bytes at `at`
// exist.
std::uint32_t get16(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at] | bytes[at + 1] << 8);
}
std::uint32_t get32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return get16(bytes, at) | get16(bytes, at + 2) << 16;
}
// Writes the low 32 bits of `value` little-endian and drops any higher bits, so callers keep the
// value within 32 bits.
void put32(std::uint8_t* out, std::uint64_t value) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

BmpCheck refused(std::string problem) {
  return {std::nullopt, std::move(problem)};
}

}  // namespace

BmpCheck check_bmp(std::span<const std::uint8_t> file) {
  // Thirty bytes are enough to read the info header's size; the check below makes sure the whole
  // info header is present before any other field of it is read.
  if (file.size() < kFileHeader + 16 || file[0] != 'B' || file[1] != 'M') return refused("is not a BMP file");
  const std::uint32_t info_size = get32(file, 14);
  // 12 is the core header with 16-bit fields; the 40, 56, 108 and 124-byte headers keep width,
  // height, bits and compression at the same offsets.
  if (info_size != 12 && info_size != 40 && info_size != 56 && info_size != 108 && info_size != 124)
    return refused("has a BMP header of " + std::to_string(info_size) +
                   " bytes, which the host does not read");
  if (file.size() < kFileHeader + info_size) return refused("ends inside its BMP header");
  // A core header holds width and height as unsigned 16-bit values at 18 and 20; the larger
  // headers hold signed 32-bit values at 18 and 22.
  const bool core = info_size == 12;
  // Heights are signed: a negative one stores the rows top row first.
  const std::int64_t width =
      core ? std::int64_t{get16(file, 18)} : std::int64_t{static_cast<std::int32_t>(get32(file, 18))};
  const std::int64_t height =
      core ? std::int64_t{get16(file, 20)} : std::int64_t{static_cast<std::int32_t>(get32(file, 22))};
  const std::uint32_t bits = get16(file, core ? 24 : 28);
  const std::uint32_t compression = core ? 0 : get32(file, 30);
  // The 64-bit type lets the absolute value of the most negative 32-bit height be taken without
  // overflow.
  const std::int64_t rows = std::abs(height);
  const std::string size_text = std::to_string(width) + " x " + std::to_string(rows) + " pixels";
  if (width < 1 || rows < 1) return refused("is " + size_text + " by its header");
  if (width > kLargestBitmapSide || rows > kLargestBitmapSide)
    return refused("is " + size_text + "; the host reads at most " + std::to_string(kLargestBitmapSide) +
                   " on a side");
  // Two sides of 16384 each still allow 268435456 pixels, four times the limit, so the product is
  // checked too; 64-bit arithmetic keeps it from overflowing.
  if (width * rows > kLargestBitmapPixels)
    return refused("is " + size_text + "; the host reads at most " + std::to_string(kLargestBitmapPixels) +
                   " pixels");
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
    return refused("has " + std::to_string(bits) + " bits per pixel, which the host does not read");
  // Bit-field pixels (compression 3) are accepted only at 16 or 32 bits, where they are laid out
  // like uncompressed ones.
  if (compression != 0 && !(compression == 3 && (bits == 16 || bits == 32)))
    return refused("is compressed (compression " + std::to_string(compression) +
                   "); the host reads uncompressed bitmaps");
  // A 40-byte header using bit fields is followed by three 4-byte colour masks; the larger headers
  // keep their masks inside the header.
  const std::uint64_t masks = info_size == 40 && compression == 3 ? 12 : 0;
  const std::uint64_t offset = get32(file, 10);
  if (offset < kFileHeader + info_size + masks)
    return refused("has its pixel data at byte " + std::to_string(offset) + ", inside its header");
  // Every row is padded to four bytes; the last one needs no padding.
  const auto row_bytes = static_cast<std::uint64_t>((width * bits + 31) / 32 * 4);
  const auto last_row_bytes = static_cast<std::uint64_t>((width * bits + 7) / 8);
  const std::uint64_t needed = row_bytes * static_cast<std::uint64_t>(rows - 1) + last_row_bytes;
  // An offset at or past the end of the file counts as no pixel data rather than wrapping around.
  const std::uint64_t present = file.size() > offset ? file.size() - offset : 0;
  if (present < needed)
    return refused("has " + std::to_string(present) + " bytes of pixel data; its header (" + size_text +
                   ", " + std::to_string(bits) + " bits) needs " + std::to_string(needed));
  return {BitmapSize{static_cast<int>(width), static_cast<int>(rows)}, {}};
}

DecodedBitmap decode_bmp(std::span<const std::uint8_t> file) {
  // The header check comes first, so stb_image never sees a bitmap beyond the limits or one
  // shorter than its header says.
  const BmpCheck check = check_bmp(file);
  if (!check.size) throw HostError(check.problem);
  if (file.size() > static_cast<std::size_t>(INT32_MAX)) throw HostError("is too large a file");
  int width = 0;
  int height = 0;
  int channels = 0;
  stbi_uc* pixels =
      stbi_load_from_memory(file.data(), static_cast<int>(file.size()), &width, &height, &channels, 3);
  if (pixels == nullptr) throw HostError(std::string("cannot be decoded: ") + stbi_failure_reason());
  DecodedBitmap bitmap{width, height, {}};
  // If the decoder reports a size other than the checked one, nothing is copied and the empty
  // buffer raises the error below; a returned buffer therefore always holds width × height × 3
  // bytes.
  if (width == check.size->width && height == check.size->height)
    bitmap.rgb.assign(pixels,
                      pixels + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
  stbi_image_free(pixels);
  if (bitmap.rgb.empty()) throw HostError("cannot be decoded: the decoder reads another size");
  return bitmap;
}

std::vector<std::uint8_t> bmp_file_from_resource(const gauge_platform::BitmapBytes& bytes) {
  if (bytes.data == nullptr || bytes.size == 0) return {};
  // A resource that already has its file header is copied as it stands.
  if (bytes.has_file_header) return {bytes.data, bytes.data + bytes.size};
  // This keeps the rebuilt file within INT32_MAX bytes, so its size fits the 32-bit header field
  // and decode_bmp's length limit.
  if (bytes.size > INT32_MAX - kFileHeader) return {};
  std::vector<std::uint8_t> file(kFileHeader + bytes.size);
  std::memcpy(file.data() + kFileHeader, bytes.data, bytes.size);
  const std::span<const std::uint8_t> info(bytes.data, bytes.size);
  // The pixels follow the header, its colour masks and its palette.
  std::uint64_t offset = kFileHeader;
  // A core header's palette has 3-byte entries, 2^bits of them at 8 bits or fewer: for 8 bits the
  // pixels start at 14 + 12 + 768 = 794.
  if (bytes.size >= 12 && get32(info, 0) == 12) {
    const std::uint32_t bits = get16(info, 10);
    offset += 12 + (bits <= 8 ? std::uint64_t{3} << bits : 0);
  } else if (bytes.size >= 40) {
    const std::uint32_t info_size = get32(info, 0);
    const std::uint32_t bits = get16(info, 14);
    std::uint64_t colours = get32(info, 32);
    if (colours == 0 && bits <= 8) colours = std::uint64_t{1} << bits;
    const bool masks = info_size == 40 && get32(info, 16) == 3;
    offset += info_size + (masks ? 12 : 0) + colours * 4;
  }
  file[0] = 'B';
  file[1] = 'M';
  put32(&file[2], file.size());
  put32(&file[6], 0);
  // A large colour count could push the offset past 32 bits, so it is clamped to fit the field.
  put32(&file[10], std::min<std::uint64_t>(offset, UINT32_MAX));
  return file;
}

std::vector<std::uint8_t> bitmap_file_bytes(gauge_platform::LibraryHandle module, std::int32_t id) {
  return bmp_file_from_resource(gauge_platform::find_bitmap(module, id));
}

BmpCheck check_bitmap(gauge_platform::LibraryHandle module, std::int32_t id) {
  const std::vector<std::uint8_t> file = bitmap_file_bytes(module, id);
  // An empty file means the module has no bitmap with this id.
  if (file.empty()) return refused("is missing");
  return check_bmp(file);
}

std::optional<BitmapSize> bitmap_size(gauge_platform::LibraryHandle module, std::int32_t id) {
  return check_bitmap(module, id).size;
}

std::optional<DecodedBitmap> decode_bitmap(gauge_platform::LibraryHandle module, std::int32_t id) {
  const std::vector<std::uint8_t> file = bitmap_file_bytes(module, id);
  if (file.empty()) return std::nullopt;
  try {
    // The refusal text from decode_bmp gets the bitmap id put in front of it, so callers can name
    // the bitmap.
    return decode_bmp(file);
  } catch (const HostError& error) {
    throw HostError("bitmap " + std::to_string(id) + " " + error.what());
  }
}

}  // namespace panel_host
