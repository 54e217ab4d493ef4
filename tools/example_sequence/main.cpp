// lenvra-example-sequence: writes the example image sequence for the
// interlacing programs.
//
//   lenvra-example-sequence FOLDER [FRAMES [WIDTH HEIGHT [L|RGB|RGBA|CMYK]]]
#include <exception>
#include <iostream>
#include <string>

#include "example_sequence.h"

int main(int argc, char** argv) {
    // FRAMES may stand alone, but a WIDTH needs its HEIGHT, so argc 4 is refused.
    if (argc < 2 || argc > 6 || argc == 4) {
        std::cerr << "usage: lenvra-example-sequence FOLDER [FRAMES [WIDTH HEIGHT [L|RGB|RGBA|CMYK]]]\n";
        return 2;
    }
    try {
        lenvra::examples::SequenceOptions o;
        // std::stoi throws on text that does not start with a number or is out of range; the
        // handler below turns that into exit code 1, while bad usage or limits return 2.
        if (argc > 2) o.frames = std::stoi(argv[2]);
        if (argc > 4) {
            o.width = std::stoi(argv[3]);
            o.height = std::stoi(argv[4]);
        }
        if (argc > 5) o.mode = lenvra::mode_from_name(argv[5]);
        // Checked before any folder or file is created. The limit of 99 keeps the file names at
        // two digits.
        if (o.frames < 1 || o.frames > 99 || o.width < 1 || o.height < 1) {
            std::cerr << "lenvra-example-sequence: 1 to 99 frames of at least 1 x 1 pixels\n";
            return 2;
        }
        lenvra::examples::write_example_sequence(argv[1], o);
        std::cerr << "Wrote " << o.frames << " frames to " << argv[1] << '\n';
    } catch (const std::exception& e) {
        std::cerr << "lenvra-example-sequence: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
