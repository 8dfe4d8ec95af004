#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer
# and runs every test through ctest.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
install_missing_packages
build_tree build/test -DCMAKE_BUILD_TYPE=Debug -DENV_SANITIZE=ON
cd build/test
ctest --output-on-failure --parallel "$(nproc)" "$@"
