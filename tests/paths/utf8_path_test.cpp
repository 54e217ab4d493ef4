// Paths from the program's UTF-8 texts and back: names outside any one code
// page come through whole, on disk and in text.
#include "files/utf8_path.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "files/text_file.h"
#include "paths/temp_folder.h"

namespace lenvra {
namespace {

// "Prüfung", "Ζωή" and "作业": no single legacy code page holds all three.
const std::string kGerman = "Pr\xC3\xBC" "fung";
const std::string kGreek = "\xCE\x96\xCF\x89\xCE\xAE";
const std::string kChinese = "\xE4\xBD\x9C\xE4\xB8\x9A";

TEST(Utf8Path, TextComesBackUnchanged) {
    const std::string texts[] = {"", "/data/jobs/a.txt",
                                 "/data/" + kGerman + "/" + kGreek + "/" + kChinese + ".txt", kChinese,
                                 "relative/" + kGerman};
    for (const std::string& text : texts) {
        EXPECT_EQ(path_text(utf8_path(text)), text) << text;
    }
}

TEST(Utf8Path, NamesOnDiskAreTheTextsNames) {
    testing::TempFolder tmp;
    const std::string folder = tmp.text() + "/" + kGerman + " " + kGreek;
    std::filesystem::create_directory(utf8_path(folder));
    const std::string file = folder + "/" + kChinese + ".txt";
    write_file_atomically(utf8_path(file), "ppi:700.0\n");

    EXPECT_EQ(read_text_file(utf8_path(file)), "ppi:700.0\n");
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(utf8_path(folder)))
        names.push_back(path_text(e.path().filename()));
    EXPECT_EQ(names, std::vector<std::string>{kChinese + ".txt"});
    EXPECT_EQ(path_text(std::filesystem::path(utf8_path(file)).parent_path()), folder);
}

TEST(Utf8Path, MessagesNameTheFileInUtf8) {
    testing::TempFolder tmp;
    const std::string missing = tmp.text() + "/" + kGreek + ".txt";
    try {
        read_text_file(utf8_path(missing));
        FAIL() << "no error for a missing file";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("\"" + missing + "\""), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace lenvra
