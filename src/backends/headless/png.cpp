/*
 * Copies the framebuffer into an indexed image and carries such images to and from PNG files
 * through libpng. Pixels stay colour numbers, one byte each: writing attaches the VGA palette,
 * while reading returns the numbers without looking at the file's palette. libpng reports an error
 * by jumping back to the setjmp in the running function, which frees the libpng structs and
 * returns failure.
 */
#include "backends/headless/png.h"

#include <png.h>

#include <cstdio>
#include <memory>

#include "gfx/framebuffer.h"
#include "platform/hardware.h"

namespace headless {
namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// The largest image read: far more than a screen, far less than a damaged header may claim.
constexpr png_uint_32 kMostSidePx = 4096;

}  // namespace

IndexedImage CaptureScreen() {
    const auto& pixels = gfx::Graphics().pixels;
    return {platform::kScreenWidthPx, platform::kScreenHeightPx, {pixels.begin(), pixels.end()}};
}

// The pixels must hold at least width * height bytes, since rows are handed over by bare pointer.
bool WritePng(const std::string& path, const IndexedImage& image,
              std::optional<std::uint8_t> transparent) {
    File file(std::fopen(path.c_str(), "wb"));
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    // Also reached when either struct could not be created; the destroy call accepts null
    // pointers.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
                 static_cast<png_uint_32>(image.height), 8, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[platform::kColourCount];
    for (int i = 0; i < platform::kColourCount; ++i) {
        palette[i] = {platform::kVgaPalette[i].r, platform::kVgaPalette[i].g,
                      platform::kVgaPalette[i].b};
    }
    png_set_PLTE(png, info, palette, platform::kColourCount);
    png_byte alpha[platform::kColourCount];
    if (transparent) {
        // With transparent = 0, entry 0 gets alpha 0 and every other entry 255.
        for (int i = 0; i < platform::kColourCount; ++i) alpha[i] = i == *transparent ? 0 : 255;
        png_set_tRNS(png, info, alpha, platform::kColourCount, nullptr);
    }
    // Unfiltered rows, as simple readers expect of an indexed image.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y) {
        png_write_row(png, image.pixels.data() + static_cast<std::size_t>(y) * image.width);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Flushing here brings out a late write error, such as a full disk, which the closing deleter
    // would drop.
    return std::fflush(file.get()) == 0 && std::ferror(file.get()) == 0;
}

std::optional<IndexedImage> ReadPng(const std::string& path) {
    File file(std::fopen(path.c_str(), "rb"));
    if (!file) return std::nullopt;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    IndexedImage image;
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return std::nullopt;
    }
    png_init_io(png, file.get());
    // Must come before the header is read: a larger image then fails there, so the resize below
    // asks for at most 4096 * 4096 bytes.
    png_set_user_limits(png, kMostSidePx, kMostSidePx);
    png_read_info(png, info);
    // Rows are read straight into the pixels in one pass, which fits only one byte a pixel without
    // interlacing.
    if (png_get_bit_depth(png, info) != 8 ||
        png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE ||
        png_get_interlace_type(png, info) != PNG_INTERLACE_NONE) {
        png_destroy_read_struct(&png, &info, nullptr);
        return std::nullopt;
    }
    image.width = static_cast<int>(png_get_image_width(png, info));
    image.height = static_cast<int>(png_get_image_height(png, info));
    image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
    for (int y = 0; y < image.height; ++y) {
        png_read_row(png, image.pixels.data() + static_cast<std::size_t>(y) * image.width, nullptr);
    }
    // Reads on to the end of the file's chunks, so a file cut off after its last row still counts
    // as unreadable.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return image;
}

}  // namespace headless
