// The JSON of the --geometry reports: doubles as number text, everything
// else as nlohmann-json writes a flat object.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

#include "cli_common/json_report.h"

namespace lenvra::cli {
namespace {

// Each case is a one-member report compared as a whole text. Whole numbers keep a ".0", and the
// cases mark where an exponent begins: 0.0001 is written out but 1e-05 is not, and
// 1234567890123456.8 is written out but 1e+16 is not.
TEST(JsonReport, DoublesAreNumberTextWhereTheLibrarysShortestFormDiffers) {
    const std::pair<double, const char*> cases[] = {
        {700.0, "700.0"},
        {0.1, "0.1"},
        {0.1 + 0.2, "0.30000000000000004"},
        {-0.5, "-0.5"},
        {0.0001, "0.0001"},
        {1e-05, "1e-05"},
        {1e+16, "1e+16"},
        {1.1023622047244095e+19, "1.1023622047244095e+19"},
        // From 10^15 to 10^16 the library turns to an exponent ("2e+15").
        {2e15, "2000000000000000.0"},
        {1234567890123456.8, "1234567890123456.8"},
        // A width ratio whose shortest digits the library misses by one
        // ("1.0647887323943661").
        {756.0 / 710.0, "1.064788732394366"},
    };
    for (const auto& [value, text] : cases) {
        JsonReport report;
        report["value"] = value;
        EXPECT_EQ(json_report_text(report), std::string("{\n  \"value\": ") + text + "\n}\n") << text;
    }
}

// The keys are out of alphabetical order on purpose: a report that sorted them would put "mode"
// before "nim" and fail.
TEST(JsonReport, OneMemberPerLineInOrder) {
    JsonReport report;
    report["nim"] = 12;
    report["mode"] = "RGB";
    report["rfactor"] = 0.9979757085020243;
    // The unsigned type keeps this an integer, so it is written without the ".0" a double would
    // get.
    report["peak_memory_bytes"] = std::uint64_t{81013582};
    EXPECT_EQ(json_report_text(report),
              "{\n  \"nim\": 12,\n  \"mode\": \"RGB\",\n  \"rfactor\": 0.9979757085020243,\n"
              "  \"peak_memory_bytes\": 81013582\n}\n");
}

// Without doubles the report is what the library itself writes.
TEST(JsonReport, OtherValuesAndKeysAsTheLibraryWritesThem) {
    JsonReport report;
    report["zero"] = 0;
    report["int64_min"] = std::numeric_limits<std::int64_t>::min();
    report["uint64_max"] = std::numeric_limits<std::uint64_t>::max();
    report["flag"] = true;
    report["comment"] = "say \"hi\"\\ \n\t\x01\x1f ok";
    report["label"] = "Größe";
    report["key \"quoted\"\n"] = "";
    EXPECT_EQ(json_report_text(report), report.dump(2) + "\n");
    // Pinned as literal text too: passing through a double would lose the last digits, and a
    // signed type would give -1.
    EXPECT_NE(json_report_text(report).find("\"uint64_max\": 18446744073709551615,"), std::string::npos);
    EXPECT_NE(json_report_text(report).find("\"comment\": \"say \\\"hi\\\"\\\\ \\n\\t\\u0001\\u001f ok\","),
              std::string::npos);
    EXPECT_EQ(json_report_text(JsonReport::object()), "{}\n");
}

TEST(JsonReport, InvalidUtf8BecomesTheReplacementCharacter) {
    JsonReport report;
    // The byte 0xff never occurs in UTF-8. The literal is split because "b" is a hex digit and
    // would be read as part of the escape.
    report["comment"] = "a\xff" "b";
    EXPECT_EQ(json_report_text(report), "{\n  \"comment\": \"a\xEF\xBF\xBD" "b\"\n}\n");
}

// JSON has no number for infinity or NaN, and the library's own dump would write null for them.
// Objects, arrays and a report that is not an object at all are refused with the same exception
// type.
TEST(JsonReport, WhatAFlatReportCannotHoldIsRefused) {
    for (const double v : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN()}) {
        JsonReport report;
        report["lpic"] = v;
        EXPECT_THROW(json_report_text(report), std::invalid_argument) << v;
    }
    JsonReport nested;
    nested["sizes"] = {{"width", 1}};
    EXPECT_THROW(json_report_text(nested), std::invalid_argument);
    JsonReport list;
    list["sizes"] = JsonReport::array({1, 2});
    EXPECT_THROW(json_report_text(list), std::invalid_argument);
    EXPECT_THROW(json_report_text(JsonReport(3)), std::invalid_argument);
}

}  // namespace
}  // namespace lenvra::cli
