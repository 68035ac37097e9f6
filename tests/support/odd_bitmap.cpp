// Rewrites a BMP file the way some writers make them, or as a broken or
// hostile file would be, for the tests of the host's bitmap reading:
//   odd-bitmap top-down SOURCE OUT   rows stored top row first (negative height)
//   odd-bitmap short SOURCE OUT      the last row of pixel data cut off
//   odd-bitmap huge SOURCE OUT       a 54-byte header claiming 26000 x 26000 pixels
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

std::uint32_t get32(const Bytes& bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes.at(at) | bytes.at(at + 1) << 8 | bytes.at(at + 2) << 16 |
                                    bytes.at(at + 3) << 24);
}
void put32(Bytes& bytes, std::size_t at, std::uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i) bytes.at(at + i) = static_cast<unsigned char>(value >> (8 * i));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: odd-bitmap top-down|short|huge SOURCE.bmp OUT.bmp\n");
    return 2;
  }
  const std::string kind = argv[1];
  std::ifstream in(argv[2], std::ios::binary);
  Bytes bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M' || get32(bytes, 14) < 40) {
    std::fprintf(stderr, "%s: not a BMP file with a 40-byte header or longer\n", argv[2]);
    return 2;
  }
  const std::uint32_t offset = get32(bytes, 10);
  const auto width = static_cast<std::int32_t>(get32(bytes, 18));
  const auto height = static_cast<std::int32_t>(get32(bytes, 22));
  const std::uint32_t bits = bytes[28] | bytes[29] << 8;
  const std::size_t row = (static_cast<std::size_t>(width) * bits + 31) / 32 * 4;
  if (height <= 0 || offset + row * static_cast<std::size_t>(height) > bytes.size()) {
    std::fprintf(stderr, "%s: not a whole bottom-up BMP file\n", argv[2]);
    return 2;
  }
  if (kind == "top-down") {
    Bytes out(bytes.begin(), bytes.begin() + offset);
    for (std::int32_t y = height - 1; y >= 0; --y) {
      const auto first =
          bytes.begin() + static_cast<std::ptrdiff_t>(offset + row * static_cast<std::size_t>(y));
      out.insert(out.end(), first, first + static_cast<std::ptrdiff_t>(row));
    }
    put32(out, 22, static_cast<std::uint32_t>(-height));
    bytes = out;
  } else if (kind == "short") {
    bytes.resize(offset + row * static_cast<std::size_t>(height - 1));
  } else if (kind == "huge") {
    bytes.resize(54);
    put32(bytes, 2, 54);
    put32(bytes, 10, 54);
    put32(bytes, 14, 40);
    put32(bytes, 18, 26000);
    put32(bytes, 22, 26000);
    bytes[28] = 24;
    bytes[29] = 0;
    put32(bytes, 30, 0);
    put32(bytes, 46, 0);
  } else {
    std::fprintf(stderr, "odd-bitmap: unknown kind '%s'\n", kind.c_str());
    return 2;
  }
  std::ofstream out(argv[3], std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "%s: cannot be written\n", argv[3]);
    return 2;
  }
  return 0;
}
