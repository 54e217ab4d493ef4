// Animated WebP through libwebp's WebPAnimEncoder (webp_animation.h).
#include "image/webp_animation.h"

#include <webp/encode.h>
#include <webp/mux.h>

#include <string>
#include <vector>

#include "files/atomic_file.h"
#include "image/codec_support.h"
#include "image/ops.h"

namespace lenvra {

// Encodes a sequence of equal-sized pictures into one lossless, endlessly looping WebP held in
// memory, then writes it out in a single step. The constructor starts libwebp's encoder, add()
// converts each picture to RGBA and hands it over with its start time, and finish() closes the
// timeline, assembles the bytes and passes them to an AtomicFile. The running clock time_ms_ links
// the calls, so pictures must be added in display order and finish() comes last.
struct WebpAnimationWriter::Encoder {
    WebPAnimEncoder* anim = nullptr;
    ~Encoder() {
        if (anim) WebPAnimEncoderDelete(anim);
    }
};

namespace {

// The frame as the encoder takes it: RGBA rows (inks as a screen shows them).
std::vector<std::uint8_t> rgba_of(const Image& frame) {
    // The recursion goes one level deep, because the converted picture is no longer CMYK.
    if (frame.mode() == Mode::CMYK) return rgba_of(screen_rgb(frame));
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(frame.width()) * frame.height() * 4);
    std::size_t o = 0;
    for (int y = 0; y < frame.height(); ++y) {
        const std::uint8_t* p = frame.row(y);
        for (int x = 0; x < frame.width(); ++x, o += 4) {
            switch (frame.mode()) {
                case Mode::L: rgba[o] = rgba[o + 1] = rgba[o + 2] = p[x], rgba[o + 3] = 255; break;
                case Mode::RGB:
                    for (int c = 0; c < 3; ++c) rgba[o + c] = p[3 * x + c];
                    rgba[o + 3] = 255;
                    break;
                case Mode::RGBA:
                    for (int c = 0; c < 4; ++c) rgba[o + c] = p[4 * x + c];
                    break;
                case Mode::CMYK: break;  // turned to RGB above
            }
        }
    }
    return rgba;
}

}  // namespace

WebpAnimationWriter::WebpAnimationWriter(std::filesystem::path path, int width, int height)
    : path_(std::move(path)), width_(width), height_(height), encoder_(std::make_unique<Encoder>()) {
    // Throwing from here on skips the writer's destructor but still destroys encoder_, whose null
    // check covers an encoder not yet created.
    if (width < 1 || height < 1 || width > WEBP_MAX_DIMENSION || height > WEBP_MAX_DIMENSION)
        codec::fail_write(path_, "an animated WebP cannot hold pictures of " + std::to_string(width) + " x " +
                                     std::to_string(height) + " pixels");
    WebPAnimEncoderOptions options;
    if (!WebPAnimEncoderOptionsInit(&options)) codec::fail_write(path_, "libwebp could not start");
    options.anim_params.loop_count = 0;  // forever
    encoder_->anim = WebPAnimEncoderNew(width, height, &options);
    if (!encoder_->anim) codec::fail_write(path_, "libwebp could not start");
}

// Defined here because unique_ptr needs the complete Encoder to delete it.
WebpAnimationWriter::~WebpAnimationWriter() = default;

void WebpAnimationWriter::add(const Image& frame, int duration_ms) {
    // The import below reads width_ x height_ pixels from the converted buffer, so a smaller frame
    // would be read past its end.
    if (frame.width() != width_ || frame.height() != height_)
        codec::fail_write(path_, "the animation's pictures differ in size");
    WebPConfig config;
    if (!WebPConfigInit(&config)) codec::fail_write(path_, "libwebp could not start");
    config.lossless = 1;
    config.quality = 50;  // lossless: the effort spent, a middle one
    config.method = 2;
    WebPPicture picture;
    if (!WebPPictureInit(&picture)) codec::fail_write(path_, "libwebp could not start");
    picture.width = width_;
    picture.height = height_;
    // Must be set before the import, which then stores ARGB instead of lossy YUV.
    picture.use_argb = 1;
    const std::vector<std::uint8_t> rgba = rgba_of(frame);
    const bool imported = WebPPictureImportRGBA(&picture, rgba.data(), width_ * 4) != 0;
    // The timestamp is the frame's start: durations of 100 and 250 ms give starts 0 and 100.
    const bool added = imported && WebPAnimEncoderAdd(encoder_->anim, &picture, time_ms_, &config) != 0;
    // Freed before the check so that failure releases it too.
    WebPPictureFree(&picture);
    if (!added) codec::fail_write(path_, std::string("cannot encode a picture: ") + WebPAnimEncoderGetError(encoder_->anim));
    time_ms_ += duration_ms;
}

void WebpAnimationWriter::finish() {
    WebPData data;
    WebPDataInit(&data);
    // A null frame marks the end of the last picture: after durations of 100 and 250, time_ms_ is
    // 350, so the second one lasts its 250 ms.
    const bool done = WebPAnimEncoderAdd(encoder_->anim, nullptr, time_ms_, nullptr) != 0 &&
                      WebPAnimEncoderAssemble(encoder_->anim, &data) != 0;
    if (!done) {
        WebPDataClear(&data);
        codec::fail_write(path_, std::string("cannot assemble the animation: ") + WebPAnimEncoderGetError(encoder_->anim));
    }
    // libwebp allocated the assembled bytes, so a failed write must release them before the
    // exception goes on.
    try {
        AtomicFile file(path_);
        file.write(data.bytes, data.size);
        file.commit();
    } catch (...) {
        WebPDataClear(&data);
        throw;
    }
    WebPDataClear(&data);
}

}  // namespace lenvra
