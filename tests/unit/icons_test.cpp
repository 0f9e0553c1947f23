// The icon files under resources/icons and the window icon compiled into the program.
//
// tools/make_icons.py draws every icon file; the program embeds resources/icons/32x32.rgba as
// the icon of its windows. These tests read the committed files the way Windows, the bundle
// and the window system will: the ICO directory and its PNG images, the icns container, the
// loose PNGs, and the embedded pixels, which must be exactly the 32 × 32 image of the ICO.

#include <png.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "context/app_context.h"
#include "context/icons.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

const std::string kResources = KOVALIN_SOURCE_DIR "/resources/";

constexpr std::array<std::uint8_t, 8> kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

Bytes read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return {};
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::uint32_t le16(std::span<const std::uint8_t> b, std::size_t at) {
  return b[at] | (b[at + 1] << 8);
}
std::uint32_t le32(std::span<const std::uint8_t> b, std::size_t at) {
  return le16(b, at) | (le16(b, at + 2) << 16);
}
std::uint32_t be32(std::span<const std::uint8_t> b, std::size_t at) {
  return (std::uint32_t{b[at]} << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3];
}

// A PNG's pixels as straight-alpha RGBA bytes, rows top to bottom.
struct Image {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  Bytes rgba;
};

// Decodes a PNG held in memory, after checking from its header that it stores 8-bit RGBA
// without interlacing, so that the decoded bytes are the stored samples unchanged. Failures
// are reported as test failures and yield nothing.
std::optional<Image> decode_png(std::span<const std::uint8_t> data) {
  // Signature, then the IHDR chunk: length 13, "IHDR", width, height, bit depth, colour type,
  // compression, filter, interlace.
  if (data.size() < 33 || !std::equal(kPngSignature.begin(), kPngSignature.end(), data.begin())) {
    ADD_FAILURE() << "not a PNG";
    return std::nullopt;
  }
  if (be32(data, 8) != 13 || std::memcmp(data.data() + 12, "IHDR", 4) != 0) {
    ADD_FAILURE() << "PNG does not start with its IHDR chunk";
    return std::nullopt;
  }
  EXPECT_EQ(data[24], 8) << "bit depth";
  EXPECT_EQ(data[25], 6) << "colour type (6 is RGBA)";
  EXPECT_EQ(data[28], 0) << "interlace method";
  if (data[24] != 8 || data[25] != 6)
    return std::nullopt;

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&image, data.data(), data.size()) == 0) {
    ADD_FAILURE() << "libpng: " << image.message;
    return std::nullopt;
  }
  image.format = PNG_FORMAT_RGBA;
  Image out{image.width, image.height, Bytes(PNG_IMAGE_SIZE(image))};
  if (png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr) == 0) {
    ADD_FAILURE() << "libpng: " << image.message;
    png_image_free(&image);
    return std::nullopt;
  }
  EXPECT_EQ(image.warning_or_error, 0) << "libpng: " << image.message;
  return out;
}

// Compares two RGBA images and names the first pixel that differs, instead of one message per
// byte.
testing::AssertionResult same_pixels(std::span<const std::uint8_t> actual,
                                     std::span<const std::uint8_t> expected, std::uint32_t width) {
  if (actual.size() != expected.size()) {
    return testing::AssertionFailure()
           << "sizes differ: " << actual.size() << " bytes, expected " << expected.size();
  }
  const auto [a, e] = std::mismatch(actual.begin(), actual.end(), expected.begin());
  if (a == actual.end())
    return testing::AssertionSuccess();
  const std::size_t pixel = static_cast<std::size_t>(a - actual.begin()) / 4;
  const std::size_t first = pixel * 4;
  auto rgba = [first](std::span<const std::uint8_t> p) {
    return std::to_string(p[first]) + "," + std::to_string(p[first + 1]) + "," +
           std::to_string(p[first + 2]) + "," + std::to_string(p[first + 3]);
  };
  return testing::AssertionFailure()
         << "first difference at pixel (" << pixel % width << ", " << pixel / width
         << "): " << rgba(actual) << ", expected " << rgba(expected);
}

// The artwork leaves the corners of the square transparent and fills its middle.
void expect_icon_shape(const Image& image) {
  const std::uint32_t w = image.width;
  const std::uint32_t h = image.height;
  auto alpha = [&](std::uint32_t x, std::uint32_t y) { return image.rgba[(y * w + x) * 4 + 3]; };
  EXPECT_EQ(alpha(0, 0), 0) << w << "x" << h << " top-left corner";
  EXPECT_EQ(alpha(w - 1, 0), 0) << w << "x" << h << " top-right corner";
  EXPECT_EQ(alpha(0, h - 1), 0) << w << "x" << h << " bottom-left corner";
  EXPECT_EQ(alpha(w - 1, h - 1), 0) << w << "x" << h << " bottom-right corner";
  EXPECT_EQ(alpha(w / 2, h / 2), 255) << w << "x" << h << " centre";
}

struct IcoEntry {
  std::uint32_t width;  // the directory's byte, 0 meaning 256
  std::uint32_t height;
  std::uint32_t colour_count;
  std::uint32_t reserved;
  std::uint32_t planes;
  std::uint32_t bit_count;
  std::span<const std::uint8_t> data;
};

// Reads an ICO's header and directory; every entry's data must lie inside the file.
std::optional<std::vector<IcoEntry>> parse_ico(std::span<const std::uint8_t> file) {
  if (file.size() < 6) {
    ADD_FAILURE() << "ICO shorter than its header";
    return std::nullopt;
  }
  EXPECT_EQ(le16(file, 0), 0u) << "reserved";
  EXPECT_EQ(le16(file, 2), 1u) << "resource type (1 is icon)";
  const std::size_t count = le16(file, 4);
  if (file.size() < 6 + 16 * count) {
    ADD_FAILURE() << "ICO directory runs past the end of the file";
    return std::nullopt;
  }
  std::vector<IcoEntry> entries;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = 6 + 16 * i;
    const std::size_t size = le32(file, at + 8);
    const std::size_t offset = le32(file, at + 12);
    if (offset < 6 + 16 * count || offset > file.size() || size > file.size() - offset) {
      ADD_FAILURE() << "ICO entry " << i << " points outside the file or into the directory";
      return std::nullopt;
    }
    entries.push_back(IcoEntry{file[at], file[at + 1], file[at + 2], file[at + 3],
                               le16(file, at + 4), le16(file, at + 6), file.subspan(offset, size)});
  }
  return entries;
}

class IconFile : public testing::Test {
 protected:
  void SetUp() override {
    ico_file_ = read_file(kResources + "icons/icon.ico");
    ASSERT_FALSE(ico_file_.empty()) << "cannot read icons/icon.ico";
    auto entries = parse_ico(ico_file_);
    ASSERT_TRUE(entries.has_value());
    ico_ = std::move(*entries);
  }

  Bytes ico_file_;
  std::vector<IcoEntry> ico_;
};

// Windows numbers the icons of the group in this order, and the first, 32 × 32, is the image the
// program also uses for its windows.
TEST_F(IconFile, IcoHoldsSixPngImagesInItsOrder) {
  constexpr std::array<std::uint32_t, 6> kSizes = {32, 16, 24, 48, 64, 256};
  ASSERT_EQ(ico_.size(), kSizes.size());
  for (std::size_t i = 0; i < kSizes.size(); ++i) {
    SCOPED_TRACE("entry " + std::to_string(i) + ", " + std::to_string(kSizes[i]) + " pixels");
    const IcoEntry& entry = ico_[i];
    const std::uint32_t directory_size = kSizes[i] == 256 ? 0 : kSizes[i];
    EXPECT_EQ(entry.width, directory_size);
    EXPECT_EQ(entry.height, directory_size);
    EXPECT_EQ(entry.colour_count, 0u);
    EXPECT_EQ(entry.reserved, 0u);
    EXPECT_EQ(entry.planes, 1u);
    EXPECT_EQ(entry.bit_count, 32u);
    ASSERT_GE(entry.data.size(), kPngSignature.size());
    EXPECT_TRUE(std::equal(kPngSignature.begin(), kPngSignature.end(), entry.data.begin()))
        << "image is not stored as PNG";
    const auto image = decode_png(entry.data);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->width, kSizes[i]);
    EXPECT_EQ(image->height, kSizes[i]);
    EXPECT_EQ(image->rgba.size(), std::size_t{kSizes[i]} * kSizes[i] * 4);
    expect_icon_shape(*image);
  }
}

TEST_F(IconFile, IcoImagesDoNotOverlap) {
  std::vector<std::pair<const std::uint8_t*, const std::uint8_t*>> ranges;
  for (const IcoEntry& entry : ico_) {
    ranges.emplace_back(entry.data.data(), entry.data.data() + entry.data.size());
  }
  std::sort(ranges.begin(), ranges.end());
  for (std::size_t i = 1; i < ranges.size(); ++i) {
    EXPECT_LE(ranges[i - 1].second, ranges[i].first) << "images " << i - 1 << " and " << i;
  }
}

TEST_F(IconFile, DefaultWindowIconIsTheIcosFirstImage) {
  ASSERT_FALSE(ico_.empty());
  const auto ico_image = decode_png(ico_[0].data);
  ASSERT_TRUE(ico_image.has_value());
  ASSERT_EQ(ico_image->width, 32u);
  ASSERT_EQ(ico_image->height, 32u);

  const kovalin::context::Icon icon = kovalin::context::default_window_icon();
  EXPECT_EQ(icon.width, 32u);
  EXPECT_EQ(icon.height, 32u);
  ASSERT_EQ(icon.rgba.size(), 4096u);
  EXPECT_TRUE(same_pixels(icon.rgba, ico_image->rgba, 32));

  const auto png_image = decode_png(read_file(kResources + "icons/32x32.png"));
  ASSERT_TRUE(png_image.has_value());
  EXPECT_TRUE(same_pixels(png_image->rgba, ico_image->rgba, 32));
}

// The loose PNGs of the bundle, each at its stated size.
TEST(BundleIcons, PngFilesHaveTheirSizes) {
  struct Case {
    std::string_view path;
    std::uint32_t size;
  };
  constexpr std::array<Case, 3> kCases = {{
      {"icons/32x32.png", 32},
      {"icons/128x128.png", 128},
      {"icons/128x128@2x.png", 256},
  }};
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.path));
    const Bytes file = read_file(kResources + std::string(c.path));
    ASSERT_FALSE(file.empty()) << "missing or empty";
    const auto image = decode_png(file);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->width, c.size);
    EXPECT_EQ(image->height, c.size);
    expect_icon_shape(*image);
  }
}

// The pixel size of each icns entry type that holds a PNG.
std::optional<std::uint32_t> icns_type_size(std::string_view type) {
  constexpr std::array<std::pair<std::string_view, std::uint32_t>, 11> kTypes = {{
      {"icp4", 16},
      {"icp5", 32},
      {"icp6", 64},
      {"ic07", 128},
      {"ic08", 256},
      {"ic09", 512},
      {"ic10", 1024},
      {"ic11", 32},
      {"ic12", 64},
      {"ic13", 256},
      {"ic14", 512},
  }};
  for (const auto& [name, size] : kTypes) {
    if (name == type)
      return size;
  }
  return std::nullopt;
}

TEST(BundleIcons, IcnsHoldsPngEntriesOfTheirTypesSizes) {
  const Bytes file = read_file(kResources + "icons/icon.icns");
  ASSERT_GE(file.size(), 8u) << "missing or shorter than its header";
  ASSERT_EQ(std::string_view(reinterpret_cast<const char*>(file.data()), 4), "icns");
  ASSERT_EQ(be32(file, 4), file.size()) << "length in the header";

  std::size_t at = 8;
  std::size_t entries = 0;
  while (at < file.size()) {
    ASSERT_LE(at + 8, file.size()) << "entry header runs past the end";
    const std::string type(reinterpret_cast<const char*>(file.data() + at), 4);
    const std::size_t length = be32(file, at + 4);
    SCOPED_TRACE("entry " + type);
    ASSERT_GE(length, 8u);
    ASSERT_LE(length, file.size() - at) << "entry runs past the end";
    const auto size = icns_type_size(type);
    ASSERT_TRUE(size.has_value()) << "not a PNG entry type";
    const auto image = decode_png(std::span(file).subspan(at + 8, length - 8));
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->width, *size);
    EXPECT_EQ(image->height, *size);
    at += length;
    ++entries;
  }
  EXPECT_EQ(at, file.size());
  EXPECT_GT(entries, 0u);
}

// Every icon the configuration names for the bundle is one of the files checked above and is
// present in the resources folder.
TEST(BundleIcons, ConfigurationNamesTheCommittedFiles) {
  const auto context = kovalin::context::build_app_context("com.kovalin.desktop");
  ASSERT_TRUE(context.ok()) << context.error().message;
  const std::vector<std::string> expected = {"icons/32x32.png", "icons/128x128.png",
                                             "icons/128x128@2x.png", "icons/icon.icns",
                                             "icons/icon.ico"};
  EXPECT_EQ(context.value().config.bundle_icons, expected);
  for (const std::string& path : context.value().config.bundle_icons) {
    EXPECT_FALSE(read_file(kResources + path).empty()) << path << " is missing or empty";
  }
}

}  // namespace
