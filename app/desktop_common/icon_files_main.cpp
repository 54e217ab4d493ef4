// lenvra-icon-files: writes the program's icon as PNG files for a desktop's
// icon theme, at build time, so that the installed icon is the one the
// window shows.
//
//   lenvra-icon-files FOLDER SIZE...
//
// writes FOLDER/<SIZE>x<SIZE>/apps/lenvra.png for each size.
#include <charconv>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>

#include "desktop_common/icon.h"
#include "files/utf8_path.h"
#include "image/codecs.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: lenvra-icon-files FOLDER SIZE...\n";
        return 2;
    }
    try {
        const std::filesystem::path folder = lenvra::utf8_path(argv[1]);
        const lenvra::Image icon = lenvra::desktop::get_icon_32();
        for (int i = 2; i < argc; ++i) {
            const std::string text = argv[i];
            int size = 0;
            const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), size);
            if (ec != std::errc() || end != text.data() + text.size() || size < 1 || size > 1024) {
                std::cerr << "lenvra-icon-files: \"" << text << "\" is not an icon size (1 to 1024)\n";
                return 2;
            }
            const std::filesystem::path dir = folder / (text + "x" + text) / "apps";
            std::filesystem::create_directories(dir);
            lenvra::write_png(lenvra::desktop::scaled_icon(icon, size), dir / "lenvra.png");
        }
    } catch (const std::exception& e) {
        std::cerr << "lenvra-icon-files: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
