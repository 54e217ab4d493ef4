// TrueType text: fonts by file name, text boxes and anti-aliased drawing.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "image/image.h"

namespace lenvra {

class Font {
public:
    // Loads a TrueType font by file name at a size in pixels. The name is tried
    // as given, then in the platform's font folders, and on Linux through
    // fontconfig (which maps "Arial" to a metric-compatible face). Throws
    // std::runtime_error naming the font when none is found.
    static Font load(std::string_view name, int pixel_size);

    // The file that was found for the name.
    const std::filesystem::path& file() const;
    int pixel_size() const;

    // (left, top, right, bottom) of the inked glyphs of a UTF-8 string drawn
    // at (0, 0), anchored at the left edge and the font's ascender line, with
    // the font's kerning. A string without ink (empty, or only blanks) gives
    // (0, 0, 0, 0). Every pixel that draw(image, 0, 0, text) changes lies inside
    // the box, and each edge of the box touches an inked pixel.
    Box text_box(std::string_view utf8) const;

    // Draws the string with its anchor at (x, y) in `fill`, anti-aliased
    // (coverage blends fill over the pixels below); cut at the image's edges.
    void draw(Image& image, std::int64_t x, std::int64_t y, std::string_view utf8, Color fill) const;

    Font(Font&&) noexcept;
    Font& operator=(Font&&) noexcept;
    ~Font();

private:
    struct Impl;
    explicit Font(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace lenvra
