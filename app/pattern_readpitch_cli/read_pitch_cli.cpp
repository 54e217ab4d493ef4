/*
 * Parses the command line, works out the printed geometry from the job file, reads the lens pitch
 * from the photo and reports it as a line of text or a JSON object. All work after parsing sits in
 * one try block, so a standard exception from any step ends as one error line and the failed
 * status. The result is printed last, after the debug picture has been written.
 */
#include "pattern_readpitch_cli/read_pitch_cli.h"

#include <cmath>
#include <exception>

#include "cli_common/command_line.h"
#include "cli_common/exit_status.h"
#include "cli_common/json_report.h"
#include "files/utf8_path.h"
#include "image/codecs.h"
#include "image/photo_file.h"
#include "pattern_readpitch_cli/reader_geometry.h"
#include "pitch_reading_common/debug_image.h"
#include "pitch_reading_common/photo_pitch.h"
#include "pitch_reader/read_pitch.h"

namespace lenvra::readpitch {

namespace {

// Scales, rounds and scales back: 60.11678 to 3 decimals goes through 60116.78 and 60117 to
// 60.117. Halves round away from zero.
double rounded(double v, int decimals) {
    const double f = std::pow(10.0, decimals);
    return std::round(v * f) / f;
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
    // A status from parse means the program ends here with it; no status means carry on.
    if (const auto status = command.parse(args, out, err)) return *status;

    try {
        // The job file is read before the photo, so a wrong entry in it is reported without
        // opening the photo.
        const pitch::PitchTestGeometry geometry = job_file_geometry(utf8_path(job_file));
        const Image photo = open_photo(utf8_path(photo_path));
        // A refusal is thrown with its one line.
        const pitchreading::PhotoPitch pitch = pitchreading::pitch_of_photo(photo, geometry);
        const pitch::PitchReading& r = pitch.reading;
        // Done before anything is printed: if writing the PNG throws, standard output stays empty
        // and the exit status is the failed one.
        if (!debug_path.empty()) write_png(pitchreading::debug_image(photo, geometry, r), utf8_path(debug_path));
        // The uncertainty as told, with its floor of 0.001, rather than the raw r.uncertainty, so
        // that the JSON agrees with the text line and never rounds to 0.
        const double uncertainty = pitch.uncertainty;
        if (json) {
            cli::JsonReport o;
            o["lpi"] = rounded(r.lpi, 3);
            o["uncertainty"] = rounded(uncertainty, 3);
            // Counted from the top of the final image, not of the pattern; debug_image subtracts
            // pattern_top to get the pattern's row.
            o["row"] = rounded(r.row, 1);
            o["lines_found"] = r.lines_found;
            o["label_step"] = geometry.label_step;
            o["top_pitch"] = rounded(geometry.top_pitch(), 3);
            o["bottom_pitch"] = rounded(geometry.bottom_pitch(), 3);
            o["moire_contrast"] = rounded(r.moire_contrast, 2);
            o["seen_from"] = std::string("the camera's distance");
            out << cli::json_report_text(o);
        } else {
            out << pitch.line << '\n';
        }
        return cli::kDone;
    } catch (const std::exception& e) {
        err << "Error: " << e.what() << '\n';
        return cli::kFailed;
    }
}

}  // namespace lenvra::readpitch
