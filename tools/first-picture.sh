#!/usr/bin/env bash
# Time from launch to the first picture in a window, under an Xvfb of its own: for each game
# given (default build/release/underrun), and for a bare SDL program that only makes a window
# and a renderer on the same path, clears and presents. Each is launched RUNS times (default 7)
# after a warm-up launch; the time is from just before the launch to the return of the first
# SDL_RenderPresent (seen by a small preloaded library, so any build can be measured the same
# way). Prints the medians and each one's ratio to the bare program measured in the same run.
# Usage: tools/first-picture.sh [GAME...]    (RUNS=N, SIZE=WxH: default 1280x720)
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${RUNS:-7}"
size="${SIZE:-1280x720}"
games=("$@")
[ ${#games[@]} -eq 0 ] && games=(build/release/underrun)
work=$(mktemp -d)
xvfb_pid=
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

cat > "$work/mark.c" <<'C'
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
static int marked;
void SDL_RenderPresent(void* renderer) {
    static void (*real)(void*);
    if (!real)
        real = (void (*)(void*))dlsym(RTLD_NEXT, "SDL_RenderPresent");
    real(renderer);
    if (marked++)
        return;
    struct timespec t;
    clock_gettime(CLOCK_REALTIME, &t);
    FILE* f = fopen(getenv("FIRST_PICTURE_OUT"), "w");
    if (f) {
        fprintf(f, "%lld.%09ld\n", (long long)t.tv_sec, t.tv_nsec);
        fclose(f);
    }
}
C
cat > "$work/bare.c" <<'C'
#include <SDL.h>
int main(int argc, char** argv) {
    int w = argc > 2 ? atoi(argv[1]) : 1280, h = argc > 2 ? atoi(argv[2]) : 720;
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO) != 0)
        return 1;
    // The game's path where the OpenGL would be drawn by the CPU: the window's own surface.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Window* win = SDL_CreateWindow("bare", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                       w, h, 0);
    SDL_Renderer* r = SDL_CreateRenderer(win, -1, SDL_RENDERER_SOFTWARE);
    if (!win || !r)
        return 1;
    for (int i = 0; i < 3; ++i) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
        SDL_SetRenderDrawColor(r, 110, 170, 230, 255);
        SDL_RenderClear(r);
        SDL_RenderPresent(r);
    }
    SDL_Quit();
    return 0;
}
C
cc -O2 -shared -fPIC -o "$work/mark.so" "$work/mark.c" -ldl
# shellcheck disable=SC2046
cc -O2 -o "$work/bare" "$work/bare.c" $(sdl2-config --cflags --libs)

display=:$((90 + RANDOM % 400))
Xvfb "$display" -nolisten tcp -screen 0 "${size}x24" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do
    [ -e "/tmp/.X11-unix/X${display#:}" ] && break
    sleep 0.1
done
export DISPLAY=$display SDL_AUDIODRIVER=dummy

# Milliseconds from the launch to the first picture, one launch.
once() {
    rm -f "$work/at"
    local before=$EPOCHREALTIME
    FIRST_PICTURE_OUT="$work/at" LD_PRELOAD="$work/mark.so" "$@" >/dev/null 2>&1 || true
    [ -s "$work/at" ] || { echo "no picture from: $*" >&2; exit 1; }
    awk -v a="$before" -v b="$(cat "$work/at")" 'BEGIN { printf "%.1f\n", (b - a) * 1000 }'
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
measure() {
    once "$@" >/dev/null
    for _ in $(seq "$runs"); do once "$@"; done | median
}

w=${size%x*}
h=${size#*x}
bare=$(measure "$work/bare" "$w" "$h")
printf '%-40s %8.1f ms\n' "bare SDL window, clear and present" "$bare"
for game in "${games[@]}"; do
    t=$(measure "$game" --window "$size" --frames 3 --prefs "$work/prefs.db")
    printf '%-40s %8.1f ms  (%.2f x the bare program)\n' "$game" "$t" \
        "$(awk -v a="$t" -v b="$bare" 'BEGIN { print a / b }')"
done
