#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is missing.
# Sourced by run.sh, test.sh and fuzz/run.sh; the lists of packages live here.

ENVIRONMENT_PACKAGES=(
    build-essential
    cmake
    ninja-build
    ccache
    mold
    pkg-config
    libgtest-dev
    libbenchmark-dev
    zlib1g-dev
    libpng-dev
    libjpeg62-turbo-dev
    libgif-dev
    libsdl2-dev
    libegl-dev
    libgl1
    libglu1-mesa
    libgl1-mesa-dri
    xvfb
    xauth
    libxtst-dev
    libcurl4-openssl-dev
    libssl-dev
    libopenal-dev
    libvorbis-dev
    libogg-dev
    libtheora-dev
    libavformat-dev
    libavcodec-dev
    libavutil-dev
    libswscale-dev
    libmpg123-dev
    libkissfft-dev
    libmp3lame-dev
    libfreetype-dev
    libfontconfig-dev
    libtinyxml-dev
    fonts-dejavu-core
    qtbase5-dev
    libqt5webkit5-dev
    qtkeychain-qt5-dev
)

# bench/scripts/run.sh only: Lua 5.4, the measure its script programs are compared with
# (a measuring tool, not part of the program), and perf for profiles.
BENCH_PACKAGES=(
    lua5.4
    linux-perf
)

# fuzz/run.sh only: clang with libFuzzer and its sanitizer runtimes.
FUZZ_PACKAGES=(
    clang
)

# install_missing_packages [packages...]: the packages given, else ENVIRONMENT_PACKAGES.
install_missing_packages() {
    local wanted=("$@")
    if [ ${#wanted[@]} -eq 0 ]; then
        wanted=("${ENVIRONMENT_PACKAGES[@]}")
    fi
    local missing=()
    local package
    for package in "${wanted[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$package")
        fi
    done
    if [ ${#missing[@]} -eq 0 ]; then
        return 0
    fi
    echo "Installing missing packages: ${missing[*]}"
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        sudo="sudo"
    fi
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
}

# Configures one build folder: configure_tree <folder> <cmake options...>
configure_tree() {
    local folder="$1"
    shift
    local launcher=()
    if command -v ccache >/dev/null 2>&1; then
        # ccache takes precompiled headers only with these two kinds of sloppiness.
        local ccache="env;CCACHE_SLOPPINESS=pch_defines,time_macros;ccache"
        launcher=(-DCMAKE_C_COMPILER_LAUNCHER="$ccache" -DCMAKE_CXX_COMPILER_LAUNCHER="$ccache")
    fi
    cmake -S . -B "$folder" -G Ninja "${launcher[@]}" "$@"
}

# Configures and builds one build folder: build_tree <folder> <cmake options...>
build_tree() {
    configure_tree "$@"
    cmake --build "$1" --parallel "$(nproc)"
}
