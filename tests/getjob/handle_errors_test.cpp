/*
 * Checks that a list of field names becomes one error box and then an exception with the same
 * text. ScriptedToolkit records the box as an event, which can still be inspected after the throw.
 */
#include "getjob/handle_errors.h"

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "toolkit/scripted_toolkit.h"

namespace lenvra {
namespace {

using toolkit::ScriptedToolkit;

TEST(HandleErrors, ShowsTheBoxThenThrowsTheSameText) {
    const struct {
        std::vector<std::string> names;
        const char* text;
    } cases[] = {
        {{"Pattern width (mm)"}, "Value of Pattern width (mm) is out of range"},
        {{"a", "b"}, "Values of a, b are out of range"},
        {{"ppi", "fw", "fh"}, "Values of ppi, fw, fh are out of range"},
    };
    // One name takes the singular wording; two or more are joined with ", " in the plural.
    for (const auto& c : cases) {
        ScriptedToolkit tk;
        try {
            handle_errors(tk, c.names);
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), c.text);
        }
        // An assertion, because the lines below index events[0]. Exactly one event also rules out
        // a second box.
        ASSERT_EQ(tk.events.size(), 1u) << c.text;
        EXPECT_EQ(tk.events[0].kind, ScriptedToolkit::Kind::Error);
        EXPECT_EQ(tk.events[0].title, "Error");
        EXPECT_EQ(tk.events[0].text, c.text);
        EXPECT_EQ(tk.events[0].icon, toolkit::Icon::Error);
    }
}

TEST(HandleErrors, AnEmptyListDoesNothing) {
    ScriptedToolkit tk;
    // No names means no error: neither a box nor an exception.
    EXPECT_NO_THROW(handle_errors(tk, {}));
    EXPECT_TRUE(tk.events.empty());
}

}  // namespace
}  // namespace lenvra
