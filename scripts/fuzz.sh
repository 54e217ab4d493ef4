#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, address and undefined-behaviour
# sanitizers) into build-fuzz/ and runs each in turn for SECONDS (default 60),
# one process at a time, starting from the seeds in fuzz/corpus/<target>/
# (and the dictionary fuzz/<target>.dict where there is one).
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]
#
# New corpus entries go to build-fuzz/corpus/<target>/ (the committed seeds
# are not touched); inputs that crash, hang or blow up memory go to
# build-fuzz/findings/<target>/, and each run's log to build-fuzz/logs/.
# Ends with a line per target: executions and findings.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(fuzz_job_geometry fuzz_numbers fuzz_paths_file fuzz_image_readers)

bash scripts/install-deps.sh fuzz
CXX=${CXX:-$(command -v clang++-14 || command -v clang++)}
CC=${CC:-$(command -v clang-14 || command -v clang)}
cmake -S fuzz -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_CXX_COMPILER="$CXX" -DCMAKE_C_COMPILER="$CC" > /dev/null
cmake --build build-fuzz -j 2 --target "${targets[@]}"

summary=()
for t in "${targets[@]}"; do
    mkdir -p "build-fuzz/corpus/$t" "build-fuzz/findings/$t" build-fuzz/logs
    log="build-fuzz/logs/$t.log"
    echo "== $t: ${seconds} s"
    # A finding ends the run with a non-zero status: carry on with the next target.
    dict=()
    [ -f "fuzz/$t.dict" ] && dict=(-dict="fuzz/$t.dict")
    ASAN_OPTIONS=detect_leaks=0 "build-fuzz/$t" "${dict[@]}" -max_total_time="$seconds" -timeout=20 \
        -rss_limit_mb=2560 -print_final_stats=1 \
        -artifact_prefix="build-fuzz/findings/$t/" \
        "build-fuzz/corpus/$t" "fuzz/corpus/$t" > "$log" 2>&1 || true
    execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
    # crash-, leak-, timeout- and oom- files end a run; slow-unit- files
    # (over 10 s each) are kept without ending it.
    found=$(find "build-fuzz/findings/$t" -type f ! -name 'slow-unit-*' | wc -l)
    slow=$(find "build-fuzz/findings/$t" -type f -name 'slow-unit-*' | wc -l)
    summary+=("$t: ${execs} executions, ${found} findings, ${slow} slow inputs in build-fuzz/findings/$t")
done
printf '%s\n' "${summary[@]}"
