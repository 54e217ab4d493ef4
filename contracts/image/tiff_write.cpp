// TIFF writing of a whole image: the strip writer fed straight from the
// image's rows (a strip is a contiguous run of rows), so no copy of the
// image is made.
#include "image/codecs.h"
#include "image/tiff_strip_writer.h"

namespace lenvra {

void write_tiff(const Image& image, const std::filesystem::path& path, double xres, double yres,
                TiffCompression compression, const TiffMetadata& metadata) {
    TiffStripWriter writer(path, image.width(), image.height(), image.mode(), xres, yres, compression, metadata);
    if (image.height() > 0) writer.write_rows(image.data(), image.height());
    writer.commit();
}

}  // namespace lenvra
