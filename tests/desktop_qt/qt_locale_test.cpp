// The Qt toolkit and the C library's number conventions: a QApplication on
// Linux or macOS applies the user's locale to the C library, where a German
// one reads "700.5" as 700 and a typed density would silently lose its
// fraction.
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "numbers/number_parse.h"
#include "toolkit/qt/qt_toolkit.h"

namespace lenvra::toolkit::qt {
namespace {

// Sets LC_NUMERIC to a locale with a decimal comma when the machine has one,
// else to another locale than "C"; restores the previous one at the end.
class UserNumberLocale {
public:
    UserNumberLocale() : before_(std::setlocale(LC_NUMERIC, nullptr)) {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"}) {
            if (std::setlocale(LC_NUMERIC, name)) {
                decimal_comma_ = true;
                return;
            }
        }
        std::setlocale(LC_NUMERIC, "C.UTF-8");
    }
    ~UserNumberLocale() { std::setlocale(LC_NUMERIC, before_.c_str()); }
    bool decimal_comma() const { return decimal_comma_; }

private:
    std::string before_;
    bool decimal_comma_ = false;
};

TEST(QtToolkitLocale, NumbersKeepTheirDecimalPointUnderTheUsersLocale) {
    UserNumberLocale user;
    QtToolkit tk;
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    EXPECT_EQ(parse_number("700.5"), 700.5);
    if (!user.decimal_comma()) GTEST_LOG_(INFO) << "no locale with a decimal comma on this machine";
}

}  // namespace
}  // namespace lenvra::toolkit::qt
