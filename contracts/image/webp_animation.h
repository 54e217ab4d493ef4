// Animated WebP pictures (libwebp's animation encoder), for showing a
// sequence of pictures in turn in any browser: lossless, full colour, looping
// forever.
#pragma once

#include <filesystem>
#include <memory>

#include "image/image.h"

namespace lenvra {

// Frames are added one at a time and encoded as they come, so only the
// encoded animation is held. finish() writes the file as write_png does
// (under a temporary name, renamed into place when complete); without it
// nothing is written. Failures throw std::runtime_error naming the file.
class WebpAnimationWriter {
public:
    // Every frame is `width` x `height` pixels (at most 16383 each).
    WebpAnimationWriter(std::filesystem::path path, int width, int height);
    ~WebpAnimationWriter();
    WebpAnimationWriter(const WebpAnimationWriter&) = delete;
    WebpAnimationWriter& operator=(const WebpAnimationWriter&) = delete;

    // Adds a frame of any mode (grey and RGB are shown opaque, CMYK as
    // screen_rgb shows it), shown for `duration_ms` milliseconds.
    void add(const Image& frame, int duration_ms);
    void finish();

private:
    struct Encoder;
    std::filesystem::path path_;
    int width_, height_;
    int time_ms_ = 0;
    std::unique_ptr<Encoder> encoder_;
};

}  // namespace lenvra
