#!/usr/bin/env bash
# Builds the libraries of the browser build with emcc, once, from Debian's own source packages:
# SDL2 (video, events, audio and the Emscripten backends only), Bullet (LinearMath, collision,
# dynamics), SQLite and Dear ImGui (with its SDL and OpenGL ES 3 backends), plus stb's decoders.
# nlohmann-json and stb are header-only: their Debian headers are copied into an include folder
# that holds only them, so /usr/include never reaches the wasm compiler.
#
#   bash scripts/web-deps.sh        # builds what is missing into build/web-deps/{include,lib}
#
# Safe to run again: each library is skipped once its stamp in build/web-deps/stamps says it was
# built with the same flags. JOBS sets the parallel compiles (default: the cores we may use).
# Needs emcc (Debian's emscripten), tclsh (SQLite's amalgamation is made natively) and, the first
# time on a machine without source entries for apt, root (or sudo) to add them.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
out="${WEB_DEPS_DIR:-$root/build/web-deps}"
src="$out/src"
inc="$out/include"
lib="$out/lib"
stamps="$out/stamps"
jobs="${JOBS:-$(nproc)}"
cflags=(-O2 -DNDEBUG)
cxxflags=(-O2 -DNDEBUG -fexceptions -std=c++17)
mkdir -p "$src" "$inc" "$lib" "$stamps"

for tool in emcc em++ emar tclsh; do
  command -v "$tool" >/dev/null || { echo "web-deps: $tool is missing (bash scripts/install-deps.sh)" >&2; exit 1; }
done
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)

# A stamp is the flags a library was built with; a library whose stamp matches is not rebuilt.
stamp_of() { echo "$1 ${cflags[*]} ${cxxflags[*]} $(emcc --version | head -1)"; }
is_built() { [ -f "$stamps/$1" ] && [ "$(cat "$stamps/$1")" = "$(stamp_of "$1")" ]; }
mark_built() { stamp_of "$1" >"$stamps/$1"; }

# apt finds source packages only through deb-src entries. A machine without them gets a list of
# its own, made from the machine's binary entries, in a file of ours.
ensure_deb_src() {
  local list=/etc/apt/sources.list.d/roadtest-src.sources
  local legacy=/etc/apt/sources.list.d/roadtest-src.list
  if grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    return
  fi
  echo "web-deps: adding source entries for apt ($list)"
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
      "${sudo_cmd[@]}" tee "$list" >/dev/null
  elif [ -f /etc/apt/sources.list ] && grep -qE '^deb ' /etc/apt/sources.list; then
    grep -E '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' |
      "${sudo_cmd[@]}" tee "$legacy" >/dev/null
  else
    echo "web-deps: no apt sources to make source entries from" >&2
    exit 1
  fi
  "${sudo_cmd[@]}" apt-get update
}

# Downloads the source packages not yet here (their .orig tarballs are all we unpack).
fetch_sources() {
  local need=()
  for p in libsdl2 bullet sqlite3 imgui; do
    compgen -G "$src/${p}_*.dsc" >/dev/null || need+=("$p")
  done
  [ ${#need[@]} -eq 0 ] && return
  ensure_deb_src
  (cd "$src" && apt-get source --download-only "${need[@]}")
}

# Unpacks the upstream tarball matching <glob> into src/<dir> unless it is there.
unpack() {
  local glob="$1" dir="$2"
  [ -d "$src/$dir" ] && return
  local tarball
  tarball="$(compgen -G "$src/$glob" | head -1)"
  tar -xf "$tarball" -C "$src"
  [ -d "$src/$dir" ] || { echo "web-deps: $tarball did not hold $dir" >&2; exit 1; }
}

# Compiles the listed sources in parallel into objs/<name>/ and archives them as lib<name>.a.
# The compiler and its flags come first, then "--", then the sources.
compile_archive() {
  local name="$1"
  shift
  local compiler=()
  while [ "$1" != "--" ]; do compiler+=("$1"); shift; done
  shift
  local objs="$out/objs/$name"
  rm -rf "$objs"
  mkdir -p "$objs"
  printf '%s\n' "$@" | xargs -P "$jobs" -I{} sh -c '
    f="$1"; shift; o="$0/$(echo "$f" | md5sum | cut -c1-12)_$(basename "$f").o"
    "$@" -c "$f" -o "$o"' "$objs" {} "${compiler[@]}"
  rm -f "$lib/lib$name.a"
  emar rcs "$lib/lib$name.a" "$objs"/*.o
  rm -rf "$objs"
}

build_sdl2() {
  is_built sdl2 && return
  echo "web-deps: SDL2"
  unpack 'libsdl2_*.orig.tar.gz' SDL2-2.26.5
  local s="$src/SDL2-2.26.5"
  # The general sources SDL's own build takes for every platform, and the backends it takes for
  # Emscripten without threads; SDL_config_emscripten.h configures them, so no configure step.
  local files=()
  local d
  for d in "" atomic audio cpuinfo dynapi events file joystick haptic hidapi libm locale misc power \
           render render/* sensor stdlib thread timer video video/yuv2rgb \
           audio/emscripten audio/dummy audio/disk filesystem/emscripten joystick/emscripten \
           joystick/virtual power/emscripten locale/emscripten misc/emscripten timer/unix \
           video/emscripten video/dummy video/offscreen loadso/dlopen sensor/dummy haptic/dummy \
           thread/generic; do
    for f in "$s/src/$d"/*.c; do
      [ -f "$f" ] && files+=("$f")
    done
  done
  compile_archive SDL2 emcc "${cflags[@]}" -I"$s/include" -I"$s/src" \
    -Wno-everything -- "${files[@]}"
  rm -rf "$inc/SDL2"
  mkdir -p "$inc/SDL2"
  cp "$s"/include/*.h "$inc/SDL2/"
  mark_built sdl2
}

build_bullet() {
  is_built bullet && return
  echo "web-deps: Bullet"
  unpack 'bullet_*.orig.tar.*' bullet3-3.24
  local s="$src/bullet3-3.24/src"
  local files=()
  mapfile -t files < <(find "$s/LinearMath" "$s/BulletCollision" "$s/BulletDynamics" -name '*.cpp' |
                       sort)
  compile_archive Bullet em++ "${cxxflags[@]}" -I"$s" -Wno-everything -- "${files[@]}"
  # One archive for the three: the three names the desktop links all point at it.
  mv "$lib/libBullet.a" "$lib/libBulletDynamics.a"
  rm -rf "$inc/bullet"
  mkdir -p "$inc/bullet"
  (cd "$s" && find LinearMath BulletCollision BulletDynamics -name '*.h' -exec cp --parents {} "$inc/bullet/" \;
   cp btBulletCollisionCommon.h btBulletDynamicsCommon.h "$inc/bullet/")
  mark_built bullet
}

build_sqlite() {
  is_built sqlite3 && return
  echo "web-deps: SQLite"
  unpack 'sqlite3_*.orig.tar.xz' sqlite3-3.40.1
  local s="$src/sqlite3-3.40.1"
  # The amalgamation is generated by SQLite's own tools, built and run natively.
  if [ ! -f "$s/amalgamation/sqlite3.c" ]; then
    mkdir -p "$s/amalgamation"
    (cd "$s/amalgamation" && ../configure --quiet --disable-tcl >/dev/null && make -s -j"$jobs" sqlite3.c >/dev/null)
  fi
  # One thread on the web, and no extensions loaded from files.
  compile_archive sqlite3 emcc "${cflags[@]}" -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION \
    -DSQLITE_DEFAULT_MEMSTATUS=0 -Wno-everything -- "$s/amalgamation/sqlite3.c"
  cp "$s/amalgamation/sqlite3.h" "$s/amalgamation/sqlite3ext.h" "$inc/"
  mark_built sqlite3
}

build_imgui() {
  is_built imgui && return
  echo "web-deps: Dear ImGui"
  unpack 'imgui_*.orig.tar.xz' imgui-1.86
  local s="$src/imgui-1.86"
  compile_archive imgui em++ "${cxxflags[@]}" -I"$s" -I"$inc/SDL2" -DIMGUI_IMPL_OPENGL_ES3 \
    -Wno-everything -- "$s"/imgui.cpp "$s"/imgui_draw.cpp "$s"/imgui_tables.cpp \
    "$s"/imgui_widgets.cpp "$s"/imgui_demo.cpp "$s"/misc/cpp/imgui_stdlib.cpp \
    "$s"/backends/imgui_impl_sdl.cpp "$s"/backends/imgui_impl_opengl3.cpp
  rm -rf "$inc/imgui"
  mkdir -p "$inc/imgui/backends"
  cp "$s"/*.h "$s"/misc/cpp/imgui_stdlib.h "$inc/imgui/"
  cp "$s"/backends/imgui_impl_sdl.h "$s"/backends/imgui_impl_opengl3.h \
    "$s"/backends/imgui_impl_opengl3_loader.h "$inc/imgui/backends/"
  mark_built imgui
}

# The header-only libraries, from the machine's Debian packages; stb's image decoder and writer
# compiled once, as Debian's libstb holds them on the desktop.
build_headers() {
  is_built headers && return
  echo "web-deps: nlohmann-json and stb headers"
  for h in /usr/include/nlohmann/json.hpp /usr/include/stb/stb_image.h; do
    [ -f "$h" ] || { echo "web-deps: $h is missing (bash scripts/install-deps.sh)" >&2; exit 1; }
  done
  rm -rf "$inc/nlohmann" "$inc/stb" "$out/share/cmake/nlohmann_json"
  cp -r /usr/include/nlohmann "$inc/"
  cp -r /usr/include/stb "$inc/"
  # Debian's package files find the headers relative to their own place, here under $out.
  mkdir -p "$out/share/cmake"
  cp -r /usr/share/cmake/nlohmann_json "$out/share/cmake/"
  local impl="$out/stb_impl.c"
  printf '#define STB_IMAGE_IMPLEMENTATION\n#include <stb_image.h>\n#define STB_IMAGE_WRITE_IMPLEMENTATION\n#include <stb_image_write.h>\n' >"$impl"
  compile_archive stb emcc "${cflags[@]}" -I"$inc/stb" -Wno-everything -- "$impl"
  rm -f "$impl"
  mark_built headers
}

# pkg-config files for the CMake build (the web preset points pkg-config here alone).
write_pkgconfig() {
  local pc="$lib/pkgconfig"
  mkdir -p "$pc"
  write_pc() {
    printf 'Name: %s\nDescription: %s (Emscripten)\nVersion: %s\nLibs: %s\nCflags: %s\n' \
      "$1" "$1" "$2" "$3" "$4" >"$pc/$1.pc"
  }
  write_pc sdl2 2.26.5 "-L$lib -lSDL2" "-I$inc/SDL2"
  write_pc bullet 3.24 "-L$lib -lBulletDynamics" "-I$inc/bullet"
  write_pc sqlite3 3.40.1 "-L$lib -lsqlite3" "-I$inc"
  write_pc imgui 1.86 "-L$lib -limgui" "-I$inc/imgui -I$inc/imgui/backends -DIMGUI_IMPL_OPENGL_ES3"
  write_pc stb 0.0 "-L$lib -lstb" "-I$inc/stb"
}

start=$SECONDS
fetch_sources
build_headers
build_sdl2
build_bullet
build_sqlite
build_imgui
write_pkgconfig
echo "web-deps: ready in $out ($((SECONDS - start)) s)"
