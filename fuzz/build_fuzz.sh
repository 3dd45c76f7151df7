# Sourced by the fuzz scripts: configures and builds the fuzz targets with
# clang in build-fuzz (relative to the repository root, the current folder).
FUZZ_BUILD_DIR=${FUZZ_BUILD_DIR:-build-fuzz}

build_fuzz() {
    CC=clang CXX=clang++ cmake -S . -B "$FUZZ_BUILD_DIR" -DCMAKE_BUILD_TYPE=Checked \
        -DKIV_FUZZ=ON -DKIV_BUILD_APP=OFF >/dev/null
    cmake --build "$FUZZ_BUILD_DIR" -j "${FUZZ_JOBS:-$(nproc)}" --target "$@"
}
