#!/usr/bin/env bash
# Installs what is missing, builds the optimized program and runs it on the sample mods
# in sample/, where it leaves its console.log.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
install_missing_packages
build_tree build/release -DCMAKE_BUILD_TYPE=Release -DENV_SANITIZE=OFF -DENV_TESTS=OFF \
    -DENV_BENCHMARKS=OFF
cd sample
exec ../build/release/Environment "$@"
