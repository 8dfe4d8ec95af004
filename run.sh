#!/usr/bin/env bash
# Installs what is missing, builds the optimized program and runs it.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
install_missing_packages
build_tree build/release -DCMAKE_BUILD_TYPE=Release -DENV_SANITIZE=OFF
exec build/release/Environment -version "$@"
