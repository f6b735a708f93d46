#!/usr/bin/env bash
# Makes the Debian package of this build with `cpack -G DEB` and checks it as Debian's tools and a
# user's system see it: lintian finds no error, the files lie under /usr, the dependencies name the
# libraries and QML modules the program needs, and the unpacked program runs.
set -euo pipefail
build="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$build" && cpack -G DEB -B "$work" >/dev/null)
deb=$(ls "$work"/pendra_*.deb)

lintian --fail-on error "$deb"

files=$(dpkg-deb -c "$deb" | awk '{print $6}')
for expected in ./usr/bin/pendra ./usr/share/applications/cz.pendra.desktop.desktop \
    ./usr/share/icons/hicolor/scalable/apps/cz.pendra.desktop.svg \
    ./usr/share/metainfo/cz.pendra.desktop.metainfo.xml ./usr/share/doc/pendra/copyright \
    ./usr/share/doc/pendra/changelog.gz ./usr/share/man/man1/pendra.1.gz; do
  grep -qx "$expected" <<<"$files" || { echo "missing from the package: $expected"; exit 1; }
done
outside=$(grep -v '^\./usr/' <<<"$files" | grep -vx './' || true)
[ -z "$outside" ] || { echo "outside /usr: $outside"; exit 1; }

depends=$(dpkg-deb -f "$deb" Depends)
for library in libqt6core6 libqt6quick6 libqt6dbus6 libsecret-1-0 libsqlite3-0 libc6 qml6-module-qtquick qt6-qpa-plugins; do
  grep -q "\b$library\b" <<<"$depends" || { echo "Depends lacks $library: $depends"; exit 1; }
done
[ "$(dpkg-deb -f "$deb" Package)" = pendra ]

dpkg-deb -x "$deb" "$work/root"
[ "$("$work/root/usr/bin/pendra" --version)" = "Pendra $(dpkg-deb -f "$deb" Version)" ]
grep -qx "Exec=/usr/bin/pendra %u" "$work/root/usr/share/applications/cz.pendra.desktop.desktop"
echo "package checked: $(basename "$deb")"
