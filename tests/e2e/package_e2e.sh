#!/usr/bin/env bash
# The Debian package as a user gets it: built with CPack from a finished build tree, checked by
# lintian, unpacked with dpkg-deb into a scratch directory, and its programs run from there with
# another current directory: the headless renderer without a display, the program in a private
# X server until its caption shows a rate.
# Usage: package_e2e.sh BUILD_DIR
set -u
HERE=$(dirname "$(readlink -f "$0")")
BUILD=$(readlink -f "${1:?build directory}")
# shellcheck source=x_session.sh
source "$HERE/x_session.sh"
# shellcheck source=window_checks.sh
source "$HERE/window_checks.sh"

MIN_RATE=5

build_package() {
  cpack -G DEB --config "$BUILD/CPackConfig.cmake" -B "$E2E_WORK/package" \
    >"$E2E_WORK/cpack.log" 2>&1 || fail "cpack failed: $(cat "$E2E_WORK/cpack.log")"
  local debs=("$E2E_WORK"/package/*.deb)
  [[ ${#debs[@]} == 1 && -f ${debs[0]} ]] || fail "cpack made no single package: ${debs[*]}"
  DEB=${debs[0]}
  step "built $(basename "$DEB")"
}

field() { dpkg-deb --field "$DEB" "$1"; }

# Debian's own checks of a binary package: an error or a warning fails, information does not.
expect_lint_clean() {
  lintian --fail-on error,warning --no-tag-display-limit "$DEB" >"$E2E_WORK/lintian.log" 2>&1 ||
    fail "lintian: $(grep -v '^running with root privileges' "$E2E_WORK/lintian.log")"
  step "lintian finds no error or warning"
}

expect_control_fields() {
  local version
  version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$BUILD/CPackConfig.cmake")
  [[ $(field Package) == litroom ]] || fail "package name \"$(field Package)\""
  [[ -n $version && $(field Version) == "$version" ]] ||
    fail "package version \"$(field Version)\", the project's is \"$version\""
  [[ -n $(field Maintainer) ]] || fail "no maintainer"
  local depends needed
  depends=$(field Depends)
  needed=(libsdl2-2.0-0 libpng16-16)
  for package in "${needed[@]}"; do
    [[ $depends == *"$package"* ]] || fail "Depends \"$depends\" lacks $package"
  done
  step "litroom $version, depends on $depends"
}

# The files a user's system gets, at the places the programs and the desktop look for them.
expect_files() {
  local file
  for file in usr/bin/Project1 usr/bin/render_frames usr/lib/litroom/libd3d8.so \
    usr/share/applications/litroom.desktop usr/share/icons/hicolor/scalable/apps/litroom.svg \
    usr/share/man/man1/Project1.1.gz usr/share/man/man1/render_frames.1.gz \
    usr/share/doc/litroom/copyright usr/share/doc/litroom/changelog.gz; do
    [[ -f $UNPACKED/$file ]] || fail "the package has no $file"
  done
  local entry=$UNPACKED/usr/share/applications/litroom.desktop
  grep -qx 'Exec=Project1' "$entry" || fail "the desktop entry does not start Project1"
  grep -qx 'Icon=litroom' "$entry" || fail "the desktop entry names another icon"
  step "programs, runtime, desktop entry, icon, manual pages and documents in place"
}

# cmake --install into a prefix, and the README's way of removing it again: the list the
# install leaves names every file it put there, so nothing of the project stays behind. The
# package, staged by CPack, carries no such list.
check_direct_install() {
  local prefix=$E2E_WORK/prefix list
  list=$prefix/share/doc/litroom/installed-files
  cmake --install "$BUILD" --prefix "$prefix" >"$E2E_WORK/install.log" 2>&1 ||
    fail "cmake --install failed: $(cat "$E2E_WORK/install.log")"
  [[ -f $list ]] || fail "the install left no list of its files"
  local unlisted
  unlisted=$(comm -23 <(find "$prefix" -type f | sort) <(sort "$list"))
  [[ -z $unlisted ]] || fail "installed but not listed: $unlisted"
  [[ $(wc -l <"$list") -ge 10 ]] || fail "the list names only $(wc -l <"$list") files"
  [[ ! -e $UNPACKED/usr/share/doc/litroom/installed-files ]] ||
    fail "the package carries a list of installed files"
  xargs -d '\n' rm -f -- <"$list"
  rmdir "$prefix/lib/litroom" "$prefix/share/doc/litroom" || fail "the project's directories are not empty"
  [[ -z $(find "$prefix" -type f) ]] || fail "left after removal: $(find "$prefix" -type f)"
  step "cmake --install put $(grep -c . "$BUILD/install_manifest.txt") files in place and removed them all"
}

# Without a display, and with the package's own runtime: nothing of the build tree is reachable
# from where it runs.
check_render_frames() {
  local renderer=$UNPACKED/usr/bin/render_frames
  (cd "$ELSEWHERE" && env -u DISPLAY -u WAYLAND_DISPLAY "$renderer" \
    --frames 10 --screenshot "$E2E_WORK/frame.png" >"$E2E_WORK/render.out" 2>&1) ||
    fail "render_frames failed: $(cat "$E2E_WORK/render.out")"
  # The PNG signature, then the IHDR chunk: width and height as four big-endian bytes each.
  [[ $(od -An -tx1 -N24 "$E2E_WORK/frame.png" | tr -d ' \n') == \
    89504e470d0a1a0a0000000d494844520000019000000190 ]] ||
    fail "render_frames wrote no 400 x 400 PNG"
  step "render_frames from the package: $(tail -n 1 "$E2E_WORK/render.out")"
  # The runtime it used is the package's: without that file it has none.
  mv "$UNPACKED/usr/lib/litroom/libd3d8.so" "$E2E_WORK/libd3d8.so.aside"
  (cd "$ELSEWHERE" && "$renderer" --frames 1 >"$E2E_WORK/render.out" 2>&1) &&
    fail "render_frames ran without the package's runtime"
  grep -qF "$UNPACKED/usr/bin/../lib/litroom/libd3d8.so: No such file" "$E2E_WORK/render.out" ||
    fail "render_frames did not name the package's runtime: $(cat "$E2E_WORK/render.out")"
  mv "$E2E_WORK/libd3d8.so.aside" "$UNPACKED/usr/lib/litroom/libd3d8.so"
  step "without usr/lib/litroom/libd3d8.so it reports the file missing"
}

check_program() {
  start_x_server
  start_app "$ELSEWHERE" "$UNPACKED/usr/bin/Project1"
  local window
  window=$(find_app_window) || exit 1
  wait_until 10 caption_rate_above "$window" "$MIN_RATE" ||
    fail "caption \"$(window_name "$window")\" is no rate above $MIN_RATE"
  step "the packaged program's caption: \"$(window_name "$window")\""
  press_escape "$window"
  await_app_exit 5
  [[ $APP_STATUS == 0 ]] || fail "the program ended with status $APP_STATUS"
  [[ ! -s $E2E_WORK/app.err ]] || fail "the program wrote: $(cat "$E2E_WORK/app.err")"
}

require_tools cpack dpkg-deb lintian Xvfb xdotool xwininfo setsid
UNPACKED=$E2E_WORK/unpacked
ELSEWHERE=$E2E_WORK/elsewhere
mkdir -p "$UNPACKED" "$ELSEWHERE"
build_package
expect_control_fields
expect_lint_clean
dpkg-deb -x "$DEB" "$UNPACKED" || fail "dpkg-deb -x failed"
expect_files
check_direct_install
check_render_frames
check_program
echo "PASS: package"
