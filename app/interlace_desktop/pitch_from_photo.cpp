/*
 * Builds the action behind a form field's button: two file dialogs, a reading by the given reader,
 * then a screen to accept it. Control runs straight down one lambda, where each early way out
 * gives nullopt and only an accepted screen gives text for the field.
 */
#include "interlace_desktop/pitch_from_photo.h"

#include <exception>
#include <utility>

#include "desktop_common/preview_step.h"
#include "files/utf8_path.h"
#include "toolkit/window_toolkit.h"

namespace lenvra::interlace_desktop {

using namespace toolkit;

namespace {

// Phones and cameras write their extensions in either case.
const std::vector<FileType> kPhotoTypes = {
    {"JPEG, PNG, TIFF or HEIC photos", "*.jpg *.jpeg *.png *.tif *.tiff *.heic *.heif *.JPG *.JPEG *.PNG *.TIF *.TIFF *.HEIC *.HEIF"},
    {"all files", "*"},
};

// The screen holds a pointer and a reference into `reading`, not a copy of its picture, so
// `reading` must outlive the screen.
PreviewScreen reading_screen(const pitchreading::PhotoReading& reading) {
    PreviewScreen screen;
    screen.title = "Lens pitch from the photo";
    screen.print = &reading.picture;
    screen.size_text = reading.pitch.line;
    screen.note = "red: the label lines found, blue: the moir\u00e9 bands, green: the row at that pitch";
    screen.accept_label = "OK";
    screen.render = [&picture = reading.picture](const PreviewRequest& request) {
        // Equal resolutions on both axes keep the photo's pixel proportions.
        return desktop::fitted_print(picture, 1, 1, request.width, request.height);
    };
    return screen;
}

}  // namespace

FieldAction pitch_from_photo(pitchreading::PhotoPitchReader reader, std::string photo_folder, std::string job_folder) {
    // The lambda owns the reader and both folders, since it runs long after this function has
    // returned.
    auto run = [reader = std::move(reader), photo_folder = std::move(photo_folder),
                job_folder = std::move(job_folder)](const FieldActionCall& call) -> std::optional<std::string> {
        WindowToolkit& tk = call.tk;
        const std::string photo =
            tk.open_file({call.parent, photo_folder, "Open the photo of the pitch test", kPhotoTypes, {}});
        if (photo.empty()) return std::nullopt;
        const std::string job =
            tk.open_file({call.parent, job_folder, "Open the pattern's job file", {{"text files", ".txt"}}, {}});
        if (job.empty()) return std::nullopt;
        call.progress("Reading the photo\u2026");
        pitchreading::PhotoReading reading;
        try {
            reading = reader(utf8_path(photo), utf8_path(job));
        } catch (const std::exception& e) {
            // The progress text is cleared before the error box opens, or it would still announce
            // a reading behind it.
            call.progress("");
            tk.show_error("Error", e.what(), call.parent);
            return std::nullopt;
        }
        call.progress("");
        // Save is the answer of the accepting button, labelled "OK" here; nothing is written to
        // disk.
        if (tk.show_preview(call.parent, reading_screen(reading)) != PreviewAnswer::Save) return std::nullopt;
        return pitchreading::pitch_text(reading.pitch);
    };
    return {kFromPhoto, std::move(run)};
}

}  // namespace lenvra::interlace_desktop
