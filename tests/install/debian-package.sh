#!/usr/bin/env bash
# Makes the Debian package of this build with CPack into a temporary folder and
# checks it with scripts/check-package. Exits 77 (skipped) without dpkg-deb.
#
#   debian-package.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build="$1"
source="$2"
for tool in dpkg-deb dpkg-shlibdeps; do
  command -v "$tool" >/dev/null || { echo "debian-package: no $tool, skipped"; exit 77; }
done
work="$(mktemp -d "${TMPDIR:-/tmp}/vantrel-deb.XXXXXX")"
trap 'rm -rf "$work"' EXIT
(cd "$build" && cpack -G DEB -B "$work" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; exit 1; }
debs=("$work"/vantrel_*.deb)
[ -f "${debs[0]}" ] || { echo "debian-package: cpack made no package" >&2; exit 1; }
"$source/scripts/check-package" "${debs[0]}"
