// Where a save dialog starts when the program knows no folder of its own:
// the user's pictures folder as each platform names it, from a given
// environment and, on Linux, the user's user-dirs.dirs.
#include "platform/pictures_folder.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "files/utf8_path.h"
#include "paths/temp_folder.h"

namespace lenvra {
namespace {

// Asks for the pictures folder under a table of platform tags and made-up environments, and
// compares each answer with the expected path or with none. The Linux cases point XDG_CONFIG_HOME
// at small user-dirs.dirs files written first. The home folder itself is never created, so the
// answers cannot depend on its existence.
TEST(PicturesFolder, AsEachPlatformNamesIt) {
    testing::TempFolder tmp;
    const std::string home = tmp.text("home");
    for (const char* config : {"config-de", "config-abs", "config-odd"})
        std::filesystem::create_directories(tmp / config);
    testing::write_bytes(tmp / "config-de" / "user-dirs.dirs",
                         "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
                         "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    testing::write_bytes(tmp / "config-abs" / "user-dirs.dirs", "XDG_PICTURES_DIR=\"/srv/photos\"\n");
    // Neither quoted nor starting with $HOME or a slash, so the entry is passed over and the
    // answer falls back to Pictures under the home folder.
    testing::write_bytes(tmp / "config-odd" / "user-dirs.dirs", "XDG_PICTURES_DIR=Bilder\n");
    const struct {
        const char* tag;
        std::map<std::string, std::string> env;
        // Empty when no folder can be named: without HOME on Linux, or on Windows when only HOME
        // is set, since USERPROFILE is what counts there.
        std::optional<std::string> folder;
    } cases[] = {
        {"Linux", {{"HOME", home}}, home + "/Pictures"},  // no user-dirs.dirs
        {"Linux", {{"HOME", home}, {"XDG_CONFIG_HOME", tmp.text("config-de")}}, home + "/Bilder"},
        {"Linux", {{"HOME", home}, {"XDG_CONFIG_HOME", tmp.text("config-abs")}}, "/srv/photos"},
        {"Linux", {{"HOME", home}, {"XDG_CONFIG_HOME", tmp.text("config-odd")}}, home + "/Pictures"},
        {"Linux", {{"HOME", home}, {"XDG_CONFIG_HOME", "config-de"}}, home + "/Pictures"},  // relative: ignored
        {"macOS", {{"HOME", home}, {"XDG_CONFIG_HOME", tmp.text("config-de")}}, home + "/Pictures"},
        {"Windo", {{"USERPROFILE", home}}, home + "/Pictures"},
        {"Linux", {}, std::nullopt},
        {"Windo", {{"HOME", home}}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + " " + (c.env.empty() ? "" : c.env.begin()->second));
        // Looks only in the case's own map and answers nullopt for other names, so the variables
        // of the machine running the test cannot leak in.
        const platform::Environment env = [&](const std::string& name) -> std::optional<std::string> {
            const auto found = c.env.find(name);
            if (found == c.env.end()) return std::nullopt;
            return found->second;
        };
        const auto folder = platform::pictures_folder(c.tag, env);
        // Has to stop the test on a mismatch: past it, a folder in the answer guarantees one in
        // the case, which makes reading *c.folder below valid.
        ASSERT_EQ(folder.has_value(), c.folder.has_value());
        if (folder) {
            EXPECT_EQ(folder->lexically_normal(), utf8_path(*c.folder).lexically_normal());
        }
    }
}

}  // namespace
}  // namespace lenvra
