#!/usr/bin/env bash
# Tries the Debian package as a new user meets it: built and installed the way
# the README says, then started by an ordinary user from their home folder with
# the desktop entry's own Exec line, on a virtual display with a window manager.
# It answers the title splash and the start-up message with the keyboard, takes
# screenshots and checks that the designs opened.
#
# Meant for a fresh Debian 12 that may be changed (it installs packages and
# adds a user), as root, from the repository's root:
#
#   ../shared/tools/fresh-machine.sh './scripts/try-package.sh'
#
# The screenshots and the program's output go to TRY_OUT (default: a folder
# try-package beside the repository). JOBS sets the build's parallel jobs (4).
set -euo pipefail

user=designer
entry=/usr/share/applications/org.example.Zentrovar.desktop
# The caption of every message box; the main window's title starts with
# "Zentrovar " and the splash's with "Kalvoran : ".
box='^Zentrovarer$'
splash='^Kalvoran : Zentrovar'
main='^Zentrovar( |$)'

fail() {
  echo "try-package: $*" >&2
  exit 1
}

# One start of the program, inside the virtual display, as the user:
#   try-package.sh --start NAME "COMMAND LINE" EXPECTED_BOXES
# NAME names its screenshots; EXPECTED_BOXES is how many message boxes the
# start-up may show (each is answered with Return).
if [[ ${1:-} == --start ]]; then
  name=$2 command=$3 boxes=$4
  out=$HOME/try-package
  mkdir -p "$out"
  openbox >/dev/null 2>&1 &
  wm=$!
  sleep 1
  cd "$HOME"
  # A desktop splits the Exec line into words; no shell is involved.
  read -ra words <<<"$command"
  "${words[@]}" >"$out/$name.log" 2>&1 &
  program=$!
  trap 'kill $program $wm 2>/dev/null || true' EXIT

  # Waits up to $2 seconds for a visible window whose title matches $1.
  window() {
    local waited=0 id
    while ((waited < $2 * 10)); do
      kill -0 $program 2>/dev/null || { echo "the program ended: $(cat "$out/$name.log")" >&2; return 1; }
      if id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1) && [[ -n $id ]]; then
        echo "$id"
        return 0
      fi
      sleep 0.1
      waited=$((waited + 1))
    done
    return 1
  }
  # Return to the window, through the keyboard as a person would press it.
  answer() {
    xdotool windowactivate --sync "$1" >/dev/null 2>&1 || xdotool windowfocus --sync "$1"
    sleep 0.5
    xdotool key Return
    for _ in $(seq 50); do
      xdotool search --onlyvisible --name "$2" >/dev/null 2>&1 || return 0
      sleep 0.1
    done
    echo "the window '$2' did not close on Return" >&2
    return 1
  }

  id=$(window "$splash" 60) || { import -window root "$out/$name-failed.png"; echo "no title splash" >&2; exit 1; }
  sleep 1
  import -window root "$out/$name-splash.png"
  answer "$id" "$splash"
  for ((i = 1; i <= boxes; i++)); do
    id=$(window "$box" 30) || { import -window root "$out/$name-failed.png"; echo "no message box $i" >&2; exit 1; }
    sleep 0.5
    import -window root "$out/$name-message-$i.png"
    answer "$id" "$box"
  done
  window "$main" 30 >/dev/null || { import -window root "$out/$name-failed.png"; echo "no main window" >&2; exit 1; }
  # The database opens and the first design is drawn.
  sleep 3
  import -window root "$out/$name.png"
  if xdotool search --onlyvisible --name "$box" >/dev/null 2>&1; then
    import -window root "$out/$name-failed.png"
    echo "a message box more than the $boxes expected" >&2
    exit 1
  fi
  kill -0 $program 2>/dev/null || { echo "the program ended: $(cat "$out/$name.log")" >&2; exit 1; }
  echo "$name: the main window is up, $boxes message box(es) answered"
  exit 0
fi

[[ $(id -u) -eq 0 ]] || fail "run it as root on a machine that may be changed (see the top of this script)"
repo=$(cd "$(dirname "$0")/.." && pwd)
out=${TRY_OUT:-$(dirname "$repo")/try-package}
cd "$repo"

echo "== set-up, build and package, as the README says"
scripts/setup.sh
cmake --preset dev >/dev/null
cmake --build --preset dev -j "${JOBS:-4}" >/dev/null
cpack --preset deb >/dev/null
DEBIAN_FRONTEND=noninteractive apt-get install -y -q ./build/package/zentrovar_*.deb >/dev/null
echo "installed: $(dpkg-query -W -f='${Package} ${Version}' zentrovar)"

echo "== a virtual display, a window manager and the tools to look"
DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
  xvfb xauth openbox xdotool imagemagick >/dev/null

id "$user" >/dev/null 2>&1 || useradd --create-home --shell /bin/bash "$user"
home=$(getent passwd "$user" | cut -d: -f6)
rm -rf "$home/.local/share/Zentrovarer" "$home/.config/Zentrovarer" "$home/try-package"
# The start from a home folder is meant to meet a parent it cannot write.
if runuser -u "$user" -- test -w "$(dirname "$home")"; then
  echo "note: $user may write in $(dirname "$home") here, so the plain start meets no refusal"
fi
exec_line=$(sed -n 's/^Exec=//p' "$entry" | head -n 1 | sed -E 's/ *%[fFuUick]//g')
[[ -n $exec_line ]] || fail "no Exec line in $entry"
echo "the menu entry runs: $exec_line"

as_user() {
  runuser -u "$user" -- env -i HOME="$home" USER="$user" LOGNAME="$user" SHELL=/bin/bash \
    PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8 \
    xvfb-run -a -s '-screen 0 1280x800x24' bash "$repo/scripts/try-package.sh" --start "$@"
}

status=0
echo "== first start from the menu: one message (the simulator's file was created)"
as_user menu "$exec_line" 1 || status=1
data=$home/.local/share/Zentrovarer
[[ -s $data/Kalvoran.INI ]] || { echo "no $data/Kalvoran.INI" >&2; status=1; }
[[ -s $data/kalvoran.sqlite ]] || { echo "the database $data/kalvoran.sqlite was not created" >&2; status=1; }

echo "== second start from the menu: no message"
as_user menu-again "$exec_line" 0 || status=1

echo "== a start from the home folder without the menu's option: one warning, designs all the same"
as_user shell zentrovar 1 || status=1
[[ ! -e $(dirname "$home")/Kalvoran.INI ]] || { echo "a file appeared in $(dirname "$home")" >&2; status=1; }

rm -rf "$out"
mkdir -p "$out"
cp -r "$home/try-package/." "$out/"
echo "== screenshots and output in $out:"
ls "$out"
if ((status == 0)); then
  echo "try-package: the package installs, and the designs open from the menu and from the home folder"
else
  echo "try-package: FAILED (see above and $out)" >&2
fi
exit $status
