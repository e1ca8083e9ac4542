#!/usr/bin/env bash
# `make bench`: playlist and guide parsing beside the JavaScript peers.
set -uo pipefail
exec bash "$(dirname "$0")/../compare.sh" "${1:-build}"
