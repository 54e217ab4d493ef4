// The job description a print carries: its text, read back, and the texts
// that are not one.
#include "job/print_description.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "job/program_version.h"

namespace lenvra {
namespace {

TEST(PrintDescription, WritesKeyValueLinesAndReadsThemBack) {
    const std::string text = print_description_text("interlace", {{"lpic", "60.0"}, {"views", "12"}, {"dir", "RL"}});
    // The writer puts program, version and job first by itself, then the pairs in the order given:
    // views stays before dir, so they are not sorted.
    EXPECT_EQ(text, "program=Lenvra\nversion=" + std::string(program_version()) +
                        "\njob=interlace\nlpic=60.0\nviews=12\ndir=RL\n");
    const auto values = read_print_description(text);
    // ASSERT stops the test here on an empty result, which the lines below would otherwise
    // dereference.
    ASSERT_TRUE(values);
    EXPECT_EQ(values->at("job"), "interlace");
    EXPECT_EQ(values->at("lpic"), "60.0");
    EXPECT_EQ(values->at("dir"), "RL");
    // The three lines the writer adds plus the three pairs passed in.
    EXPECT_EQ(values->size(), 6u);
}

TEST(PrintDescription, RefusesWhatCouldNotBeReadBack) {
    EXPECT_THROW(print_description_text("pattern", {{"Mode", "edge"}}), std::invalid_argument);
    // Written as it is, this value would end its line early and leave "lines" as a line without a
    // key.
    EXPECT_THROW(print_description_text("pattern", {{"comment", "two\nlines"}}), std::invalid_argument);
    EXPECT_THROW(print_description_text("pattern", {{"comment", "caf\xc3\xa9"}}), std::invalid_argument);
}

TEST(PrintDescription, OtherTextsAreNoDescription) {
    // The last three texts each break one rule: another program's name, no job line, a line
    // without an equals sign.
    for (const char* text : {"", "Scanned with an ACME scanner", "program=Lenvra\njob=pattern",  // no last line end
                             "program=Other\njob=pattern\n", "program=Lenvra\nversion=7.3\n",
                             "program=Lenvra\njob=pattern\nnot a line\n"})
        EXPECT_FALSE(read_print_description(text)) << text;
}

}  // namespace
}  // namespace lenvra
