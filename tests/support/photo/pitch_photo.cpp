/*
 * Renders a print as a camera sees it through a lens sheet, and computes the pitch that should be
 * read from the result. A job becomes an image with its geometry; rays from a pinhole then meet
 * the top of the sheet, the lens there picks the point of the print to look up, and the light
 * gathered is blurred, made noisy and passed through JPEG. Positions are in mm from the print's
 * middle, x along its rows, y down them and z up, with the print at z = 0 and the sheet's top at
 * its thickness.
 */
#include "support/photo/pitch_photo.h"

#include <jpeglib.h>
#ifdef LENVRA_TEST_HEIC
#include <libheif/heif.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <random>
#include <stdexcept>
#include <vector>

#include "lens_model/lens_sheet.h"
#include "pattern/final_image_plan.h"
#include "pattern/pattern_preflight.h"
#include "pattern/view_sequence.h"
#include "pattern_readpitch_cli/reader_geometry.h"
#include "seq2print/calibrated_size.h"
#include "toolkit/scripted_toolkit.h"

namespace lenvra::test {

namespace {

constexpr double kDeg = std::numbers::pi / 180;

struct Vec {
    double x, y, z;
    Vec operator+(const Vec& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec operator-(const Vec& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec operator*(double s) const { return {x * s, y * s, z * s}; }
    double dot(const Vec& o) const { return x * o.x + y * o.y + z * o.z; }
    Vec cross(const Vec& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
    Vec unit() const { return *this * (1 / std::sqrt(dot(*this))); }
};

// The camera's frame: centre, axis, right and down directions, focal length
// in pixels.
struct Pinhole {
    // The three directions are unit vectors at right angles to each other, which ray() and the
    // focal length rely on.
    Vec centre, forward, right, down;
    double focal = 1;
    double cu = 0, cv = 0;
    // The ray is not of unit length: one pixel is one unit across it, and callers use its
    // direction only.
    Vec ray(double u, double v) const { return forward * focal + right * (u - cu) + down * (v - cv); }
};

// Height is kept as the tilt grows, and the camera moves sideways instead: at 400 mm and 15
// degrees it stands 107 mm from the middle in y.
Pinhole aim(const PatternPrint& print, const Sheet& sheet, const Camera& cam) {
    const double t = sheet.thickness_mm;
    Pinhole p;
    // Aimed at the print's middle from `tilt` off the vertical, toward the top.
    p.centre = {0, -cam.height_mm * std::tan(cam.tilt_deg * kDeg), cam.height_mm + t};
    p.forward = (Vec{0, 0, t} - p.centre).unit();
    // The x axis less its part along the view, so that the photo's rows follow the print's before
    // the roll.
    Vec right = (Vec{1, 0, 0} - p.forward * p.forward.x).unit();
    Vec down = p.forward.cross(right) * -1;
    // Down must point along growing y, as the print's rows do, or the photo would come out
    // mirrored.
    if (down.y < 0) down = down * -1;
    const double c = std::cos(cam.roll_deg * kDeg), s = std::sin(cam.roll_deg * kDeg);
    p.right = right * c + down * s;
    p.down = down * c - right * s;
    p.cu = (cam.width - 1) / 2.0, p.cv = (cam.height - 1) / 2.0;
    // The focal length that fits the print's corners into `fill` of the frame.
    const double w = print.image.width() * 25.4 / print.geometry.ppi, h = print.image.height() * 25.4 / print.geometry.ppi;
    double need = 0;
    for (double sx : {-0.5, 0.5})
        for (double sy : {-0.5, 0.5}) {
            const Vec q = Vec{sx * w, sy * h, t} - p.centre;
            const double f = q.dot(p.forward);
            // The largest offset of a corner at focal length 1, as a share of the half frame it
            // may use. For a print of 100 x 60 mm seen from straight above at 400 mm, with 1600 x
            // 1200 pixels and a fill of 0.8, the width decides: 0.125 / 640, so the focal length
            // is 5120 and the corner lands 640 pixels from the centre.
            need = std::max({need, std::abs(q.dot(p.right) / f) / (cam.fill * cam.width / 2),
                             std::abs(q.dot(p.down) / f) / (cam.fill * cam.height / 2)});
        }
    p.focal = 1 / need;
    return p;
}

// Bilinear value from 0 to 1 at a position counted in pixel centres, or -1 off the image, which
// the caller must tell from black.
double print_at(const Image& im, double px, double py) {
    if (px < 0 || py < 0 || px > im.width() - 1 || py > im.height() - 1) return -1;
    // Held one short of the last pixel so that x0 + 1 and y0 + 1 exist; on the last column fx
    // becomes 1 and that column counts alone. The image needs at least two pixels each way.
    const int x0 = std::min(static_cast<int>(px), im.width() - 2), y0 = std::min(static_cast<int>(py), im.height() - 2);
    const double fx = px - x0, fy = py - y0;
    const double a = im.at(x0, y0), b = im.at(x0 + 1, y0), c = im.at(x0, y0 + 1), d = im.at(x0 + 1, y0 + 1);
    return ((a * (1 - fx) + b * fx) * (1 - fy) + (c * (1 - fx) + d * fx) * fy) / 255;
}

// Blurs along the rows, then along the columns, which equals the full two-dimensional Gaussian for
// far less work. Past an edge the border pixel is repeated.
std::vector<double> gaussian_blur(const std::vector<double>& in, int w, int h, double sigma) {
    if (sigma <= 0.05) return in;
    // Three sigmas either side: a sigma of 0.8 gives a radius of 3 and 7 weights.
    const int r = static_cast<int>(std::ceil(3 * sigma));
    std::vector<double> k(2 * r + 1);
    double sum = 0;
    for (int i = -r; i <= r; ++i) sum += k[i + r] = std::exp(-0.5 * i * i / (sigma * sigma));
    // With weights that sum to 1, an even area keeps its level.
    for (double& x : k) x /= sum;
    std::vector<double> tmp(in.size()), out(in.size());
#pragma omp parallel for schedule(static)
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double s = 0;
            for (int i = -r; i <= r; ++i) s += k[i + r] * in[static_cast<std::size_t>(y) * w + std::clamp(x + i, 0, w - 1)];
            tmp[static_cast<std::size_t>(y) * w + x] = s;
        }
#pragma omp parallel for schedule(static)
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double s = 0;
            for (int i = -r; i <= r; ++i) s += k[i + r] * tmp[static_cast<std::size_t>(std::clamp(y + i, 0, h - 1)) * w + x];
            out[static_cast<std::size_t>(y) * w + x] = s;
        }
    return out;
}

Image decode_jpeg(const std::string& bytes) {
    jpeg_decompress_struct info{};
    jpeg_error_mgr err{};
    info.err = jpeg_std_error(&err);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    jpeg_read_header(&info, TRUE);
    // Set between reading the header, which fills in the defaults, and starting, which fixes the
    // output format.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    Image out(static_cast<int>(info.output_width), static_cast<int>(info.output_height), Mode::RGB);
    // jpeg_read_scanlines advances output_scanline, so the loop ends once the last row is read, as
    // jpeg_finish_decompress requires.
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = out.row(static_cast<int>(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return out;
}

}  // namespace

PatternPrint make_print(const PrintJob& job) {
    const JobRecord values{{"ppi", job.ppi},   {"fw", job.fw},           {"fh", job.fh},
                           {"marginh", 5.0},   {"lpic", job.lpic},       {"scale", job.scale},
                           {"comment", ""},    {"Mode", job.mode},       {"Theme", job.theme}};
    PatternPreflight p = pattern_preflight(values, "Linux", "02/01/2027");
    PatternPrint print;
    // Taken while the preflight is still whole: its annotation is moved into the plan below.
    print.geometry = readpitch::reader_geometry(p);
    const CalibratedSize cal = calibrated_size(p.sizes.margins.width, p.job.lpic * p.job.cell_size, p.job.printden);
    print.label_per_printed = p.job.gamma * cal.half.rfactor / p.job.printden;
    toolkit::ScriptedToolkit tk;
    p.job.inter = pattern_canvas(p.job, tk, Interlace::Canvas::GeometryOnly);
    const FinalImagePlan plan(p.job, std::move(p.annotation));
    print.image = draw_image(plan);
    return print;
}

// Only the camera's height enters, not its tilt or roll. With the default sheet and camera, 60 lpi
// becomes 60 / 1.000755 = 59.955 before the label factor.
double true_pitch(const PatternPrint& print, const Sheet& sheet, const Camera& camera) {
    const double stretch = 1 + sheet.thickness_mm / sheet.index / camera.height_mm;
    return sheet.lpi * std::cos(sheet.angle_deg * kDeg) / stretch * print.label_per_printed;
}

// Ignores sheet.lpi, which is what it solves for. A change to the formula in true_pitch must be
// made here too, or shots would miss their target row.
double sheet_for(const PatternPrint& print, double label_lpi, const Sheet& sheet, const Camera& camera) {
    const double stretch = 1 + sheet.thickness_mm / sheet.index / camera.height_mm;
    return label_lpi / print.label_per_printed * stretch / std::cos(sheet.angle_deg * kDeg);
}

Image photograph(const PatternPrint& print, const Sheet& sheet, const Camera& cam) {
    const Pinhole p = aim(print, sheet, cam);
    const double t = sheet.thickness_mm, ppmm = print.geometry.ppi / 25.4;
    const double half_w = print.image.width() / ppmm / 2, half_h = print.image.height() / ppmm / 2;
    const double ca = std::cos(sheet.angle_deg * kDeg), sa = std::sin(sheet.angle_deg * kDeg);
    // The lens model across the lenses, mm from the print's left edge, for a
    // viewer at the camera's height above the sheet with its foot below the
    // camera.
    const LensSheet lenses{.lpi = sheet.lpi, .thickness_mm = sheet.thickness_mm, .index = sheet.index,
                           .direction = LensDirection::Vertical, .angle_deg = sheet.angle_deg,
                           .offset = sheet.phase, .aperture = sheet.aperture};
    const LensView view(lenses, Viewer{.angle_deg = 0, .distance_mm = cam.height_mm, .reference_mm = p.centre.x + half_w});
    // Half the averaged strip; dividing by the cosine turns a width across the lenses into one
    // along the print's row.
    const double half_aperture = sheet.aperture * view.pitch_mm() / 2 / ca;
    const int W = cam.width, H = cam.height;
    std::vector<double> light(static_cast<std::size_t>(W) * H);
    const double diag = std::hypot(W / 2.0, H / 2.0);
#pragma omp parallel for schedule(dynamic, 8)
    for (int v = 0; v < H; ++v)
        for (int u = 0; u < W; ++u) {
            double sum = 0;
            // Four rays per pixel, at the centres of its quarters, soften the aliasing of fine
            // print lines.
            for (double sv : {-0.25, 0.25})
                for (double su : {-0.25, 0.25}) {
                    const Vec d = p.ray(u + su, v + sv);
                    // A ray that does not go down never meets the sheet and adds no light.
                    if (d.z >= 0) continue;
                    // Stretches the ray to the sheet's top. Straight down from 400 mm with a focal
                    // length of 5120, one pixel covers 0.078 mm.
                    const double s = (t - p.centre.z) / d.z;
                    const double X = p.centre.x + s * d.x, Y = p.centre.y + s * d.y;
                    double refl = 0.25;  // the table around the print
                    if (std::abs(X) < half_w && std::abs(Y) < half_h) {
                        // Across the lenses, the point the lens under (X, Y)
                        // shows (taken along the print's row, as the lens
                        // model does); along them, the ray's shift through
                        // the sheet.
                        const double across = X + half_w;
                        // Position across the turned lenses, rotated about the print's middle and
                        // measured from the left edge's offset; it hides the pixel column `u`
                        // inside this block.
                        const double u = half_w + X * ca + Y * sa;
                        const double seen = view.seen_position(view.lens_at(u));
                        // The shift from the ray's position to the point shown is measured across
                        // the lenses; dividing by the cosine takes it along the print's row, and
                        // half_w returns to the middle as origin.
                        const double qx0 = across + (seen - u) / ca - half_w;
                        // Lenses do not focus along their length, so here the ray just runs on
                        // through the sheet: 15 degrees off the vertical moves it 0.081 mm for
                        // 0.45 mm of index 1.49.
                        const double qy = Y + t / sheet.index * d.y / -d.z;
                        double acc = 0;
                        int n = 0;
                        // The centres of three equal parts of the aperture.
                        for (double a : {-2.0 / 3, 0.0, 2.0 / 3}) {
                            const double qx = qx0 + a * half_aperture;
                            // The half pixel is taken off because pixel 0 has its centre half a
                            // pixel inside the print's edge.
                            const double value = print_at(print.image, (qx + half_w) * ppmm - 0.5, (qy + half_h) * ppmm - 0.5);
                            if (value >= 0) acc += value, ++n;
                        }
                        // Samples off the print are left out of the mean, and with none left the
                        // table shows. Black prints as 0.05 and white as 0.88, since neither is
                        // perfect.
                        refl = n ? 0.05 + 0.83 * acc / n : 0.25;
                    }
                    sum += refl;
                }
            // 1 at the frame's corners, so a vignetting of 0.2 leaves 80 % of the light there.
            const double r = std::hypot(u - W / 2.0, v - H / 2.0) / diag;
            const double gain = cam.exposure * (1 - cam.vignetting * r * r) *
                                (1 + cam.light_gradient * ((u - W / 2.0) / W * 0.8 + (v - H / 2.0) / H * 0.6));
            light[static_cast<std::size_t>(v) * W + u] = 255 * gain * sum / 4;
        }
    // Blur comes before the noise: the lens softens the light, while each pixel's noise stays its
    // own.
    light = gaussian_blur(light, W, H, cam.blur_px);
    // One generator read in a plain serial loop, so that a seed gives the same noise whatever the
    // number of threads.
    std::mt19937 rng(cam.seed);
    std::normal_distribution<double> noise(0, 1);
    Image rgb(W, H, Mode::RGB);
    const double cast[3] = {1.0, 0.97, 0.9};
    for (int v = 0; v < H; ++v)
        for (int u = 0; u < W; ++u) {
            const double level = light[static_cast<std::size_t>(v) * W + u];
            for (int c = 0; c < 3; ++c) {
                // Grows with the root of the level, over a floor of half the noise: a noise of 2
                // gives a sigma of 1 in black and 2.24 at level 255.
                const double shot = std::sqrt(std::max(level, 0.0) / 255) * cam.noise;
                const double x = level * cast[c] + noise(rng) * std::hypot(cam.noise * 0.5, shot);
                rgb.at(u, v, c) = static_cast<std::uint8_t>(std::clamp(std::lround(x), 0L, 255L));
            }
        }
    if (cam.jpeg_quality <= 0) return rgb;
    return decode_jpeg(jpeg_bytes(rgb, cam.jpeg_quality));
}

std::string jpeg_bytes(const Image& rgb, int quality) {
    if (rgb.mode() != Mode::RGB) throw std::invalid_argument("jpeg_bytes takes an RGB image");
    jpeg_compress_struct info{};
    jpeg_error_mgr err{};
    info.err = jpeg_std_error(&err);
    jpeg_create_compress(&info);
    // Left null so that libjpeg allocates the buffer and grows it as needed. Pointer and size are
    // final only after jpeg_finish_compress, and freeing it is then up to this function.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(rgb.width());
    info.image_height = static_cast<JDIMENSION>(rgb.height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // Needs the input colour space set before it, and resets the quality, so jpeg_set_quality
    // follows.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // libjpeg's row type is not const, but compression only reads the rows.
        JSAMPROW row = const_cast<std::uint8_t*>(rgb.row(static_cast<int>(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::string bytes(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return bytes;
}

#ifdef LENVRA_TEST_HEIC
void write_heic(const Image& rgb, const std::filesystem::path& path, int quality) {
    if (rgb.mode() != Mode::RGB) throw std::invalid_argument("write_heic takes an RGB image");
    auto check = [](heif_error e) {
        if (e.code != heif_error_Ok) throw std::runtime_error(std::string("libheif: ") + e.message);
    };
    heif_context* ctx = heif_context_alloc();
    // Null until made, so that the handler below releases only what exists when a step throws.
    heif_encoder* encoder = nullptr;
    heif_image* image = nullptr;
    try {
        check(heif_context_get_encoder_for_format(ctx, heif_compression_HEVC, &encoder));
        check(heif_encoder_set_lossy_quality(encoder, quality));
        check(heif_image_create(rgb.width(), rgb.height(), heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image));
        check(heif_image_add_plane(image, heif_channel_interleaved, rgb.width(), rgb.height(), 8));
        int stride = 0;
        std::uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
        // Row by row, because libheif may pad its rows: the stride can exceed the row's own bytes.
        for (int y = 0; y < rgb.height(); ++y)
            std::copy(rgb.row(y), rgb.row(y) + rgb.row_bytes(), plane + static_cast<std::size_t>(y) * stride);
        check(heif_context_encode_image(ctx, image, encoder, nullptr, nullptr));
        check(heif_context_write_to_file(ctx, path.string().c_str()));
    } catch (...) {
        if (image) heif_image_release(image);
        if (encoder) heif_encoder_release(encoder);
        heif_context_free(ctx);
        throw;
    }
    heif_image_release(image);
    heif_encoder_release(encoder);
    heif_context_free(ctx);
}
#else
void write_heic(const Image&, const std::filesystem::path&, int) {
    throw std::runtime_error("this build has no libheif to write HEIC files with");
}
#endif

}  // namespace lenvra::test
