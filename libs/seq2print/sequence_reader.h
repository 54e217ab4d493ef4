// Reading the views of an interlaced picture from a folder of numbered files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "image/ops.h"

#include "seq2print/interlace.h"
#include "toolkit/toolkit.h"

namespace lenvra {

// Numbering width code: 0 "1.", 1 "01.", 2 "001.".
std::string lex(int i, int nod);

// The views numbered 1..n in `seqpath`, each resized bicubically to the frame
// (one column per lens, one row per printed row); "RL" reads 1..n, "LR" n..1.
// No files: the fatal information box through `tk`, then ProgramExit{0}.
// Another direction: std::invalid_argument. A file that cannot be read, and
// an entry that numbered_files refuses: std::runtime_error naming it.
Sequence readim(double fw, double fh, double lpic, double vppi, const std::string& imformat,
                const std::string& dir, const std::string& seqpath, toolkit::Toolkit& tk);

// The files numbered 1, 2, ... in `seqpath` as readim finds them: the
// numbering width set by the first of "1.", "01.", "001." + imformat that is
// a regular file (after following links), the count ending at the first
// number under which there is no entry at all. Empty when there is none.
// Entries are told without opening them. Under a counted number, anything
// but a regular file (a folder, a named pipe, a link that leads nowhere or
// in a loop) throws std::runtime_error naming it, rather than end the
// sequence or block its reading; under a first name, only an entry whose
// status cannot be told does (a folder or a pipe there is no first file).
std::vector<std::filesystem::path> numbered_files(const std::string& seqpath, const std::string& imformat);

// The picture of a first file first_w x first_h fitted to a frame of
// fw x fh mm keeping its aspect, in mm: as wide as the frame when it is at
// least as wide for its height (a tie included), else as high.
struct FittedPicture {
    double width_mm = 0, height_mm = 0;
};
FittedPicture fitted_picture(int first_w, int first_h, double fw, double fh);

// What readim reads: the files in reading order and the size every view is
// resized to, found from the file names and file 1's header alone. Fails as
// readim does.
struct SequenceFiles {
    std::vector<std::filesystem::path> files;
    int width = 0, height = 0;
};
SequenceFiles locate_views(double fw, double fh, double lpic, double vppi, const std::string& imformat,
                           const std::string& dir, const std::string& seqpath, toolkit::Toolkit& tk);

// Opens every file of `found` and hands it to keep(k, image) (k its place
// in the sequence; called on several threads, never twice for one k),
// `readers` files at a time, with each_read(files read so far) after each.
// A failure is reported for the first failing file in reading order, as one
// reader would.
void read_view_files(const SequenceFiles& found, int readers, const std::function<void(int)>& each_read,
                     const std::function<void(int k, const Image& file)>& keep);

// The views of readim, kept as small as their rows can be made from, for
// canvases made a band of rows at a time: a file with fewer rows than a view
// is kept resized across only, and its view rows are made by the height pass
// when asked for; any other file is kept resized. Row r of view j is then the
// same bytes as row r of readim's view j.
class ViewRows {
public:
    // Reads the files, `readers` at a time (the memory of that many readers
    // at their peak); `each_read` (may be empty) is called with the count
    // read so far, one call at a time (it must not throw). A file that cannot be read throws its
    // reader's error; with several, the first in reading order.
    explicit ViewRows(const SequenceFiles& files, int readers = 1, const std::function<void(int)>& each_read = {});

    int count() const { return static_cast<int>(views_.size()); }
    int width() const { return width_; }
    int height() const { return height_; }
    Mode mode(int j) const { return views_[static_cast<std::size_t>(j)].image.mode(); }

    // Scratch space for row(): one per thread.
    struct Scratch {
        std::vector<std::uint8_t> row;
        std::vector<double> acc;
    };
    // Row r (0 <= r < height()) of view j, width() pixels in mode(j): a kept
    // row, or one made in `scratch`, valid until its next use.
    const std::uint8_t* row(int j, int r, Scratch& scratch) const;

    // The bytes of pixels kept.
    std::uint64_t kept_bytes() const;

    // The bytes kept for a file of file_height rows of `channels` channels
    // when views are width x height.
    static std::uint64_t kept_bytes(int width, int height, int file_height, int channels);

private:
    struct Kept {
        Image image;
        std::shared_ptr<const HeightResampler> height;  // null: the image is the view
        int file_height = 0;                             // rows of the file when resized across only
    };
    std::vector<Kept> views_;
    int width_ = 0, height_ = 0;
};

// Reconciles the direction with the folder's "LR.txt"/"RL.txt" indicators,
// asking before each switch.
std::string chkdir(const std::string& seqpath, std::string dir, toolkit::Toolkit& tk);

}  // namespace lenvra
