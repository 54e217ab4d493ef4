#include "pattern_readpitch_cli/read_pitch_cli.h"

#include <cmath>
#include <cstdio>
#include <exception>

#include "cli_common/command_line.h"
#include "cli_common/exit_status.h"
#include "cli_common/json_report.h"
#include "files/utf8_path.h"
#include "getjob/job_checks.h"
#include "getjob/job_file.h"
#include "image/codecs.h"
#include "image/photo_file.h"
#include "pattern/pattern_form.h"
#include "pattern/pattern_preflight.h"
#include "pattern_readpitch_cli/debug_image.h"
#include "pattern_readpitch_cli/reader_geometry.h"
#include "pitch_reader/read_pitch.h"
#include "platform/platform.h"

namespace lenvra::readpitch {

namespace {

// The date only changes the header's text, never where anything lies.
constexpr const char* kAnyDate = "01/01/2000";

double rounded(double v, int decimals) {
    const double f = std::pow(10.0, decimals);
    return std::round(v * f) / f;
}

std::string fixed(double v, int decimals) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}

// The job file's geometry, or the reason it has none.
pitch::PitchTestGeometry job_geometry(const std::string& job_file) {
    const FormDescription form = pattern_form();
    const CheckResult checked = check_values(form, read_job_file(utf8_path(job_file), form));
    if (!checked.ok()) {
        std::string text = checked.failure->title + ": " + checked.failure->text;
        if (!checked.failure->range.empty()) text += " (" + checked.failure->range + ")";
        throw std::runtime_error(text);
    }
    const std::string OS = platform::platform_tag(platform::platform_description());
    return reader_geometry(pattern_preflight(checked.values, OS, kAnyDate));
}

}  // namespace

int run_read_pitch_cli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    cli::CommandLine command("lenvra-read-pitch",
                             "Reads the lens pitch from a photo of a printed pitch-test pattern with the lens sheet "
                             "laid on it, as seen from where the photo was taken.",
                             kUsage);
    std::string photo_path, job_file, debug_path;
    bool json = false;
    CLI::App& app = command.app();
    app.add_option("PHOTO", photo_path,
                   cli::wrap_words("the photo: HEIC, JPEG (turned upright by its Exif orientation), PNG or TIFF, the whole "
                                   "pattern in the frame, lens lines vertical, taken straight on from the distance "
                                   "the print will be seen from"))
        ->required();
    app.add_option("--job", job_file,
                   cli::wrap_words("the job file the pattern was printed from (the date does not matter)"))
        ->required();
    app.add_flag("--json", json, cli::wrap_words("print one JSON object instead of the line of text"));
    app.add_option("--debug-image", debug_path,
                   cli::wrap_words("write the photo as a PNG with what was found drawn on it: the label lines used "
                                   "(red), the fitted moiré bands (blue), the matching row (green)"));
    if (const auto status = command.parse(args, out, err)) return *status;

    try {
        const pitch::PitchTestGeometry geometry = job_geometry(job_file);
        const std::filesystem::path photo_file = utf8_path(photo_path);
        const Image photo = open_photo(photo_file);
        const pitch::PitchOutcome outcome = pitch::read_pitch(photo, geometry);
        if (!outcome.reading) {
            err << "Error: " << outcome.refusal << '\n';
            return cli::kFailed;
        }
        const pitch::PitchReading& r = *outcome.reading;
        if (!debug_path.empty()) write_png(debug_image(photo, geometry, r), utf8_path(debug_path));
        const double uncertainty = std::max(r.uncertainty, 0.001);
        if (json) {
            cli::JsonReport o;
            o["lpi"] = rounded(r.lpi, 3);
            o["uncertainty"] = rounded(uncertainty, 3);
            o["row"] = rounded(r.row, 1);
            o["lines_found"] = r.lines_found;
            o["label_step"] = geometry.label_step;
            o["top_pitch"] = rounded(geometry.top_pitch(), 3);
            o["bottom_pitch"] = rounded(geometry.bottom_pitch(), 3);
            o["moire_contrast"] = rounded(r.moire_contrast, 2);
            o["seen_from"] = std::string("the camera's distance");
            out << cli::json_report_text(o);
        } else {
            out << fixed(r.lpi, 3) << " lpi \u00b1 " << fixed(uncertainty, 3) << " (as seen from the camera's distance)\n";
        }
        return cli::kDone;
    } catch (const std::exception& e) {
        err << "Error: " << e.what() << '\n';
        return cli::kFailed;
    }
}

}  // namespace lenvra::readpitch
