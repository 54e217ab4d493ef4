// lenvra-read-pitch on files: its line and JSON, the Exif orientation, the
// debug picture, and one-line refusals with exit status 1.
#include "pattern_readpitch_cli/read_pitch_cli.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <random>
#include <regex>
#include <sstream>

#include "image/codecs.h"
#include "image/exif_orientation.h"
#include "image/heic_read.h"
#include "support/photo/pitch_photo.h"

namespace lenvra::test {
namespace {

namespace fs = std::filesystem;

// Runs the command line inside the test process on files in a temporary folder and checks its exit
// status, output and error text. One simulated photo of known pitch, its print and the matching
// job file are made once and shared by the tests, which store that photo in several formats and
// compare the reading with the true pitch. After setup the shared data is only read, and the tests
// use different names for the files they write, so they do not depend on their order.
class ReadPitchCli : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The random suffix gives each process its own folder, so runs at the same time do not
        // overwrite or remove each other's files.
        folder_ = new fs::path(fs::temp_directory_path() / ("lenvra_read_pitch_" + std::to_string(std::random_device{}())));
        fs::create_directories(*folder_);
        PrintJob job;
        job.ppi = 300, job.lpic = 60, job.scale = 0.3, job.fw = 100, job.fh = 70;
        // The text must describe the same job as the fields set above: the tool reads this file,
        // while the expected values come from print_. The temporary stream closes at the end of
        // the statement, so the file is complete before a test opens it.
        std::ofstream(*folder_ / "job.txt") << "ppi:300.0\nfw:100.0\nfh:70.0\nmarginh:5.0\nlpic:60.0\nscale:0.3\n"
                                               "comment:\nMode:edge\nTheme:bright\n";
        print_ = new PatternPrint(make_print(job));
        Sheet sheet;
        Camera camera;
        camera.seed = 3;
        camera.jpeg_quality = 0;
        // The pitch must be set before the next two calls, since both the true pitch and the photo
        // are made from this sheet and camera. Tests compare with truth_, not with the 60.123
        // asked for here.
        sheet.lpi = sheet_for(*print_, 60.123, sheet, camera);
        truth_ = true_pitch(*print_, sheet, camera);
        photo_ = new Image(photograph(*print_, sheet, camera));
    }
    static void TearDownTestSuite() {
        fs::remove_all(*folder_);
        delete folder_, delete print_, delete photo_;
    }

    static fs::path file(const std::string& name) { return *folder_ / name; }
    static void write_bytes(const fs::path& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }

    struct Run {
        int status;
        std::string out, err;
    };
    // Takes the arguments without a program name, so the photo's path comes first. The streams are
    // captured separately, which lets a test require that one of them stays empty.
    static Run run(std::vector<std::string> args) {
        std::ostringstream out, err;
        const int status = readpitch::run_read_pitch_cli(args, out, err);
        return {status, out.str(), err.str()};
    }

    // Plain pointers, because the objects can only be built once the suite starts; they are null
    // until SetUpTestSuite and are freed in TearDownTestSuite.
    static fs::path* folder_;
    static PatternPrint* print_;
    static Image* photo_;
    static double truth_;
};
fs::path* ReadPitchCli::folder_ = nullptr;
PatternPrint* ReadPitchCli::print_ = nullptr;
Image* ReadPitchCli::photo_ = nullptr;
double ReadPitchCli::truth_ = 0;

TEST_F(ReadPitchCli, PrintsThePitchAsSeenFromTheCamera) {
    write_bytes(file("photo.jpg"), jpeg_bytes(*photo_, 92));
    const Run r = run({file("photo.jpg").string(), "--job", file("job.txt").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    std::smatch m;
    // regex_match must consume the whole output, so extra text or a missing final newline fails.
    // The pattern wants three decimals and a single digit before the point of the uncertainty, as
    // in "60.123 lpi ± 0.012 (as seen from the camera's distance)".
    ASSERT_TRUE(std::regex_match(r.out, m, std::regex(R"((\d+\.\d{3}) lpi ± (\d\.\d{3}) \(as seen from the camera's distance\)\n)")))
        << r.out;
    EXPECT_NEAR(std::stod(m[1]), truth_, 0.03);
}

TEST_F(ReadPitchCli, JsonHasTheReadingAndWhatItRestsOn) {
    write_png(*photo_, file("photo.png"));
    const Run r = run({file("photo.png").string(), "--job", file("job.txt").string(), "--json",
                       "--debug-image", file("debug.png").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const nlohmann::json j = nlohmann::json::parse(r.out);
    EXPECT_NEAR(j.at("lpi").get<double>(), truth_, 0.03);
    EXPECT_GT(j.at("uncertainty").get<double>(), 0);
    EXPECT_EQ(j.at("lines_found").get<int>(), static_cast<int>(print_->geometry.label_lines.size()));
    const double row = j.at("row").get<double>();
    // The reported row is counted in the print, while pitch_at_row counts from the pattern's top,
    // hence the subtraction. The pitch the geometry gives at that row has to agree with the
    // reported one, so the two JSON fields cannot drift apart.
    EXPECT_NEAR(print_->geometry.pitch_at_row(row - print_->geometry.pattern_top), j.at("lpi").get<double>(), 0.002);
    const Image debug = open_image(file("debug.png"));
    EXPECT_EQ(debug.width(), photo_->width());
    EXPECT_EQ(debug.height(), photo_->height());
    // Orientation 1 means no turn, so this compares with the photo as stored: a debug picture that
    // merely copied its input would fail.
    EXPECT_NE(debug, upright(open_image(file("photo.png")), 1));
}

// A phone stores the sensor's rows and says in Exif how to turn them.
TEST_F(ReadPitchCli, TurnsAJpegByItsExifOrientation) {
    const std::string stored = jpeg_bytes(upright(*photo_, 8), 92);  // turned a quarter counter-clockwise
    // Orientation 6: shown turned a quarter clockwise, upright again.
    const std::string exif{"\xFF\xE1\x00\x22""Exif\x00\x00""MM\x00\x2A\x00\x00\x00\x08\x00\x01\x01\x12\x00\x03\x00\x00\x00\x01\x00\x06\x00\x00\x00\x00\x00\x00", 36};
    // The Exif segment goes straight after the JPEG's two-byte start marker. Its length field,
    // 0x22 = 34, leaves out the two marker bytes, which makes the 36 bytes given to the string;
    // that explicit count is needed because the literal contains zero bytes.
    write_bytes(file("turned.jpg"), stored.substr(0, 2) + exif + stored.substr(2));
    // Checked first, so that a badly built header shows up here and not as a wrong pitch further
    // down.
    ASSERT_EQ(jpeg_exif_orientation(file("turned.jpg")), 6);
    const Run r = run({file("turned.jpg").string(), "--job", file("job.txt").string(), "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NEAR(nlohmann::json::parse(r.out).at("lpi").get<double>(), truth_, 0.03);
}

// Phones keep their photos as HEIC.
TEST_F(ReadPitchCli, ReadsAHeicPhoto) {
    if (!heif_supported()) GTEST_SKIP() << "this build reads no HEIF files";
    write_heic(*photo_, file("photo.heic"), 90);
    const Run r = run({file("photo.heic").string(), "--job", file("job.txt").string(), "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NEAR(nlohmann::json::parse(r.out).at("lpi").get<double>(), truth_, 0.03);
}

// A HEIC file whose header claims an image far beyond the pixel limit is
// refused from its header, before anything is decoded.
TEST_F(ReadPitchCli, RefusesAHeicBombFromItsHeader) {
    if (!heif_supported()) GTEST_SKIP() << "this build reads no HEIF files";
    write_heic(Image(64, 48, Mode::RGB, kWhite), file("small.heic"), 50);
    std::ifstream in(file("small.heic"), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Every image's spatial extent: version and flags, then the width and
    // height, big-endian.
    const std::string huge{"\x00\x01\x86\xa0\x00\x01\x86\xa0", 8};  // 100000 x 100000
    int patched = 0;
    // The match is at the box's type, so 8 bytes on, past the 4 of "ispe" and the 4 of version and
    // flags, lies the width. Eight bytes replace eight, which keeps every box size and offset in
    // the file valid.
    for (std::size_t ispe = bytes.find("ispe"); ispe != std::string::npos; ispe = bytes.find("ispe", ispe + 4))
        bytes.replace(ispe + 8, 8, huge), ++patched;
    ASSERT_GT(patched, 0);
    write_bytes(file("bomb.heic"), bytes);
    const Run r = run({file("bomb.heic").string(), "--job", file("job.txt").string()});
    EXPECT_EQ(r.status, 1);
    // rfind with position 0 can match only at the start, so this is a prefix test. The prefix
    // matters: a 64 x 48 photo could also be refused as too small, but that would not be an error
    // of opening the image.
    EXPECT_EQ(r.err.rfind("Error: cannot open image \"" + file("bomb.heic").string() + "\": ", 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

TEST_F(ReadPitchCli, RefusesInOneLineWithStatusOne) {
    write_png(Image(1, 1, Mode::RGB), file("dot.png"));
    // Large enough to pass the size check that stops the 1 x 1 image, so the refusal has to come
    // from finding no pattern.
    write_png(Image(1200, 900, Mode::L, Color::grey(235)), file("blank.png"));
    const std::string jpeg = jpeg_bytes(*photo_, 90);
    write_bytes(file("truncated.jpg"), jpeg.substr(0, jpeg.size() / 3));
    write_bytes(file("not_an_image.jpg"), "hello");
    std::ofstream(file("bad_job.txt")) << "ppi:300.0\nlpic:-4\n";
    struct Case {
        std::vector<std::string> args;
        // How the error text must begin. A bare "Error: " leaves the wording open and still
        // demands status 1, no output and a single line.
        std::string starts;
    };
    const std::string job = file("job.txt").string();
    const Case cases[] = {
        {{file("dot.png").string(), "--job", job}, "Error: the photo is too small: 1 x 1 pixels"},
        {{file("blank.png").string(), "--job", job}, "Error: not the pattern of this job"},
        {{file("truncated.jpg").string(), "--job", job}, "Error: "},
        {{file("not_an_image.jpg").string(), "--job", job}, "Error: "},
        {{file("missing.jpg").string(), "--job", job}, "Error: "},
        {{file("blank.png").string(), "--job", file("bad_job.txt").string()}, "Error: "},
    };
    for (const Case& c : cases) {
        const Run r = run(c.args);
        EXPECT_EQ(r.status, 1) << c.args[0];
        EXPECT_EQ(r.out, "") << c.args[0];
        EXPECT_EQ(r.err.rfind(c.starts, 0), 0u) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    // A missing option is a usage error with a status of its own, apart from the 1 of a photo or
    // job that is refused.
    EXPECT_EQ(run({file("blank.png").string()}).status, 2);  // no --job
}

}  // namespace
}  // namespace lenvra::test
