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

// calim_centered turned a quarter, for images whose lens lines run along
// their rows: the image is resampled down its columns, split at its middle
// row (an odd last row dropped), each half outward from the split. Made a
// row at a time: output row y is a weighted sum of a few input rows, with
// calim_centered's weights and order of sums, so the bytes are those of
// transposing the image, calibrating it and transposing it back.
class CenteredColumnResampler {
public:
    // For images `height` rows high; throws like calim_centered.
    CenteredColumnResampler(int height, double interden, double printden);

    int out_height() const { return 2 * kept_; }
    double rfactor() const { return rfactor_; }
    // Whether every row comes out exactly as it is (an even height already
    // at the print density).
    bool identity() const { return identity_; }

    // A tap's row beyond the half: white.
    static constexpr std::int32_t kWhiteRow = -1;
    // The input rows output row y is made of, in the order they are summed
    // (kWhiteRow for the white beyond a half), and their weights. No taps: a
    // black row (beyond what the resize computes); `copy`: the one row as it
    // is.
    struct Taps {
        const std::int32_t* rows = nullptr;
        const double* weights = nullptr;
        int count = 0;
        bool copy = false;
    };
    Taps taps(int y) const;
    int max_taps() const { return max_taps_; }

    // Output row y from its taps' rows: rows[k] is taps(y).rows[k]'s row (a
    // white row for kWhiteRow), each `bytes` long; `acc` is scratch (2048
    // doubles).
    void blend(int y, const std::uint8_t* const* rows, std::size_t bytes, std::uint8_t* out,
               std::vector<double>& acc) const;

private:
    std::vector<std::int64_t> first_;  // per output row, its first tap; one more at the end
    std::vector<std::int32_t> rows_;
    std::vector<double> weights_;
    std::vector<char> copy_;
    int kept_ = 0;
    int max_taps_ = 1;
    double rfactor_ = 1.0;
    bool identity_ = false;
};

}  // namespace lenvra
