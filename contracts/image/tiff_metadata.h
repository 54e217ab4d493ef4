// Tags a TIFF writer adds beside the image's own: what the file is, and the
// colour profile its pixels were made in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lenvra {

// An empty field writes no tag, so a default TiffMetadata leaves the file as
// it would be without it, byte for byte.
struct TiffMetadata {
    std::string description;                // ImageDescription (270), ASCII text
    std::vector<std::uint8_t> icc_profile;  // ICC profile (34675), the profile's bytes as embedded
};

}  // namespace lenvra
