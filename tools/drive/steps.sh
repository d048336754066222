# shellcheck shell=bash
# What a person does with the running application, step by step, through its test-only
# control (tools/drive): clicks at controls' centres through their windows, typing into
# fields, reading what the windows show. Shared by the end-to-end test
# (tests/e2e/world_app.sh) and the tour of scripts/run. Source it where the control's socket
# is reachable, after setting
#   drive_socket   the control's socket (the application's TOLVO_DRIVE_SOCKET)
#   drive_codes    the file the service stand-in prints its one-time codes into
# and, if wanted,
#   drive_shots    a folder: `drive_shot` writes the next numbered picture there and prints
#                  its name (without one, no pictures are taken)
#   drive_log      where the control's complaints go (standard error otherwise)
# Each step returns non-zero when what it does did not come about.
# shellcheck disable=SC2154 # drive_socket and drive_codes come from the caller

drive_py=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/drive.py
drive_model=Tolvo.Model/AppModel
drive_count=0

# The commands share one connection, kept by one relay (drive.py --lines) that this shell
# starts once: a program started for every command would cost more than the step itself on a
# busy machine.
drive_relay() {
  coproc DRIVE_RELAY {
    exec python3 -u "$drive_py" --connect "$1" --timeout 60 --lines "$drive_socket" \
      2>>"${drive_log:-/dev/stderr}"
  }
}

# Waits up to `seconds` for the application's control to answer, as it does once the
# application runs. Call it first, from the shell that gives the commands.
drive_reach() {
  drive_relay "$1"
  d ping >/dev/null
}

# One command to the control; the value it answers on standard output, its complaint in
# the log.
d() {
  local answer
  [ -n "${DRIVE_RELAY[1]:-}" ] || drive_relay 20
  if ! { printf '%s\n' "$*" >&"${DRIVE_RELAY[1]}" && IFS= read -r answer <&"${DRIVE_RELAY[0]}"; } \
    2>/dev/null; then
    answer="error the control cannot be reached"
  fi
  case $answer in
    ok) ;;
    "ok "*) printf '%s\n' "${answer#ok }" ;;
    *)
      printf 'drive: %s: %s\n' "$*" "$answer" >>"${drive_log:-/dev/stderr}"
      return 1
      ;;
  esac
}

# Waits up to `seconds` for `object`'s `prop` to read anything but `text`.
drive_until_not() {
  local object=$1 prop=$2 text=$3 seconds=$4
  for _ in $(seq 1 $((seconds * 10))); do
    [ "$(d get "$object" "$prop")" != "$text" ] && return 0
    sleep 0.1
  done
  return 1
}

# The next numbered picture of `window` (the main window unless named), once what moves on
# screen has settled; prints the file's name.
drive_shot() {
  [ -n "${drive_shots:-}" ] || return 0
  local name=$1 window=${2:-} file
  drive_count=$((drive_count + 1))
  file=$(printf '%s/%02d-%s.png' "$drive_shots" "$drive_count" "$name")
  sleep "${drive_settle:-1.2}"
  # shellcheck disable=SC2086 # no window: the main one
  d shot "$file" $window || return 1
  echo "$file"
}

# The first-run pages, each read and its primary button pressed, then the privacy page
# accepted: as far as the sign-in screen.
drive_first_run() {
  local stage page
  for _ in $(seq 1 20); do
    stage=$(d get $drive_model stage) || return 1
    case $stage in
      onboarding)
        page=$(d get MacOnboardingPager page) || return 1
        drive_shot "first-run-$((page + 1))" || return 1
        d press MacOnboarding#next || return 1
        # The page turns, or the last one gives way to the next stage.
        for _ in $(seq 1 50); do
          [ "$(d get MacOnboardingPager page)" != "$page" ] && break
          [ "$(d get $drive_model stage)" != onboarding ] && break
          sleep 0.1
        done
        ;;
      privacy)
        drive_shot privacy || return 1
        d press PrivacyView#accept || return 1
        drive_until_not $drive_model stage privacy 10 || return 1
        ;;
      *) break ;;
    esac
  done
  [ "$(d get $drive_model stage)" = signIn ]
}

# The code the service stand-in printed last for `email` and `what` ("sign-in" unless named).
drive_code() {
  local email=$1 what=${2:-sign-in} code=''
  for _ in $(seq 1 100); do
    code=$(sed -n "s/^$what code for $email: //p" "$drive_codes" | tail -1)
    [ -n "$code" ] && break
    sleep 0.1
  done
  [ -n "$code" ] && echo "$code"
}

# Signs in with `email` and the code that arrives for it, as far as the home with the list
# of locations.
drive_sign_in() {
  local email=$1 code
  d wait $drive_model stage signIn 20000 >/dev/null || return 1
  d set SignInFlow email "$email" || return 1
  drive_shot sign-in || return 1
  d press SignInView#submit || return 1
  code=$(drive_code "$email") || return 1
  d wait SignInFlow step code 20000 >/dev/null || return 1
  drive_shot sign-in-code || return 1
  # Six digits typed: the code entry submits them by itself.
  d set SignInFlow code "$code" || return 1
  d wait $drive_model stage home 30000 >/dev/null || return 1
  d wait $drive_model locationsLoaded true 30000 >/dev/null
}

# Picks the location `id` in the list, then the ring connects to it.
drive_connect() {
  local id=$1
  d press "#location.$id" || return 1
  d press MacHome#ring || return 1
  d wait RingState phase on 40000 >/dev/null
}

# The ring again: the tunnel goes.
drive_disconnect() {
  d press MacHome#ring || return 1
  d wait RingState phase off 30000 >/dev/null
}

# The connection details, from the home's figures (their place differs with the look).
drive_open_details() {
  if [ "$(d get Tolvo.Design/Look signal)" = true ]; then
    d press MacSignalStats#details || return 1
  else
    d press MacHome#readouts || return 1
  fi
  d wait MainFrame sheet details 10000 >/dev/null
}

drive_close_details() {
  d press DetailsSheet#closeButton || return 1
  drive_until_not MainFrame sheet details 10
}

# The settings window, from the button at the foot of the list.
drive_open_settings() {
  d press SidebarFooter#settingsButton || return 1
  d wait SettingsScene visible true 10000 >/dev/null
}

# The settings pane `pane`, chosen in the window's list.
drive_settings_pane() {
  d press "MacSettingsView#pane-$1" || return 1
  d wait SettingsWindow pane "$1" 10000 >/dev/null
}

# The look `id` ("pulse" or "signal"), picked in the general pane.
drive_look() {
  drive_settings_pane general || return 1
  d press "GeneralPane#segment.$1" || return 1
  d wait Tolvo.Design/Look signal "$([ "$1" = signal ] && echo true || echo false)" 5000 \
    >/dev/null
}

# The appearance `id` ("system", "light" or "dark"), picked in the general pane; the pulse
# look's only: the signal look has its own.
drive_theme() {
  drive_settings_pane general || return 1
  d press "GeneralPane#segment.$1" || return 1
  d wait $drive_model theme "$1" 5000 >/dev/null
}

# The interface language `code`, picked from the general pane's menu.
drive_language() {
  drive_settings_pane general || return 1
  d press GeneralPane#languagePicker || return 1
  d press "#option.$1" || return 1
  d wait Tolvo.Core/L10n lang "$1" 5000 >/dev/null
}

# The update sheet put off with its "later" button.
drive_update_later() {
  d press UpdateSheetFrame#later || return 1
  drive_until_not MainFrame sheet update 10
}

# The menu-bar item's click: the panel opens under it.
drive_open_panel() {
  d tray || return 1
  d wait PanelScene visible true 10000 >/dev/null
}

drive_close_panel() {
  d tray || return 1
  d wait PanelScene visible false 10000 >/dev/null
}

# The relay told its input is over and reaped here: left to run past this shell, it would
# end as a child of whatever init the machine has, which in a container may never reap it.
drive_end() {
  local pid=${DRIVE_RELAY_PID:-} input=${DRIVE_RELAY[1]:-}
  [ -n "$pid" ] || return 0
  # Bash drops the variables once the relay is gone: an empty one must not close stdout.
  [ -n "$input" ] && eval "exec $input>&-"
  wait "$pid" 2>/dev/null || true
}

# Quit, from the application's menu; it may go before it answers. Nothing more is said to
# the control after it.
drive_quit() {
  d call AppCommands quit >/dev/null || true
  drive_end
}
