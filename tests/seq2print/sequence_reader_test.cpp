/*
 * Checks the reading of a folder of numbered images into the views of a sequence: which files are
 * found, in what order, at what size, and what happens when files are missing, unreadable or not
 * files. Each fixture test fills a fresh temporary folder, usually with flat grey images, then
 * calls the reader through a short wrapper and identifies each view by its first pixel. Dialogs go
 * to a scripted toolkit that records them as events and supplies prepared answers, so a test can
 * check what was shown as well as what came back.
 */
#include "seq2print/sequence_reader.h"

#include <gtest/gtest.h>

#include <cstring>

#include <filesystem>
#include <functional>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "image/codecs.h"
#include "image/ops.h"
#include "program_exit/program_exit.h"
#include "test_images.h"
#include "toolkit/scripted_toolkit.h"

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

namespace lenvra {
namespace {

namespace fs = std::filesystem;
using toolkit::ScriptedToolkit;

const char* const kNoImages = "No sequence images in folder! Check images format.";
// Expected when the job says RL but the folder holds LR.txt; the test compares the whole text, so
// any change of wording must be made here too.
const char* const kSwitchToLR =
    "You have specified right-to-left direction in the job form, but the sequence contains a direction indicator "
    "left-to-right. Do you want to switch the direction to left-to-right?";
const char* const kSwitchToRL =
    "You have specified left-to-right direction in the job form, but the sequence contains a direction indicator "
    "right-to-left. Do you want to switch the direction to right-to-left?";

// The second argument is the number of digits beyond the first, so the text has at least nod + 1
// digits. 1 at width 2 gives "001", while 1000 at width 2 stays "1000": padding is added but a
// long number is not cut.
TEST(Lex, FileNumberForEachNumberingWidth) {
    const struct {
        int i, nod;
        const char* text;
    } cases[] = {
        {1, 0, "1"},     {12, 0, "12"},   {1, 1, "01"},    {9, 1, "09"},     {10, 1, "10"},
        {120, 1, "120"}, {1, 2, "001"},   {10, 2, "010"},  {99, 2, "099"},   {100, 2, "100"},
        {1000, 2, "1000"},
    };
    for (const auto& c : cases) EXPECT_EQ(lex(c.i, c.nod), c.text) << c.i << " width " << c.nod;
}

// A temporary sequence folder, removed afterwards.
class SequenceFolder : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device rd;
        // Two random draws in the name keep test processes that run at the same time out of each
        // other's folders.
        dir_ = fs::temp_directory_path() / ("lenvra_seq_" + std::to_string(rd()) + "_" + std::to_string(rd()));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        // The error_code overload keeps a failed removal from throwing out of the teardown.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    std::string folder() const { return dir_.string(); }

    // An image file (TIFF content whatever the name) in one grey level.
    void image_file(const std::string& name, std::uint8_t grey, int w = 6, int h = 3, Mode mode = Mode::L) {
        write_tiff(Image(w, h, mode, Color::grey(grey)), dir_ / name, 72, 72);
    }
    void image_file(const std::string& name, const Image& image) { write_tiff(image, dir_ / name, 72, 72); }
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before a reader can look at it.
    void text_file(const std::string& name, const std::string& text = "") { std::ofstream(dir_ / name) << text; }

    // The first pixel of each view: which file each came from.
    static std::vector<int> greys(const Sequence& views) {
        std::vector<int> out;
        // An empty view has no pixel to read, so it becomes -1, a value no grey level can equal.
        for (const Image& v : views) out.push_back(v.empty() ? -1 : v.at(0, 0));
        return out;
    }

    // Uses the fixture's toolkit, so a test can inspect tk.events afterwards. With the default RL
    // the views come in ascending file number.
    Sequence read(const std::string& format, const std::string& direction = "RL") {
        return readim(100, 50, 60, 80, format, direction, folder(), tk);
    }

    // Ending the program arrives here as a ProgramExit exception, which lets the test catch it and
    // go on. It expects exactly one recorded dialog, so it must be called at most once per test
    // and before anything else is shown.
    void expect_no_images_exit(const std::string& format) {
        try {
            read(format);
            ADD_FAILURE() << "readim returned";
        } catch (const ProgramExit& e) {
            // The status is 0 even though the dialog carries the error title and icon.
            EXPECT_EQ(e.status, 0);
        }
        // Must stop the helper on a mismatch, since the lines below index the first event.
        ASSERT_EQ(tk.events.size(), 1u);
        EXPECT_EQ(tk.events[0].kind, ScriptedToolkit::Kind::Info);
        EXPECT_EQ(tk.events[0].title, "Error");
        EXPECT_EQ(tk.events[0].text, kNoImages);
        EXPECT_EQ(tk.events[0].icon, toolkit::Icon::Error);
        EXPECT_EQ(tk.events[0].parent, nullptr);
    }

    // googletest builds a new fixture object for each test, so events and answers do not carry
    // over from one to the next.
    ScriptedToolkit tk;

private:
    fs::path dir_;
};

// Both ends are included: range(1, 3) is 1, 2, 3.
std::vector<int> range(int from, int to) {
    std::vector<int> v;
    for (int i = from; i <= to; ++i) v.push_back(i);
    return v;
}

TEST_F(SequenceFolder, NumberedWithoutLeadingZeros) {
    // The grey level equals the file number, so the list of greys is the list of files read. The
    // content is TIFF under a .jpg name, so the extension selects the files but does not decide
    // how they are decoded.
    for (int i = 1; i <= 12; ++i) image_file(std::to_string(i) + ".jpg", static_cast<std::uint8_t>(i));
    EXPECT_EQ(greys(read("jpg")), range(1, 12));
}

TEST_F(SequenceFolder, NumberedWithTwoDigits) {
    // Fifteen files cross from 09 to 10, where the leading zero disappears but the width must
    // still be recognised as the same numbering.
    for (int i = 1; i <= 15; ++i) image_file(lex(i, 1) + ".png", static_cast<std::uint8_t>(i));
    ASSERT_TRUE(fs::exists(fs::path(folder()) / "09.png"));
    ASSERT_TRUE(fs::exists(fs::path(folder()) / "10.png"));
    EXPECT_EQ(greys(read("png")), range(1, 15));
}

TEST_F(SequenceFolder, NumberedWithThreeDigits) {
    for (int i = 1; i <= 120; ++i) image_file(lex(i, 2) + ".tif", static_cast<std::uint8_t>(i), 2, 2);
    ASSERT_TRUE(fs::exists(fs::path(folder()) / "010.tif"));
    ASSERT_TRUE(fs::exists(fs::path(folder()) / "100.tif"));
    EXPECT_EQ(greys(read("tif")), range(1, 120));
}

TEST_F(SequenceFolder, SingleDigitNumberingWinsOverLeadingZeros) {
    for (int i = 1; i <= 3; ++i) image_file(std::to_string(i) + ".jpg", static_cast<std::uint8_t>(i));
    // The padded files get greys 101 to 105, so a wrong choice or a mixture of the two numberings
    // would show in the result. The padded set is also longer, so length does not decide.
    for (int i = 1; i <= 5; ++i) image_file(lex(i, 1) + ".jpg", static_cast<std::uint8_t>(100 + i));
    EXPECT_EQ(greys(read("jpg")), range(1, 3));
}

TEST_F(SequenceFolder, FirstMissingNumberEndsTheSequence) {
    // 5.tif lies beyond the gap at 4 and is ignored without an error.
    for (int i : {1, 2, 3, 5}) image_file(std::to_string(i) + ".tif", static_cast<std::uint8_t>(i));
    EXPECT_EQ(greys(read("tif")), range(1, 3));
}

TEST_F(SequenceFolder, DirectionSetsTheOrder) {
    for (int i = 1; i <= 3; ++i) image_file(std::to_string(i) + ".tif", static_cast<std::uint8_t>(10 * i));
    EXPECT_EQ(greys(read("tif", "LR")), (std::vector<int>{30, 20, 10}));
    EXPECT_EQ(greys(read("tif", "RL")), (std::vector<int>{10, 20, 30}));
}

TEST_F(SequenceFolder, OtherDirectionsAreRejected) {
    image_file("1.tif", 1);
    // A valid 1.tif is present, so the exception comes from the direction and not from an empty
    // folder. The match is exact: lower case and a trailing space are refused.
    for (const std::string dir : {"", "lr", "TB", "LR "}) EXPECT_THROW(read("tif", dir), std::invalid_argument) << dir;
    EXPECT_TRUE(tk.events.empty());
}

TEST_F(SequenceFolder, ViewsFitTheFrameOneColumnPerLensOneRowPerPrintedRow) {
    // Frame 100 x 50 mm, 60 lpi across, 80 ppi down.
    const struct {
        int w, h;
        int view_w, view_h;
    } cases[] = {{1920, 1080, 210, 157}, {1000, 500, 236, 157}, {800, 800, 118, 157}, {50, 100, 59, 157}};
    // The picture keeps its proportions inside the frame. 1920 x 1080 is limited by the height: 50
    // mm high makes it 88.9 mm wide, and 88.9 / 25.4 * 60 gives 210 columns, with 50 / 25.4 * 80
    // giving 157 rows. Each pass overwrites 1.tif, so there is one view each time.
    for (const auto& c : cases) {
        image_file("1.tif", 77, c.w, c.h);
        const Sequence views = read("tif");
        ASSERT_EQ(views.size(), 1u);
        EXPECT_EQ(views[0].width(), c.view_w) << c.w << " x " << c.h;
        EXPECT_EQ(views[0].height(), c.view_h) << c.w << " x " << c.h;
        EXPECT_EQ(views[0], Image(c.view_w, c.view_h, Mode::L, Color::grey(77)));
    }
}

TEST_F(SequenceFolder, ViewSizesRoundHalfToEven) {
    // A square picture filling a frame of one inch: 2.5 lenses across and 3.5
    // printed rows down give 2 x 4 pixels (not 3 x 4 rounding halves up, nor
    // 2 x 3 truncating).
    image_file("1.tif", 50, 40, 40);
    const Sequence views = readim(25.4, 25.4, 2.5, 3.5, "tif", "RL", folder(), tk);
    ASSERT_EQ(views.size(), 1u);
    EXPECT_EQ(views[0].width(), 2);
    EXPECT_EQ(views[0].height(), 4);
}

TEST_F(SequenceFolder, EveryFileIsSizedLikeTheFirstAndKeepsItsMode) {
    image_file("1.tif", 10, 1920, 1080);
    // A portrait file is stretched to the first file's 210 x 157 instead of being fitted by its
    // own proportions.
    image_file("2.tif", 20, 300, 700, Mode::RGB);
    const Sequence views = read("tif");
    ASSERT_EQ(views.size(), 2u);
    EXPECT_EQ(views[0], Image(210, 157, Mode::L, Color::grey(10)));
    EXPECT_EQ(views[1], Image(210, 157, Mode::RGB, Color::grey(20)));
}

TEST_F(SequenceFolder, EachViewIsItsFileResizedBicubically) {
    // Noise in files of different sizes and modes; the first sets the view size.
    const Image files[] = {testing::noise(300, 120, Mode::RGB, 1), testing::noise(90, 200, Mode::L, 2),
                           testing::noise(150, 150, Mode::RGBA, 3)};
    for (int i = 0; i < 3; ++i) image_file(std::to_string(i + 1) + ".tif", files[i]);
    // Frame 100 x 50 mm at 60 lpi and 80 ppi: the 5:2 first file gives 236 x 126.
    for (const char* direction : {"RL", "LR"}) {
        // The view size comes from file 1 in both directions. Under LR the square file 3 becomes
        // the first view, and sizing by it would give 118 x 157 instead.
        const Sequence views = read("tif", direction);
        ASSERT_EQ(views.size(), 3u);
        for (int k = 0; k < 3; ++k) {
            const int file = std::string(direction) == "RL" ? k : 2 - k;
            const Image expected = resize(files[file], 236, 126, Filter::Bicubic);
            EXPECT_TRUE(views[k] == expected) << direction << " view " << k;
        }
    }
}

TEST_F(SequenceFolder, KeptViewRowsAreReadimsViewRows) {
    // Views of 236 x 126: file 1 has fewer rows (kept resized across, its
    // rows made by the height pass), file 2 more (kept resized), file 3 as
    // many (resized across only), file 4 fewer rows of another height.
    const Image files[] = {testing::noise(300, 120, Mode::RGB, 1), testing::noise(90, 200, Mode::L, 2),
                           testing::noise(150, 126, Mode::RGBA, 3), testing::noise(236, 31, Mode::L, 4)};
    for (int i = 0; i < 4; ++i) image_file(std::to_string(i + 1) + ".tif", files[i]);
    for (const char* direction : {"RL", "LR"}) {
        const Sequence views = read("tif", direction);
        // Takes the same arguments as readim, so the rows kept below can be compared with the
        // views it returned. One result serves all three reader counts.
        const SequenceFiles found = locate_views(100, 50, 60, 80, "tif", direction, folder(), tk);
        for (int readers : {1, 2, 3}) {
            SCOPED_TRACE(std::string(direction) + ", readers " + std::to_string(readers));
            std::vector<int> counts;
            // The callback must report 1, 2, 3, 4 in that order whatever the number of readers.
            // The vector has no lock, so overlapping calls would be a data race.
            const ViewRows kept(found, readers, [&](int n) { counts.push_back(n); });
            EXPECT_EQ(counts, range(1, 4));
            ASSERT_EQ(kept.count(), 4);
            ASSERT_EQ(kept.width(), 236);
            ASSERT_EQ(kept.height(), 126);
            std::uint64_t whole = 0;
            for (int j = 0; j < 4; ++j) {
                ASSERT_EQ(kept.mode(j), views[j].mode());
                whole += views[j].size_bytes();
                ViewRows::Scratch scratch;
                // Each row is compared before the next one is requested, so nothing here relies on
                // a row pointer outliving the next use of the scratch.
                for (int r = 0; r < kept.height(); ++r)
                    ASSERT_EQ(0, std::memcmp(kept.row(j, r, scratch), views[j].row(r), views[j].row_bytes()))
                        << "view " << j << " row " << r;
            }
            // The saving comes from files with fewer rows than the view: file 4 resized across
            // takes 236 x 31 = 7316 bytes, against 236 x 126 = 29736 for its whole view.
            EXPECT_LT(kept.kept_bytes(), whole);
        }
    }
}

TEST_F(SequenceFolder, KeptViewsReportTheFirstUnreadableFileInReadingOrder) {
    image_file("1.tif", 1);
    text_file("2.tif", "not an image");
    text_file("3.tif", "not an image either");
    image_file("4.tif", 4);
    // RL reads 1, 2, 3, 4 and meets 2.tif first; LR reads 4, 3, 2, 1 and meets 3.tif first. With
    // two readers the other bad file may be reached as well, yet the error must name the earlier
    // one in reading order.
    for (const auto& [direction, bad] : {std::pair{"RL", "2.tif"}, std::pair{"LR", "3.tif"}}) {
        const SequenceFiles found = locate_views(100, 50, 60, 80, "tif", direction, folder(), tk);
        try {
            const ViewRows kept(found, 2);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(bad), std::string::npos) << direction << ": " << e.what();
        }
    }
}

TEST_F(SequenceFolder, NoImagesShowsTheErrorAndEndsTheProgram) { expect_no_images_exit("tif"); }

TEST_F(SequenceFolder, ImagesOfAnotherFormatCountAsNone) {
    image_file("1.tif", 1);
    expect_no_images_exit("png");
}

TEST_F(SequenceFolder, AFolderNamedLikeTheFirstFileIsNoImage) {
    // At the first number a folder means there is no sequence; the same folder at number 2 is an
    // error, as the next test shows.
    fs::create_directory(fs::path(folder()) / "1.tif");
    expect_no_images_exit("tif");
}

// Entries are told by their status, never opened: a named pipe at a frame's
// number would block its reader. Anything but a regular file there, or an
// entry that cannot be resolved, is an error naming it, not the sequence's end.
TEST_F(SequenceFolder, AnEntryAtAFramesNumberThatIsNoFileIsAnErrorNamingIt) {
#if defined(_WIN32)
    GTEST_SKIP() << "named pipes and symbolic links of the POSIX kind";
#else
    const fs::path dir(folder());
    const struct {
        const char* name;
        // A relative link target is resolved from the link's own folder, so a link 2.tif to
        // "2.tif" points at itself and cannot be resolved.
        std::function<void(const fs::path&)> make;
        const char* reason;
    } cases[] = {
        {"2.tif", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, "it is a named pipe, not a file"},
        {"2.tif", [](const fs::path& p) { fs::create_symlink("2.tif", p); }, "Too many levels of symbolic links"},
        {"2.tif", [](const fs::path& p) { fs::create_symlink("gone.tif", p); },
         "it is a symbolic link to a missing file"},
        {"2.tif", [](const fs::path& p) { fs::create_directory(p); }, "it is a folder"},
        // Under a first name, only what cannot be resolved: a folder or a
        // pipe there is no first file.
        {"1.tif", [](const fs::path& p) { fs::create_symlink("1.tif", p); }, "Too many levels of symbolic links"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ": " + c.reason);
        fs::remove_all(dir);
        fs::create_directories(dir);
        // When the case itself makes 1.tif the name must be free, or creating the link would fail.
        if (std::string(c.name) != "1.tif") image_file("1.tif", 1);
        // A frame after the odd entry shows that the sequence goes on, so stopping quietly at the
        // entry would lose images.
        image_file("3.tif", 3);
        c.make(dir / c.name);
        try {
            numbered_files(folder(), "tif");
            ADD_FAILURE() << "no error";
            continue;  // readim would open the entry, and wait on a pipe
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), "cannot open image \"" + (dir / c.name).string() + "\": " + c.reason);
        }
        EXPECT_THROW(read("tif"), std::runtime_error);
    }
    EXPECT_TRUE(tk.events.empty());

    // A link to a frame is a frame.
    fs::remove_all(dir);
    fs::create_directories(dir);
    image_file("1.tif", 1);
    image_file("elsewhere.tif", 2);
    fs::create_symlink("elsewhere.tif", dir / "2.tif");
    EXPECT_EQ(greys(read("tif")), range(1, 2));
#endif
}

TEST_F(SequenceFolder, UnreadableFileFailsToTheCaller) {
    image_file("1.tif", 1);
    text_file("2.tif", "not an image");
    EXPECT_THROW(read("tif"), std::runtime_error);
    // The failure is left to the caller as an exception, with no dialog shown.
    EXPECT_TRUE(tk.events.empty());
}

// LR.txt is considered before RL.txt, each against the direction in force at that moment. Starting
// from RL with both files, a first yes switches to LR, which makes RL.txt conflict and brings a
// second question; a first no keeps RL, with which RL.txt agrees, so nothing more is asked.
TEST_F(SequenceFolder, DirectionIndicatorsAskBeforeSwitching) {
    const struct {
        bool lr_file, rl_file;
        const char* dir;
        std::vector<bool> answers;
        std::vector<const char*> questions;
        const char* result;
    } cases[] = {
        {true, true, "RL", {true, true}, {kSwitchToLR, kSwitchToRL}, "RL"},
        {true, true, "RL", {true, false}, {kSwitchToLR, kSwitchToRL}, "LR"},
        {true, true, "RL", {false}, {kSwitchToLR}, "RL"},
        {true, true, "LR", {true}, {kSwitchToRL}, "RL"},
        {true, false, "RL", {false}, {kSwitchToLR}, "RL"},
        {true, false, "RL", {true}, {kSwitchToLR}, "LR"},
        {false, true, "LR", {false}, {kSwitchToRL}, "LR"},
        {true, false, "LR", {}, {}, "LR"},
        {false, true, "RL", {}, {}, "RL"},
        {false, false, "RL", {}, {}, "RL"},
        {false, false, "LR", {}, {}, "LR"},
    };
    for (const auto& c : cases) {
        std::error_code ec;
        // The cases share one folder, so indicators left by the previous case must go first.
        fs::remove(fs::path(folder()) / "LR.txt", ec);
        fs::remove(fs::path(folder()) / "RL.txt", ec);
        if (c.lr_file) text_file("LR.txt");
        if (c.rl_file) text_file("RL.txt");
        ScriptedToolkit script;
        script.answers.assign(c.answers.begin(), c.answers.end());
        EXPECT_EQ(chkdir(folder(), c.dir, script), c.result);
        ASSERT_EQ(script.events.size(), c.questions.size());
        for (std::size_t q = 0; q < c.questions.size(); ++q) {
            const auto& e = script.events[q];
            EXPECT_EQ(e.kind, ScriptedToolkit::Kind::Question);
            EXPECT_EQ(e.title, "Warning");
            EXPECT_EQ(e.text, c.questions[q]);
            EXPECT_EQ(e.icon, toolkit::Icon::None);
            EXPECT_EQ(e.parent, nullptr);
        }
        // No answer may be left over: together with the event count this shows that each scripted
        // answer was used by one question.
        EXPECT_TRUE(script.answers.empty());
    }
}

TEST_F(SequenceFolder, IndicatorFoldersDoNotCount) {
    // With direction RL a regular file of this name would bring up the question, so an empty event
    // list shows that the folder was passed over.
    fs::create_directory(fs::path(folder()) / "LR.txt");
    EXPECT_EQ(chkdir(folder(), "RL", tk), "RL");
    EXPECT_TRUE(tk.events.empty());
}

}  // namespace
}  // namespace lenvra
