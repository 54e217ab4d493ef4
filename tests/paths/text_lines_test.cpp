/*
 * Pins how text is split into lines at LF, CR LF and lone CR, and how blanks are trimmed.
 */
#include "files/text_lines.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace lenvra {
namespace {

TEST(TextLines, EveryLineEndAndAnUnendedLastLine) {
    const struct {
        const char* text;
        std::vector<std::string> lines;
        bool last_ended;
    } cases[] = {
        {"a\nb\n", {"a", "b"}, true},
        {"a\r\nb\rc", {"a", "b", "c"}, false},
        {"\n\r\n", {"", ""}, true},  // CR LF is one line end, not two
        {"\r\r", {"", ""}, true},
        {"x", {"x"}, false},
    };
    for (const auto& c : cases) {
        const std::vector<TextLine> got = text_lines(c.text);
        // ASSERT ends the test on a mismatch, because the loop below indexes c.lines by the size
        // of got.
        ASSERT_EQ(got.size(), c.lines.size()) << c.text;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].text, c.lines[i]) << c.text;
            // Lines before the last must have ended; for the last one last_ended decides, so "x"
            // expects false.
            EXPECT_EQ(got[i].ended, i + 1 < got.size() || c.last_ended) << c.text;
        }
    }
    EXPECT_TRUE(text_lines("").empty());
}

TEST(TrimBlanks, DropsBlanksAtBothEndsOnly) {
    // Line ends count as blanks too.
    EXPECT_EQ(trim_blanks(" \t a b \f\v\r\n"), "a b");
    EXPECT_EQ(trim_blanks(" \t "), "");
    EXPECT_EQ(trim_blanks("x"), "x");
}

}  // namespace
}  // namespace lenvra
