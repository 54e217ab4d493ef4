/*
 * Makes the fixtures that image tests read back: a scratch folder, PNG and JPEG files encoded by
 * libpng and libjpeg from exact samples, and plain bytes for damaged files. Both write_jpeg
 * overloads end in one encoder, each leaving the other's options empty. icc_profile builds the
 * bytes that either encoder embeds when its options carry a profile. The encoders read rows
 * straight from the caller's sample vector, which must hold every row that the size and pixel
 * layout imply.
 */
#include "image_test_files.h"

#include <csetjmp>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <algorithm>

#include <jpeglib.h>
#include <png.h>
#include <unistd.h>

namespace lenvra::test {

// create_directory returns false for a folder that already exists, so the loop draws another
// number; the process id keeps test programs running side by side apart.
TempDir::TempDir() {
    static std::random_device seed;
    const auto base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        path_ = base / ("lenvra-image-test-" + std::to_string(::getpid()) + "-" + std::to_string(seed()));
        if (std::filesystem::create_directory(path_)) return;
    }
    throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
    // Taking an error code keeps remove_all from throwing on a file system error, which in a
    // destructor would end the program.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> TempDir::entries() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(path_))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

void write_png(const std::filesystem::path& path, const PngFile& png) {
    std::FILE* f = std::fopen(path.string().c_str(), "wb");
    if (f == nullptr) throw std::runtime_error("test: cannot create " + path.string());
    png_structp p = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(p);
    // With no handlers given above, libpng reports an error by jumping back here, so the structs
    // and the file are released before the exception is thrown.
    if (setjmp(png_jmpbuf(p))) {
        png_destroy_write_struct(&p, &info);
        std::fclose(f);
        throw std::runtime_error("test: libpng failed writing " + path.string());
    }
    png_init_io(p, f);
    png_set_IHDR(p, info, png.width, png.height, png.bit_depth, png.colour_type,
                 png.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!png.palette.empty()) {
        std::vector<png_color> colours(png.palette.size() / 3);
        for (std::size_t i = 0; i < colours.size(); ++i)
            colours[i] = {png.palette[3 * i], png.palette[3 * i + 1], png.palette[3 * i + 2]};
        png_set_PLTE(p, info, colours.data(), static_cast<int>(colours.size()));
    }
    if (!png.transparency.empty() && png.colour_type == PNG_COLOR_TYPE_PALETTE) {
        png_set_tRNS(p, info, png.transparency.data(), static_cast<int>(png.transparency.size()),
                     nullptr);
    } else if (!png.transparency.empty()) {
        png_color_16 key{};
        // libpng reads gray for a grey image and the other three for RGB, so the first value goes
        // to both: {7} keys grey 7, {1, 2, 3} keys that colour.
        key.gray = png.transparency[0];
        key.red = png.transparency[0];
        key.green = png.transparency.size() > 1 ? png.transparency[1] : 0;
        key.blue = png.transparency.size() > 2 ? png.transparency[2] : 0;
        png_set_tRNS(p, info, nullptr, 0, &key);
    }
    png_set_chunk_malloc_max(p, 0);  // profiles beyond the readers' limit too
    if (!png.icc_profile.empty())
        png_set_iCCP(p, info, "test profile", PNG_COMPRESSION_TYPE_BASE, png.icc_profile.data(),
                     static_cast<png_uint_32>(png.icc_profile.size()));
    png_write_info(p, info);
    // Asked for after the header is set, since it depends on the bit depth: three 1-bit pixels
    // take one byte.
    const std::size_t row_bytes = png_get_rowbytes(p, info);
    std::vector<png_bytep> rows(static_cast<std::size_t>(png.height));
    // png_write_image gets all the rows at once because Adam7 passes over the picture several
    // times.
    for (int y = 0; y < png.height; ++y)
        rows[y] = const_cast<png_bytep>(png.rows.data() + y * row_bytes);
    png_write_image(p, rows.data());
    png_write_end(p, info);
    png_destroy_write_struct(&p, &info);
    std::fclose(f);
}

namespace {

void write_jpeg_file(const std::filesystem::path& path, int width, int height, int components, int colour_space,
                     const std::vector<std::uint8_t>& samples, const std::vector<JpegScan>& scans,
                     const JpegExtras& extras) {
    std::FILE* f = std::fopen(path.string().c_str(), "wb");
    if (f == nullptr) throw std::runtime_error("test: cannot create " + path.string());
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, f);
    c.image_width = static_cast<JDIMENSION>(width);
    c.image_height = static_cast<JDIMENSION>(height);
    c.input_components = components;
    c.in_color_space = static_cast<J_COLOR_SPACE>(colour_space);
    // Picks its defaults from in_color_space, and resets the scan script and the Adobe flag, so
    // those are set after it.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 100, TRUE);
    std::vector<jpeg_scan_info> script;
    for (const JpegScan& s : scans) {
        jpeg_scan_info info{};
        info.comps_in_scan = 1;
        info.component_index[0] = 0;
        info.Ss = s.ss, info.Se = s.se, info.Ah = s.ah, info.Al = s.al;
        script.push_back(info);
    }
    if (!script.empty()) {
        // libjpeg keeps only this pointer, so script must live, unchanged, until
        // jpeg_finish_compress; with no scans the defaults give a baseline file.
        c.scan_info = script.data();
        c.num_scans = static_cast<int>(script.size());
    }
    if (!extras.adobe_marker) c.write_Adobe_marker = FALSE;
    jpeg_start_compress(&c, TRUE);
    // The profile's markers belong between jpeg_start_compress and the first scanline.
    if (!extras.icc_profile.empty())
        jpeg_write_icc_profile(&c, extras.icc_profile.data(), static_cast<unsigned>(extras.icc_profile.size()));
    // jpeg_write_scanlines advances next_scanline; in a CMYK image 8 pixels wide, row 2 starts at
    // sample 2 * 8 * 4 = 64.
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(samples.data() +
                                            static_cast<std::size_t>(c.next_scanline) * width * components);
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::fclose(f);
}

}  // namespace

void write_jpeg(const std::filesystem::path& path, int width, int height, int components, int colour_space,
                const std::vector<std::uint8_t>& samples, const std::vector<JpegScan>& scans) {
    write_jpeg_file(path, width, height, components, colour_space, samples, scans, {});
}

void write_jpeg(const std::filesystem::path& path, int width, int height, int components, int colour_space,
                const std::vector<std::uint8_t>& samples, const JpegExtras& extras) {
    write_jpeg_file(path, width, height, components, colour_space, samples, {}, extras);
}

std::vector<std::uint8_t> icc_profile(const char* colour_space, std::size_t size, unsigned seed) {
    std::vector<std::uint8_t> p(size, 0);
    // ICC numbers are big-endian: 0x0000F6D6 is stored as 00 00 F6 D6.
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) p[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
    };
    auto put4 = [&](std::size_t at, const char* text) { std::copy(text, text + 4, p.begin() + at); };
    put32(0, static_cast<std::uint32_t>(size));
    put32(8, 0x02100000);  // version 2.1
    put4(12, "mntr");
    put4(16, colour_space);
    put4(20, "XYZ ");
    put4(36, "acsp");
    put32(68, 0x0000F6D6);  // the D50 illuminant
    put32(72, 0x00010000);
    put32(76, 0x0000D32D);
    // Tag count 0 at 128; then the seed's bytes.
    std::uint32_t s = seed * 2654435761u + 1;
    // Takes the top byte, as the low bits of a generator modulo 2^32 repeat after few steps.
    for (std::size_t i = 132; i < size; ++i) p[i] = static_cast<std::uint8_t>((s = s * 1664525u + 1013904223u) >> 24);
    return p;
}

std::vector<std::uint8_t> read_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector.
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void write_bytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    // Opening truncates, so an empty vector leaves an empty file.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace lenvra::test
