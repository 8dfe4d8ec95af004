#!/usr/bin/env bash
# Installs what is missing, builds the optimized program and the sample art, and runs the
# sample world in sample/, where it leaves its console.log:
#   ./run.sh                      the window on the main menu; without a display, the
#                                 scripted tour without a screen (screenshots in sample/user)
#   ./run.sh -dedicated [-serverPort PORT]   serves the world on UDP (port 28000)
#   ./run.sh -connect HOST:PORT   joins a world served there
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
install_missing_packages
build_tree build/release -DCMAKE_BUILD_TYPE=Release -DENV_SANITIZE=OFF -DENV_TESTS=OFF \
    -DENV_BENCHMARKS=OFF
# The generated art goes beside the sample's scripts (it is not committed). A file the
# world's builder saved since (the terrain) is newer than the generated one and is kept.
cp -ru build/release/sample-content/. sample/
rm -f sample/written.txt

words=("$@")
dedicated=no
for word in "$@"; do
    if [ "$word" = "-dedicated" ]; then
        dedicated=yes
    fi
done
# Without a display the same world runs on SDL's offscreen driver (OpenGL through Mesa).
if [ "$dedicated" = no ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] &&
    [ -z "${SDL_VIDEODRIVER:-}" ]; then
    echo "run.sh: no display found; running the scripted tour without a screen" \
        "(its screenshots go to sample/user/tour-*.png, its steps to sample/console.log)"
    export SDL_VIDEODRIVER=offscreen
    words+=(-tour)
fi
cd sample
# The world's radio speaker plays the sample's own internet-radio station, served on
# 127.0.0.1:28470 beside the program and ending with it (the program keeps this shell's
# process id). A dedicated server plays no sound, so it needs none.
# The members' instant messages go through the sample's own messaging service on
# 127.0.0.1:28480, which ends with the program too (one already serving there is used); the
# member signs on to it.
if [ "$dedicated" = no ]; then
    ../build/release/tools/sampleRadioServer --file common/art/media/sampleRadio.mp3 --port 28470 \
        --watch $$ >radio.log 2>&1 &
    ../build/release/tools/sampleImServer --port 28480 --watch $$ >im.log 2>&1 &
    words+=(-imService 127.0.0.1:28480)
fi
exec ../build/release/Environment "${words[@]}"
