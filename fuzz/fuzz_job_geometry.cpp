// A job file through the command-line program's --geometry: reading and
// checking its values, the geometry and its refusals, the annotation's walk
// and the sizes of every image (label widths measured with the label font).
// No image is made. Any outcome is fine but a crash, a sanitizer report, a
// hang or a memory blow-up.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "pattern_cli/pattern_cli.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string job = lenvra::fuzz::input_file("job.txt", data, size).string();
    std::ostringstream out, err;
    lenvra::pattern_cli::run_pattern_cli({job, "--geometry", "--date", "05/03/2024"}, out, err);
    return 0;
}
