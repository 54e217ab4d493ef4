// Reading the views of an interlaced picture from a folder of numbered image
// files, and reconciling the viewing direction with the folder's indicators.
#include "seq2print/sequence_reader.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <limits>
#include <optional>
#include <stdexcept>

#include "files/utf8_path.h"
#include "image/codecs.h"
#include "image/input_file.h"
#include "image/ops.h"
#include "numbers/rounding.h"
#include "program_exit/program_exit.h"

namespace lenvra {

namespace {

namespace fs = std::filesystem;

// Folder texts are UTF-8 on every platform.
fs::path in_folder(const std::string& folder, const std::string& name) {
    return utf8_path(folder) / utf8_path(name);
}

bool is_file(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}


[[noreturn]] void no_images(toolkit::Toolkit& tk) {
    tk.show_info("Error", "No sequence images in folder! Check images format.", toolkit::Icon::Error);
    throw ProgramExit{0};
}

// One pixel per lens cell across, one per printed row down; 32-bit like the
// sizes the image library takes.
int to_pixels(double mm, double density) {
    const std::int64_t n = mm2pix(mm, density);
    if (n < std::numeric_limits<std::int32_t>::min() || n > std::numeric_limits<std::int32_t>::max())
        throw std::overflow_error("image sequence: a view size of " + std::to_string(n) +
                                  " pixels is out of range");
    return static_cast<int>(n);
}

// A file resized to the view size at once; the full-size image is released
// before the next file is read, so a long sequence of large photographs
// never needs more than one of them in memory.
Image read_view(const fs::path& path, int width, int height) {
    const Image full = open_image(path);
    return resize(full, width, height, Filter::Bicubic);
}

}  // namespace

std::string lex(int i, int nod) {
    const std::string digits = std::to_string(i);
    if (nod == 1 && i < 10) return "0" + digits;
    if (nod == 2 && i < 10) return "00" + digits;
    if (nod == 2 && i < 100) return "0" + digits;
    return digits;
}

std::vector<fs::path> numbered_files(const std::string& seqpath, const std::string& imformat) {
    using Kind = InputEntry::Kind;
    const std::string ext = "." + imformat;
    // Entries are told by their status, never by opening them: a named pipe
    // would block the reader. One that cannot be resolved could be the
    // sequence's file, so it is an error, never a missing number.
    std::optional<int> nod;
    for (int code = 0; code < 3 && !nod; ++code) {
        const fs::path first = in_folder(seqpath, lex(1, code) + ext);
        const InputEntry entry = input_entry(first);
        if (entry.kind == Kind::File) nod = code;
        if (entry.kind == Kind::Unresolved) throw cannot_open_image(first, entry.reason);
    }
    std::vector<fs::path> files;
    if (!nod) return files;
    while (files.size() < static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        fs::path p = in_folder(seqpath, lex(static_cast<int>(files.size()) + 1, *nod) + ext);
        const InputEntry entry = input_entry(p);
        if (entry.kind == Kind::Missing) break;
        if (entry.kind != Kind::File) throw cannot_open_image(p, entry.reason);
        files.push_back(std::move(p));
    }
    return files;
}

FittedPicture fitted_picture(int first_w, int first_h, double fw, double fh) {
    const double aspect_raw = static_cast<double>(first_w) / first_h;
    if (aspect_raw >= fw / fh) return {fw, fw / aspect_raw};
    return {fh * aspect_raw, fh};
}

SequenceFiles locate_views(double fw, double fh, double lpic, double vppi, const std::string& imformat,
                           const std::string& dir, const std::string& seqpath, toolkit::Toolkit& tk) {
    if (dir != "LR" && dir != "RL")
        throw std::invalid_argument("image sequence: unknown viewing direction \"" + dir +
                                    "\" (expected \"LR\" or \"RL\")");
    std::vector<fs::path> files = numbered_files(seqpath, imformat);
    if (files.empty()) no_images(tk);

    // The first file's header sets the size: it fits the frame and keeps its
    // aspect; one pixel per lens across, one per printed row down.
    const ImageInfo first = read_image_info(files.front());
    const FittedPicture picture = fitted_picture(first.width, first.height, fw, fh);
    SequenceFiles found;
    found.height = to_pixels(picture.height_mm, vppi);
    found.width = to_pixels(picture.width_mm, lpic);

    // "RL" reads 1..n, "LR" n..1.
    if (dir == "LR") std::reverse(files.begin(), files.end());
    found.files = std::move(files);
    return found;
}

Sequence readim(double fw, double fh, double lpic, double vppi, const std::string& imformat,
                const std::string& dir, const std::string& seqpath, toolkit::Toolkit& tk) {
    const SequenceFiles found = locate_views(fw, fh, lpic, vppi, imformat, dir, seqpath, tk);
    // Only one file is held at full size at a time.
    Sequence views;
    views.reserve(found.files.size());
    for (const fs::path& file : found.files) views.push_back(read_view(file, found.width, found.height));
    return views;
}

std::uint64_t ViewRows::kept_bytes(int width, int height, int file_height, int channels) {
    return static_cast<std::uint64_t>(std::max(width, 0)) * static_cast<std::uint64_t>(std::min(height, file_height)) *
           static_cast<std::uint64_t>(channels);
}

void read_view_files(const SequenceFiles& found, int readers, const std::function<void(int)>& each_read,
                     const std::function<void(int k, const Image& file)>& keep) {
    const int n = static_cast<int>(found.files.size());
    std::vector<std::exception_ptr> failed(found.files.size());
    int done = 0;
#pragma omp parallel for schedule(dynamic, 1) num_threads(std::max(1, readers)) if (readers > 1 && n > 1)
    for (int k = 0; k < n; ++k) {
        try {
            keep(k, open_image(found.files[static_cast<std::size_t>(k)]));
        } catch (...) {
            failed[static_cast<std::size_t>(k)] = std::current_exception();
        }
#pragma omp critical(lenvra_view_files_read)
        if (each_read) each_read(++done);
    }
    for (const std::exception_ptr& e : failed)
        if (e) std::rethrow_exception(e);
}

ViewRows::ViewRows(const SequenceFiles& found, int readers, const std::function<void(int)>& each_read)
    : width_(found.width), height_(found.height) {
    views_.resize(found.files.size());
    // resize() works across first, then down: a file with fewer rows than a
    // view is kept after the first pass, which is smaller than the view.
    read_view_files(found, readers, each_read, [&](int k, const Image& full) {
        Kept& kept = views_[static_cast<std::size_t>(k)];
        if (full.height() < height_) {
            kept.image = resize(full, width_, full.height(), Filter::Bicubic);
            kept.file_height = full.height();
        } else {
            kept.image = resize(full, width_, height_, Filter::Bicubic);
        }
    });
    // One height pass per file height, shared by the files of that height.
    std::vector<std::shared_ptr<const HeightResampler>> resamplers;
    for (Kept& kept : views_) {
        if (kept.file_height == 0) continue;
        auto same = std::find_if(resamplers.begin(), resamplers.end(),
                                 [&](const auto& r) { return r->in_height() == kept.file_height; });
        if (same == resamplers.end())
            same = resamplers.insert(resamplers.end(), std::make_shared<const HeightResampler>(kept.file_height, height_));
        kept.height = *same;
    }
}

const std::uint8_t* ViewRows::row(int j, int r, Scratch& scratch) const {
    const Kept& kept = views_[static_cast<std::size_t>(j)];
    if (!kept.height) return kept.image.row(r);
    scratch.row.resize(kept.image.row_bytes());
    kept.height->row(kept.image, r, scratch.row.data(), scratch.acc);
    return scratch.row.data();
}

std::uint64_t ViewRows::kept_bytes() const {
    std::uint64_t bytes = 0;
    for (const Kept& kept : views_) bytes += kept.image.size_bytes();
    return bytes;
}

std::string chkdir(const std::string& seqpath, std::string dir, toolkit::Toolkit& tk) {
    if (is_file(in_folder(seqpath, "LR.txt")) && dir == "RL" &&
        tk.ask_yes_no("Warning",
                      "You have specified right-to-left direction in the job form, but the sequence "
                      "contains a direction indicator left-to-right. Do you want to switch the "
                      "direction to left-to-right?",
                      toolkit::Icon::None))
        dir = "LR";
    if (is_file(in_folder(seqpath, "RL.txt")) && dir == "LR" &&
        tk.ask_yes_no("Warning",
                      "You have specified left-to-right direction in the job form, but the sequence "
                      "contains a direction indicator right-to-left. Do you want to switch the "
                      "direction to right-to-left?",
                      toolkit::Icon::None))
        dir = "RL";
    return dir;
}

}  // namespace lenvra
