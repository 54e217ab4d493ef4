/*
 * Checks how job files, made of key:value lines, are read into records, written back and warned
 * about. Tests that need files make their own TempFolder, put bytes there, and pass the path with
 * application_form() to read_job_file or job_file_warnings, or let write_job_file create the file.
 * Reading yields one entry for each key of the form, defaults filling in for keys the file does
 * not name, while writing puts down just the entries it is given. The constants example_file and
 * example_values hold the same job as bytes and as a record, so either can be the input and the
 * other the expected result.
 */
#include "getjob/job_file.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "getjob/application_form.h"
#include "paths/file_size_limit.h"
#include "paths/native_text.h"
#include "paths/temp_folder.h"

namespace lenvra {
namespace {

using testing::application_form;
using testing::read_bytes;
using testing::TempFolder;
using testing::write_bytes;

constexpr double inf = std::numeric_limits<double>::infinity();

// The nine lines of a job file saved from the application's form.
const std::string example_file =
    "ppi:700.0\nfw:400.0\nfh:10.0\nmarginh:5.0\nlpic:25.0\nscale:0.1\ncomment:\nMode:center\nTheme:bright\n";
// The record must keep the order of the form's keys, since records are compared entry by entry.
// Numbers stand here as doubles, as they come out of a file: marginh is 5.0 and scale is 0.1, not
// the whole number 5 and the text "0.1" that the defaults hold.
const JobRecord example_values = {
    {"ppi", 700.0},   {"fw", 400.0},  {"fh", 10.0},
    {"marginh", 5.0}, {"lpic", 25.0}, {"scale", 0.1},
    {"comment", std::string()}, {"Mode", std::string("center")}, {"Theme", std::string("bright")},
};

// Overwrites job.txt on each call, so one TempFolder serves a whole table of cases. Errors of
// read_job_file pass through to the caller.
JobRecord read_bytes_as_job(const TempFolder& tmp, const std::string& bytes) {
    write_bytes(tmp / "job.txt", bytes);
    return read_job_file(tmp / "job.txt", application_form());
}

TEST(DefaultValues, AreTheFieldDefaultsThenTheGroupDefaults) {
    // The types matter as much as the values: marginh defaults to a whole number, scale to a text
    // that looks like a number, and fields without a default to an empty text.
    const JobRecord want = {
        {"ppi", std::string()},     {"fw", std::string()},      {"fh", std::string()},
        {"marginh", std::int64_t{5}}, {"lpic", std::string()},  {"scale", std::string("0.1")},
        {"comment", std::string()}, {"Mode", std::string("edge")}, {"Theme", std::string("bright")},
    };
    EXPECT_EQ(default_values(application_form()), want);
}

// A value ends at the second ":", so "a:b" gives "a", and blanks around it are dropped. Names are
// matched exactly: a blank before the ":" or other capitals make another name, and the key keeps
// its default. A key that is present but empty replaces the default, which is why "scale:" gives
// an empty text while a file without scale gives "0.1".
TEST(ReadJobFile, LinesTable) {
    // The value that a file gives one key, its type (whole number, double or
    // text) included; every record holds all keys in table order.
    const struct {
        const char* bytes;
        const char* key;
        JobValue value;
    } cases[] = {
        {"comment:a:b\n", "comment", std::string("a")},
        {"comment:  two words\t \n", "comment", std::string("two words")},
        {"comment:700\n", "comment", std::string("700")},
        {"ppi:\n", "ppi", std::string()},
        {"ppi:   \n", "ppi", std::string()},
        {"ppi :700\n", "ppi", std::string()},
        {" ppi:700\n", "ppi", std::string()},
        {"ppi=700\n", "ppi", std::string()},
        {"PPI:700\n", "ppi", std::string()},
        {"ppi: 700 \n", "ppi", 700.0},
        {"ppi:700", "ppi", 700.0},
        {"ppi:700:dpi\n", "ppi", 700.0},
        {"ppi:1e3\n", "ppi", 1000.0},
        {"ppi:inf\n", "ppi", inf},
        {"ppi:-2\n", "ppi", -2.0},  // the file is not range-checked; the form's checks are
        {"ppi:700\nppi:600\n", "ppi", 600.0},
        {"ppi:abc\nppi:600\n", "ppi", 600.0},  // only the last of repeated names is read
        {"ppi:700\nppi:\n", "ppi", std::string()},
        {"# notes\n\nppi:700\n", "ppi", 700.0},
        {"marginh:7\n", "marginh", 7.0},
        {"marginh:5\n", "marginh", 5.0},
        {"fw:400\n", "marginh", std::int64_t{5}},
        {"scale:\n", "scale", std::string()},
        {"fw:400\n", "scale", std::string("0.1")},
        {"Mode:diagonal\n", "Mode", std::string("diagonal")},
        {"Mode: center \n", "Mode", std::string("center")},
        {"Mode:center:x\n", "Mode", std::string("center")},
        {"Mode:\n", "Mode", std::string()},
        {"fw:400\n", "Theme", std::string("bright")},
        // A line without ":" is named with its line end and matches nothing,
        // except a last line without one, which names its key with no value.
        {"marginh\n", "marginh", std::int64_t{5}},
        {"marginh\r", "marginh", std::int64_t{5}},
        {"marginh\r\n", "marginh", std::int64_t{5}},
        {"marginh", "marginh", std::string()},
        {"Mode", "Mode", std::string()},
        {"ppi:700\nmarginh", "marginh", std::string()},
        {"marginh \n", "marginh", std::int64_t{5}},
        {"marginh ", "marginh", std::int64_t{5}},
    };
    TempFolder tmp;
    // Serves as the reference for the number and order of keys, which no file content may change.
    const JobRecord defaults = default_values(application_form());
    for (const auto& c : cases) {
        const JobRecord got = read_bytes_as_job(tmp, c.bytes);
        // The size is asserted, not merely expected, because the next loop indexes defaults with
        // the positions of got.
        ASSERT_EQ(got.size(), defaults.size()) << '"' << c.bytes << '"';
        for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i].first, defaults[i].first);
        // JobValue compares the held type before the value, so "marginh:5" must give the double
        // 5.0 and would not match the whole-number default 5.
        EXPECT_EQ(*find_value(got, c.key), c.value) << '"' << c.bytes << '"';
    }
}

TEST(ReadJobFile, LfCrLfAndCrFilesReadAlike) {
    TempFolder tmp;
    // Replaces each "\n" of the example by the given line end and copies the other characters, so
    // the three variants differ in nothing but their line ends.
    auto with_line_end = [](const std::string& end) {
        std::string s;
        for (char ch : example_file) s += ch == '\n' ? end : std::string(1, ch);
        return s;
    };
    EXPECT_EQ(read_bytes_as_job(tmp, example_file), example_values);
    EXPECT_EQ(read_bytes_as_job(tmp, with_line_end("\r\n")), example_values);
    EXPECT_EQ(read_bytes_as_job(tmp, with_line_end("\r")), example_values);
    // All three line ends mixed in one file, with an empty line after marginh and no line end
    // after the last value. "\r\n" has to be taken as one end and a lone "\r" as another for the
    // nine values to come out unchanged.
    EXPECT_EQ(read_bytes_as_job(tmp, "ppi:700.0\r\nfw:400.0\rfh:10.0\nmarginh:5.0\r\n\r\nlpic:25.0\n"
                                     "scale:0.1\rcomment:\r\nMode:center\nTheme:bright"),
              example_values);
}

TEST(ReadJobFile, Latin1CommentReadsAsUtf8) {
    TempFolder tmp;
    // The literal is split because "f" is a hex digit: in one piece, the escape would run on into
    // "fung". The byte FC is "ü" in Latin-1 and becomes the two bytes C3 BC in UTF-8.
    const JobRecord got = read_bytes_as_job(tmp, "comment:Pr\xFC" "fung\nppi:700\n");
    EXPECT_EQ(text_value(got, "comment"), "Pr\xC3\xBC" "fung");
    EXPECT_EQ(number_value(got, "ppi"), 700.0);

    // Bytes that are already UTF-8 must stay as they are. Converting them a second time would turn
    // C3 and BC into two characters of their own.
    const JobRecord utf8 = read_bytes_as_job(tmp, "comment:Pr\xC3\xBC" "fung\n");
    EXPECT_EQ(text_value(utf8, "comment"), "Pr\xC3\xBC" "fung");
}

TEST(ReadJobFile, ANumericValueThatIsNoNumberNamesFileLineAndField) {
    TempFolder tmp;
    // The bad value stands in the third line after two good ones, so the line number in the
    // message shows that lines are counted from 1 and that the lines of other keys count too.
    write_bytes(tmp / "x.txt", "comment:fine\nfw:400\nppi:abc\n");
    try {
        read_job_file(tmp / "x.txt", application_form());
        FAIL() << "no error for ppi:abc";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "job file \"" + tmp.text("x.txt") + "\", line 3: the value \"abc\" of \"ppi\" is not a number");
    }

    // Each of these begins like a number or looks like one: a decimal comma, a unit, an exponent
    // without digits, a lone point, a hexadecimal number. The whole text has to be a decimal
    // number. A parser like strtod, which stops at the first unfit character and takes
    // hexadecimal, would let several through.
    const char* not_numbers[] = {"scale:0,1\n", "marginh:5 mm\n", "fh:1e\n", "lpic:.\n", "fw:0x10\n"};
    for (const char* bytes : not_numbers) {
        write_bytes(tmp / "x.txt", bytes);
        EXPECT_THROW(read_job_file(tmp / "x.txt", application_form()), std::runtime_error) << bytes;
    }
}

TEST(ReadJobFile, AValueInTheMessageIsEscapedAndShortened) {
    // A NUL would end the message, an escape sequence would reach the
    // terminal, a megabyte would make one line of the message.
    TempFolder tmp;
    const std::string ellipsis = "\xE2\x80\xA6";
    // The first value needs its length, 4, because a string built from a bare literal ends at the
    // NUL, and it is split so that "\0" does not take in the zeros after it. In the third, 60
    // characters are kept, the 9 and 59 of the x, followed by an ellipsis. That file has 1000006
    // bytes, which is below the size limit of 1 MiB, so the number is what gets refused.
    const std::pair<std::string, std::string> cases[] = {
        {std::string("7\0" "00", 4), "\"7\\x0000\""},
        {"\x1b]0;owned\x07\x1b[2J", "\"\\x1b]0;owned\\x07\\x1b[2J\""},
        {"9" + std::string(1000000, 'x'), "\"9" + std::string(59, 'x') + ellipsis + "\""},
    };
    for (const auto& [value, quoted] : cases) {
        write_bytes(tmp / "x.txt", "ppi:" + value + "\n");
        try {
            read_job_file(tmp / "x.txt", application_form());
            // ADD_FAILURE lets the loop go on to the remaining values, where FAIL would leave the
            // test.
            ADD_FAILURE() << quoted;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()),
                      "job file \"" + tmp.text("x.txt") + "\", line 1: the value " + quoted + " of \"ppi\" is not a number");
        }
    }
}

TEST(ReadJobFile, AFileThatCannotBeReadIsAnError) {
    TempFolder tmp;
    EXPECT_THROW(read_job_file(tmp / "missing.txt", application_form()), std::runtime_error);
    // A folder with the name of a job file: the path exists, but there are no bytes to read.
    std::filesystem::create_directory(tmp / "folder.txt");
    EXPECT_THROW(read_job_file(tmp / "folder.txt", application_form()), std::runtime_error);
}

TEST(ReadJobFile, OnlyRegularFilesUpToOneMebibyteAreRead) {
    // /dev/zero would be read until memory runs out; a pipe would wait for
    // a writer; a file of gigabytes would be held whole.
    TempFolder tmp;
    // Pairs of a file name and the reason that the message must end with.
    std::vector<std::pair<std::string, std::string>> cases;
#ifndef _WIN32
    std::filesystem::create_symlink("/dev/zero", tmp / "zero.txt");
    // Asserted, because without the pipe the case below would meet a missing file and fail for
    // another reason.
    ASSERT_EQ(::mkfifo((tmp / "pipe.txt").c_str(), 0600), 0);
    cases.push_back({"zero.txt", "it is not a regular file"});
    cases.push_back({"pipe.txt", "it is not a regular file"});
#endif
    const std::string example_then_comment = example_file + "comment:";
    // Fills the file to exactly one byte over 1 MiB. The example and "comment:" take 101 bytes, so
    // 1048476 times "c" bring it to 1048577.
    write_bytes(tmp / "big.txt", example_then_comment + std::string((1 << 20) - example_then_comment.size() + 1, 'c'));
    cases.push_back({"big.txt", "it is larger than 1 MiB"});
    for (const auto& [name, reason] : cases) {
        try {
            read_job_file(tmp / name, application_form());
            ADD_FAILURE() << name << " was read";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), "cannot read \"" + (tmp / name).string() + "\": " + reason);
        }
    }
    // One byte less is a job file like any other.
    write_bytes(tmp / "big.txt", example_then_comment + std::string((1 << 20) - example_then_comment.size(), 'c'));
    // Entry 6 is the comment, the seventh key of the form. The file names it twice, empty in the
    // example and filled at the end, and the last one counts, so its length is 1048576 - 101 =
    // 1048475.
    EXPECT_EQ(std::get<std::string>(read_job_file(tmp / "big.txt", application_form())[6].second).size(),
              (1u << 20) - example_then_comment.size());
}

// Gives the warning texts in the order reported. It leaves job.txt in place, and the table test
// below reads that file again.
std::vector<std::string> warnings_of(const TempFolder& tmp, const std::string& bytes) {
    write_bytes(tmp / "job.txt", bytes);
    std::vector<std::string> texts;
    for (const JobFileWarning& w : job_file_warnings(tmp / "job.txt", application_form())) texts.push_back(w.text);
    return texts;
}

// What is read stays as specified; beside it, each line that is not read as
// it may have been meant is named, with the key it was most likely meant to be.
TEST(JobFileWarnings, NameUnknownKeysTheirLineAndTheNearestKeyAndRepeatedKeys) {
    using Texts = std::vector<std::string>;
    const struct {
        std::string bytes;
        Texts warnings;
    } cases[] = {
        {example_file, {}},
        {"# notes\n\n  \nppi:700\n", {}},  // notes and blank lines are no keys
        {"marginh", {}},                   // a last line naming its key
        {"ppi:700\nscal:0.05\n", {"unknown key \"scal\" in line 2 (did you mean \"scale\"?)"}},
        {"mode:center\n", {"unknown key \"mode\" in line 1 (did you mean \"Mode\"?)"}},
        {"THEME:dark\n", {"unknown key \"THEME\" in line 1 (did you mean \"Theme\"?)"}},
        {" ppi:700\n", {"unknown key \" ppi\" in line 1 (did you mean \"ppi\"?)"}},
        {"ppi :700\n", {"unknown key \"ppi \" in line 1 (did you mean \"ppi\"?)"}},
        {"dpi:700\n", {"unknown key \"dpi\" in line 1 (did you mean \"ppi\"?)"}},
        {"comments:x\n", {"unknown key \"comments\" in line 1 (did you mean \"comment\"?)"}},
        {"colour:red\n", {"unknown key \"colour\" in line 1"}},
        {":700\n", {"unknown key \"\" in line 1"}},
        {"\x1b[2J:1\n", {"unknown key \"\\x1b[2J\" in line 1"}},
        {"ppi=700\n", {"line 1 (\"ppi=700\") has no \":\" and is not read (did you mean \"ppi:\"?)"}},
        {"marginh\r\nppi:700", {"line 1 (\"marginh\") has no \":\" and is not read (did you mean \"marginh:\"?)"}},
        {"ppi:700\nfw:400\nppi:600\n", {"key \"ppi\" in lines 1 and 3: the value of line 3 is used"}},
        {"Mode:edge\nMode:center\r\nMode:edge\rfw:1\n",
         {"key \"Mode\" in lines 1, 2 and 3: the value of line 3 is used"}},
        {"ppi:1\nppi:2\nppi:3\nppi:4\nppi:5\nfw:1\nppi:6\n",
         {"key \"ppi\" in 6 lines (1 to 7): the value of line 7 is used"}},
        {"ppi:700\nscal:1\nppi:600\nlpi:25\n",
         {"unknown key \"scal\" in line 2 (did you mean \"scale\"?)",
          "key \"ppi\" in lines 1 and 3: the value of line 3 is used",
          "unknown key \"lpi\" in line 4 (did you mean \"lpic\"?)"}},
    };
    TempFolder tmp;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(warnings_of(tmp, c.bytes), c.warnings);
        // job.txt still holds the bytes that warnings_of wrote, so this compares a read after the
        // warnings with a read of the same bytes newly written. It also shows that a line with a
        // warning does not make reading fail.
        EXPECT_EQ(read_job_file(tmp / "job.txt", application_form()), read_bytes_as_job(tmp, c.bytes));
    }
}

TEST(JobFileWarnings, AreListedUpToALimitThenCounted) {
    TempFolder tmp;
    std::string bytes;
    // The same unknown name 25 times gives one warning for each line, not one for a repeated key.
    // With 20 shown, 5 are left for the closing count.
    for (int i = 0; i < 25; ++i) bytes += "x:1\n";
    std::vector<std::string> texts = warnings_of(tmp, bytes);
    ASSERT_EQ(texts.size(), kJobFileWarningsShown + 1);
    EXPECT_EQ(texts.front(), "unknown key \"x\" in line 1");
    EXPECT_EQ(texts[kJobFileWarningsShown - 1], "unknown key \"x\" in line 20");
    EXPECT_EQ(texts.back(), "and 5 more such lines");
    // A file of a mebibyte of such lines: the same few lines of warnings.
    bytes.clear();
    while (bytes.size() < (1u << 20) - 64) bytes += std::string(60, 'k') + ":\n";
    texts = warnings_of(tmp, bytes);
    ASSERT_EQ(texts.size(), kJobFileWarningsShown + 1);
    EXPECT_EQ(texts.back(), "and " + std::to_string(bytes.size() / 62 - kJobFileWarningsShown) + " more such lines");
    EXPECT_THROW(job_file_warnings(tmp / "missing.txt", application_form()), std::runtime_error);
}

TEST(WriteJobFile, WritesTheNineLineExampleAndReadsItBack) {
    TempFolder tmp;
    // The expected bytes pass through native_lines, so the comparison follows the line ends of the
    // platform.
    write_job_file(tmp / "job.txt", example_values);
    EXPECT_EQ(read_bytes(tmp / "job.txt"), testing::native_lines(example_file));

    const JobRecord back = read_job_file(tmp / "job.txt", application_form());
    EXPECT_EQ(back, example_values);
    // Writing what was read must give the same bytes again, so a job that is loaded and saved
    // repeatedly does not drift.
    write_job_file(tmp / "again.txt", back);
    EXPECT_EQ(read_bytes(tmp / "again.txt"), testing::native_lines(example_file));
}

TEST(WriteJobFile, WritesNumbersAsNumberTextAndTextsAsTheyStand) {
    TempFolder tmp;
    // scale and Theme are left out on purpose of the comparison below: no line is written for a
    // key that the record lacks. A double keeps its ".0", a whole number has none.
    const JobRecord values = {
        {"ppi", 1200.0},       {"fw", 24.9},
        {"fh", 1e-05},         {"marginh", std::int64_t{5}},
        {"lpic", inf},         {"comment", std::string(" a:b ")},
        {"Mode", std::string("diagonal")},
    };
    write_job_file(tmp / "job.txt", values);
    EXPECT_EQ(read_bytes(tmp / "job.txt"),
              testing::native_lines(
                  "ppi:1200.0\nfw:24.9\nfh:1e-05\nmarginh:5\nlpic:inf\ncomment: a:b \nMode:diagonal\n"));

    // What comes back: the numbers as doubles, the comment cut at its ":".
    const JobRecord back = read_job_file(tmp / "job.txt", application_form());
    EXPECT_EQ(number_value(back, "fh"), 1e-05);
    EXPECT_EQ(number_value(back, "lpic"), inf);
    EXPECT_EQ(*find_value(back, "marginh"), JobValue(5.0));
    EXPECT_EQ(text_value(back, "comment"), "a");
    EXPECT_EQ(text_value(back, "Mode"), "diagonal");
}

TEST(WriteJobFile, AFailedWriteThrowsAndLeavesNoPartialFile) {
    TempFolder tmp;
    // The missing parent folder is not created, and the count of 0 shows that nothing else was
    // left behind.
    EXPECT_THROW(write_job_file(tmp / "no-such-folder" / "job.txt", example_values), std::runtime_error);
    EXPECT_EQ(testing::entries_in(tmp.path()), 0u);

    // A folder in the target's place must survive the failed write. The count of 1 is that folder,
    // so no temporary file remains beside it.
    std::filesystem::create_directory(tmp / "job.txt");
    EXPECT_THROW(write_job_file(tmp / "job.txt", example_values), std::runtime_error);
    EXPECT_TRUE(std::filesystem::is_directory(tmp / "job.txt"));
    EXPECT_EQ(testing::entries_in(tmp.path()), 1u);

#ifdef LENVRA_CAN_LIMIT_FILE_SIZE
    // The disk fills part way through: the previous job file stays whole.
    write_bytes(tmp / "old.txt", "ppi:600.0\n");
    {
        // The example is longer than 16 bytes, so writing it breaks off part way. The inner braces
        // end the limit's life before the checks that follow.
        testing::FileSizeLimit limit(16);
        EXPECT_THROW(write_job_file(tmp / "old.txt", example_values), std::runtime_error);
    }
    EXPECT_EQ(read_bytes(tmp / "old.txt"), "ppi:600.0\n");
    // The two entries are the folder job.txt from above and old.txt. A leftover of the failed
    // write would be a third.
    EXPECT_EQ(testing::entries_in(tmp.path()), 2u);
#endif
}

}  // namespace
}  // namespace lenvra
