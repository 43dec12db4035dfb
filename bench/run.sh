#!/bin/sh
# Builds nothing: runs the benchmark binary against the given vornal binary.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
vornal=$1
bench=$(dirname "$vornal")/vornal_bench
work=${VORNAL_BENCH_DIR:-${TMPDIR:-/tmp}/vornal-bench}
exec "$bench" "$vornal" "$work"
