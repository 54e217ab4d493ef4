// Opening image files by their content and saving by extension.
//
// Modes of opened files (the readers give the details):
//   PNG   grey of any depth -> "L", grey + alpha -> "RGBA",
//         palette -> "RGB" ("RGBA" with a transparent entry),
//         RGB -> "RGB", RGB + alpha -> "RGBA"
//   JPEG  grey -> "L", YCbCr/RGB -> "RGB", CMYK/YCCK -> "RGB"
//   TIFF  grey of 1 to 16 bits -> "L", grey + alpha -> "RGBA",
//         RGB -> "RGB", RGB + alpha -> "RGBA", palette -> "RGB",
//         CMYK, YCbCr and others libtiff can read -> "RGB" ("RGBA" with alpha)
// Samples of 16 bits keep their high byte.
#include "image/codecs.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <string>

#include "files/utf8_path.h"
#include "image/codec_support.h"
#include "image/image_readers.h"

namespace lenvra {

namespace {

enum class Format { Unknown, Png, Jpeg, Tiff };

Format sniff(const std::filesystem::path& path) {
    codec::FilePtr file = codec::open_for_reading(path);
    std::array<unsigned char, 8> head{};
    const std::size_t n = std::fread(head.data(), 1, head.size(), file.get());
    const auto starts = [&](std::initializer_list<unsigned char> magic) {
        return n >= magic.size() && std::equal(magic.begin(), magic.end(), head.begin());
    };
    if (starts({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'})) return Format::Png;
    if (starts({0xFF, 0xD8, 0xFF})) return Format::Jpeg;
    // Classic TIFF (42) and BigTIFF (43), either byte order.
    if (starts({'I', 'I', 42, 0}) || starts({'M', 'M', 0, 42}) || starts({'I', 'I', 43, 0}) ||
        starts({'M', 'M', 0, 43}))
        return Format::Tiff;
    return Format::Unknown;
}

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Only a regular file is opened (open_for_reading): a folder, a named pipe
// or a link that leads nowhere is refused naming what it is.
Format sniff_file(const std::filesystem::path& path) {
    const Format format = sniff(path);
    if (format == Format::Unknown) codec::fail_open(path, "not a PNG, JPEG or TIFF file");
    return format;
}

}  // namespace

ImageInfo read_image_info(const std::filesystem::path& path) {
    switch (sniff_file(path)) {
        case Format::Png: return codec::png_info(path);
        case Format::Jpeg: return codec::jpeg_info(path);
        default: return codec::tiff_info(path);
    }
}

Image open_image(const std::filesystem::path& path, const ReadLimits& limits) {
    switch (sniff_file(path)) {
        case Format::Png: return codec::read_png(path, limits);
        case Format::Jpeg: return codec::read_jpeg(path, limits);
        default: return codec::read_tiff(path, limits);
    }
}

bool can_save_as(const std::filesystem::path& path) {
    const std::string ext = lower(path_text(path.extension()));
    return ext == ".tif" || ext == ".tiff";
}

void save_image(const Image& image, const std::filesystem::path& path, double xres, double yres,
                TiffCompression compression, const TiffMetadata& metadata) {
    if (can_save_as(path)) {
        write_tiff(image, path, xres, yres, compression, metadata);
        return;
    }
    const std::string given = path.extension().empty()
                                  ? std::string("a name without an extension")
                                  : codec::quoted(path.extension());
    codec::fail_write(path, "only TIFF files (\".tif\", \".tiff\") can be written, not " + given);
}

}  // namespace lenvra
