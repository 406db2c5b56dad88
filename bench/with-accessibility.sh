#!/usr/bin/env bash
# Runs a command as a screen-reader user's session has it: an X server, a
# D-Bus session and the accessibility bus, with Qt's accessibility on.
#   bench/with-accessibility.sh build/bench/bin/bench_generate
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: $0 command [args...]" >&2; exit 2; }
for tool in Xvfb dbus-run-session /usr/libexec/at-spi-bus-launcher; do
  command -v "$tool" >/dev/null || { echo "$0: $tool is missing (packages xvfb, dbus, at-spi2-core)" >&2; exit 2; }
done
display=":$((90 + RANDOM % 400))"
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
sleep 1
DISPLAY="$display" QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb dbus-run-session -- bash -c '
  /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
  sleep 1
  "$@"
' with-accessibility "$@"
