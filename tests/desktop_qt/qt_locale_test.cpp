// The Qt toolkit and the C library's number conventions: a QApplication on
// Linux or macOS applies the user's locale to the C library, where a German
// one reads "700.5" as 700 and a typed density would silently lose its
// fraction.
#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "numbers/number_parse.h"
#include "toolkit/qt/qt_toolkit.h"

namespace lenvra::toolkit::qt {
namespace {

// Sets LC_NUMERIC to a locale with a decimal comma, as the QApplication does
// for a German user, and restores the previous one at the end. A fresh
// machine has no such locale: one is compiled from the locale sources
// (package locales) into a temporary folder.
class QtToolkitLocale : public ::testing::Test {
protected:
    void SetUp() override {
        before_ = std::setlocale(LC_NUMERIC, nullptr);
        if (use_comma_locale()) return;
        folder_ = std::filesystem::temp_directory_path() / ("lenvra-qt-locale-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        const std::string command =
            "localedef -i de_DE -f UTF-8 \"" + (folder_ / "de_DE.UTF-8").string() + "\" >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0)
            << "localedef cannot make de_DE.UTF-8 (scripts/install-deps.sh installs the package locales)";
        if (const char* given = std::getenv("LOCPATH")) locpath_before_ = given;
        ::setenv("LOCPATH", folder_.c_str(), 1);
        ASSERT_TRUE(use_comma_locale()) << "the compiled de_DE.UTF-8 gives no decimal comma";
    }
    void TearDown() override {
        std::setlocale(LC_NUMERIC, before_.c_str());
        if (folder_.empty()) return;
        if (locpath_before_)
            ::setenv("LOCPATH", locpath_before_->c_str(), 1);
        else
            ::unsetenv("LOCPATH");
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

private:
    static bool use_comma_locale() {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"})
            if (std::setlocale(LC_NUMERIC, name) && std::strcmp(std::localeconv()->decimal_point, ",") == 0)
                return true;
        return false;
    }
    std::string before_;
    std::filesystem::path folder_;
    std::optional<std::string> locpath_before_;
};

TEST_F(QtToolkitLocale, NumbersKeepTheirDecimalPointUnderTheUsersLocale) {
    ASSERT_EQ(std::strtod("700.5", nullptr), 700.0);  // what the C library now reads
    QtToolkit tk;
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    EXPECT_EQ(std::strtod("700.5", nullptr), 700.5);
    EXPECT_EQ(parse_number("700.5"), 700.5);
}

}  // namespace
}  // namespace lenvra::toolkit::qt
