// lenvra-preview's command line and run (preview_cli.h).
#include "preview_cli/preview_cli.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <exception>
#include <optional>

#include "cli_common/command_line.h"
#include "files/atomic_file.h"
#include "files/quoted_text.h"
#include "files/utf8_path.h"
#include "image/codecs.h"
#include "image/tiff_rows.h"
#include "image/webp_animation.h"
#include "lens_model/ghosting.h"
#include "lens_model/view_render.h"
#include "preview_cli/print_sheet.h"

namespace lenvra::preview_cli {

namespace {

// Parses the command line into one Options, then turns a print and its lens sheet into a ghosting
// report, a PNG of one view, an animated WebP, or several of these. Output names are checked
// before the print is opened, and the sheet is settled before any angle is worked out, because
// angles depend on its pitch and views. All the pictures come from a single render call, and both
// writers pick theirs out of that list by position. Failures end as one line on the error stream
// and a failed status.
constexpr const char* kName = "lenvra-preview";
constexpr const char* kUsage =
    "usage: lenvra-preview PRINT.tif [-o VIEW.png] [--view K | --angle DEG] [--lpi L] [--views N] [--width PX] "
    "[--distance MM] [--thickness MM] [--index N] [--animate OUT.webp] [--report]";
// The largest picture drawn, in pixels: a picture of a long, narrow print
// at a large width would otherwise take gigabytes.
constexpr long long kMostPicturePixels = 1LL << 27;
// Each view of an animation is shown this long.
constexpr int kFrameMs = 120;

// What the command line asked for. An empty output or animate means that file is not wanted, and
// an unset optional means the option was not given, so the defaults are chosen later in run.
struct Options {
    std::string print;
    std::string output, animate;
    std::optional<int> view;
    std::optional<double> angle, distance;
    int width = 1200;
    SheetOptions sheet;
    bool report = false;
};

// The file `typed` names, with `extension` added when it has none, when it
// names a file of that kind whose folder takes a new file.
std::string checked_output(const std::string& typed, const std::string& extension, const std::string& what) {
    // A bare "out" becomes "out.png", while "out.v2" already counts as having an extension and is
    // refused.
    std::filesystem::path path = utf8_path(typed);
    if (path.extension().empty()) path += extension;
    std::string ext = path_text(path.extension());
    // Only the copy used for the comparison is lowered, so "VIEW.PNG" is accepted and keeps its
    // spelling. The unsigned char parameter matters: tolower is undefined for the negative values
    // that bytes of UTF-8 text can have as plain char.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (ext != extension)
        throw std::runtime_error("the " + what + " can only be saved as a " + extension.substr(1) + " file (\"" +
                                 extension + "\"), not as " + quote_text(typed, kQuotedPathChars));
    check_can_write(path);
    return path_text(path);
}

std::string figure_text(double figure) {
    char text[16];
    std::snprintf(text, sizeof text, "%.3f", figure);
    return text;
}

int run(const Options& o, std::ostream& out, std::ostream& err) {
    // Both names are settled before the print is read, so a wrong extension or folder is refused
    // before any long work.
    const std::string png = o.output.empty() ? std::string() : checked_output(o.output, ".png", "view");
    const std::string webp = o.animate.empty() ? std::string() : checked_output(o.animate, ".webp", "animation");
    // Opened outside the try below, so an exception from here reaches run_preview_cli and is shown
    // after the program's name instead of "Error:".
    const TiffRows print(utf8_path(o.print));
    PrintSheet p;
    try {
        p = print_sheet(print, o.print, o.sheet);
        // The upper bound can only be tested here, since N may come from the print's description.
        if (o.view && (*o.view < 1 || *o.view > p.views))
            throw std::runtime_error("--view " + std::to_string(*o.view) + ": the print has views 1 to " +
                                     std::to_string(p.views));
        // The report reads the layout without a further test and relies on this refusal.
        if (o.report && !p.layout)
            throw std::runtime_error("the ghosting report needs a print that Lenvra interlaced (its description "
                                     "tells which printed columns hold which view)");
    } catch (const std::invalid_argument& e) {
        // std::invalid_argument is a logic_error, not a runtime_error, so it needs its own handler
        // to get the same "Error:" line.
        err << "Error: " << e.what() << '\n';
        return kFailed;
    } catch (const std::runtime_error& e) {
        err << "Error: " << e.what() << '\n';
        return kFailed;
    }
    const bool vertical = p.sheet.direction == LensDirection::Vertical;
    // The print's size across the lenses: its width when they run vertically, its height
    // otherwise. 2400 pixels at 600 per inch are 4 inches, or 101.6 mm, which puts the viewer's
    // reference at 50.8 mm.
    const double across_mm = (vertical ? print.width() / p.xres : print.height() / p.yres) * 25.4;
    const auto viewer_at = [&](double angle) {
        Viewer v{.angle_deg = angle, .reference_mm = across_mm / 2};
        if (o.distance) v.distance_mm = *o.distance;
        return v;
    };
    // Views are counted from 1 on the command line and from 0 in view_angle_deg.
    const auto view_angle = [&](int k) { return view_angle_deg(p.sheet, k - 1, p.views); };

    if (o.report) {
        const FrameShares shares(*p.layout);
        const std::vector<double> figures = ghosting_figures(shares, p.sheet, p.views);
        int worst = 0;
        for (int k = 0; k < p.views; ++k) {
            out << "view " << k + 1 << ": " << figure_text(figures[k]) << '\n';
            // A higher figure means less ghosting, so the worst is the lowest. The strict
            // comparison keeps the first of equal views.
            if (figures[k] < figures[worst]) worst = k;
        }
        out << "worst: view " << worst + 1 << ", " << figure_text(figures[worst]) << '\n';
    }
    // With --report alone the run ends here and no picture is drawn.
    if (png.empty() && webp.empty()) return kDone;

    // The aspect is taken in inches, not pixels, because the two densities can differ: 6000 x 1500
    // pixels at 600 x 300 per inch are 10 x 5 inches, so a width of 1200 gives a height of 600.
    const double height_px = o.width * (print.height() / p.yres) / (print.width() / p.xres);
    if (height_px * o.width > kMostPicturePixels)
        throw std::runtime_error("the picture would be " + std::to_string(o.width) + " x " +
                                 std::to_string(static_cast<long long>(height_px)) +
                                 " pixels: give a smaller --width");
    // One reading of the print draws every picture asked for.
    std::vector<Viewer> viewers;
    // The PNG's viewer, when there is one, must come first: the writers below count on that place.
    // --view and --angle steer this picture only.
    if (!png.empty()) viewers.push_back(viewer_at(o.view ? view_angle(*o.view) : o.angle.value_or(0)));
    std::vector<int> animated;  // the views in turn, 1 to N and back
    if (!webp.empty()) {
        for (int k = 1; k <= p.views; ++k) animated.push_back(k);
        // The way back leaves out both end views, so that a repeated run does not show them twice:
        // 4 views play as 1 2 3 4 3 2. With one or two views this loop adds nothing.
        for (int k = p.views - 1; k >= 2; --k) animated.push_back(k);
        // Each view is drawn once, though the animation shows the inner ones twice.
        for (int k = 1; k <= p.views; ++k) viewers.push_back(viewer_at(view_angle(k)));
    }
    const std::vector<Image> pictures = render_views(PrintPixels{print, p.xres, p.yres}, p.sheet, viewers, o.width);
    if (!png.empty()) write_png(pictures.front(), utf8_path(png));
    if (!webp.empty()) {
        // Skips the PNG's picture. With a PNG, view 1 is pictures[1]; without one it is
        // pictures[0].
        const std::size_t first = png.empty() ? 0 : 1;
        WebpAnimationWriter animation(utf8_path(webp), pictures[first].width(), pictures[first].height());
        for (int k : animated) animation.add(pictures[first + k - 1], kFrameMs);
        animation.finish();
    }
    return kDone;
}

}  // namespace

int run_preview_cli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    cli::CommandLine line(kName, "What a lenticular print looks like through its lens sheet, before it is printed.",
                          kUsage);
    CLI::App& app = line.app();
    // The options below are bound to the members of this object, so it must outlive the parse. A
    // member whose option is not given keeps its default.
    Options o;
    const auto text = [](const std::string& t) { return cli::wrap_words(t); };
    app.add_option("PRINT", o.print,
                   text("the print's TIFF: one that Lenvra wrote says its sheet's pitch and views itself; any "
                        "other TIFF needs --lpi and --views"))
        ->required()
        ->option_text(" ");
    app.add_option("-o,--output", o.output,
                   text("the view, a PNG file (\".png\" is added to a name without extension)"))
        ->option_text("VIEW.png");
    // The pointer is kept so that --angle can exclude this option: both choose the direction of
    // the same picture.
    auto* view = app.add_option("--view", o.view,
                                text("look from the direction in which every lens centre lies over the K-th view "
                                     "column, counted from the left inside a lens (1 to N; with \"RL\" reading, "
                                     "frame K)"))
                     ->option_text("K");
    app.add_option("--angle", o.angle, text("look from DEG degrees across the lenses (positive: from the right); "
                                            "without --view or --angle, straight on"))
        ->option_text("DEG")
        ->excludes(view);
    app.add_option("--lpi", o.sheet.lpi, text("the sheet's lenses per inch (default: the print's own)"))
        ->option_text("L")
        ->check(CLI::PositiveNumber);
    app.add_option("--views", o.sheet.views, text("view columns in a lens (default: the print's own)"))
        ->option_text("N")
        ->check(CLI::Range(1, 1000));
    app.add_option("--width", o.width, text("the picture's width in pixels, its height in the print's aspect "
                                            "(default 1200)"))
        ->option_text("PX")
        ->check(CLI::Range(1, 16383));
    app.add_option("--distance", o.distance,
                   text("the viewer's distance in mm, in front of the point it sees the print's middle from "
                        "(default: far away)"))
        ->option_text("MM")
        ->check(CLI::PositiveNumber);
    app.add_option("--thickness", o.sheet.thickness_mm, text("the sheet's thickness in mm (default 0.45)"))
        ->option_text("MM")
        ->check(CLI::PositiveNumber);
    app.add_option("--index", o.sheet.index, text("the sheet's refractive index (default 1.49)"))
        ->option_text("N")
        ->check(CLI::Range(1.0, 3.0));
    app.add_option("--animate", o.animate,
                   text("the views 1 to N and back in turn, an animated WebP file (\".webp\" is added to a name "
                        "without extension)"))
        ->option_text("OUT.webp");
    app.add_flag("--report", o.report,
                 text("write, for each view, the share of what is seen at its angle that comes from its own "
                      "frame (1.000: no ghosting), and the worst"));
    // A status here means that the parse has already settled the outcome, so nothing is run.
    if (const auto status = line.parse(args, out, err)) return *status;
    // No single option is required, so this rule is checked by hand once all are parsed.
    if (o.output.empty() && o.animate.empty() && !o.report)
        return line.usage_error("give -o, --animate or --report", err);
    try {
        return run(o, out, err);
    } catch (const std::exception& e) {
        err << kName << ": " << e.what() << '\n';
        return kFailed;
    }
}

}  // namespace lenvra::preview_cli
