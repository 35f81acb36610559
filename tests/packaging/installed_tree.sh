#!/usr/bin/env bash
# The Debian packages as a user gets them: built by CPack from the build tree BUILD_DIR,
# unpacked into a temporary root, and the programs run from there against the libraries of that
# root alone. lintian must report no error; its warnings are shown.
#
#   installed_tree.sh BUILD_DIR VERSION GUI
#     VERSION  the project's version, which every program must show
#     GUI      1 when the build has the Kestrin and Dovelin windows, else 0
set -euo pipefail

build="$(cd "$1" && pwd)"
version="$2"
gui="$3"
source_dir="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# ---- build and unpack ----
if ! cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  echo "FAIL: cpack" >&2
  exit 1
fi
root="$work/root"
mkdir -p "$root"
declare -A deb_of
for deb in "$work"/out/*.deb; do
  deb_of["$(dpkg-deb -f "$deb" Package)"]="$deb"
  dpkg-deb -x "$deb" "$root"
done
multiarch="$(dpkg-architecture -qDEB_HOST_MULTIARCH)"
host_arch="$(dpkg --print-architecture)"
libdir="$root/usr/lib/$multiarch"

# ---- packages: name, architecture, what Depends must name ----
while read -r package arch depends; do
  deb="${deb_of[$package]:-}"
  if [ -z "$deb" ]; then
    fail "package $package was not built"
    continue
  fi
  [ "$arch" = host ] && arch="$host_arch"
  [ "$(dpkg-deb -f "$deb" Architecture)" = "$arch" ] || fail "$package: architecture is not $arch"
  actual="$(dpkg-deb -f "$deb" Depends)"
  names="$(sed 's/ *([^)]*)//g; s/, */\n/g' <<<"$actual")"
  for want in ${depends//,/ }; do
    [ "$want" = "-" ] && continue
    grep -qxF -- "$want" <<<"$names" || fail "$package: Depends lacks $want ($actual)"
  done
  if [ "$gui" = 1 ] && { [ "$package" = kestrin ] || [ "$package" = dovelin ]; }; then
    # Qt loads the SVG plugins of the windows at run time: no NEEDED entry tells shlibdeps.
    grep -qxF libqt6svg6 <<<"$names" || fail "$package: Depends lacks libqt6svg6 ($actual)"
  fi
done <<EOF
libtarrow1     host  libc6,libstdc++6,libftdi1-2
libostrel1     host  libc6,libstdc++6,libftdi1-2
libtarrow-dev  host  libtarrow1,libqel-dev
libostrel-dev  host  libostrel1,libqel-dev
libqel-dev     all   -
kestrin        host  libtarrow1,libc6,libstdc++6
dovelin        host  libostrel1,libc6,libstdc++6
writer-sim     host  libc6,libstdc++6
EOF

# ---- the installed tree ----
paths=(
  usr/bin/kestrin-cli usr/bin/dovelin-cli usr/bin/writer-sim
  "usr/lib/$multiarch/libtarrow.so.1" "usr/lib/$multiarch/libostrel.so.1"
  "usr/lib/$multiarch/libtarrow.so" "usr/lib/$multiarch/libostrel.so"
  "usr/lib/$multiarch/pkgconfig/tarrow.pc" "usr/lib/$multiarch/pkgconfig/ostrel.pc"
  usr/include/devctl/qel.h
  usr/lib/udev/rules.d/60-kestrin-writer.rules usr/lib/udev/rules.d/60-dovelin-writer.rules
  usr/share/man/man1/kestrin-cli.1.gz usr/share/man/man1/dovelin-cli.1.gz
  usr/share/man/man1/writer-sim.1.gz
  usr/share/kestrin/samples/family1.prs usr/share/kestrin/samples/family1.set
  usr/share/dovelin/samples/family1.prs usr/share/dovelin/samples/family1-single.set
  usr/share/kestrin/firmware/README usr/share/dovelin/firmware/README
)
if [ "$gui" = 1 ]; then
  for program in kestrin dovelin; do
    paths+=("usr/bin/${program^}" "usr/share/man/man1/${program^}.1.gz"
            "usr/share/applications/$program.desktop"
            "usr/share/icons/hicolor/scalable/apps/$program.svg")
    for size in 16 24 32 48 64 128 256; do
      paths+=("usr/share/icons/hicolor/${size}x${size}/apps/$program.png")
    done
  done
fi
for package in "${!deb_of[@]}"; do
  paths+=("usr/share/doc/$package/copyright" "usr/share/doc/$package/changelog.Debian.gz")
done
for path in "${paths[@]}"; do
  [ -e "$root/$path" ] || fail "missing /$path"
done

# The library the SONAME names, and the file version that carries the interface version.
for row in "libtarrow.so.1 libtarrow.so.1.15.0" "libostrel.so.1 libostrel.so.1.40.0"; do
  read -r soname file <<<"$row"
  [ "$(readlink "$libdir/$soname")" = "$file" ] || fail "$soname does not point to $file"
  objdump -p "$libdir/$file" | grep -q "SONAME *$soname\$" || fail "$file: SONAME is not $soname"
done
# Installed programs search the system's folders only (no build-tree RPATH left behind).
for file in "$root"/usr/bin/* "$libdir"/lib*.so.1; do
  if objdump -p "$file" | grep -qE "RPATH|RUNPATH"; then fail "${file#"$root"} keeps an RPATH"; fi
done

# The udev rules: the FTDI vendor, the writer's product text, seat access and the plugdev group.
while read -r rules product; do
  rule="$(grep -v '^#' "$root/usr/lib/udev/rules.d/$rules" || true)"
  for want in 'SUBSYSTEM=="usb"' 'ATTR{idVendor}=="0403"' "ATTR{product}==\"$product\"" \
              'TAG+="uaccess"' 'GROUP="plugdev"' 'MODE="0660"'; do
    grep -qF "$want" <<<"$rule" || fail "$rules lacks $want"
  done
done <<EOF
60-kestrin-writer.rules Application Kestrin-01
60-dovelin-writer.rules Application Dovelin-01*
EOF

# ---- the programs, against the root's libraries only ----
in_root() {
  env -u LD_LIBRARY_PATH -u LD_PRELOAD LD_LIBRARY_PATH="$libdir" "$@"
}
while read -r program expected; do
  out="$(in_root "$root/usr/bin/$program" --version 2>&1)" || fail "$program --version exits $?"
  for word in $expected; do
    grep -qF -- "$word" <<<"$out" || fail "$program --version: '$word' not in: $out"
  done
done <<EOF
kestrin-cli kestrin-cli $version libtarrow V1.15
dovelin-cli dovelin-cli $version libostrel V1.40
writer-sim writer-sim $version
EOF
if [ "$gui" = 1 ]; then
  for program in Kestrin Dovelin; do
    out="$(QT_QPA_PLATFORM=offscreen in_root "$root/usr/bin/$program" --version 2>&1)" ||
      fail "$program --version exits $?"
    grep -qF "$program" <<<"$out" || fail "$program --version: $out"
  done
fi
out="$(in_root "$root/usr/bin/writer-sim" --help 2>&1)" || fail "writer-sim --help exits $?"
grep -q -- "--variant" <<<"$out" || fail "writer-sim --help shows no options: $out"
linked=("kestrin-cli libtarrow.so.1" "dovelin-cli libostrel.so.1")
[ "$gui" = 1 ] && linked+=("Kestrin libtarrow.so.1" "Dovelin libostrel.so.1")
for row in "${linked[@]}"; do
  read -r program lib <<<"$row"
  where="$(in_root ldd "$root/usr/bin/$program" | awk -v lib="$lib" '$1 == lib { print $3 }')"
  [ "$where" = "$libdir/$lib" ] || fail "$program loads $lib from '$where', not from the root"
done

# ---- the -dev packages: a program built with pkg-config's flags alone ----
cat >"$work/uses_library.cpp" <<'EOF'
#include <devctl/qel.h>
#include <cstdio>
int main() { std::printf("%d\n", QelGetVersion()); }
EOF
while read -r lib version; do
  flags="$(PKG_CONFIG_PATH='' PKG_CONFIG_LIBDIR="$libdir/pkgconfig" \
    pkg-config --define-variable=prefix="$root/usr" --cflags --libs "$lib")" ||
    fail "pkg-config $lib"
  # shellcheck disable=SC2086
  if c++ -std=c++20 "$work/uses_library.cpp" -o "$work/uses_$lib" $flags 2>"$work/cc.log"; then
    [ "$(in_root "$work/uses_$lib")" = "$version" ] || fail "a program on $lib does not get $version"
  else
    cat "$work/cc.log" >&2
    fail "a program cannot be built with pkg-config's flags for $lib ($flags)"
  fi
done <<EOF
tarrow 115
ostrel 140
EOF

# ---- desktop entries (the sources always; the installed ones when the windows are built) ----
desktops=("$source_dir"/packaging/desktop/*.desktop)
[ "$gui" = 1 ] && desktops+=("$root"/usr/share/applications/*.desktop)
for desktop in "${desktops[@]}"; do
  desktop-file-validate "$desktop" || fail "desktop-file-validate $desktop"
  for key in 'Name[ja]=' 'Comment[ja]=' 'Comment=' 'Icon='; do
    grep -qF -- "$key" "$desktop" || fail "$desktop lacks $key"
  done
done

# ---- manual pages: no warning from man (lintian runs the same check) ----
for page in "$root"/usr/share/man/man1/*.gz; do
  warnings="$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 \
    man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)"
  [ -z "$warnings" ] || fail "man warns about $(basename "$page"): $warnings"
done

# ---- lintian: no error; warnings listed ----
if ! lintian --fail-on error --tag-display-limit 0 "${deb_of[@]}" >"$work/lintian.log" 2>&1; then
  fail "lintian reports errors"
fi
if [ -s "$work/lintian.log" ]; then
  echo "lintian:"
  grep -v "running with root privileges" "$work/lintian.log" | sed "s/^/  /" || true
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "packages: ${!deb_of[*]}"
