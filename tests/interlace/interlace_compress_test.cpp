// lenvra-interlace --compress: the same pixels as an uncompressed print, in a
// smaller file that libtiff's own tools read.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "example_sequence.h"
#include "image/codecs.h"
#include "interlace_cli/interlace_cli.h"
#include "paths/temp_folder.h"

namespace lenvra::interlace_cli {
namespace {

namespace fs = std::filesystem;

// Runs the interlace command line inside the test process on small example sequences and compares
// what the compression choices write. Each run goes through `run_cli`, which returns the exit
// status and hands over the error text. The files are then judged from outside by `tiffinfo` and
// `tiffcmp`, which must be on the path, and from inside by `open_image`. `read_text` loads both
// the tools' output and whole TIFF files, in binary so that a byte comparison holds.
std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// `err` is overwritten by each call, so it can be reused between runs; the normal output is
// dropped.
int run_cli(const std::vector<std::string>& args, std::string* err = nullptr) {
    std::ostringstream out, errors;
    const int status = run_interlace_cli(args, out, errors);
    if (err) *err = errors.str();
    return status;
}

// tiffinfo names the scheme; tiffcmp -t compares the decoded pixels (the
// compression tag differs by design).
TEST(InterlaceCompress, DeflateAndLzwHoldTheUncompressedPixelsInSmallerFiles) {
    testing::TempFolder dir;
    for (const Mode mode : {Mode::L, Mode::RGB, Mode::RGBA}) {
        SCOPED_TRACE(static_cast<int>(mode));
        examples::write_example_sequence(dir / "frames", {6, 90, 60, mode, 30});
        std::ofstream(dir / "job.txt") << "seq:frames\nlpic:40.3\nppi:300\nfw:40\nfh:30\nnsteps:3\ntpos:ec\n";
        const fs::path plain = dir / "plain.tif";
        ASSERT_EQ(run_cli({dir.text("job.txt"), "-o", plain.string(), "--quiet"}), kDone);
        const std::pair<const char*, const char*> cases[] = {
            {"deflate", "Compression Scheme: AdobeDeflate"}, {"lzw", "Compression Scheme: LZW"}, {"none", "None"}};
        for (const auto& [name, scheme] : cases) {
            SCOPED_TRACE(name);
            const fs::path packed = dir / (std::string(name) + ".tif");
            std::string err;
            ASSERT_EQ(run_cli({dir.text("job.txt"), "-o", packed.string(), "--quiet", "--compress", name}, &err),
                      kDone)
                << err;
            // `tiffcmp` exits with 0 when it finds no difference, so the status is the result and
            // its output can be thrown away.
            EXPECT_EQ(std::system(("tiffcmp -t '" + plain.string() + "' '" + packed.string() + "' >/dev/null").c_str()),
                      0);
            const fs::path info = dir / "info.txt";
            EXPECT_EQ(std::system(("tiffinfo '" + packed.string() + "' > '" + info.string() + "' 2>&1").c_str()), 0);
            EXPECT_NE(read_text(info).find(scheme), std::string::npos) << read_text(info);
            // The program's own reader has to unpack the strips to the same pixels as well.
            EXPECT_TRUE(open_image(packed) == open_image(plain));
            // Asking for "none" has to give the very file written without the option, byte for
            // byte; the other two have to be strictly smaller.
            if (std::string(name) == "none")
                EXPECT_EQ(read_text(packed), read_text(plain));
            else
                EXPECT_LT(fs::file_size(packed), fs::file_size(plain));
        }
        // The next mode writes its sequence to the same folder, so this mode's frames are cleared
        // away first.
        fs::remove_all(dir / "frames");
    }
}

// A job file's compress packs the strips when --compress is not given, and
// --compress overrides it (none included).
TEST(InterlaceCompress, TheJobFilesCompressUnlessTheCommandLineSaysOtherwise) {
    testing::TempFolder dir;
    examples::write_example_sequence(dir / "frames", {6, 90, 60, Mode::RGB, 30});
    std::ofstream(dir / "job.txt") << "seq:frames\nlpic:40.3\nppi:300\nfw:40\nfh:30\ncompress:lzw\n";
    // The job file says lzw throughout. The first case adds no option and keeps it, the other two
    // override it.
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{}, "Compression Scheme: LZW"},
        {{"--compress", "deflate"}, "Compression Scheme: AdobeDeflate"},
        {{"--compress", "none"}, "Compression Scheme: None"}};
    for (const auto& [options, scheme] : cases) {
        SCOPED_TRACE(scheme);
        std::vector<std::string> args = {dir.text("job.txt"), "-o", dir.text("out.tif"), "--quiet"};
        args.insert(args.end(), options.begin(), options.end());
        std::string err;
        ASSERT_EQ(run_cli(args, &err), kDone) << err;
        const fs::path info = dir / "info.txt";
        EXPECT_EQ(std::system(("tiffinfo '" + dir.text("out.tif") + "' > '" + info.string() + "' 2>&1").c_str()), 0);
        EXPECT_NE(read_text(info).find(scheme), std::string::npos) << read_text(info);
    }
}

// No `job.txt` is written here: the arguments alone have to bring the usage error.
TEST(InterlaceCompress, AnUnknownSchemeIsAUsageError) {
    testing::TempFolder dir;
    std::string err;
    EXPECT_EQ(run_cli({"job.txt", "-o", dir.text("x.tif"), "--compress", "zip"}, &err), kUsageError);
    EXPECT_NE(err.find("--compress"), std::string::npos) << err;
    // The option stands last with no scheme after it, and this has to be refused in the same way
    // as an unknown one.
    EXPECT_EQ(run_cli({"job.txt", "-o", dir.text("x.tif"), "--compress"}, &err), kUsageError);
    EXPECT_NE(err.find("--compress"), std::string::npos) << err;
}

}  // namespace
}  // namespace lenvra::interlace_cli
