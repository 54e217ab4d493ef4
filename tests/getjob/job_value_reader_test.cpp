/*
 * Checks how JobValueReader turns the loosely typed values of a job record into numbers, choices,
 * texts and folders. A reader is built from a table of rows, which give each key its kind,
 * default, range and wording, and from a record, then asked for one key at a time. A bad value
 * surfaces at that request as ValueRefused, whose message names the key and usually the value and
 * rule, while asking for a key in a way the table does not allow is a logic_error. The tests share
 * fixture_table, and outcome turns a request into a text that can be compared.
 */
#include "getjob/job_value_reader.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "paths/temp_folder.h"

namespace lenvra {
namespace {

namespace fs = std::filesystem;
constexpr double inf = std::numeric_limits<double>::infinity();

// One row of each kind and of each kind of range end.
ValueTable fixture_table() {
    using enum ValueKind;
    // The flag false marks an open end: w must be above 0 but may be 5, and h may be 1 but must
    // stay below 3. Row n sets no upper end although its rule names one, and 1000001 is still
    // refused below, so that limit does not come from the row. Row v has neither a default nor a
    // wording for being required, and the tests pass a fallback when it is absent.
    return {
        {.key = "seq", .label = "Folder", .kind = Folder, .required = "the folder of the images"},
        {.key = "dir", .kind = Choice, .def = std::string("LR"), .choices = {{"Left", "LR"}, {"Right", "RL"}}},
        {.key = "w", .label = "Width", .lower = {0, false}, .upper = {5},
         .rule = "the width must be more than 0 and at most 5", .required = "the width"},
        {.key = "h", .label = "Height", .def = std::int64_t{2}, .lower = {1}, .upper = {3, false},
         .rule = "the height must be from 1 up to 3"},
        {.key = "v", .label = "Density", .kind = OptionalNumber, .lower = {100}, .rule = "the density is at least 100"},
        {.key = "n", .label = "Steps", .kind = Whole, .def = std::int64_t{0}, .lower = {0},
         .rule = "the steps are a whole number from 0 to 1000000"},
        {.key = "note", .label = "Note", .kind = Text, .def = std::string("none")},
    };
}

// The text of the refusal, or "(accepted)".
template <typename Read>
std::string outcome(const Read& read) {
    // Catches ValueRefused alone. Any other exception leaves this function and fails the test, so
    // a wrong use of the reader is not mistaken for a refusal.
    try {
        read();
    } catch (const ValueRefused& e) {
        return e.what();
    }
    return "(accepted)";
}

TEST(JobValueReader, NumbersAtEachEndOfTheirRangesAndBeyondAreKeptOrRefusedWithTheRule) {
    const std::string w_rule = ": the width must be more than 0 and at most 5";
    const std::string h_rule = ": the height must be from 1 up to 3";
    // The values next to an end are the nearest doubles: 5e-324 is the smallest above 0, and
    // nextafter(5.0, 6.0) prints as 5.000000000000001. Numbers appear bare in a refusal, also when
    // they came as text, like 99.5, while a text that is no number is quoted. NaN needs the check
    // for finite numbers, because its comparisons with either end are false and need not trip a
    // range check.
    const struct {
        const char* key;
        JobValue value;
        std::string refusal;  // "" when the value is kept
        double kept = 0;
    } cases[] = {
        {"w", 0.0, "w 0.0" + w_rule},  // an open end
        {"w", 5e-324, "", 5e-324},
        {"w", -1.0, "w -1.0" + w_rule},
        {"w", 5.0, "", 5},  // a closed one
        {"w", std::nextafter(5.0, 6.0), "w 5.000000000000001" + w_rule},
        {"w", std::string(" 2.5 "), "", 2.5},  // a text is parsed
        {"w", std::int64_t{5}, "", 5},
        {"h", 1.0, "", 1},
        {"h", std::nextafter(1.0, 0.0), "h 0.9999999999999999" + h_rule},
        {"h", std::nextafter(3.0, 0.0), "", std::nextafter(3.0, 0.0)},
        {"h", 3.0, "h 3.0" + h_rule},
        {"v", 100.0, "", 100},
        {"v", std::string("99.5"), "v 99.5: the density is at least 100"},
        {"n", 0.0, "", 0},
        {"n", 1000000.0, "", 1000000},
        {"n", 1000001.0, "n 1000001.0: the steps are a whole number from 0 to 1000000"},
        {"n", 2.5, "n 2.5: the steps are a whole number from 0 to 1000000"},
        {"n", -1.0, "n -1.0: the steps are a whole number from 0 to 1000000"},
        {"w", inf, "w inf: must be a finite number"},  // even where the range would hold it
        {"v", inf, "v inf: must be a finite number"},
        {"h", std::nan(""), "h nan: must be a finite number"},
        {"w", std::string("abc"), "w \"abc\": not a number"},
        {"w", std::string("5 mm"), "w \"5 mm\": not a number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + job_value_text(c.value));
        const JobValueReader read(fixture_table(), {{c.key, c.value}});
        EXPECT_EQ(outcome([&] { read.number(c.key); }), c.refusal.empty() ? "(accepted)" : c.refusal);
        // The value is read a second time only when it is kept, since a refused one would throw
        // out of the test here.
        if (c.refusal.empty()) {
            EXPECT_EQ(read.number(c.key), c.kept);
        }
    }
}

TEST(JobValueReader, AnAbsentNumberIsTheCallersValueTheDefaultOrRequired) {
    const ValueTable table = fixture_table();
    // Two forms of absence that must act alike: a record without the keys, and one whose texts are
    // empty or blank.
    for (const JobRecord& absent : {JobRecord{}, JobRecord{{"w", std::string()}, {"h", std::string(" \t ")},
                                                          {"v", std::string("")}, {"n", std::string(" ")}}}) {
        const JobValueReader read(table, absent);
        EXPECT_EQ(outcome([&] { read.number("w"); }), "w: the width is required");
        EXPECT_EQ(read.number("w", 4.0), 4.0);  // the caller's value first
        EXPECT_EQ(read.number("h"), 2.0);      // the whole-number default
        EXPECT_EQ(read.number("v", 300.0), 300.0);
        EXPECT_EQ(read.whole("n"), 0);
        // The caller's value is checked as a given one is.
        EXPECT_EQ(outcome([&] { read.number("v", 50.0); }), "v 50.0: the density is at least 100");
    }
    // A value in the record wins over the caller's: w gives 1.5, not 4.0. The three values are
    // held as a double, a text and a whole number, and each is read as the number it stands for.
    const JobValueReader given(table, {{"w", 1.5}, {"v", std::string("250")}, {"n", std::int64_t{7}}});
    EXPECT_EQ(given.number("w", 4.0), 1.5);
    EXPECT_EQ(given.number("v", 300.0), 250.0);
    EXPECT_EQ(given.whole("n"), 7);
}

TEST(JobValueReader, ChoicesAndTextsTakeTheirDefaultsWhenAbsentOrEmpty) {
    const ValueTable table = fixture_table();
    const JobValueReader none(table, {});
    EXPECT_EQ(none.choice("dir"), "LR");
    EXPECT_EQ(none.text("note"), "none");
    // An empty text counts as absent for these kinds too, so the default is used and the empty
    // text is not checked against the choices.
    const JobValueReader empty(table, {{"dir", std::string()}, {"note", std::string()}});
    EXPECT_EQ(empty.choice("dir"), "LR");
    EXPECT_EQ(empty.text("note"), "none");
    const JobValueReader given(table, {{"dir", std::string("RL")}, {"note", std::string(" a:b ")}});
    EXPECT_EQ(given.choice("dir"), "RL");
    EXPECT_EQ(given.text("note"), " a:b ");  // as it stands
    // A choice must match a value of the table exactly: other capitals, a part of a value and a
    // trailing blank are refused. Numbers differ in this, as " 2.5 " is accepted for w.
    for (const char* wrong : {"lr", "R", "LR ", "up"}) {
        const JobValueReader read(table, {{"dir", std::string(wrong)}});
        EXPECT_EQ(outcome([&] { read.choice("dir"); }), "dir \"" + std::string(wrong) + "\": must be LR or RL");
    }
}

TEST(JobValueReader, AFolderIsRequiredTakenInTheBaseWhenRelativeAndMustExist) {
    testing::TempFolder dir;
    fs::create_directories(dir / "jobs" / "frames");
    testing::write_bytes(dir / "jobs" / "file.txt", "");
    const ValueTable table = fixture_table();
    const fs::path base = dir / "jobs";
    // Each call builds a reader that is gone when the lambda returns. The lambda returns by value,
    // so the path does not depend on that reader.
    auto read_seq = [&](const std::string& text) { return JobValueReader(table, {{"seq", text}}).folder("seq", base); };
    EXPECT_EQ(read_seq("frames"), base / "frames");
    // A full path is used as it is and not joined to the base.
    EXPECT_EQ(read_seq(dir.text("jobs/frames")), base / "frames");
    EXPECT_EQ(outcome([&] { JobValueReader(table, {}).folder("seq", base); }), "seq: the folder of the images is required");
    EXPECT_EQ(outcome([&] { read_seq(""); }), "seq: the folder of the images is required");
    EXPECT_EQ(outcome([&] { read_seq("missing"); }),
              "seq \"missing\": no such folder (\"" + (base / "missing").string() + "\")");
    // The file exists but is no folder, and the message is the same as for a missing one. It gives
    // the text of the record first and then the full path that was looked up.
    EXPECT_EQ(outcome([&] { read_seq("file.txt"); }),
              "seq \"file.txt\": no such folder (\"" + (base / "file.txt").string() + "\")");
}

// Values come from outside: a refusal shows control characters, a NUL and
// bytes that are no UTF-8 escaped, and a long value cut, so that nothing
// reaches a terminal raw and nothing cuts the message short.
TEST(JobValueReader, RefusalsQuoteOutsideTextSafely) {
    testing::TempFolder dir;
    fs::create_directories(dir / "frames");
    const ValueTable table = fixture_table();
    // The length is given because a string built from the bare literal would end at the NUL: 6
    // letters, the NUL, "/" and "x" make 9 bytes.
    const std::string nul_after_folder("frames\0/x", 9);
    // On Windows the preferred separator is a wide character, so it is cast before it goes into a
    // narrow string.
    const std::string separator(1, static_cast<char>(fs::path::preferred_separator));
    const struct {
        const char* key;
        std::string value;
        std::string refusal;
    } cases[] = {
        {"dir", "\x1b[31mRL", "dir \"\\x1b[31mRL\": must be LR or RL"},
        {"dir", std::string("RL\0x", 4), "dir \"RL\\x00x\": must be LR or RL"},
        {"dir", "L\xffR", "dir \"L\\xffR\": must be LR or RL"},
        {"dir", std::string(100, 'x'), "dir \"" + std::string(60, 'x') + "\xE2\x80\xA6\": must be LR or RL"},
        {"w", "1\n2", "w \"1\\n2\": not a number"},
        {"seq", "\x1b]0;title\x07", "seq \"\\x1b]0;title\\x07\": no such folder (\"" + dir.text() + separator +
                                         "\\x1b]0;title\\x07\")"},
        // The system would read the name up to the NUL, an existing folder.
        {"seq", nul_after_folder, "seq \"frames\\x00/x\": a folder's name cannot hold a NUL byte"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const JobValueReader read(table, {{c.key, c.value}});
        // Each key is read with the method for its kind, as another one would throw a logic_error
        // instead of the refusal under test.
        const std::string refusal = outcome([&] {
            if (std::string(c.key) == "dir") read.choice(c.key);
            else if (std::string(c.key) == "w") read.number(c.key);
            else read.folder(c.key, dir.path());
        });
        EXPECT_EQ(refusal, c.refusal);
    }
}

// A relative base (a job file named relative to the current folder): the
// refusal names the folder looked for as a whole path.
TEST(JobValueReader, AMissingFolderIsNamedAsAWholePath) {
    const JobValueReader read(fixture_table(), {{"seq", std::string("nofolder")}});
    // The base "jobs" is relative, so the expected path starts from the current folder of the test
    // process.
    EXPECT_EQ(outcome([&] { read.folder("seq", "jobs"); }),
              "seq \"nofolder\": no such folder (\"" + (fs::current_path() / "jobs" / "nofolder").string() + "\")");
}

TEST(JobValueReader, AKeyTheTableLacksOrOfAnotherKindIsTheCallersMistake) {
    // The record does hold "x", so these errors come from the table, which has no row for it.
    const JobValueReader read(fixture_table(), {{"x", 1.0}});
    EXPECT_THROW(read.number("x"), std::logic_error);
    EXPECT_THROW(read.choice("x"), std::logic_error);
    // The kinds are not symmetric: number() reads the Whole row n in the tests above, but whole()
    // does not take the plain number w.
    EXPECT_THROW(read.whole("w"), std::logic_error);
    EXPECT_THROW(read.number("dir"), std::logic_error);
    EXPECT_THROW(read.choice("w"), std::logic_error);
    EXPECT_THROW(read.folder("note", {}), std::logic_error);
}

}  // namespace
}  // namespace lenvra
