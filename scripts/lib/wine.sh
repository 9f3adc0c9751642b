# shellcheck shell=bash disable=SC2154
# Running 32-bit Windows programs: a display, Wine prefixes, and Wine itself. Needs common.sh.

wine_template=$cache/template

wine_folder() {
  if [[ -d $cache/wine ]]; then echo "$cache/wine/lib/wine"; else echo /usr/lib/wine; fi
}

# run_wine PROGRAM [ARGS]: runs it in $WINEPREFIX, in the code page $SURVEYOR_CODE_PAGE (1252 or 936).
run_wine() {
  local folder locale=C.UTF-8 preloader=()
  folder=$(wine_folder)
  [[ ! -d $cache/wine ]] || preloader=("$folder/wine-preloader")
  [[ ${SURVEYOR_CODE_PAGE:-} != 936 ]] || locale=zh_CN.UTF-8
  env LOCPATH="$cache/locale:/usr/lib/locale" LC_ALL=$locale WINEARCH=win32 WINEDEBUG="${WINEDEBUG:--all}" \
    WINEDLLOVERRIDES='mscoree,mshtml,winemenubuilder.exe,winedbg.exe=' WINESERVER="$folder/wineserver64" \
    "${preloader[@]}" "$folder/wine" "$@" 8>&-
}

start_display() {
  local number
  exec 7< <(exec Xvfb -displayfd 1 -screen 0 1920x1080x24 -nolisten tcp -noreset 2>/dev/null 8>&-)
  display_process=$!
  read -r number <&7 || die "Xvfb did not start"
  exec 7<&-
  export DISPLAY=:$number
}

stop_display() {
  kill "$display_process" 2>/dev/null || return 0
  wait "$display_process" 2>/dev/null || true
}

# Clones the template. Its programs and libraries, which nothing writes to, are only linked.
clone_prefix() {
  rm -rf "$1.new"
  cp -as "$wine_template" "$1.new"
  cp --remove-destination "$wine_template"/*.reg "$wine_template/.update-timestamp" "$1.new/"
  cp --remove-destination "$wine_template"/drive_c/windows/*.ini "$1.new/drive_c/windows/"
  rm -r "$1.new/dosdevices"
  cp -a "$wine_template/dosdevices" "$1.new/"
  mv "$1.new" "$1"
}

# claim_prefix POOL: sets WINEPREFIX to the first prefix in that folder that no other script is
# using, making one when all are busy. It stays claimed, through descriptor 8, until this script ends.
claim_prefix() {
  local slot=0
  mkdir -p "$1"
  until exec 8>"$1/$slot.lock" && flock --nonblock 8; do slot=$((slot + 1)); done
  export WINEPREFIX=$1/$slot
  [[ -d $WINEPREFIX ]] || clone_prefix "$WINEPREFIX"
}

# Wine's background processes inherit the output of the first program and would hold its pipe open,
# so the first program is one whose output goes nowhere.
start_prefix() {
  {
    "$(wine_folder)/wineserver64" --persistent 8>&- || true # It may be running already.
    run_wine cmd /c exit
  } </dev/null >/dev/null 2>&1
}

stop_prefix() {
  WINEPREFIX=$1 "$(wine_folder)/wineserver64" --kill 2>/dev/null || true
  WINEPREFIX=$1 "$(wine_folder)/wineserver64" --wait 2>/dev/null || true
}

# Starts a display and a prefix that keeps its files between runs. Both end with the script.
start_wine() {
  claim_prefix "$cache/prefixes"
  start_display
  trap 'stop_prefix "$WINEPREFIX"; stop_display' EXIT
  start_prefix
}

# run_wine with the output passed on afterwards. Wine then neither wraps a terminal in a console of
# its own, which garbles wide characters, nor leaves a pipe to a process that outlives the program.
run_wine_captured() {
  local status=0
  rm -f "$WINEPREFIX"/std{out,err}
  run_wine "$@" </dev/null >"$WINEPREFIX/stdout" 2>"$WINEPREFIX/stderr" || status=$?
  cat "$WINEPREFIX/stdout"
  cat "$WINEPREFIX/stderr" >&2
  return $status
}

# Starts a display and an empty pool of prefixes for lib/run-test. All of it ends with the script.
start_test_pool() {
  SURVEYOR_TEST_POOL=$(mktemp -d)
  export SURVEYOR_TEST_POOL
  start_display
  trap stop_test_pool EXIT
}

stop_test_pool() {
  local prefix
  for prefix in "$SURVEYOR_TEST_POOL"/*/; do stop_prefix "${prefix%/}" & done
  stop_display
  wait
  rm -rf "$SURVEYOR_TEST_POOL"
}
