#!/usr/bin/env bash
# A tour of the running application, taken as a person would through its test-only control
# (the steps of tools/drive/steps.sh): the first-run pages, sign-in with the code the
# service stand-in printed, the home with the stand-in's locations, a connection (and a
# request through the tunnel), its details, each pane of the settings window, the menu-bar
# panel, the dark appearance, the other look, a right-to-left language, the disconnection;
# then it quits the application. With a folder, a numbered picture of each step goes there, its name printed.
# Runs in the world of scripts/run, beside the application.
# Usage: tour.sh <control socket> <codes file> [<pictures folder>]
set -uo pipefail
# shellcheck disable=SC2034 # read by the steps
drive_socket=$1 drive_codes=$2 drive_shots=${3:-}
# shellcheck source=tools/drive/steps.sh
. "$(dirname "$0")/steps.sh"

# Each step in turn; at the first that fails, the tour says which and ends.
step() {
  "$@" && return 0
  echo "tour: this step did not come about: $*" >&2
  drive_quit >/dev/null 2>&1
  exit 1
}

drive_reach 90 || { echo "tour: the application's control does not answer" >&2; exit 1; }
step drive_first_run
# An update the stand-in was asked to offer (TOLVO_STANDIN_UPDATE) comes once the privacy
# page is accepted: the optional one is put off, the required one ends the tour.
offer=${TOLVO_STANDIN_UPDATE:-none}
if [ "$offer" = available ] || [ "$offer" = required ]; then
  step d wait "$drive_model" updateState "$offer" 30000
  step drive_shot "update-$offer"
  if [ "$offer" = required ]; then
    drive_quit
    exit 0
  fi
  step drive_update_later
fi
step drive_sign_in "tour@example.com"
step drive_shot home

step drive_connect se-sto
# Traffic through the tunnel: the server stand-in's own page on its tunnel address.
if page=$(curl -sS --max-time 5 --resolve api.tolvovpn.com:443:10.66.0.1 \
  https://api.tolvovpn.com/ 2>&1); then
  echo "Through the tunnel, the server stand-in answered: $page" >&2
else
  echo "tour: nothing came back through the tunnel: $page" >&2
  step false
fi
step drive_shot connected

step drive_open_details
step drive_shot details
step drive_close_details

step drive_open_settings
for pane in general connection plan devices shield account about; do
  step drive_settings_pane "$pane"
  step drive_shot "settings-$pane" SettingsScene
done

step drive_open_panel
step drive_shot panel PanelScene
step drive_close_panel

# Both looks, and both appearances of the pulse look (the signal look has one of its own).
step drive_look pulse
step drive_theme dark
step drive_shot dark-settings SettingsScene
step drive_shot dark
step drive_look signal
step drive_shot signal-look-settings SettingsScene
step drive_shot signal-look

# Right to left, in either look and appearance.
step drive_language fa
step drive_shot right-to-left-settings SettingsScene
step drive_shot right-to-left-signal-look
step drive_open_panel
step drive_shot right-to-left-panel PanelScene
step drive_close_panel
step drive_look pulse
step drive_shot right-to-left-dark
step drive_theme light
step drive_shot right-to-left

step drive_disconnect
step drive_shot disconnected
step drive_quit
