# shellcheck shell=bash disable=SC2034
# What every script shares: where things are, how to speak, how to build.

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cache=${SURVEYOR_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/device-surveyor}
preset=${SURVEYOR_PRESET:-default}
jobs=${SURVEYOR_JOBS:-$(nproc)}

if [[ $preset == default ]]; then build=$root/build; else build=$root/build/$preset; fi

# Standard output belongs to the program that a script runs.
say() { printf '%s\n' "$*" >&2; }

die() {
  say "${0##*/}: $*"
  exit 1
}

# quietly COMMAND...: shows the command's output only when it fails.
quietly() {
  local output
  output=$("$@" 2>&1) || {
    say "$output"
    return 1
  }
}

# build_targets TARGET...: configures on first use, then builds what is out of date.
build_targets() (
  cd "$root" || exit
  mkdir -p "$build"
  exec 9>"$build/.lock"
  flock 9
  if [[ ! -f $build/build.ninja ]]; then
    say "Configuring the build in $build"
    quietly cmake --preset "$preset" -DCMAKE_PREFIX_PATH="$cache/mingw" || exit
  fi
  cmake --build "$build" --parallel "$jobs" --target "$@" | sed '/^ninja: no work to do/d' >&2
)
