// ISA-L's Deflate, as the TIFF writer calls it, gives the caller back its
// callee-saved registers on 64-bit Windows (xmm6-xmm15). A build whose
// kernels saved them at half their size corrupted the caller's state, and
// every Deflate TIFF crashed.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include <isa-l/igzip_lib.h>

extern "C" void lenvra_call_with_xmm(void (*fn)(void*), void* arg, const void* in, void* out);

namespace lenvra {
namespace {

struct DeflateRun {
    std::vector<std::uint8_t> input, output;
    int result = -1;
};

// One stateless level-1 Deflate, the TIFF writer's settings.
void deflate_once(void* arg) {
    auto& run = *static_cast<DeflateRun*>(arg);
    isal_zstream s;
    isal_deflate_stateless_init(&s);
    std::vector<std::uint8_t> level_buffer(ISAL_DEF_LVL1_DEFAULT);
    s.level = 1;
    s.level_buf = level_buffer.data();
    s.level_buf_size = static_cast<std::uint32_t>(level_buffer.size());
    s.next_in = run.input.data();
    s.avail_in = static_cast<std::uint32_t>(run.input.size());
    s.next_out = run.output.data();
    s.avail_out = static_cast<std::uint32_t>(run.output.size());
    s.flush = NO_FLUSH;
    s.end_of_stream = 1;
    run.result = isal_deflate_stateless(&s);
}

TEST(DeflateOnWindows, KeepsTheCallersXmm6ToXmm15) {
    DeflateRun run;
    // Grating rows with noise: long matches and literals, as a pattern has.
    std::uint32_t seed = 7;
    for (int i = 0; i < (1 << 20); ++i) {
        seed = seed * 1664525 + 1013904223;
        run.input.push_back(static_cast<std::uint8_t>((i % 28 < 14 ? 0 : 255) ^ ((seed >> 29) == 0 ? seed >> 24 : 0)));
    }
    run.output.resize(run.input.size() + 65536);
    std::array<std::uint8_t, 160> before{}, after{};
    for (std::size_t i = 0; i < before.size(); ++i) before[i] = static_cast<std::uint8_t>(i * 37 + 11);
    lenvra_call_with_xmm(deflate_once, &run, before.data(), after.data());
    ASSERT_EQ(run.result, COMP_OK);
    for (int r = 0; r < 10; ++r)
        EXPECT_EQ(std::memcmp(before.data() + 16 * r, after.data() + 16 * r, 16), 0) << "xmm" << r + 6 << " changed";
}

}  // namespace
}  // namespace lenvra
