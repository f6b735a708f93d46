#!/usr/bin/env bash
# Installs what is missing, checks the C++ formatting, builds everything, lints the QML and the
# C++, and runs all tests.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/format.sh --check
cmake --preset default
cmake --build --preset default
cmake --build --preset default --target pendra_views_qmllint
scripts/tidy.sh
ctest --preset default
