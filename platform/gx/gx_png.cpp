// libpng's error path is a longjmp: everything the jump skips is plain data
// (no destructors run between setjmp and the calls that may jump).
#include "platform/gx/gx_png.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

bool GxWritePng(const char* path, const u8* rgba, u32 width, u32 height, char* error, u32 errorSize) {
    FILE* f = std::fopen(path, "wb");
    if (!f) {
        std::snprintf(error, errorSize, "%s: cannot be written (%s)", path, std::strerror(errno));
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        std::fclose(f);
        std::snprintf(error, errorSize, "%s: the PNG could not be written", path);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // Fast compression: a screenshot a frame must not dominate the frame.
    png_set_compression_level(png, 1);
    png_write_info(png, info);
    png_set_filler(png, 0, PNG_FILLER_AFTER); // rows carry a fourth byte the file drops
    for (u32 y = 0; y < height; ++y) png_write_row(png, const_cast<png_bytep>(rgba + size_t(y) * width * 4));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    if (std::fclose(f) != 0) {
        std::snprintf(error, errorSize, "%s: cannot be written (%s)", path, std::strerror(errno));
        return false;
    }
    return true;
}

bool GxReadPng(const char* path, std::vector<u8>& rgba, u32& width, u32& height) {
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path)) return false;
    image.format = PNG_FORMAT_RGBA;
    rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    width = image.width;
    height = image.height;
    return true;
}
