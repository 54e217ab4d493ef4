// Outside text quoted in messages: ordinary text as it is, anything a
// terminal or a C string would act on escaped, long text cut.
#include "files/quoted_text.h"

#include <string>

#include <gtest/gtest.h>

namespace lenvra {
namespace {

using namespace std::string_literals;

TEST(QuoteText, Table) {
    const std::string ellipsis = "\xE2\x80\xA6";
    struct Case {
        std::string text, quoted;
    };
    const Case cases[] = {
        {"", "\"\""},
        {"sepia", "\"sepia\""},
        {"Gr\xC3\xB6\xC3\x9F" "e \xE4\xBD\x9C\xE4\xB8\x9A", "\"Gr\xC3\xB6\xC3\x9F" "e \xE4\xBD\x9C\xE4\xB8\x9A\""},
        {"C:\\data\\\"x\"", "\"C:\\data\\\"x\"\""},  // quotes and backslashes as typed
        {"a\0b"s, "\"a\\x00b\""},                      // a NUL no longer ends the message
        {"\x1b[2J\x1b]0;title\x07", "\"\\x1b[2J\\x1b]0;title\\x07\""},
        {"line\nnext\r\tend\x7f", "\"line\\nnext\\r\\tend\\x7f\""},
        {"c1 \xC2\x9B" "31m \xC2\x85", "\"c1 \\u009b31m \\u0085\""},
        {"\xC2\xA0nbsp", "\"\xC2\xA0nbsp\""},  // U+00A0 is no control
        {"bad \xFF\xC3 end", "\"bad \\xff\\xc3 end\""},  // not UTF-8
        {"\xE0\x80\xAF", "\"\\xe0\\x80\\xaf\""},         // overlong "/"
        {std::string(60, 'x'), "\"" + std::string(60, 'x') + "\""},
        {std::string(61, 'x'), "\"" + std::string(60, 'x') + ellipsis + "\""},
        {std::string(1000000, 'x'), "\"" + std::string(60, 'x') + ellipsis + "\""},
    };
    for (const Case& c : cases) EXPECT_EQ(quote_text(c.text), c.quoted) << c.quoted;
}

TEST(QuoteText, CountsCharactersNotBytes) {
    const std::string u = "\xC3\xBC";  // ü
    std::string sixty, more;
    for (int i = 0; i < 60; ++i) sixty += u;
    EXPECT_EQ(quote_text(sixty), "\"" + sixty + "\"");
    EXPECT_EQ(quote_text(sixty + u + u), "\"" + sixty + "\xE2\x80\xA6\"");
    // An escaped character counts as one.
    EXPECT_EQ(quote_text(std::string(70, '\n'), 2), "\"\\n\\n\xE2\x80\xA6\"");
}

TEST(QuotePath, KeepsRealPathsWholeAndEscapesControls) {
    const std::string long_path = "/" + std::string(200, 'd') + "/" + std::string(254, 'n');
    EXPECT_EQ(quote_path(long_path), "\"" + long_path + "\"");
    EXPECT_EQ(quote_path("/tmp/a\nb.tif"), "\"/tmp/a\\nb.tif\"");
    EXPECT_EQ(quote_path(std::string(2000, 'p')), "\"" + std::string(1024, 'p') + "\xE2\x80\xA6\"");
}

}  // namespace
}  // namespace lenvra
