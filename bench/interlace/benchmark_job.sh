# Sourced by the interlacing and preview benchmarks: their job, one for all
# of them (1440 ppi, a frame of 400 x 300 mm at 60.12 lpi, the hairline
# targets beside it).
#
#   benchmark_job FILE SEQ FORMAT [EXTRA_LINES]
#
# writes it to FILE for the frames in folder SEQ (relative to FILE's folder)
# of FORMAT (png, tif, ...), with EXTRA_LINES ("sampling:nearest\n", ...)
# after it.
benchmark_job() {
    printf 'seq:%s\nformat:%s\ndir:LR\nlpic:60.12\nppi:1440\nfw:400\nfh:300\ntpos:ext\nnsteps:9\n%b' \
        "$2" "$3" "${4:-}" >"$1"
}
