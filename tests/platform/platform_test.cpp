// The platform contract on the machine it runs on, with names that no single
// ANSI code page holds: the per-user data folder found from the real
// environment, and a paths file and a job file made in it through the UTF-8
// path functions. On Windows (and under Wine) these are the names that the
// narrow file and environment functions garble or refuse.
#include "platform/platform.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include "files/utf8_path.h"
#include "getjob/application_form.h"
#include "getjob/job_file.h"
#include "paths/paths.h"
#include "paths/temp_folder.h"

namespace lenvra {
namespace {

// Greek, Russian and Japanese for "test".
const std::string kGreek = "\xCE\x94\xCE\xBF\xCE\xBA\xCE\xB9\xCE\xBC\xCE\xAE";
const std::string kRussian = "\xD1\x82\xD0\xB5\xD1\x81\xD1\x82";
const std::string kJapanese = "\xE8\xA9\xA6\xE9\xA8\x93";

#ifdef _WIN32
std::wstring wide(const std::string& utf8) { return utf8_path(utf8).wstring(); }
#endif

// Sets an environment variable of this process for the test's length and
// restores what was there.
class ScopedVariable {
public:
    ScopedVariable(std::string name, const std::string& value)
        : name_(std::move(name)), previous_(platform::process_environment()(name_)) {
        set(value);
    }
    ~ScopedVariable() {
        if (previous_) {
            set(*previous_);
        } else {
#ifdef _WIN32
            ::_wputenv_s(wide(name_).c_str(), L"");
#else
            ::unsetenv(name_.c_str());
#endif
        }
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    void set(const std::string& value) {
#ifdef _WIN32
        ASSERT_EQ(::_wputenv_s(wide(name_).c_str(), wide(value).c_str()), 0);
#else
        ASSERT_EQ(::setenv(name_.c_str(), value.c_str(), 1), 0);
#endif
    }
    std::string name_;
    std::optional<std::string> previous_;
};

TEST(PlatformEnvironment, GivesValuesOutsideTheAnsiCodePageAsUtf8) {
    const std::string value = kGreek + " " + kRussian + " " + kJapanese;
#ifdef _WIN32
    // The names are what this system's ANSI code page cannot hold (unless
    // the system runs with UTF-8 as its code page).
    if (::GetACP() != CP_UTF8) {
        const std::wstring w = wide(value);
        BOOL lossy = FALSE;
        ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, w.c_str(), -1, nullptr, 0, nullptr,
                              &lossy);
        EXPECT_TRUE(lossy) << "code page " << ::GetACP() << " holds the test's names";
    }
#endif
    ScopedVariable variable("LENVRA_TEST_VALUE", value);
    const platform::Environment env = platform::process_environment();
    EXPECT_EQ(env("LENVRA_TEST_VALUE"), value);
    EXPECT_EQ(env("LENVRA_TEST_NEVER_SET"), std::nullopt);
}

TEST(PlatformDataFolder, FilesWithForeignNamesInAForeignDataFolder) {
    testing::TempFolder tmp;
    const std::string tag = platform::platform_tag(platform::platform_description());
    ASSERT_TRUE(platform::supported_tag(tag)) << tag;
    // The user's application-data folder, as this platform names it.
    const std::string user = tmp.text() + "/" + kGreek + " " + kRussian;
#ifdef _WIN32
    ASSERT_EQ(tag, "Windo");
    ScopedVariable data_home("APPDATA", user + "/AppData/Roaming");
    const std::filesystem::path expected = utf8_path(user + "/AppData/Roaming") / "Orvanta";
#elif defined(__APPLE__)
    ScopedVariable data_home("HOME", user);
    const std::filesystem::path expected =
        utf8_path(user) / "Library" / "Application Support" / "Orvanta";
#else
    ScopedVariable data_home("XDG_DATA_HOME", user + "/data");
    const std::filesystem::path expected = utf8_path(user + "/data") / "Orvanta";
#endif
    const std::filesystem::path vendor =
        platform::app_data_folder(tag, "Orvanta", platform::process_environment());
    EXPECT_EQ(vendor, expected);

    const std::filesystem::path folder = vendor / utf8_path(kJapanese);
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(std::filesystem::is_directory(utf8_path(path_text(folder))));

    // The paths file remembers a job folder whose name is foreign too.
    const std::string jobs = path_text(folder) + "/" + kRussian;
    std::filesystem::create_directory(utf8_path(jobs));
    const std::filesystem::path paths_file = folder / "Lenvra_paths.txt";
    savepaths({{"job", jobs}, {"out", path_text(folder)}}, paths_file);
    const PathsRecord read = openpaths({{"job", ""}, {"out", ""}}, paths_file);
    EXPECT_EQ(read, (PathsRecord{{"job", normal_path(jobs)}, {"out", normal_path(path_text(folder))}}));

    // A job file named in three scripts, holding a comment in them.
    const FormDescription form = testing::application_form();
    JobRecord job = default_values(form);
    for (auto& [key, value] : job) {
        if (key == "ppi") value = 700.0;
        if (key == "comment") value = kGreek + " " + kJapanese;
    }
    const std::string job_name = kGreek + "_" + kRussian + "_" + kJapanese + ".txt";
    write_job_file(utf8_path(jobs) / utf8_path(job_name), job);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(utf8_path(jobs)))
        names.push_back(path_text(entry.path().filename()));
    EXPECT_EQ(names, std::vector<std::string>{job_name});
    const JobRecord back = read_job_file(utf8_path(jobs + "/" + job_name), form);
    EXPECT_EQ(text_value(back, "comment"), kGreek + " " + kJapanese);
    EXPECT_EQ(number_value(back, "ppi"), 700.0);
}

TEST(PlatformClock, LocalTimeTextFollowsTheFormat) {
    // 2024-03-05 12:00:00 UTC is the 5th of March everywhere on Earth.
    EXPECT_EQ(platform::local_time_text("%d/%m/%Y", 1709640000), "05/03/2024");
    EXPECT_EQ(platform::local_time_text("%b-%y", 1709640000), "Mar-24");
}

}  // namespace
}  // namespace lenvra
