# SPDX-License-Identifier: GPL-3.0-or-later
# Shared helpers of the end-to-end tests: source this file.
#
# Each test gets its own tmux server (socket), its own temp folder with a
# copy of data/sample in $E2E_DATA, and a trap that removes both. Waits poll
# the screen with a deadline; nothing sleeps a fixed long time.
#
#   e2e_init                   set up (call first)
#   e2e_start_vemko [VAR=val…] start vemko in $E2E_DATA at $E2E_COLS x $E2E_ROWS
#                              (80x25 by default; E2E_LOCALE: its locale,
#                              default C.UTF-8)
#   e2e_start [VAR=val…] -- CMD…  start any command the same way
#   e2e_keys KEY…              tmux send-keys (names as tmux knows them)
#   e2e_text TEXT              send TEXT literally
#   e2e_wait_for TEXT [SECS]   wait until the screen shows TEXT
#   e2e_wait_gone TEXT [SECS]  wait until it no longer does
#   e2e_wait_exit [SECS]       wait until the program ended; prints its status
#   e2e_screen                 the screen as text (capture-pane -p)
#   e2e_row N                  row N (1-based) of vemko's 25-row screen
#   e2e_line N                 row N of the terminal (okuma, a shell)
#   e2e_offset                 screen rows above the terminal's first: 0, or
#                              1 while a 24-row terminal leaves out row 1
#   e2e_cell ROW COL [look]    "CHAR fg=R,G,B bg=R,G,B blink=0|1" of one cell
#                              of vemko's screen (look: bold, ul, rev too)
#   e2e_term_cell ROW COL      the same of a terminal row
#   e2e_pane FORMAT            a tmux format of the pane (#{alternate_on}, …)
#   e2e_program_pid            pid of the program started
#   e2e_wait_pid_gone PID [SECS]  wait until a process has ended
#   e2e_settle                 wait until the screen stops changing
#   e2e_wait_cell ROW COL TEXT [SECS]  wait until e2e_cell ROW COL starts with TEXT
#   e2e_wait_true WHAT CMD…    wait until CMD succeeds (WHAT names it on failure)
#   e2e_check WHAT EXPECTED ACTUAL   compare, report, count failures
#   e2e_sound_card_to PATH     skip unless vemko has ALSA; make $E2E_WORK/home
#                              whose .asoundrc sends the default device's
#                              samples (S16_LE, 44100 Hz, mono) to PATH
#   e2e_results TEST:KEY…      in the test grid, from test $E2E_AT (1 at the
#                              start): moves to each TEST and types its KEY
#   e2e_finish                 exit 0, or 1 after any failed check
#   e2e_skip WHY               the whole test cannot run here: exit 77, which
#                              ctest reports as skipped, never as passed
set -u

: "${VEMKO_BIN:?VEMKO_BIN must name the vemko binary}"
: "${VEMKO_SOURCE:?VEMKO_SOURCE must name the source tree}"
VEMKO_BIN="$(realpath "$VEMKO_BIN")"
OKUMA_BIN="$(realpath "${OKUMA_BIN:-$(dirname "$VEMKO_BIN")/okuma}")"
VEMKO_SOURCE="$(realpath "$VEMKO_SOURCE")"
E2E_FAILURES=0
E2E_TIMEOUT="${E2E_TIMEOUT:-15}"
# The terminal's size; the suite runs some scripts at 80x24 too.
E2E_COLS="${E2E_COLS:-80}"
E2E_ROWS="${E2E_ROWS:-25}"

e2e_tmux() { tmux -L "$E2E_SOCKET" -f /dev/null "$@"; }

e2e_cleanup() {
  tmux -L "$E2E_SOCKET" kill-server >/dev/null 2>&1 || true
  [ -n "${E2E_WORK:-}" ] && rm -rf "$E2E_WORK"
}

e2e_init() {
  E2E_WORK="$(mktemp -d "${TMPDIR:-/tmp}/vemko-e2e.XXXXXX")"
  E2E_SOCKET="vemko-e2e-$(basename "$E2E_WORK")"
  E2E_DATA="$E2E_WORK/data"
  cp -r "$VEMKO_SOURCE/data/sample" "$E2E_DATA"
  rm -f "$E2E_DATA/README.md"
  trap e2e_cleanup EXIT
  trap 'exit 130' INT TERM HUP
}

# The program runs under a small wrapper: it records the terminal modes
# before and after, the program's pid and exit status, and then keeps the
# pane open so that the screen can still be read.
e2e_write_wrapper() {
  cat >"$E2E_WORK/run.sh" <<'WRAP'
#!/bin/sh
w="$1"; shift
cd "$w/data" || exit 1
stty -g >"$w/stty.before"
sh -c 'echo $$ >"$0/pid"; exec "$@"' "$w" "$@"
echo $? >"$w/status.new"
stty -g >"$w/stty.after"
mv "$w/status.new" "$w/status"
printf '[exited %s]\n' "$(cat "$w/status")"
exec sleep 3600
WRAP
  chmod +x "$E2E_WORK/run.sh"
}

e2e_start() {
  local envs=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do envs+=("$1"); shift; done
  [ "${1:-}" = "--" ] && shift
  e2e_write_wrapper
  # One Vemko at a time per data folder: a program ended a moment ago (its
  # server killed) must be gone before the next one takes the folder.
  if [ -s "$E2E_WORK/pid" ]; then e2e_wait_pid_gone "$(cat "$E2E_WORK/pid")" || true; fi
  rm -f "$E2E_WORK/pid" "$E2E_WORK/status"
  local cols="$E2E_COLS" rows="$E2E_ROWS"
  # A server that was just killed may still be going away: try again.
  local try
  for try in 1 2 3 4 5; do
    e2e_tmux new-session -d -x "$cols" -y "$rows" \
      env LANG="${E2E_LOCALE:-C.UTF-8}" LC_ALL="${E2E_LOCALE:-C.UTF-8}" COLORTERM=truecolor VEMKO_SOUND=off "${envs[@]}" \
      "$E2E_WORK/run.sh" "$E2E_WORK" "$@" && break
    sleep 0.2
  done
  local deadline=$((SECONDS + E2E_TIMEOUT))
  until [ -s "$E2E_WORK/pid" ]; do
    [ $SECONDS -ge $deadline ] && { echo "FAIL: program did not start"; exit 1; }
    sleep 0.02
  done
}

e2e_start_vemko() { e2e_start "$@" -- "$VEMKO_BIN"; }

e2e_program_pid() { cat "$E2E_WORK/pid"; }
e2e_keys() { e2e_tmux send-keys -t 0 "$@"; }
e2e_text() { e2e_tmux send-keys -t 0 -l "$1"; }
e2e_screen() { e2e_tmux capture-pane -p -t 0; }
e2e_line() { e2e_screen | sed -n "${1}p"; }
# On a terminal of fewer than 25 rows vemko leaves out row 25, or row 1 (its
# menu bar) while row 25 holds a prompt or a legend.
e2e_offset() {
  if [ "$(e2e_pane '#{pane_height}')" -ge 25 ] || e2e_line 1 | grep -qF "eXit to DOS"; then
    echo 0
  else
    echo 1
  fi
}
_e2e_term_row() {
  local line=$(($1 - $(e2e_offset)))
  if [ "$line" -lt 1 ] || [ "$line" -gt "$(e2e_pane '#{pane_height}')" ]; then
    echo "row $1 is not shown" >&2
    echo 0
  else
    echo "$line"
  fi
}
e2e_row() {
  local line
  line="$(_e2e_term_row "$1")"
  if [ "$line" = 0 ]; then echo "(row $1 not shown)"; else e2e_line "$line"; fi
}
e2e_pane() { e2e_tmux display-message -p -t 0 "$1"; }

_e2e_wait() {
  local want="$1" text="$2" secs="${3:-$E2E_TIMEOUT}"
  local deadline=$((SECONDS + secs))
  while :; do
    if e2e_screen | grep -qF -- "$text"; then
      [ "$want" = shown ] && return 0
    else
      [ "$want" = gone ] && return 0
    fi
    if [ $SECONDS -ge $deadline ]; then
      echo "FAIL: waited ${secs}s for '$text' to be $want; the screen:"
      e2e_screen | sed 's/^/  | /'
      E2E_FAILURES=$((E2E_FAILURES + 1))
      return 1
    fi
    sleep 0.05
  done
}
e2e_wait_for() { _e2e_wait shown "$@"; }
e2e_wait_gone() { _e2e_wait gone "$@"; }

# Waits until the screen has not changed for a moment (after keys that
# change nothing visible, before a capture that must show their result).
e2e_settle() {
  local last="" now n=0
  while [ $n -lt 200 ]; do
    now="$(e2e_tmux capture-pane -p -e -t 0)"
    [ "$now" = "$last" ] && return 0
    last="$now"; n=$((n + 1)); sleep 0.1
  done
}

e2e_wait_true() {
  local what="$1"; shift
  local deadline=$((SECONDS + E2E_TIMEOUT))
  until "$@"; do
    if [ $SECONDS -ge $deadline ]; then
      echo "FAIL: waited ${E2E_TIMEOUT}s for $what; the screen:"
      e2e_screen | sed 's/^/  | /'
      E2E_FAILURES=$((E2E_FAILURES + 1))
      return 1
    fi
    sleep 0.05
  done
}

_e2e_cell_is() { case "$(e2e_cell "$1" "$2")" in "$3"*) return 0 ;; esac; return 1; }
e2e_wait_cell() { e2e_wait_true "cell $1,$2 to be '$3'" _e2e_cell_is "$1" "$2" "$3"; }

e2e_wait_exit() {
  local secs="${1:-$E2E_TIMEOUT}"
  local deadline=$((SECONDS + secs))
  until [ -f "$E2E_WORK/status" ]; do
    if [ $SECONDS -ge $deadline ]; then
      echo "FAIL: the program did not end within ${secs}s"
      E2E_FAILURES=$((E2E_FAILURES + 1))
      echo none
      return 1
    fi
    sleep 0.05
  done
  cat "$E2E_WORK/status"
}

# Whether a process still runs (and is not a zombie).
e2e_alive() {
  local state
  state="$(ps -o stat= -p "$1" 2>/dev/null)" || return 1
  case "$state" in Z*) return 1 ;; esac
  return 0
}

# Waits until process PID has ended; false when it still runs after SECS.
e2e_wait_pid_gone() {
  local pid="$1" secs="${2:-$E2E_TIMEOUT}"
  local deadline=$((SECONDS + secs))
  while e2e_alive "$pid"; do
    [ $SECONDS -ge $deadline ] && return 1
    sleep 0.05
  done
  return 0
}

e2e_term_cell() {
  e2e_tmux capture-pane -p -e -N -t 0 | python3 "$VEMKO_SOURCE/tests/e2e/cells.py" "$1" "$2" ${3:+"$3"}
}

e2e_cell() {
  local line
  line="$(_e2e_term_row "$1")"
  [ "$line" = 0 ] && { echo "(row $1 not shown)"; return; }
  e2e_tmux capture-pane -p -e -N -t 0 | python3 "$VEMKO_SOURCE/tests/e2e/cells.py" "$line" "$2" ${3:+"$3"}
}

e2e_check() {
  local what="$1" expected="$2" actual="$3"
  if [ "$expected" = "$actual" ]; then
    echo "ok: $what"
  else
    echo "FAIL: $what"
    echo "  expected: $expected"
    echo "  actual:   $actual"
    E2E_FAILURES=$((E2E_FAILURES + 1))
  fi
}

# Compares two multi-line texts, showing a diff on failure.
e2e_check_text() {
  local what="$1" expected="$2" actual="$3"
  if [ "$expected" = "$actual" ]; then
    echo "ok: $what"
  else
    echo "FAIL: $what"
    diff <(printf '%s\n' "$expected") <(printf '%s\n' "$actual") | sed 's/^/  /' | head -40
    E2E_FAILURES=$((E2E_FAILURES + 1))
  fi
}

E2E_AT=1
e2e_results() {
  local r t
  for r in "$@"; do
    t=${r%%:*}
    while [ "$E2E_AT" -lt "$t" ]; do e2e_keys Down; E2E_AT=$((E2E_AT + 1)); done
    while [ "$E2E_AT" -gt "$t" ]; do e2e_keys Up; E2E_AT=$((E2E_AT - 1)); done
    e2e_tmux send-keys -t 0 -l -- "${r#*:}"
  done
}

e2e_finish() {
  if [ "$E2E_FAILURES" -gt 0 ]; then
    echo "$E2E_FAILURES check(s) failed"
    exit 1
  fi
  echo "all checks passed"
  exit 0
}

e2e_skip() {
  echo "skip: $1"
  exit 77
}

e2e_sound_card_to() {
  # The library is loaded at run time: vemko names it, and it must be here.
  if ! grep -qa 'libasound\.so\.2' "$VEMKO_BIN"; then
    e2e_skip "vemko was built without ALSA (scripts/deps.sh installs libasound2-dev)"
  fi
  if ! /sbin/ldconfig -p 2>/dev/null | grep -q 'libasound\.so\.2 '; then
    e2e_skip "the ALSA library libasound.so.2 is not installed (scripts/deps.sh test installs it)"
  fi
  # Only our configuration may decide what the default device is.
  unset ALSA_CONFIG_PATH XDG_CONFIG_HOME
  mkdir -p "$E2E_WORK/home"
  cat >"$E2E_WORK/home/.asoundrc" <<CONF
pcm.!default { type plug slave { pcm "capture" format S16_LE rate 44100 channels 1 } }
pcm.capture { type file slave.pcm "null" file "$1" format "raw" }
CONF
}
