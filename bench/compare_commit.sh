#!/bin/bash
# Every benchmark row of an earlier commit beside the same row now, run by
# hand from the top of the tree:
#
#   bench/compare_commit.sh COMMIT [ROUNDS] [BENCH...]
#
# Builds COMMIT's program and benchmarks in a detached worktree under
# $SCRATCH (default /tmp/korvale-compare), outside the tree, and this tree's
# in ./build, then runs each benchmark that both have, old and new in turn,
# ROUNDS times (default 3), with KORVALE_THREADS=1 and with the default
# threads. Prints each row's median figure, old | one thread | default, with
# new over old as a time (above 1: slower now) and the load average seen.
# With INSTRUCTIONS=1 it also counts, under callgrind on one thread, the
# instructions inside each `step` call of each benchmark on both sides: a
# figure the machine's load does not move. The benchmarks time CPU seconds,
# so on the default threads a row counts every thread's time. Set
# CCACHE_BASEDIR to a folder above both trees for the compiler cache to
# serve the old build; remove the old tree afterwards with
# `git worktree remove --force $SCRATCH/<commit>`.
set -euo pipefail
commit=${1:?usage: bench/compare_commit.sh COMMIT [ROUNDS] [BENCH...]}
rounds=${2:-3}
shift $(($# > 1 ? 2 : 1))
top=$(git rev-parse --show-toplevel)
scratch=${SCRATCH:-/tmp/korvale-compare}
old=$scratch/$(git rev-parse --short "$commit")
runs=$scratch/runs
launch=()
command -v ccache > /dev/null && launch=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)

targets() { ls "$1"/bench/*.cpp | xargs -n1 basename | sed 's/\.cpp$//; s/^/bench_/'; }
build() {  # tree
  cmake -S "$1" -B "$1/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launch[@]}" > /dev/null
  cmake --build "$1/build" -j "${JOBS:-6}" --target korvale $(targets "$1") > /dev/null
}
[ -d "$old" ] || git worktree add --detach "$old" "$commit" > /dev/null
build "$old"
build "$top"
benches=("$@")
[ ${#benches[@]} -gt 0 ] || benches=($(comm -12 <(targets "$old" | sort) <(targets "$top" | sort) | sed 's/^bench_//'))

rm -rf "$runs"
for r in $(seq "$rounds"); do
  for b in "${benches[@]}"; do
    for side in old one default; do
      d=$runs/$side/$b/$r
      mkdir -p "$d"
      bin=$top/build/bench/bench_$b threads=(-u KORVALE_THREADS)
      [ $side = old ] && bin=$old/build/bench/bench_$b
      [ $side = one ] && threads=(KORVALE_THREADS=1)
      cut -d' ' -f1 /proc/loadavg > "$d/load"
      (cd "$d" && env "${threads[@]}" "$bin" > out 2> err || true)
      if [ "${INSTRUCTIONS:-0}" = 1 ] && [ $r = 1 ] && [ $side != default ]; then
        (cd "$d" && KORVALE_THREADS=1 valgrind --tool=callgrind --callgrind-out-file=cg.out \
          --dump-before='do_simulate*' "$bin" > /dev/null 2>&1 || true)
        for f in $(ls "$d"/cg.out.* 2> /dev/null | sort -t. -k3 -n) "$d/cg.out"; do
          [ -f "$f" ] || continue
          callgrind_annotate --inclusive=yes "$f" 2> /dev/null |
            awk '/:do_simulate\(int, char/ && !n++ {gsub(",", "", $1); print $1}' || true
        done > "$d/steps"
        rm -f "$d"/cg.out*
      fi
    done
  done
done
python3 "$top/bench/compare_rows.py" "$runs" "${benches[@]}"
