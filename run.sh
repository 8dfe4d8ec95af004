#!/usr/bin/env bash
# Installs what is missing, builds the optimized program and the sample art, and runs it on
# the sample mods in sample/, where it leaves its console.log.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
install_missing_packages
build_tree build/release -DCMAKE_BUILD_TYPE=Release -DENV_SANITIZE=OFF -DENV_TESTS=OFF \
    -DENV_BENCHMARKS=OFF
# The generated art goes beside the sample's scripts (it is not committed).
cp -r build/release/sample-content/. sample/
rm -f sample/written.txt
cd sample
# The world's radio speaker plays the sample's own internet-radio station, served on
# 127.0.0.1:28470 beside the program and ending with it (the program keeps this shell's
# process id). A dedicated server plays no sound, so it needs none.
if [[ " $* " != *" -dedicated "* ]]; then
    ../build/release/sampleRadioServer --file common/art/media/sampleRadio.mp3 --port 28470 \
        --watch $$ >radio.log 2>&1 &
fi
exec ../build/release/Environment "$@"
