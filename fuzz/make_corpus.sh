#!/bin/sh
# Regenerates the seed corpora in fuzz/corpus/ from real packets and files.
# Regression cases (crash-*, leak-*, timeout-*, oom-*) already there are kept.
set -eu
cd "$(dirname "$0")/.."
. fuzz/build_fuzz.sh
build_fuzz kiv_make_corpus
"$FUZZ_BUILD_DIR/fuzz/kiv_make_corpus" fuzz/corpus
