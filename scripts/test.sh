#!/usr/bin/env bash
# Installs what is missing, builds everything and runs all tests, the linters' among them (the
# `lint` label: the C++ formatting, qmllint and clang-tidy).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset default
cmake --build --preset default
ctest --preset default
