// The sheet a print is previewed under (print_sheet.h).
#include "preview_cli/print_sheet.h"

#include <stdexcept>

#include "files/quoted_text.h"
#include "job/print_description.h"
#include "numbers/number_parse.h"

namespace lenvra::preview_cli {

namespace {

using Values = std::map<std::string, std::string, std::less<>>;

// A missing key gives nullopt, which lets callers tell "not stated" from a stated zero.
std::optional<double> number(const Values& values, const char* key) {
    const auto it = values.find(key);
    if (it == values.end()) return std::nullopt;
    return parse_number(it->second);
}

// The layout of an interlaced print, when its description holds it whole.
std::optional<InterlaceLayout> layout_of(const Values& v, double across_density) {
    // All of these but phase must be present, and sampling too; one missing key gives no layout at
    // all rather than a partly filled one. Such a print can still be drawn, but --report is
    // refused for it. A missing phase counts as 0.
    const auto lpic = number(v, "lpic"), views = number(v, "views"), cell = number(v, "cell"),
               column = number(v, "column"), width = number(v, "canvas_width"), offset = number(v, "frame_offset"),
               cells = number(v, "frame_cells"), phase = number(v, "phase");
    const auto sampling = v.find("sampling");
    if (!lpic || !views || !cell || !column || !width || !offset || !cells || sampling == v.end()) return std::nullopt;
    // Pitch and views are the description's own, even when --lpi or --views override the sheet's:
    // the layout tells how the print was made, not what it is viewed under.
    return InterlaceLayout{.lpic = *lpic,
                           .density = across_density,
                           .views = static_cast<int>(*views),
                           .cell = static_cast<int>(*cell),
                           .column = static_cast<int>(*column),
                           .canvas_width = static_cast<int>(*width),
                           .frame_offset = static_cast<std::int64_t>(*offset),
                           .frame_cells = static_cast<int>(*cells),
                           .nearest = sampling->second == "nearest",
                           .phase = phase.value_or(0)};
}

}  // namespace

PrintSheet print_sheet(const TiffRows& print, const std::string& file, const SheetOptions& options) {
    PrintSheet p;
    p.xres = print.xres();
    p.yres = print.yres();
    // Written as a negation so that NaN is refused along with zero and negative densities, by
    // which later steps divide.
    if (!(p.xres > 0) || !(p.yres > 0))
        throw std::runtime_error(quote_text(file, kQuotedPathChars) + " states no printing density (X and Y resolution)");
    const std::optional<Values> values = read_print_description(print.description());
    // Each value is filled separately, the command line first. With --lpi 60 and a description
    // giving lpic 59.5 and views 24, the sheet gets 60 and 24.
    std::optional<double> lpi = options.lpi, views;
    if (options.views) views = *options.views;
    if (values) {
        p.job = values->at("job");
        if (!lpi) lpi = number(*values, "lpic");
        if (!views) views = number(*values, "views");
        const auto lens = values->find("lens");
        // Any other value, or none, leaves the sheet's default direction.
        if (lens != values->end() && lens->second == "horizontal") p.sheet.direction = LensDirection::Horizontal;
    }
    if (!lpi || !views) {
        const std::string what = values ? "its description does not say" : "it was not made by Lenvra";
        throw std::runtime_error(quote_text(file, kQuotedPathChars) + " does not say the lens pitch and the views it was made for (" +
                                 what + "): give --lpi and --views");
    }
    p.sheet.lpi = *lpi;
    p.sheet.thickness_mm = options.thickness_mm;
    p.sheet.index = options.index;
    p.views = static_cast<int>(*views);
    if (values && p.job == "interlace") {
        const bool vertical = p.sheet.direction == LensDirection::Vertical;
        // The direction must be settled by now: the layout needs the density across the lenses,
        // which is the X density for vertical lenses and the Y density for horizontal ones.
        p.layout = layout_of(*values, vertical ? p.xres : p.yres);
        // The sheet is laid in register with the print's first lens.
        if (p.layout) p.sheet.offset = FrameShares(*p.layout).lens_offset();
    }
    return p;
}

}  // namespace lenvra::preview_cli
