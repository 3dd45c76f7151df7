#!/bin/sh
# Builds the fuzz targets (clang, -DKIV_FUZZ=ON, in build-fuzz) and runs each
# one on its seed corpus for SECONDS (default 30). Fails on any crash, leak,
# sanitizer report or time-out; the failing input is copied into
# fuzz/corpus/<target>/ as a regression case. New inputs found on the way go
# to a scratch folder, so the checked-in corpus stays the small seed set.
# Usage: fuzz/run_all.sh [SECONDS] [TARGET...]   (TARGET without "fuzz_")
set -eu
cd "$(dirname "$0")/.."
seconds=${1:-30}
[ $# -gt 0 ] && shift
targets=${*:-"packet parse_auth text_codec base64_decode rtf_unpack offline_message http_connect socks4
socks5 settings language history rtf_reader"}

. fuzz/build_fuzz.sh
binaries=""
for t in $targets; do
    [ -f fuzz/fuzz_$t.cpp ] && binaries="$binaries fuzz_$t"
done
build_fuzz $binaries

# The RTF reader needs no display.
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/kiv-fuzz-run.XXXXXX")
# The files the targets write for each input go to memory when it can be had.
memory=""
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
    memory=$(mktemp -d /dev/shm/kiv-fuzz-run.XXXXXX)
    export KIV_FUZZ_SCRATCH="$memory"
fi
trap 'rm -rf "$scratch" ${memory:+"$memory"}' EXIT
# The targets' own scratch folders go below it too, even when a target dies.
export TMPDIR="$scratch"
# Runs one target; its verdict line goes to $scratch/<name>.result.
run_target() {
    bin=$1
    name=${bin#fuzz_}
    exe="$FUZZ_BUILD_DIR/fuzz/$bin"
    [ -x "$exe" ] || return 0
    found="$scratch/$name"
    mkdir -p "$found" fuzz/corpus/$name
    dict=""
    case $name in
        packet | parse_auth | offline_message | rtf_unpack) dict="-dict=fuzz/improto.dict" ;;
    esac
    log="$scratch/$name.log"
    if "$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$found/" $dict "$found" fuzz/corpus/$name >"$log" 2>&1; then
        status=ok
    else
        status=FAILED
        for case in "$found"/crash-* "$found"/leak-* "$found"/timeout-* "$found"/oom-*; do
            [ -f "$case" ] && cp "$case" fuzz/corpus/$name/ && echo "new case: fuzz/corpus/$name/${case##*/}"
        done
        grep -E "ERROR|SUMMARY|==[0-9]+==|#[0-9]+ 0x" "$log" | head -30 || true
    fi
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    cov=$(grep -oE 'cov: [0-9]+' "$log" | tail -1 | cut -d' ' -f2)
    echo "FUZZ $bin $status execs=${execs:-?} cov=${cov:-?} seconds=$seconds" >"$scratch/$name.result"
}

# As many targets at a time as there are processors.
parallel=${FUZZ_PARALLEL:-$(nproc)}
running=0
for bin in $binaries; do
    run_target "$bin" &
    running=$((running + 1))
    if [ "$running" -ge "$parallel" ]; then
        wait
        running=0
    fi
done
wait
failed=""
for bin in $binaries; do
    result="$scratch/${bin#fuzz_}.result"
    [ -f "$result" ] || continue
    cat "$result"
    grep -q " FAILED " "$result" && failed="$failed ${bin#fuzz_}"
done
if [ -n "$failed" ]; then
    echo "fuzzing failed:$failed"
    exit 1
fi
