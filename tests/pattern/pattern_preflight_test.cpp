// The pattern job's preflight: the geometry, the canvas size, the measured
// annotation and the stage sizes from one call; where its refusals and its
// one lookup of the label font fall; and the plan drawing the labels in the
// font the preflight measured.
#include "pattern/pattern_preflight.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "image/font.h"
#include "image/ops.h"
#include "job/job_refused.h"
#include "numbers/rounding.h"
#include "pattern/final_image_plan.h"
#include "pattern/view_sequence.h"
#include "pattern_test_support.h"
#include "toolkit/scripted_toolkit.h"

namespace lenvra {
namespace {

using test::job_record;
using test::JobInput;

using Lookup = std::pair<std::string, int>;  // font name, pixel size

// The fonts the preflight asks for, noted; each is Arial (as the font lookup
// finds it) at `size`, or at the size asked for when size is 0.
struct NotingLoader {
    std::vector<Lookup> lookups;
    int size = 0;
    LoadFont loader() {
        return [this](std::string_view name, int pixel_size) {
            lookups.emplace_back(std::string(name), pixel_size);
            return Font::load("Arial.ttf", size > 0 ? size : pixel_size);
        };
    }
};

TEST(PatternPreflight, GivesTheGeometryTheCanvasTheAnnotationAndTheSizesOfOneJob) {
    const PatternPreflight p = pattern_preflight(job_record({}), "Linux", "05/03/2024");
    const PatternJob& job = p.job;
    EXPECT_EQ(job.OS, "Linux");
    EXPECT_EQ(job.date, "05/03/2024");
    // npw stays n_cells * cell_size; the canvas is 394 cells of 28.
    EXPECT_EQ(job.npw, 11060);
    EXPECT_EQ(job.canvas_width, 11032);
    EXPECT_EQ(job.nph, 276);
    EXPECT_FALSE(job.inter);
    EXPECT_EQ(p.sizes.canvas.width, 11032);
    EXPECT_EQ(p.sizes.canvas.height, 276);
    // Measured once, for the warped width the sizes report.
    EXPECT_EQ(p.annotation.pattern_width, p.sizes.warped.width);
    EXPECT_EQ(p.annotation.label_texts, (std::vector<std::string>{"25.0", "25.0"}));
    EXPECT_EQ(p.annotation.label_font.pixel_size(), 247);
    EXPECT_EQ(p.annotation.layout.lpi_column_width, p.sizes.layout.lpi_column_width);
    EXPECT_EQ(p.annotation.layout.width, p.sizes.annotated.width);
    EXPECT_EQ(p.sizes.annotated.width, 11032 + 168 + p.sizes.layout.lpi_column_width);
}

// The label font is looked up by its name once, after the refusals of the
// geometry and of the annotation and before those of the stage sizes; the
// refusals are thrown without a box, for the caller to show.
TEST(PatternPreflight, LooksTheLabelFontUpOnceBetweenTheAnnotationsRefusalAndTheSizes) {
    JobInput tall_margins;  // more rows than 64 bits can count
    tall_margins.marginh = 2e17;
    const struct {
        const char* what;
        JobInput in;
        std::string OS;
        std::string refusal;  // empty: none
        std::vector<Lookup> lookups;
    } cases[] = {
        {"worked example", {}, "Linux", "", {{"Arial.ttf", 247}}},
        {"on Windows", {}, "Windo", "", {{"arial.ttf", 247}}},
        {"geometry refused", {100, 400, 10, 5, 80, 0.1, "", "edge", "bright"}, "Linux",
         "Printing density must be at least 161 ppi", {}},
        {"annotation refused", {600, 100, 200, 5, 10, 0.9, "", "edge", "bright"}, "Linux",
         "The lpi scale is too large for this pattern height: below the center the pitch grows so fast that "
         "the ticks of the lpi scale would never end. Use a smaller lpi scale or a smaller pattern height.",
         {}},
        {"size refused", tall_margins, "Linux",
         "The pattern would be too large: the height with the margins would be 1.1023622047244095e+19 pixels",
         {{"Arial.ttf", 247}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NotingLoader fonts;
        try {
            pattern_preflight(job_record(c.in), c.OS, "05/03/2024", fonts.loader());
            EXPECT_EQ(c.refusal, "");
        } catch (const JobRefused& e) {
            EXPECT_EQ(e.what(), c.refusal);
        }
        EXPECT_EQ(fonts.lookups, c.lookups);
    }
}

// The plan draws the labels with the font the preflight measured them in,
// without looking it up again: labels measured at 200 pixels (where the job
// would take 247) are drawn at 200 pixels, in a column as wide as measured.
TEST(PatternPreflight, ThePlanDrawsTheLabelsInTheFontThePreflightMeasured) {
    NotingLoader fonts;
    fonts.size = 200;
    PatternPreflight p = pattern_preflight(job_record({}), "Linux", "05/03/2024", fonts.loader());
    const Font font = Font::load("Arial.ttf", 200);
    const Box box = font.text_box("25.0");
    const std::int64_t lcw = box.right - box.right % 28 + 2 * 28;
    ASSERT_EQ(p.sizes.layout.lpi_column_width, lcw);

    toolkit::ScriptedToolkit tk;
    p.job.inter = pattern_canvas(p.job, tk, Interlace::Canvas::GeometryOnly);
    const Image drawn = draw_image(FinalImagePlan(p.job, std::move(p.annotation)));
    EXPECT_TRUE(tk.events.empty());
    EXPECT_EQ(fonts.lookups.size(), 1u);

    // 700 ppi at 25 lpi keeps every pixel. The column lies right of the
    // target (15 cells of 28), the pattern (11032) and the ruler (168), below
    // the margin and the header (138 rows each); "25.0" is centred on row 137.
    Image column(static_cast<int>(lcw), 276, Mode::L, kWhite);
    font.draw(column, 0, 137 - round_to_int(box.bottom / 2.0), "25.0", kBlack);
    EXPECT_TRUE(crop(drawn, Box{420 + 11032 + 168, 276, 420 + 11032 + 168 + lcw, 276 + 276}) == column);
}

}  // namespace
}  // namespace lenvra
