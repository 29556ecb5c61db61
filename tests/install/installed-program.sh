#!/usr/bin/env bash
# Installs the build into a staging prefix with `cmake --install`, checks the
# layout, then starts the installed program on a fresh account (no VANTREL_HOME,
# a new XDG_CONFIG_HOME and HOME) and checks where its files went: a 0700 folder
# in the user configuration folder with the settings, history and sql folder in it,
# and nothing beside the executable. A second run with VANTREL_HOME set must
# write there instead.
#
#   installed-program.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build="$1"
source="$2"
stage="$(mktemp -d "${TMPDIR:-/tmp}/vantrel-install.XXXXXX")"
app_pid=""
cleanup() {
  if [ -n "$app_pid" ] && kill -0 "$app_pid" 2>/dev/null; then
    kill -KILL "$app_pid" 2>/dev/null || true
  fi
  rm -rf "$stage"
}
trap cleanup EXIT

fail() { echo "installed-program: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$stage/usr" >/dev/null
"$source/scripts/check-install-layout" "$stage/usr"
before="$(ls -A "$stage/usr/bin")"

# Runs the installed program until it has shown its window, then ends it the way
# a session does (TERM), and waits for it to finish.
run_installed() {
  local shot="$stage/shot-$1.png"
  shift
  env "$@" QT_QPA_PLATFORM=offscreen VANTREL_SCREENSHOT="$shot" "$stage/usr/bin/vantrel" &
  app_pid=$!
  local i
  for ((i = 0; i < 600; i++)); do
    [ -s "$shot" ] && break
    kill -0 "$app_pid" 2>/dev/null || fail "the installed program ended early"
    sleep 0.1
  done
  [ -s "$shot" ] || fail "the installed program showed no window"
  kill -TERM "$app_pid"
  local status=0
  wait "$app_pid" || status=$?
  app_pid=""
  [ "$status" -eq 0 ] || fail "the installed program ended with status $status after TERM"
}

mode_of() { stat -c %a "$1"; }

home="$stage/home"
config="$stage/config"
runtime="$stage/runtime"
mkdir -p "$home" && mkdir -m 0700 "$runtime"
run_installed fresh -u VANTREL_HOME HOME="$home" XDG_CONFIG_HOME="$config" VANTREL_RUNTIME_DIR="$runtime"

base="$config/vantrel"
[ -d "$base" ] || fail "no base folder $base"
[ "$(mode_of "$base")" = 700 ] || fail "base folder mode is $(mode_of "$base")"
for name in Vantrel.ini SQLHistory.dat; do
  [ -f "$base/$name" ] || fail "$name is not in the base folder: $(ls -A "$base")"
done
[ -d "$base/sql" ] || fail "no sql folder in the base folder"
[ "$(mode_of "$base/sql")" = 700 ] || fail "sql folder mode is $(mode_of "$base/sql")"
[ "$(ls -A "$stage/usr/bin")" = "$before" ] || fail "files appeared beside the executable: $(ls -A "$stage/usr/bin")"
[ -z "$(ls -A "$home")" ] || fail "files appeared in HOME: $(ls -A "$home")"

# VANTREL_HOME still decides.
rm -rf "$config"
chosen="$stage/chosen"
run_installed chosen VANTREL_HOME="$chosen" HOME="$home" XDG_CONFIG_HOME="$config" VANTREL_RUNTIME_DIR="$runtime"
[ -f "$chosen/Vantrel.ini" ] || fail "VANTREL_HOME was not used"
[ ! -e "$config/vantrel/Vantrel.ini" ] || fail "settings went to the configuration folder despite VANTREL_HOME"
[ "$(ls -A "$stage/usr/bin")" = "$before" ] || fail "files appeared beside the executable"
echo "installed-program: fine"
