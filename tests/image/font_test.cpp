// TrueType text: finding fonts, text boxes, drawing. The font is looked up by
// the name the program uses on this platform, "Arial.ttf" (Liberation Sans
// through fontconfig on Linux).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <ft2build.h>
#include FT_FREETYPE_H

#include "image/font.h"
#include "image/image.h"
#include "image/ops.h"
#include "image/utf8_decode.h"

namespace lenvra {
namespace {

constexpr const char* kFontName = "Arial.ttf";

// The box of the pixels that differ from the background, or all zeros.
Box ink_box(const Image& img, std::uint8_t background) {
    Box b{img.width(), img.height(), -1, -1};
    bool any = false;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            for (int c = 0; c < img.channels(); ++c)
                if (img.at(x, y, c) != background) {
                    any = true;
                    b.left = std::min<std::int64_t>(b.left, x);
                    b.top = std::min<std::int64_t>(b.top, y);
                    b.right = std::max<std::int64_t>(b.right, x + 1);
                    b.bottom = std::max<std::int64_t>(b.bottom, y + 1);
                }
    return any ? b : Box{};
}

Image drawn(const Font& font, const std::string& text, int margin = 20) {
    const Box box = font.text_box(text);
    Image img(static_cast<int>(box.right) + margin, static_cast<int>(box.bottom) + margin, Mode::L, kWhite);
    font.draw(img, 0, 0, text, kBlack);
    return img;
}

// FreeType opened directly on the font's file, for values the text layout
// must agree with.
class RawFace {
public:
    RawFace(const std::filesystem::path& file, int pixels) {
        FT_Init_FreeType(&library_);
        FT_New_Face(library_, file.string().c_str(), 0, &face_);
        FT_Set_Pixel_Sizes(face_, 0, pixels);
    }
    ~RawFace() {
        FT_Done_Face(face_);
        FT_Done_FreeType(library_);
    }
    FT_Face face() const { return face_; }
    FT_UInt index(char32_t cp) const { return FT_Get_Char_Index(face_, cp); }
    long advance(char32_t cp) const {
        FT_Load_Glyph(face_, index(cp), FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP);
        return face_->glyph->advance.x;
    }

private:
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
};

TEST(FontLookup, ArialIsFoundWithoutAPath) {
    const Font font = Font::load(kFontName, 40);
    EXPECT_TRUE(std::filesystem::is_regular_file(font.file())) << font.file();
    EXPECT_EQ(font.pixel_size(), 40);
}

TEST(FontLookup, AFileNameIsFoundInTheFontFoldersInAnyLetterCase) {
    const Font found = Font::load(kFontName, 30);
    std::string upper = found.file().filename().string();
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    const Font again = Font::load(upper, 30);
    // The same file name (another package may carry a copy of it elsewhere).
    EXPECT_EQ(again.file().filename(), found.file().filename());
    EXPECT_NE(again.file().filename().string(), upper);
}

TEST(FontLookup, APathIsTakenAsItIs) {
    const Font found = Font::load(kFontName, 30);
    const Font by_path = Font::load(found.file().string(), 30);
    EXPECT_EQ(by_path.file(), found.file());
    EXPECT_EQ(by_path.text_box("Lenvra 25.0"), found.text_box("Lenvra 25.0"));
}

TEST(FontLookup, AMissingFontThrowsNamingIt) {
    for (const char* name : {"NoSuchFontAnywhere.ttf", "", "/nowhere/else.ttf"}) {
        try {
            Font::load(name, 20);
            ADD_FAILURE() << name << ": no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), std::string("cannot find font \"") + name + "\"");
        }
    }
    EXPECT_THROW(Font::load(kFontName, 0), std::invalid_argument);
}

TEST(TextBox, EveryInkedPixelIsInsideAndTheEdgesAreTouched) {
    const Font font = Font::load(kFontName, 57);
    for (const std::string text : {"161.5", "Prüfmuster Ω – №3", "AV", "g", "Tj", "25.0 lpi", "i", "-",
                                   "  x  ", "05-Mar-24 700.0 ppi, test"}) {
        const Box box = font.text_box(text);
        const Image img = drawn(font, text);
        EXPECT_EQ(ink_box(img, 255), box) << text;
        EXPECT_GE(box.left, 0) << text;
        EXPECT_GT(box.width(), 0) << text;
    }
}

// Text boxes are measured without rendering at large sizes and from the
// rendered glyphs at ordinary ones; at every size they must be the box of the
// pixels that drawing (which renders) then changes. All boxes of a size are
// taken before the first text is drawn.
TEST(TextBox, MeasuredBeforeDrawingEqualsTheDrawnInkAtEverySize) {
    const std::vector<std::string> texts = {"0123456789.", "25.0", "24.85", "1e+16", "-0.5",
                                            "Prüfmuster Ω – №3", "AV Tj g", "05/03/2024, printing density"};
    std::vector<int> sizes;
    for (int size = 1; size <= 64; ++size) sizes.push_back(size);
    for (int size : {77, 100, 110, 137, 200, 247, 413, 511, 512, 513, 611, 1020}) sizes.push_back(size);
    for (int size : sizes) {
        const Font font = Font::load(kFontName, size);
        std::vector<Box> boxes;
        for (const std::string& text : texts) boxes.push_back(font.text_box(text));
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const Image img = drawn(font, texts[i]);
            ASSERT_EQ(ink_box(img, 255), boxes[i]) << "size " << size << ": " << texts[i];
        }
    }
}

TEST(TextBox, IsAnchoredAtTheLeftEdgeAndTheAscenderLine) {
    const Font font = Font::load(kFontName, 100);
    const RawFace raw(font.file(), 100);
    const long ascender = (raw.face()->size->metrics.ascender + 32) >> 6;
    FT_Load_Glyph(raw.face(), raw.index(U'H'), FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP);
    FT_Render_Glyph(raw.face()->glyph, FT_RENDER_MODE_NORMAL);
    const Box box = font.text_box("H");
    EXPECT_EQ(box.bottom, ascender);  // H sits on the baseline
    EXPECT_EQ(box.top, ascender - raw.face()->glyph->bitmap_top);
    EXPECT_EQ(box.left, raw.face()->glyph->bitmap_left);
    // The ascender line lies above the capitals, so a text at (0, 0) leaves
    // a few rows blank at the top.
    EXPECT_GT(box.top, 5);
}

TEST(TextBox, TextWithoutInkHasAnEmptyBoxAndDrawsNothing) {
    const Font font = Font::load(kFontName, 40);
    for (const std::string text : {"", " ", "   ", "\t\n"}) {
        EXPECT_EQ(font.text_box(text), Box{}) << "\"" << text << "\"";
        Image img(50, 50, Mode::L, kWhite);
        font.draw(img, 10, 10, text, kBlack);
        EXPECT_TRUE(img == Image(50, 50, Mode::L, kWhite));
    }
}

TEST(TextBox, BlanksBetweenWordsTakeTheirRoom) {
    const Font font = Font::load(kFontName, 40);
    EXPECT_GT(font.text_box("a  b").right, font.text_box("a b").right);
    EXPECT_EQ(font.text_box("  b").right - font.text_box("b").right,
              2 * ((RawFace(font.file(), 40).advance(U' ') + 32) >> 6));
}

TEST(Text, KerningIsApplied) {
    const Font font = Font::load(kFontName, 80);
    const RawFace raw(font.file(), 80);
    if (!FT_HAS_KERNING(raw.face())) GTEST_SKIP() << font.file() << " has no kerning table";
    FT_Vector kern{0, 0};
    FT_Get_Kerning(raw.face(), raw.index(U'A'), raw.index(U'V'), FT_KERNING_DEFAULT, &kern);
    ASSERT_LT(kern.x, 0) << "expected the pair A V to be kerned";
    // V's place after A is A's advance plus the kerning.
    EXPECT_EQ(font.text_box("AV").right - font.text_box("V").right, (raw.advance(U'A') + kern.x) >> 6);
    EXPECT_LT(font.text_box("AV").right, font.text_box("AI").right - font.text_box("I").right + font.text_box("V").right);
}

TEST(Text, NonAsciiCharactersHaveTheirOwnGlyphs) {
    const Font font = Font::load(kFontName, 48);
    const RawFace raw(font.file(), 48);
    const char32_t missing = 0xE0FF;  // a private-use code point
    ASSERT_EQ(raw.index(missing), 0u);
    const Image notdef = drawn(font, "\uE0FF");

    const std::string chars[] = {"ü", "Ω", "–", "№"};
    const char32_t points[] = {U'ü', U'Ω', U'–', U'№'};
    std::vector<Image> images;
    for (int i = 0; i < 4; ++i) {
        EXPECT_NE(raw.index(points[i]), 0u) << chars[i] << " is not in " << font.file();
        images.push_back(drawn(font, chars[i]));
        EXPECT_FALSE(images.back() == notdef) << chars[i] << " drew the missing-glyph box";
    }
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j) EXPECT_FALSE(images[i] == images[j]) << chars[i] << chars[j];

    // The whole string is its parts: "Prüfmuster" is wider than "Prufmuster"
    // only if ü is a glyph of its own, and the full text extends past "Prüfmuster".
    EXPECT_NE(font.text_box("Prüfmuster Ω – №3"), font.text_box("Prufmuster O - N3"));
    EXPECT_GT(font.text_box("Prüfmuster Ω – №3").right, font.text_box("Prüfmuster").right);
}

TEST(Text, InvalidUtf8DrawsTheReplacementCharacter) {
    const Font font = Font::load(kFontName, 40);
    EXPECT_TRUE(drawn(font, "a\xFF" "b") == drawn(font, "a\uFFFD" "b"));
    EXPECT_TRUE(drawn(font, "a\xE2\x82") == drawn(font, "a\uFFFD"));
}

TEST(Utf8, DecodesAndReplacesIllFormedParts) {
    struct Case {
        std::string in;
        std::u32string out;
    };
    const Case cases[] = {
        {"Ab", U"Ab"},
        {"Prüf Ω – №", U"Prüf Ω – №"},
        {"\xF0\x9F\x98\x80", U"\U0001F600"},
        {"\xFF", U"\uFFFD"},
        {"\x80" "a", U"\uFFFDa"},
        {"\xE2\x82" "a", U"\uFFFDa"},              // truncated: one replacement
        {"\xC0\xAF", U"\uFFFD\uFFFD"},             // overlong '/'
        {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},   // a surrogate
        {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
        {"\xE2\x82\xAC", U"€"},
    };
    for (const Case& c : cases) EXPECT_EQ(decode_utf8(c.in), c.out) << c.in;
}

TEST(Draw, BlendsTheFillOverThePixelsBelowByCoverage) {
    const Font font = Font::load(kFontName, 33);
    const std::string text = "Wave 7";
    const Image black_on_white = drawn(font, text, 5);  // 255 - coverage
    Image rgba(black_on_white.width(), black_on_white.height(), Mode::RGBA, Color::rgb(50, 100, 150, 200));
    const Color fill = Color::rgb(200, 0, 255, 10);
    font.draw(rgba, 0, 0, text, fill);
    const int old[4] = {50, 100, 150, 200};
    int partial = 0;
    for (int y = 0; y < rgba.height(); ++y)
        for (int x = 0; x < rgba.width(); ++x) {
            const int cov = 255 - black_on_white.at(x, y);
            partial += cov > 0 && cov < 255;
            for (int c = 0; c < 4; ++c)
                ASSERT_EQ(rgba.at(x, y, c), (fill.v[c] * cov + old[c] * (255 - cov) + 127) / 255)
                    << x << "," << y << " channel " << c;
        }
    EXPECT_GT(partial, 10);  // anti-aliased, not bilevel
}

TEST(Draw, IsPlacedAtItsAnchorAndCutAtTheEdges) {
    const Font font = Font::load(kFontName, 40);
    const std::string text = "Edge 42";
    const Image reference = drawn(font, text);
    const int w = reference.width(), h = reference.height();
    for (auto [x, y] : {std::pair{0, 0}, {13, 7}, {-9, -11}, {w - 5, h - 3}, {-100000, 3}, {5, 100000}}) {
        Image img(w, h, Mode::L, kWhite);
        font.draw(img, x, y, text, kBlack);
        Image expected(w, h, Mode::L, kWhite);
        paste(expected, crop(reference, Box{0, 0, w, h}), x, y);
        EXPECT_TRUE(img == expected) << "at " << x << ", " << y;
    }
}

// A text longer than the image is laid out only as far as it can show: the
// pixels are those of the whole text drawn on a wide image and cut at the
// narrow one's edge, for cuts at every column across glyphs that kern
// ("AV", "To") or ink left of their origin ("j").
TEST(Draw, TextPastTheRightEdgeDrawsWhatTheWholeTextWould) {
    const Font font = Font::load(kFontName, 30);
    const std::string text = "AVAJ jTo yj, Wave AV. To jj " + std::string(40, 'j') + "AV To";
    const Image wide = drawn(font, text);
    const int h = wide.height();
    for (int x : {0, 7, -23}) {
        Image whole(wide.width() + 64, h, Mode::L, kWhite);
        font.draw(whole, x, 0, text, kBlack);
        for (int w = 1; w < 180; ++w) {
            Image cut(w, h, Mode::L, kWhite);
            font.draw(cut, x, 0, text, kBlack);
            ASSERT_TRUE(cut == crop(whole, Box{0, 0, w, h})) << "width " << w << " anchor " << x;
        }
    }
}

#ifndef _WIN32  // POSIX only: the address-space limit (setrlimit)
// 40 million characters in a header 400 pixels wide, drawn with at most 1 GB
// of address space: laying out every glyph would need more (a placed glyph
// and a code point each). Exits 0 when the pixels are those of the text's
// first 60 characters. Run in a child process.
[[noreturn]] void draw_a_very_long_text_in_1_gb() {
    const Font font = Font::load(kFontName, 40);
    const std::string text = " 05/03/2024, printing density: 700.0ppi, " + std::string(40'000'000, 'x');
    Image short_text(400, 50, Mode::L, kWhite);
    font.draw(short_text, 0, 0, text.substr(0, 60), kBlack);
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = rlim_t{1} << 30;
    setrlimit(RLIMIT_AS, &limit);
    Image img(400, 50, Mode::L, kWhite);
    font.draw(img, 0, 0, text, kBlack);
    std::exit(img == short_text ? 0 : 1);
}

TEST(Draw, AVeryLongTextIsNotLaidOutPastTheImage) {
    EXPECT_EXIT(draw_a_very_long_text_in_1_gb(), ::testing::ExitedWithCode(0), "");
}
#endif

TEST(Font, MovesKeepTheFace) {
    Font a = Font::load(kFontName, 30);
    const Box box = a.text_box("move");
    Font b = std::move(a);
    EXPECT_EQ(b.text_box("move"), box);
    Font c = Font::load(kFontName, 12);
    c = std::move(b);
    EXPECT_EQ(c.text_box("move"), box);
    EXPECT_EQ(c.pixel_size(), 30);
}

}  // namespace
}  // namespace lenvra
