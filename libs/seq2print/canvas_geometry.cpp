// The interlaced canvas's geometry from its arguments: sizes in 64 bits,
// each checked against the range of an image side before it is kept.
#include "seq2print/canvas_geometry.h"

#include <cmath>
#include <limits>

#include "image/checked_size.h"
#include "numbers/number_text.h"
#include "numbers/rounding.h"

namespace lenvra {

namespace {

// Sizes may be negative (a negative margin is not refused), but must fit an int.
constexpr std::int64_t kMinSide = std::numeric_limits<int>::min();

// CanvasCells and CanvasWidth share a name on purpose: out_of_range_text tells them apart by the
// unit, cells or pixels.
const char* size_name(CanvasSize size) {
    switch (size) {
        case CanvasSize::ColumnWidth: return "column width";
        case CanvasSize::CellSize: return "cell size";
        case CanvasSize::FrameHeight: return "frame height";
        case CanvasSize::FrameCells: return "frame width";
        case CanvasSize::VerticalMargin: return "vertical margin";
        case CanvasSize::TargetWidth: return "target width";
        case CanvasSize::CanvasCells: return "canvas width";
        case CanvasSize::CanvasWidth: return "canvas width";
        case CanvasSize::CanvasHeight: return "canvas height";
    }
    return "size";
}

// The alternative held by the variant picks the wording: a whole count is printed exactly, an
// unrounded double gets "about".
std::string out_of_range_text(CanvasSize size, const std::variant<std::int64_t, double>& value) {
    const char* unit = size == CanvasSize::FrameCells || size == CanvasSize::CanvasCells ? " cells" : " pixels";
    const std::string amount = std::holds_alternative<std::int64_t>(value)
                                   ? std::to_string(std::get<std::int64_t>(value))
                                   : "about " + number_text(std::get<double>(value));
    return std::string("interlaced canvas: ") + size_name(size) + " of " + amount + unit + " is out of range";
}

// Takes 64 bits so that the caller's product or sum is compared before the cast to int could cut
// it.
int side(std::int64_t v, CanvasSize size) {
    if (v < kMinSide || v > kMaxImageSide) throw CanvasOutOfRange(size, v);
    return static_cast<int>(v);
}

// mm2pix for a size of the canvas, checked before rounding so that a length
// beyond any whole count is reported as it is.
int length_side(double mm, double density, CanvasSize size) {
    const double v = mm / 25.4 * density;
    // The negated range test also catches NaN, which would pass a plain v < min or v > max check.
    if (!(v >= kMinSide && v <= kMaxImageSide)) throw CanvasOutOfRange(size, v);
    return side(mm2pix(mm, density), size);
}

void require_tpos(const std::string& tpos) {
    if (tpos != "int" && tpos != "ec" && tpos != "ext")
        throw std::invalid_argument("interlaced canvas: unknown target position \"" + tpos +
                                    "\" (expected \"int\", \"ec\" or \"ext\")");
}

// Zero, negative, NaN and infinite values all fail here, so the divisions in canvas_geometry never
// meet a zero pitch.
void require_positive(double v, const char* what) {
    if (!(v > 0) || !std::isfinite(v))
        throw std::invalid_argument(std::string("interlaced canvas: ") + what + " must be a positive number");
}

}  // namespace

// The Interlace constructor catches this type alone and shows its text in the error box, so both
// the type and the wording reach the user.
SequenceTooLong::SequenceTooLong()
    : std::domain_error("Sequence too long for the specified printing pixel density.") {}

// The base class is built before the members, so the text is made from the parameters and not from
// size and value.
CanvasOutOfRange::CanvasOutOfRange(CanvasSize size_, std::variant<std::int64_t, double> value_)
    : std::length_error(out_of_range_text(size_, value_)), size(size_), value(value_) {}

TargetZone target_zone(const std::string& tpos, int nsteps, std::int64_t tpatw) {
    require_tpos(tpos);
    // An odd width leaves the spare pixel on the right: tpatw = 15 puts 7 pixels left of the frame
    // and 8 right of it.
    if (tpos == "ec") return {nsteps, floor_div(tpatw, 2)};
    if (tpos == "ext") return {2 * std::int64_t{nsteps}, tpatw};
    return {0, 0};
}

// Each size is checked before the next is built on it. With printden 720, lpic 60 and 5 views, 12
// / 5 = 2.4 rounds to cpw 2, so a cell is 10 pixels although a lens spans 12.
CanvasGeometry canvas_geometry(const CanvasRequest& r) {
    if (r.nim < 1) throw std::invalid_argument("interlaced canvas: the number of views must be at least 1");
    if (r.nsteps < 0) throw std::invalid_argument("interlaced canvas: negative number of target steps");
    require_tpos(r.tpos);
    require_positive(r.lpic, "the lens pitch");
    require_positive(r.printden, "the printing density");
    require_positive(r.printdenv, "the vertical printing density");

    CanvasGeometry g;
    // Divided in this order: the density per lens first, then per view.
    const double cpw_exact = (r.printden / r.lpic) / r.nim;
    // Comes before the rounding because the quotient of two finite densities can still be huge or
    // infinite.
    if (!(cpw_exact <= kMaxImageSide)) throw CanvasOutOfRange(CanvasSize::ColumnWidth, cpw_exact);
    const std::int64_t cpw = round_to_int(cpw_exact);
    // Exactly half a pixel per view rounds to even, that is to 0, and is refused as well.
    if (cpw < 1) throw SequenceTooLong();
    g.cpw = static_cast<int>(cpw);
    g.cs = side(cpw * r.nim, CanvasSize::CellSize);
    g.framehp = length_side(r.frameh, r.printdenv, CanvasSize::FrameHeight);
    // With the lens pitch as the density, the length comes out in lenses, one cell each: 100 mm at
    // 60 per inch is 236 cells.
    g.frame_ncells = length_side(r.framew, r.lpic, CanvasSize::FrameCells);
    g.marginvp = length_side(r.marginv, r.printdenv, CanvasSize::VerticalMargin);
    g.tpatw = side(std::int64_t{r.nsteps} * g.cs, CanvasSize::TargetWidth);
    const TargetZone zone = target_zone(r.tpos, r.nsteps, g.tpatw);
    g.margin_offset = static_cast<int>(zone.margin_offset);  // at most tpatw
    g.canvas_ncells = side(g.frame_ncells + zone.cells, CanvasSize::CanvasCells);
    g.canvas_width = side(std::int64_t{g.canvas_ncells} * g.cs, CanvasSize::CanvasWidth);
    g.canvas_heightp = side(std::int64_t{g.framehp} + 2 * std::int64_t{g.marginvp}, CanvasSize::CanvasHeight);
    return g;
}

FramePlacement frame_placement(const CanvasGeometry& g, int w, int h) {
    // Floor and truncation differ once the sequence is wider than the frame: 10 cells against 13
    // at cs 5 gives -15 / 2 = -8, not -7.
    const std::int64_t frame_offset = floor_div((std::int64_t{g.frame_ncells} - w) * g.cs, 2);
    // Halved as a double so that the tie survives until the rounding: 1 spare row gives 0, 3 spare
    // rows give 2.
    const std::int64_t ver_frame_offset = round_to_int((static_cast<double>(g.framehp) - h) / 2);
    return {g.margin_offset + frame_offset, g.marginvp + ver_frame_offset};
}

}  // namespace lenvra
