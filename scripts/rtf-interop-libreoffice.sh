#!/bin/sh
# Checks the rich-text codec against LibreOffice in both directions: RTF that
# Kiv writes is converted by `soffice --headless --convert-to html` and must
# keep its text, bold, colour and link; RTF that LibreOffice writes (converted
# from an HTML sample with `--convert-to rtf`) must read back the same way.
# LibreOffice is too heavy for CI, so this runs by hand; it installs
# libreoffice-writer-nogui when soffice is missing.
set -e
cd "$(dirname "$0")/.."
./scripts/bootstrap

if ! command -v soffice >/dev/null 2>&1; then
    if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
    echo "rtf-interop-libreoffice: installing libreoffice-writer-nogui"
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update -qq
    $SUDO apt-get install -y -qq --no-install-recommends libreoffice-writer-nogui >/dev/null
fi

dir=${1:-build-interop}
export QT_QPA_PLATFORM=offscreen
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$dir" --target kiv_rtf_libreoffice_test -j "${JOBS:-$(nproc)}"
"$dir/tests/Source/conversations/kiv_rtf_libreoffice_test"
