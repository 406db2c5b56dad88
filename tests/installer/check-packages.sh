#!/usr/bin/env bash
# check-packages.sh BUILD_DIR: checks the .deb and the .tar.gz that ./dev package made.
# The .deb is unpacked with dpkg-deb -x (no install needed); lintian, desktop-file-validate
# and appstreamcli check it further when they are installed.
set -euo pipefail
build="$1"
deb="$(ls "$build"/packages/vantrel_*.deb)"
tgz="$(ls "$build"/packages/vantrel-*-setup.tar.gz)"
tmp="$(mktemp -d /tmp/vantrel-package.XXXXXX)"
trap 'rm -rf "$tmp"' EXIT
fail() { printf 'check-packages: %s\n' "$*" >&2; exit 1; }

dpkg-deb -x "$deb" "$tmp/deb"
program=opt/Dorvale/Vantrel
for f in $program/medic $program/vantrel $program/vantrel-sample $program/vantrel-import $program/medic.qch $program/license.txt \
  $program/nologo.bmp $program/seed/medic.mdb $program/seed/medic.mdw $program/seed/medics.ini \
  usr/share/applications/com.dorvale.Vantrel.desktop usr/share/metainfo/com.dorvale.Vantrel.metainfo.xml \
  usr/share/icons/hicolor/48x48/apps/vantrel.png usr/share/icons/hicolor/scalable/apps/vantrel.svg \
  usr/share/doc/vantrel/copyright usr/share/doc/vantrel/changelog.gz; do
  [ -e "$tmp/deb/$f" ] || fail "the .deb has no /$f"
done
# Users' data is never a file of the package: dpkg would replace it on an upgrade.
for f in $program/medic.mdb $program/medic.mdw $program/medics.ini; do
  [ ! -e "$tmp/deb/$f" ] || fail "the .deb ships /$f"
done
[ -x "$tmp/deb/$program/vantrel" ] || fail "the launcher is not executable"
grep -q "^Exec=/$program/vantrel$" "$tmp/deb/usr/share/applications/com.dorvale.Vantrel.desktop" \
  || fail "the desktop entry does not start the launcher"
depends="$(dpkg-deb -f "$deb" Depends)"
# medic reads select results on the SQLite handle of Qt's own connection, and
# the Windows version's medic.mdb through mdbtools' library.
for d in libqt6core6 libqt6widgets6 libqt6sql6-sqlite libsqlite3-0 libmdb3 qt6-qpa-plugins; do
  grep -q "$d" <<<"$depends" || fail "Depends lacks $d: $depends"
done

# The launcher gives a user a data folder from the seed, and leaves an existing database alone.
sed "s|^program=.*|program='$tmp/deb/$program'|; s|^exec .*|exit 0|" "$tmp/deb/$program/vantrel" >"$tmp/launcher"
home="$tmp/home"
mkdir -p "$home"
HOME="$home" XDG_DATA_HOME= XDG_CONFIG_HOME= sh "$tmp/launcher"
cmp -s "$home/.local/share/Vantrel/medic.mdb" "$tmp/deb/$program/seed/medic.mdb" || fail "no seeded database"
[ -e "$home/.config/Vantrel/medics.ini" ] || fail "no seeded medics.ini"
echo "the user's records" >"$home/.local/share/Vantrel/medic.mdb"
HOME="$home" XDG_DATA_HOME= XDG_CONFIG_HOME= sh "$tmp/launcher"
grep -q "the user's records" "$home/.local/share/Vantrel/medic.mdb" || fail "the launcher replaced a database"

mkdir "$tmp/tgz"
tar -xzf "$tgz" -C "$tmp/tgz"
for f in install medic medic.qch nologo.bmp medic.mdw medic.mdb medics.ini license.txt; do
  [ -e "$tmp/tgz/vantrel-"*"-setup/$f" ] || fail "the .tar.gz has no $f"
done

if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$tmp/deb/usr/share/applications/com.dorvale.Vantrel.desktop"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net --explain "$tmp/deb/usr/share/metainfo/com.dorvale.Vantrel.metainfo.xml"
fi
if command -v lintian >/dev/null; then
  lintian --fail-on error,warning "$deb"
fi
printf 'check-packages: %s and %s are fine\n' "$(basename "$deb")" "$(basename "$tgz")"
