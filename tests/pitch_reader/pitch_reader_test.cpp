// The pitch reader on simulated photos whose answer is known: a table of
// seeded cases over printing densities, pitches, themes, modes and cameras,
// and photos that must be refused.
#include "pitch_reader/read_pitch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "image/image.h"
#include "support/photo/pitch_cases.h"
#include "support/photo/pitch_photo.h"

namespace lenvra::test {
namespace {

double quantile(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(q * static_cast<double>(v.size() - 1) + 0.5)];
}

TEST(PitchReader, ReadsTheSimulatedTableWithinATenthOfALabelStep) {
    const std::vector<PhotoCase> cases = pitch_cases();
    ASSERT_GE(cases.size(), 30u);
    int read = 0, covered = 0;
    std::vector<double> errors, relative;
    for (const PhotoCase& c : cases) {
        const PatternPrint& print = print_of(c.job);
        const Shot s = shot_of(c, print, kTestPhotoSize);
        const Image photo = photograph(print, s.sheet, s.camera);
        const pitch::PitchOutcome out = pitch::read_pitch(photo, print.geometry);
        const double tol = tolerance(print.geometry);
        const std::string name = std::to_string(c.job.ppi) + " ppi " + std::to_string(c.job.lpic) + " lpi " +
                                 c.job.mode + " " + c.job.theme + " seed " + std::to_string(c.seed);
        if (!out.reading) {
            std::printf("%-50s truth %.4f refused: %s\n", name.c_str(), s.truth, out.refusal.c_str());
            EXPECT_FALSE(out.refusal.empty()) << name;
            EXPECT_FALSE(c.hard()) << name << ": a hard case refused";
            continue;
        }
        const double err = out.reading->lpi - s.truth;
        std::printf("%-50s truth %.4f read %.4f +- %.4f error %+.4f (tolerance %.4f)\n", name.c_str(), s.truth,
                    out.reading->lpi, out.reading->uncertainty, err, tol);
        EXPECT_LE(std::abs(err), tol) << name;
        EXPECT_LT(std::abs(err), 0.5 * print.geometry.label_step) << name;
        ++read;
        covered += std::abs(err) <= out.reading->uncertainty;
        errors.push_back(std::abs(err));
        relative.push_back(std::abs(err) / print.geometry.label_step);
    }
    ASSERT_GT(read, 0);
    std::printf("read %d of %zu; |error| median %.5f lpi, 90th percentile %.5f lpi; in label steps median %.4f, "
                "90th percentile %.4f; uncertainty covers %d of %d\n",
                read, cases.size(), quantile(errors, 0.5), quantile(errors, 0.9), quantile(relative, 0.5),
                quantile(relative, 0.9), covered, read);
    // A reader that refused most photos would pass the checks above: the
    // floor is what the reader reads of this table today, 31 of 33. Refused
    // are two photos of the 0.05 lpi step pattern, whose rows differ so
    // little that the moiré shows under one band across the pattern and its
    // pitch is not known to the tenth of a step. (The 1440 ppi 30 lpi photo
    // of seed 29 is read only when each way of laying the lines on the
    // labels is judged with the dash repeat its own rows put the ticks at.)
    EXPECT_GE(read, 31);
    EXPECT_GE(covered * 10, read * 8);
}

// Photos that hold no reading of this pattern: each is refused with a
// reason, never read.
TEST(PitchReader, RefusesPhotosThatAreNotOfThisPattern) {
    const PatternPrint& print = print_of(pitch_job(300, 60, 0.3, "edge", "bright"));
    const PatternPrint& other = print_of(pitch_job(300, 40, 0.3, "center", "dark"));
    Camera camera;
    camera.seed = 7;
    Sheet sheet;
    sheet.lpi = sheet_for(print, 60.1, sheet, camera);
    std::mt19937 rng(3);
    Image noise(1600, 1200, Mode::L);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x) noise.at(x, y) = static_cast<std::uint8_t>(rng() & 0xff);
    // Stripes of some other print: long dark lines at a steady spacing,
    // without the label lines' dashes.
    Image stripes(1600, 1200, Mode::L, kWhite);
    for (int y = 100; y < 1100; ++y)
        if (y % 90 < 3)
            for (int x = 200; x < 1400; ++x) stripes.at(x, y) = 20;
    struct Photo {
        const char* what;
        Image image;
        const pitch::PitchTestGeometry* geometry;
    };
    const Photo photos[] = {
        {"a blank page", Image(1600, 1200, Mode::L, Color::grey(230)), &print.geometry},
        {"noise", std::move(noise), &print.geometry},
        {"undashed stripes", std::move(stripes), &print.geometry},
        {"a 1 x 1 image", Image(1, 1, Mode::RGB), &print.geometry},
        {"another job's pattern", photograph(other, sheet, camera), &print.geometry},
        {"this pattern read as another job's", photograph(print, sheet, camera), &other.geometry},
    };
    for (const Photo& p : photos) {
        const pitch::PitchOutcome out = pitch::read_pitch(p.image, *p.geometry);
        EXPECT_FALSE(out.reading) << p.what << ": read " << out.reading->lpi;
        EXPECT_FALSE(out.refusal.empty()) << p.what;
        EXPECT_EQ(out.refusal.find('\n'), std::string::npos) << p.what;
    }
    EXPECT_EQ(pitch::read_pitch(Image(1, 1, Mode::RGB), print.geometry).refusal,
              "the photo is too small: 1 x 1 pixels, at least 320 on each side are needed");
}

// A sheet whose uniform row lies beyond the pattern's top or bottom is
// named as such, with the pattern's end pitch.
TEST(PitchReader, NamesASheetOutsideThePatternsRange) {
    const PatternPrint& print = print_of(pitch_job(300, 60, 0.3, "edge", "bright"));
    const pitch::PitchTestGeometry& g = print.geometry;
    Camera camera;
    camera.seed = 5;
    for (const bool below : {true, false}) {
        Sheet sheet;
        const double outside = below ? g.top_pitch() - 0.4 : g.bottom_pitch() + 0.4;
        sheet.lpi = sheet_for(print, outside, sheet, camera);
        const pitch::PitchOutcome out = pitch::read_pitch(photograph(print, sheet, camera), g);
        ASSERT_FALSE(out.reading) << "read " << out.reading->lpi << " for " << outside;
        const std::string expected = below ? "the sheet's pitch is below " + pitch::lpi_text(g.top_pitch()) +
                                                 " lpi, the pattern's top: make a pattern centred lower"
                                           : "the sheet's pitch is above " + pitch::lpi_text(g.bottom_pitch()) +
                                                 " lpi, the pattern's bottom: make a pattern centred higher";
        EXPECT_EQ(out.refusal, expected);
    }
}

}  // namespace
}  // namespace lenvra::test
