#!/bin/sh
# Installs the Debian packages named as arguments that are not installed yet,
# each without the packages it only recommends: the tools and the tests need
# just what is named here and what these depend on.
# As root it runs apt-get; otherwise it prints the command to run as root
# (with su, which every Debian has, or sudo where it is set up) and fails.
set -eu
missing=""
for package in "$@"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  case "$status" in
    *"install ok installed"*) ;;
    *) missing="$missing $package" ;;
  esac
done
[ -z "$missing" ] && exit 0
install="apt-get install -y --no-install-recommends$missing"
if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages:$missing" >&2
  echo "Install them as root, then run make again:" >&2
  echo "  su -c 'apt-get update && $install'" >&2
  if command -v sudo >/dev/null 2>&1; then
    echo "or, where sudo is set up for you:" >&2
    echo "  sudo apt-get update && sudo $install" >&2
  fi
  exit 1
fi
echo "Installing:$missing"
export DEBIAN_FRONTEND=noninteractive
# Another installation may hold the lock for a while: wait for it. apt-get
# reads no answers: what make is piped (the tool's answers) is left to the tool.
apt-get -o DPkg::Lock::Timeout=900 update -q < /dev/null
# shellcheck disable=SC2086
apt-get -o DPkg::Lock::Timeout=900 install -y -q --no-install-recommends $missing < /dev/null
