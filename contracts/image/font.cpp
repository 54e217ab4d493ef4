// TrueType text with FreeType.
//
// Layout: one line, glyphs placed by their hinted advances plus the font's
// kerning (when it has any). The anchor is the left edge at x = 0 and the
// ascender line at y = 0, so a glyph's bitmap sits at
// (pen + bitmap_left, ascender - bitmap_top) with the ascender rounded to
// whole pixels.
//
// Each glyph's coverage is kept trimmed to its inked pixels, so text_box is
// exactly the union of the pixels draw() touches: a text drawn at (0, 0)
// fits in (0, 0, right, bottom). Text with no ink (empty, blanks only) has
// the box (0, 0, 0, 0). Control characters take no room and draw nothing.
//
// Measuring a large font does not render: the rasteriser's spans of an
// outline give its inked pixels (the same coverage as the rendered bitmap,
// without storing it), so a text box costs little at any size. A label font
// thousands of pixels high is measured in a moment, and a job too large for
// the machine is refused before a single large glyph bitmap exists; such a
// bitmap is made when its glyph is first drawn. Glyphs of ordinary sizes are
// rendered when first measured, which spares rasterising them twice.
#include "image/font.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H
#include FT_OUTLINE_H

#include "files/quoted_text.h"
#include "image/font_lookup.h"
#include "image/utf8_decode.h"

namespace lenvra {

namespace {

// A glyph: its advance, the box of its inked pixels and, once it has been
// rendered, their coverage.
struct Glyph {
    FT_Pos advance = 0;  // 26.6 pixels
    int left = 0, top = 0;  // of the inked part, from the pen position and the baseline
    int width = 0, rows = 0;
    bool rendered = false;
    std::vector<std::uint8_t> coverage;  // rows x width, 0..255, once rendered
    bool inked() const { return width > 0 && rows > 0; }
};

// The inked pixels of an outline, gathered from the rasteriser's spans:
// x to the right and y upward from the glyph origin, scanline y covering
// [y, y + 1).
struct InkedSpans {
    int x0 = std::numeric_limits<int>::max(), x1 = std::numeric_limits<int>::min();
    int y0 = std::numeric_limits<int>::max(), y1 = std::numeric_limits<int>::min();
    bool any() const { return x1 > x0; }
};

void gather_spans(int y, int count, const FT_Span* spans, void* user) {
    auto& ink = *static_cast<InkedSpans*>(user);
    for (int i = 0; i < count; ++i) {
        if (spans[i].coverage == 0 || spans[i].len == 0) continue;
        ink.x0 = std::min(ink.x0, static_cast<int>(spans[i].x));
        ink.x1 = std::max(ink.x1, spans[i].x + static_cast<int>(spans[i].len));
        ink.y0 = std::min(ink.y0, y);
        ink.y1 = std::max(ink.y1, y);
    }
}

// FreeType renders a glyph bitmap only within 16-bit pixel coordinates of
// the origin; past them rendering fails and the glyph has no ink. Outlines
// well inside are measured from their spans; near or past the limit the
// bitmap renderer itself decides, as it does when drawing.
constexpr FT_Pos kSpanLimit = 0x7FFF - 4;

// Up to this size in pixels a glyph's bitmap is a few hundred kilobytes at
// most, and it is rendered when first measured rather than measured and
// rendered again when drawn.
constexpr int kRenderedWhenMeasured = 512;

bool measurable_by_spans(const FT_Outline& outline) {
    if (outline.flags & FT_OUTLINE_OVERLAP) return false;  // rendered with oversampling
    FT_BBox cbox;
    FT_Outline_Get_CBox(&outline, &cbox);
    return cbox.xMin >> 6 > -kSpanLimit && (cbox.xMax + 63) >> 6 < kSpanLimit &&
           cbox.yMin >> 6 > -kSpanLimit && (cbox.yMax + 63) >> 6 < kSpanLimit;
}

// A glyph at its place: the top-left pixel of its inked part, from the anchor.
struct Placed {
    const Glyph* glyph;
    std::int64_t x, y;
};

std::string ft_error(FT_Error e) { return "FreeType error " + std::to_string(e); }

// Coverage of a rendered bitmap as 0..255 bytes, top row first.
std::vector<std::uint8_t> coverage_of(FT_Library library, const FT_Bitmap& bitmap) {
    const int w = static_cast<int>(bitmap.width), h = static_cast<int>(bitmap.rows);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * h);
    if (out.empty()) return out;
    FT_Bitmap converted;
    FT_Bitmap_Init(&converted);
    const FT_Bitmap* src = &bitmap;
    int grey_levels = 256;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) {
        if (FT_Bitmap_Convert(library, &bitmap, &converted, 1) != 0) {
            FT_Bitmap_Done(library, &converted);
            return std::vector<std::uint8_t>(out.size(), 0);
        }
        src = &converted;
        grey_levels = bitmap.pixel_mode == FT_PIXEL_MODE_MONO ? 2 : converted.num_grays;
    } else {
        grey_levels = bitmap.num_grays;
    }
    const int pitch = src->pitch < 0 ? -src->pitch : src->pitch;
    for (int r = 0; r < h; ++r) {
        // A negative pitch means the rows are stored bottom first.
        const unsigned char* row = src->buffer + static_cast<std::ptrdiff_t>(src->pitch < 0 ? h - 1 - r : r) * pitch;
        for (int c = 0; c < w; ++c) {
            const unsigned v = row[c];
            out[static_cast<std::size_t>(r) * w + c] =
                grey_levels == 256 ? static_cast<std::uint8_t>(v)
                                   : static_cast<std::uint8_t>(std::min(255u, v * 255u / (grey_levels - 1)));
        }
    }
    FT_Bitmap_Done(library, &converted);
    return out;
}

// Cuts the rows and columns without ink off a glyph's coverage.
void trim(Glyph& g) {
    int x0 = g.width, x1 = -1, y0 = g.rows, y1 = -1;
    for (int r = 0; r < g.rows; ++r)
        for (int c = 0; c < g.width; ++c)
            if (g.coverage[static_cast<std::size_t>(r) * g.width + c] != 0) {
                x0 = std::min(x0, c);
                x1 = std::max(x1, c);
                y0 = std::min(y0, r);
                y1 = std::max(y1, r);
            }
    if (x1 < 0) {
        g.width = g.rows = 0;
        g.coverage.clear();
        return;
    }
    const int w = x1 - x0 + 1, h = y1 - y0 + 1;
    std::vector<std::uint8_t> inked(static_cast<std::size_t>(w) * h);
    for (int r = 0; r < h; ++r)
        std::copy_n(g.coverage.begin() + static_cast<std::ptrdiff_t>(r + y0) * g.width + x0, w,
                    inked.begin() + static_cast<std::ptrdiff_t>(r) * w);
    g.left += x0;
    g.top -= y0;
    g.width = w;
    g.rows = h;
    g.coverage = std::move(inked);
}

}  // namespace

struct Font::Impl {
    std::filesystem::path file;
    int pixel_size = 0;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    int ascender = 0;  // whole pixels above the baseline
    // How far left of the pen a later glyph can reach, in pixels: the
    // farthest any glyph of the face inks left of its origin, plus room for
    // kerning, which moves the pen back by a fraction of an em per pair (and
    // each pair brings an advance that carries the pen forward again).
    std::int64_t reach = 0;
    bool kerning = false;
    FT_Int32 load_flags = FT_LOAD_DEFAULT;

    // Glyphs are rendered once; the map's nodes stay put, so pointers into
    // it stay valid while it grows.
    std::mutex mutex;
    std::unordered_map<FT_UInt, Glyph> glyphs;

    ~Impl() {
        if (face != nullptr) FT_Done_Face(face);
        if (library != nullptr) FT_Done_FreeType(library);
    }

    // A glyph with its advance and inked box; measured from spans at sizes
    // whose bitmaps could be large, rendered at once below them (a text is
    // mostly measured to be drawn, and rendering gives the same box).
    Glyph& measured(FT_UInt index) {
        auto it = glyphs.find(index);
        if (it != glyphs.end()) return it->second;
        Glyph g;
        if (FT_Load_Glyph(face, index, load_flags) == 0) {
            FT_GlyphSlot slot = face->glyph;
            g.advance = slot->advance.x;
            if (pixel_size > kRenderedWhenMeasured && slot->format == FT_GLYPH_FORMAT_OUTLINE &&
                measurable_by_spans(slot->outline))
                measure_spans(slot->outline, g);
            else
                render_slot(g);
        }
        return glyphs.emplace(index, std::move(g)).first->second;
    }

    // A glyph with its coverage, for drawing.
    const Glyph& rendered(FT_UInt index) {
        Glyph& g = measured(index);
        if (!g.rendered && g.inked() && FT_Load_Glyph(face, index, load_flags) == 0) render_slot(g);
        g.rendered = true;
        return g;
    }

    void measure_spans(const FT_Outline& outline, Glyph& g) {
        InkedSpans ink;
        FT_Raster_Params params{};
        params.source = &outline;
        params.flags = FT_RASTER_FLAG_AA | FT_RASTER_FLAG_DIRECT | FT_RASTER_FLAG_CLIP;
        params.gray_spans = gather_spans;
        params.user = &ink;
        params.clip_box = {-0x8000, -0x8000, 0x8000, 0x8000};
        if (FT_Outline_Render(library, const_cast<FT_Outline*>(&outline), &params) != 0 || !ink.any()) return;
        g.left = ink.x0;
        g.width = ink.x1 - ink.x0;
        g.top = ink.y1 + 1;
        g.rows = ink.y1 - ink.y0 + 1;
    }

    // Renders the loaded glyph (face->glyph) into g's coverage, trimmed to
    // its ink; a glyph that cannot be rendered has none.
    void render_slot(Glyph& g) {
        FT_GlyphSlot slot = face->glyph;
        g.rendered = true;
        g.width = g.rows = 0;
        g.coverage.clear();
        if (slot->format == FT_GLYPH_FORMAT_BITMAP || FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0) {
            g.left = slot->bitmap_left;
            g.top = slot->bitmap_top;
            g.width = static_cast<int>(slot->bitmap.width);
            g.rows = static_cast<int>(slot->bitmap.rows);
            g.coverage = coverage_of(library, slot->bitmap);
            trim(g);
        }
    }

    // The inked glyphs of a text, placed from the anchor, rendered when
    // `render` is set. Call with the mutex held. The layout ends once the
    // pen has passed `stop` (pixels right of the anchor) by more than
    // `reach`: the glyphs after that point lie right of `stop`.
    std::vector<Placed> layout(std::string_view utf8, bool render,
                               std::int64_t stop = std::numeric_limits<std::int64_t>::max()) {
        std::vector<Placed> placed;
        FT_Pos pen = 0;  // 26.6
        FT_UInt previous = 0;
        for (std::size_t at = 0; at < utf8.size();) {
            if (stop != std::numeric_limits<std::int64_t>::max() && (pen >> 6) - reach > stop) break;
            const char32_t cp = next_code_point(utf8, at);
            if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) continue;
            const FT_UInt index = FT_Get_Char_Index(face, cp);
            if (kerning && previous != 0 && index != 0) {
                FT_Vector delta{0, 0};
                if (FT_Get_Kerning(face, previous, index, FT_KERNING_DEFAULT, &delta) == 0)
                    pen += delta.x;
            }
            const Glyph& g = render ? rendered(index) : measured(index);
            if (g.inked()) {
                const std::int64_t origin = (static_cast<std::int64_t>(pen) + 32) >> 6;
                placed.push_back({&g, origin + g.left, static_cast<std::int64_t>(ascender) - g.top});
            }
            pen += g.advance;
            previous = index;
        }
        return placed;
    }
};

Font::Font(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Font::Font(Font&&) noexcept = default;
Font& Font::operator=(Font&&) noexcept = default;
Font::~Font() = default;

Font Font::load(std::string_view name, int pixel_size) {
    const std::string quoted = quote_text(name);
    if (pixel_size < 1) {
        throw std::invalid_argument("font " + quoted + ": the size must be at least 1 pixel, not " +
                                    std::to_string(pixel_size));
    }
    const std::optional<std::filesystem::path> file = find_font_file(name);
    if (!file) throw std::runtime_error("cannot find font " + quoted);

    auto impl = std::make_unique<Impl>();
    impl->file = *file;
    impl->pixel_size = pixel_size;
    const auto fail = [&](const std::string& what, FT_Error e) {
        throw std::runtime_error("cannot load font " + quoted + " from " + quote_path(*file) +
                                 ": " + what + " (" + ft_error(e) + ")");
    };
    if (FT_Error e = FT_Init_FreeType(&impl->library)) fail("cannot start FreeType", e);
    if (FT_Error e = FT_New_Face(impl->library, file->string().c_str(), 0, &impl->face))
        fail("not a font file FreeType can read", e);
    if (FT_Error e = FT_Set_Pixel_Sizes(impl->face, 0, static_cast<FT_UInt>(pixel_size)))
        fail("cannot set the size to " + std::to_string(pixel_size) + " pixels", e);
    FT_Select_Charmap(impl->face, FT_ENCODING_UNICODE);
    impl->ascender = static_cast<int>((impl->face->size->metrics.ascender + 32) >> 6);
    impl->kerning = FT_HAS_KERNING(impl->face);
    {
        const FT_Face face = impl->face;
        const std::int64_t units = std::max<std::int64_t>(face->units_per_EM, 1);
        const std::int64_t left_overhang = std::max<std::int64_t>(0, -static_cast<std::int64_t>(face->bbox.xMin));
        impl->reach = left_overhang * pixel_size / units + 2 * static_cast<std::int64_t>(pixel_size) + 2;
    }
    // Outlines rather than embedded bitmap strikes: the same anti-aliased
    // look at every size.
    if (FT_IS_SCALABLE(impl->face)) impl->load_flags |= FT_LOAD_NO_BITMAP;
    return Font(std::move(impl));
}

namespace {
[[noreturn]] void moved_from() { throw std::logic_error("use of a Font that was moved from"); }
}  // namespace

const std::filesystem::path& Font::file() const {
    if (!impl_) moved_from();
    return impl_->file;
}

int Font::pixel_size() const {
    if (!impl_) moved_from();
    return impl_->pixel_size;
}

Box Font::text_box(std::string_view utf8) const {
    if (!impl_) moved_from();
    std::lock_guard lock(impl_->mutex);
    const std::vector<Placed> placed = impl_->layout(utf8, false);
    if (placed.empty()) return Box{};
    Box box{std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::max(),
            std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::min()};
    for (const Placed& p : placed) {
        box.left = std::min(box.left, p.x);
        box.top = std::min(box.top, p.y);
        box.right = std::max(box.right, p.x + p.glyph->width);
        box.bottom = std::max(box.bottom, p.y + p.glyph->rows);
    }
    return box;
}

void Font::draw(Image& image, std::int64_t x, std::int64_t y, std::string_view utf8,
                Color fill) const {
    if (!impl_) moved_from();
    std::lock_guard lock(impl_->mutex);
    const int ch = image.channels();
    // Only the glyphs that can reach the image are laid out, so a text far
    // longer than the image is wide costs no more than what shows of it.
    std::int64_t stop = 0;
    if (__builtin_sub_overflow(static_cast<std::int64_t>(image.width()), x, &stop))
        stop = std::numeric_limits<std::int64_t>::max();
    for (const Placed& p : impl_->layout(utf8, true, stop)) {
        const Glyph& g = *p.glyph;
        const std::int64_t gx = x + p.x, gy = y + p.y;
        const std::int64_t c0 = std::max<std::int64_t>(0, -gx);
        const std::int64_t c1 = std::min<std::int64_t>(g.width, image.width() - gx);
        const std::int64_t r0 = std::max<std::int64_t>(0, -gy);
        const std::int64_t r1 = std::min<std::int64_t>(g.rows, image.height() - gy);
        for (std::int64_t r = r0; r < r1; ++r) {
            const std::uint8_t* cov = g.coverage.data() + r * g.width;
            std::uint8_t* row = image.row(static_cast<int>(gy + r));
            for (std::int64_t c = c0; c < c1; ++c) {
                const unsigned a = cov[c];
                if (a == 0) continue;
                std::uint8_t* px = row + (gx + c) * ch;
                for (int k = 0; k < ch; ++k)
                    px[k] = static_cast<std::uint8_t>((fill.v[k] * a + px[k] * (255u - a) + 127u) / 255u);
            }
        }
    }
}

}  // namespace lenvra
