# Sourced by the test and run commands: starts Xvfb on a free display and
# exports DISPLAY, unless QV_USE_DISPLAY names a display to use as it is.
# QV_XVFB_BASE sets the first display number tried (90), QV_XVFB_SCREEN the
# screen (1280x1024x24). stop_xvfb ends the server again.
qv_xvfb_pid=""
start_xvfb() {
  local n=${QV_XVFB_BASE:-90}
  while [ -e "/tmp/.X${n}-lock" ] || [ -e "/tmp/.X11-unix/X${n}" ]; do n=$((n + 1)); done
  Xvfb ":${n}" -screen 0 "${QV_XVFB_SCREEN:-1280x1024x24}" -nolisten tcp -noreset >/dev/null 2>&1 &
  qv_xvfb_pid=$!
  export DISPLAY=":${n}"
  local i
  for i in $(seq 1 50); do
    xdpyinfo >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "xvfb: the X server on $DISPLAY did not start" >&2
  return 1
}
stop_xvfb() {
  if [ -n "$qv_xvfb_pid" ]; then
    kill "$qv_xvfb_pid" 2>/dev/null || true
    wait "$qv_xvfb_pid" 2>/dev/null || true
    qv_xvfb_pid=""
  fi
}
