// Resampling an interlaced image from the density it was built at to the
// printer's density, anchored at the image's centre.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "image/image.h"

namespace lenvra {

struct Calibrated {
    Image image;
    double rfactor = 1.0;  // the scale really applied, p2 / p1
};

// One side: resamples `half` (anchored at its left edge) as if it were
// followed by as many white columns, from interden to printden.
Calibrated calim(const Image& half, double interden, double printden);

// Splits at the centre (an odd last column is dropped first), resamples each
// half outward from the split and joins them. `inter` is not changed.
//
// Only the ratio printden / interden counts. Both throw std::invalid_argument
// when it is not a positive finite number or when there is nothing to
// resample (a half 0 pixels wide: an image narrower than 2 pixels).
Calibrated calim_centered(const Image& inter, double interden, double printden);

// calim_centered one row at a time, for images drawn a band at a time: the
// same plan and the same bytes, with a row buffer per thread.
class CenteredRowResampler {
public:
    // For rows `width` pixels wide with `channels` channels, followed by
    // white, the byte `white` in every channel (0 in "CMYK"); throws like
    // calim_centered.
    CenteredRowResampler(int width, int channels, double interden, double printden, std::uint8_t white = 255);
    ~CenteredRowResampler();
    CenteredRowResampler(CenteredRowResampler&&) noexcept;

    int out_width() const;
    double rfactor() const;
    // Whether every row comes out exactly as it is (an even width already at
    // the print density).
    bool identity() const;

    // A row buffer for resample(); one per thread.
    std::vector<std::uint8_t> make_line() const;
    // Row `in` (width pixels) resampled into `out` (out_width() pixels).
    void resample(const std::uint8_t* in, std::uint8_t* out, std::vector<std::uint8_t>& line) const;

private:
    struct Plan;
    std::unique_ptr<const Plan> plan_;
    int channels_ = 1;
    std::uint8_t white_ = 255;
    int center_ = 0;
    bool identity_ = false;
};

}  // namespace lenvra
