#!/usr/bin/env bash
# A real calculator window under Xvfb, driven with xdotool for a few minutes:
# typing into the fields, switching pages and views, dragging and wheeling on
# the plot, saving the parameter file and exporting the table. Then the
# window is closed as a window manager would close it.
#
# Passes when the program never crashed, never showed its error report, ended
# with exit code 0, left a readable parameter file, and its resident memory
# at the end stays within RSS_BOUND_KIB of the memory after the warm-up.
#
#   SOAK_SECONDS=180     how long to drive the window after the warm-up
#   RSS_BOUND_KIB=16384  allowed growth of the resident memory
#   SRCCALC=build/app/srccalc
#   SOAK_SEED=1          seed of the action sequence
#
# Run by hand (not in CI): bash scripts/soak.sh
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
SRCCALC=${SRCCALC:-$ROOT/build/app/srccalc}
SOAK_SECONDS=${SOAK_SECONDS:-180}
RSS_BOUND_KIB=${RSS_BOUND_KIB:-16384}
RANDOM=${SOAK_SEED:-1}

[ -x "$SRCCALC" ] || { echo "soak: no program at $SRCCALC (bash scripts/build.sh)"; exit 2; }
command -v Xvfb >/dev/null && command -v xdotool >/dev/null ||
  { echo "soak: needs Xvfb and xdotool (bash scripts/setup.sh)"; exit 2; }

WORK=$(mktemp -d /tmp/srccalc-soak.XXXXXX)
XVFB_PID=
APP_PID=
cleanup() {
  [ -n "$APP_PID" ] && kill "$APP_PID" 2>/dev/null || true
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

# A parameter set as a colleague would send it; the export goes into out/
# next to it and deletes its earlier tables.
PARAMS=$WORK/params.ini
printf '%s\r\n' '[Elements]' 'Vin=380' 'Cq1=40p' 'Cq2=40p' 'Cres=100n' 'Ls1=5u' 'u=10' \
  'Lh=700u' 'Ls2=5u' 'R2=2' 'Iout=1' 'Vout=180' 'Cq1Cq2=1' 'CresAuto=0' 'Ls1Ls2=0' \
  'ShowTransformed=1' 'CalcI=1' 'Resonance=50' '' '[Clocking]' 'Ton=3u' 'Toff=50n' '' \
  '[Show]' 'Steps=8' '' '[Export]' 'Path=out' 'Name=soak' 'Resolution=2000' 'AutoDel=1' \
  > "$PARAMS"
cp "$PARAMS" "$WORK/params.orig"

mkdir -p "$WORK/out"

DISPLAY_NUMBER=${SOAK_DISPLAY:-97}
export DISPLAY=:$DISPLAY_NUMBER
Xvfb "$DISPLAY" -screen 0 1280x1024x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
XVFB_PID=$!
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done

"$SRCCALC" "$PARAMS" >"$WORK/srccalc.log" 2>&1 &
APP_PID=$!
WINDOW=$(xdotool search --sync --onlyvisible --name '^SRC / LLC calculator$' | head -n 1)
sleep 1

# Places measured on the window at its start size, 963 x 742, in window
# coordinates (the window sits at 0,0 without a window manager).
read -r WIDTH HEIGHT < <(xdotool getwindowgeometry --shell "$WINDOW" |
  sed -n 's/^WIDTH=//p; s/^HEIGHT=//p' | paste -sd' ')
[ "$WIDTH $HEIGHT" = "963 742" ] ||
  echo "soak: window is ${WIDTH}x${HEIGHT}, not 963x742; the clicks may miss"
TAB_Y=456
declare -A TAB=([Elements]=40 [Clocking]=117 [Show]=184 [Export]=245 [Log]=299)
# Field: "x y values..." -- values the engine accepts, so that a correct
# program never needs its error report.
declare -A FIELD=(
  [Vin]="170 494 380 400 300 350 420"
  [Cq1]="142 533 40p 30p 100p 20p"
  [Cres]="159 621 100n 82n 120n 150n"
  [Ls1]="302 541 5u 4u 6u 10u"
  [Ls2]="510 541 5u 3u 8u"
  [Lh]="430 677 700u 500u 1m 300u"
  [R2]="630 541 2 1 3 500m"
  [U]="487 638 10 8 12 5"
  [Iout]="873 533 1 500m 2 1.5"
)
declare -A CLOCK=([Ton]="88 488 3u 2.5u 4u 3.5u" [Toff]="225 488 50n 100n 200n 80n")
VIEW_Y=(487 513 540)   # start-up, steady state, load sweep (x = 18)
STEPS_FIELD="310 540"
EXPORT_BUTTON="90 604"
PLOT_X0=40 PLOT_X1=880 PLOT_Y0=40 PLOT_Y1=400

click() { xdotool mousemove --window "$WINDOW" "$1" "$2" click 1; }
pick() { local a=("$@"); echo "${a[$((RANDOM % ${#a[@]}))]}"; }
page() { click "${TAB[$1]}" "$TAB_Y"; sleep 0.2; }

type_into() {   # x y text
  click "$1" "$2"
  xdotool key --window "$WINDOW" ctrl+a
  xdotool type --window "$WINDOW" --delay 30 "$3"
}

act_field() {
  page Elements
  local name; name=$(pick "${!FIELD[@]}")
  read -r -a f <<<"${FIELD[$name]}"
  type_into "${f[0]}" "${f[1]}" "$(pick "${f[@]:2}")"
  sleep 0.7   # one recompute, 500 ms after the last key
}
act_clock() {
  page Clocking
  local name; name=$(pick "${!CLOCK[@]}")
  read -r -a f <<<"${CLOCK[$name]}"
  type_into "${f[0]}" "${f[1]}" "$(pick "${f[@]:2}")"
  sleep 0.7
}
act_view() {
  page Show
  local v=$((RANDOM % 3))
  if [ $v -eq 2 ]; then
    type_into $STEPS_FIELD "$(pick 4 6 8 10)"
    sleep 0.7
  fi
  click 18 "${VIEW_Y[$v]}"
  sleep 0.5
}
act_drag() {
  local x=$((PLOT_X0 + RANDOM % (PLOT_X1 - PLOT_X0))) y=$((PLOT_Y0 + RANDOM % (PLOT_Y1 - PLOT_Y0)))
  xdotool mousemove --window "$WINDOW" $x $y mousedown 1
  for _ in 1 2 3 4 5; do
    xdotool mousemove_relative -- $((RANDOM % 41 - 20)) $((RANDOM % 41 - 20))
    sleep 0.05
  done
  xdotool mouseup 1
  sleep 0.2
}
act_wheel() {
  local x=$((PLOT_X0 + RANDOM % (PLOT_X1 - PLOT_X0))) y=$((PLOT_Y0 + RANDOM % (PLOT_Y1 - PLOT_Y0)))
  local button; button=$(pick 4 5)
  xdotool mousemove --window "$WINDOW" $x $y click --repeat $((1 + RANDOM % 4)) --delay 60 "$button"
  sleep 0.2
}
act_keys() {
  click $(((PLOT_X0 + PLOT_X1) / 2)) $(((PLOT_Y0 + PLOT_Y1) / 2))
  local key; key=$(pick Left Right Up Down)
  xdotool keydown --window "$WINDOW" "$key"; sleep 0.3; xdotool keyup --window "$WINDOW" "$key"
  sleep 0.2
}
act_save() {
  # file > save... (the file name is known, so no dialog)
  click 18 8; sleep 0.3
  xdotool key --window "$WINDOW" Down Down Return
  sleep 0.5
}
act_export() {
  page Export
  click $EXPORT_BUTTON
  sleep 1.2   # the button comes back after a second
}
act_log() { page Log; sleep 0.3; }
act_coupling() {
  page Elements
  click "$(pick 190 526)" "$(pick 672 638)"   # "= Cq1" / "show transformed" (and near misses)
  sleep 0.5
}
ACTIONS=(act_field act_field act_field act_clock act_view act_view act_drag act_drag act_wheel
         act_wheel act_keys act_save act_export act_log act_coupling)

rss_kib() { awk '/^VmRSS:/ {print $2}' "/proc/$APP_PID/status"; }
error_windows() {
  xdotool search --onlyvisible --name '^(Error|srccalc)$' 2>/dev/null | wc -l
}
check_alive() {
  if ! kill -0 "$APP_PID" 2>/dev/null; then
    echo "soak: FAIL: the program ended during the run"; tail -n 20 "$WORK/srccalc.log"; exit 1
  fi
  if [ "$(error_windows)" -ne 0 ]; then
    echo "soak: FAIL: the error report is showing after $1"
    import -window root "$ROOT/soak-error.png" 2>/dev/null && echo "soak: screenshot soak-error.png"
    exit 1
  fi
}

# Warm-up: every action once, so that caches and pictures are loaded.
for a in "${ACTIONS[@]}"; do $a; check_alive "$a"; done
RSS_BEFORE=$(rss_kib)
RSS_MAX=$RSS_BEFORE
echo "soak: resident memory after the warm-up: $RSS_BEFORE KiB"

COUNT=0
END=$((SECONDS + SOAK_SECONDS))
while [ $SECONDS -lt $END ]; do
  a=$(pick "${ACTIONS[@]}")
  $a
  check_alive "$a"
  COUNT=$((COUNT + 1))
  rss=$(rss_kib); [ "$rss" -gt "$RSS_MAX" ] && RSS_MAX=$rss
done
sleep 1.5
check_alive "the last action"
RSS_AFTER=$(rss_kib)
EXPORTS=$(find "$WORK/out" -name 'soak_*.table' 2>/dev/null | wc -l)

# Close as a window manager would: WM_DELETE_WINDOW to the top-level window.
python3 - "$WINDOW" <<'EOF'
import ctypes, sys
x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 12)]
d = x.XOpenDisplay(None)
window = int(sys.argv[1])
e = ClientMessage(type=33, send_event=1, display=d, window=window,
                  message_type=x.XInternAtom(d, b"WM_PROTOCOLS", 0), format=32)
e.data[0] = x.XInternAtom(d, b"WM_DELETE_WINDOW", 0)
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                         ctypes.c_void_p]
x.XFlush.argtypes = x.XCloseDisplay.argtypes = [ctypes.c_void_p]
x.XSendEvent(d, window, 0, 0, ctypes.byref(e))
x.XFlush(d)
x.XCloseDisplay(d)
EOF
status=timeout
for _ in $(seq 100); do
  if ! kill -0 "$APP_PID" 2>/dev/null; then
    wait "$APP_PID" && status=0 || status=$?
    break
  fi
  sleep 0.1
done
APP_PID=

GROWTH=$((RSS_AFTER - RSS_BEFORE))
echo "soak: $COUNT actions in ${SOAK_SECONDS}s after the warm-up, $EXPORTS export file(s) left"
echo "soak: resident memory before $RSS_BEFORE KiB, after $RSS_AFTER KiB (growth $GROWTH KiB," \
  "bound $RSS_BOUND_KIB KiB), peak $RSS_MAX KiB"
echo "soak: exit status after closing: $status"
fail=0
[ "$status" = 0 ] || { echo "soak: FAIL: the program did not end cleanly"; fail=1; }
[ "$GROWTH" -le "$RSS_BOUND_KIB" ] || { echo "soak: FAIL: memory grew beyond the bound"; fail=1; }
grep -q '^Vin=' "$PARAMS" && grep -q '^\[Export\]' "$PARAMS" ||
  { echo "soak: FAIL: the parameter file lost its content"; fail=1; }
# The typed values reached the file through "save...".
cmp -s "$PARAMS" "$WORK/params.orig" && { echo "soak: FAIL: nothing was saved"; fail=1; }
# Every export first deleted the earlier tables of its name.
[ "$EXPORTS" = 1 ] || { echo "soak: FAIL: $EXPORTS export tables, expected the last one only"; fail=1; }
if [ -s "$WORK/srccalc.log" ]; then echo "soak: program output:"; sed 's/^/  /' "$WORK/srccalc.log"; fi
[ $fail = 0 ] && echo "soak: PASS"
exit $fail
