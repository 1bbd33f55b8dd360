#!/usr/bin/env bash
# Starts the simulator on the built-in sample card (made first when missing): in a window when
# a display is there, else a headless tour of the main menu, Help, About, the EEPROM screens,
# Settings and the card browser, whose pictures land in build/tour/. Options are passed on to the simulator (see
# build/quernfold-sim --help), which decides the files of the run: --card, --card-dir,
# --no-card, --eeprom and --flash replace the sample's own. QUERNFOLD_BUILD names another
# build folder than build/.
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${QUERNFOLD_BUILD:-build}"
has() { local o; for o in "${@:2}"; do [ "$o" = "$1" ] && return 0; done; return 1; }

# --help: the simulator's usage, and nothing run.
if has --help "$@" || has -h "$@"; then
  exec "$build/quernfold-sim" --help
fi

sample="$build/sample"
if [ ! -f "$sample/card.img" ] || [ ! -f "$sample/eeprom.bin" ] || [ ! -f "$sample/flash.bin" ]; then
  cmake --build "$build" --target samplecard
fi

if [ -x "$build/quernfold-window" ] && [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && ! has --headless "$@"; then
  set +e
  "$build/quernfold-window" "$@"
  rc=$?
  set -e
  # 5: no display could be opened after all; anything else is the run's own end.
  [ "$rc" -ne 5 ] && exit "$rc"
fi

# A script of the user's own runs headless as it is.
if has --script "$@"; then
  headless=(--headless)
  has --headless "$@" && headless=()
  exec "$build/quernfold-sim" ${headless[@]+"${headless[@]}"} "$@"
fi
headless=(--headless)
has --headless "$@" && headless=()

# The headless tour: the main menu, Help, the menu again, About, the menu, the EEPROM screen
# with its cookies manager, the menu once more, and the settings.
tour="$(cd "$build" && pwd)/tour"
mkdir -p "$tour"
# The previous tour's pictures wait aside until this run has drawn its own: a run that fails
# before it starts leaves them as they were.
previous="$tour/previous"
rm -rf "$previous"
mkdir -p "$previous"
find "$tour" -maxdepth 1 -name '*.png' -exec mv -t "$previous" {} +
cat > "$tour/tour.script" <<SCRIPT
# Start-up: the splash, the card, then the main menu with SD Card highlighted.
wait 40
png $tour/1-main-menu.png
# DOWN to Help, A opens it, B closes it.
press DOWN
press A
wait 5
png $tour/2-help.png
press B
wait 5
png $tour/3-main-menu-help.png
# RIGHT to About, A opens it, B closes it.
press RIGHT
press A
wait 5
png $tour/4-about.png
press B
wait 5
png $tour/5-main-menu-about.png
# UP to EEPROM, A opens its screen, A the cookies manager; B twice goes back.
press UP
press A
wait 5
png $tour/6-eeprom.png
press A
wait 5
png $tour/7-cookies-manager.png
press B
wait 5
press B
wait 5
png $tour/8-main-menu-eeprom.png
# RIGHT to Settings: the list, the device settings, and a whole SD benchmark.
press RIGHT
press A
wait 5
png $tour/9-settings.png
press A
wait 5
png $tour/10-pokitto-settings.png
press B
press DOWN
press DOWN
press DOWN
press DOWN
press A
press A
wait 520
png $tour/11-sd-benchmark.png
press B
press B
wait 5
# LEFT twice to SD Card: the card's root, the file menu (closed with B), the Games folder, a
# game's page, then the Music folder and the player on its first tune; B back to the menu.
press LEFT
press LEFT
press A
wait 10
png $tour/12-browser.png
press C
wait 5
png $tour/13-file-menu.png
press B
wait 5
press A
wait 10
png $tour/14-games.png
press A
wait 10
png $tour/15-game-page.png
press B
wait 10
press B
wait 10
press DOWN
press DOWN
press A
wait 10
press A
wait 60
png $tour/16-sound-player.png
press B
wait 5
press B
wait 5
press B
wait 5
png $tour/17-main-menu-sd-card.png
SCRIPT
echo "No display: running a headless tour of the main menu, Help, About, the EEPROM screens, Settings and the card browser."
set +e
"$build/quernfold-sim" ${headless[@]+"${headless[@]}"} --script "$tour/tour.script" "$@"
rc=$?
set -e
if compgen -G "$tour/*.png" >/dev/null; then
  rm -rf "$previous"
  echo "The tour's pictures are in $tour:"
  ls -1v "$tour"/*.png | sed 's/^/  /'
else
  find "$previous" -maxdepth 1 -name '*.png' -exec mv -t "$tour" {} +
  rm -rf "$previous"
  echo "The tour did not start; the pictures of the previous one are still in $tour."
fi
exit "$rc"
