#!/usr/bin/env bash
# Builds the Debian package from the build tree (cpack -G DEB, into a
# temporary folder), and checks it as a person's machine would see it: every
# file `cmake --install` installs is in it, the dependencies are the
# libraries' packages, the desktop entry and the metainfo validate, and the
# manual page renders.
# Usage: package-test.sh <build-dir>
set -euo pipefail
build="$(cd "$1" && pwd)"
work="$(mktemp -d)"
# Every install (cpack's too) rewrites the build tree's install manifest: it
# is put back as it was on every way out.
manifest="$build/install_manifest.txt"
[ ! -e "$manifest" ] || cp -p "$manifest" "$work/manifest"
restore() {
  if [ -e "$work/manifest" ]; then cp -p "$work/manifest" "$manifest"; else rm -f "$manifest"; fi
  rm -rf "$work"
}
trap restore EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack -G DEB"; }
debs=("$work"/out/brevane_*.deb)
[ "${#debs[@]}" -eq 1 ] && [ -f "${debs[0]}" ] || fail "no single brevane_*.deb in $(ls "$work/out")"
deb="${debs[0]}"

# What the package holds: its files, as paths under the root.
dpkg-deb -c "$deb" | awk '$1 ~ /^-/ { sub(/^\.\//, "", $6); print $6 }' | sort >"$work/packaged"
# What an install under /usr lays down.
cmake --install "$build" --prefix "$work/root/usr" >/dev/null
(cd "$work/root" && find . -type f | sed 's|^\./||' | sort) >"$work/installed"
missing="$(comm -23 "$work/installed" "$work/packaged")"
[ -z "$missing" ] || fail "installed but not packaged: $missing"
# The files a person's machine needs, whatever the install rules say.
for f in usr/bin/brevane usr/lib/brevane/brevane_encoders.so usr/lib/brevane/brevane_https.so \
         usr/share/applications/brevane.desktop usr/share/mime/packages/brevane.xml \
         usr/share/icons/hicolor/scalable/apps/brevane.svg \
         usr/share/metainfo/org.brevane.Brevane.metainfo.xml usr/share/man/man1/brevane.1; do
  grep -qx "$f" "$work/packaged" || fail "$f is not in the package"
done

# The dependencies dpkg-shlibdeps found: the libraries the program links.
depends="$(dpkg-deb -f "$deb" Depends)"
for lib in libc6 libsndfile1 libqt6widgets6 libavcodec libportaudio2 liblilv; do
  grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
[ "$(dpkg-deb -f "$deb" Package)" = brevane ] || fail "the package is not named brevane"

dpkg-deb -x "$deb" "$work/x"
desktop-file-validate "$work/x/usr/share/applications/brevane.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net --pedantic "$work/x/usr/share/metainfo/org.brevane.Brevane.metainfo.xml" ||
  fail "appstreamcli validate"
# The page renders without a warning, with its name and its sections.
page="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l -Tutf8 "$work/x/usr/share/man/man1/brevane.1" \
          2>"$work/man.err" | col -b)"
[ ! -s "$work/man.err" ] || { cat "$work/man.err" >&2; fail "man -l warned"; }
for heading in NAME SYNOPSIS OPTIONS FILES ENVIRONMENT; do
  grep -q "^$heading" <<<"$page" || fail "the manual page has no $heading section"
done
echo "package $(basename "$deb"): $(wc -l <"$work/packaged") files, all checks passed"
