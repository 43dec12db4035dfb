#!/bin/sh
# tools/install_packages.sh for a user who is not root: it installs nothing,
# fails, and prints a command that works as it stands, with su (every
# Debian has it) and with sudo only where sudo is there; installed packages
# are left out of it.
set -eu
script=$(cd "$(dirname "$0")/.." && pwd)/tools/install_packages.sh
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/bin" "$dir/bin_sudo"
# A user of id 1000 on whose system only "make" is installed.
printf '#!/bin/sh\necho 1000\n' > "$dir/bin/id"
cat > "$dir/bin/dpkg-query" <<'FAKE'
#!/bin/sh
for last; do :; done
[ "$last" = make ] && printf 'install ok installed'
exit 0
FAKE
printf '#!/bin/sh\nexit 0\n' > "$dir/bin_sudo/sudo"
chmod +x "$dir/bin/id" "$dir/bin/dpkg-query" "$dir/bin_sudo/sudo"
failures=0
check() {  # name, PATH, expected output
  status=0
  got=$(PATH=$2 /bin/sh "$script" cmake make zenity 2>&1) || status=$?
  if [ "$status" -eq 0 ] || [ "$got" != "$3" ]; then
    printf 'FAIL %s (exit %s)\n--- expected\n%s\n--- got\n%s\n' "$1" "$status" "$3" "$got"
    failures=$((failures + 1))
  fi
}
hint="Missing packages: cmake zenity
Install them as root, then run make again:
  su -c 'apt-get update && apt-get install -y --no-install-recommends cmake zenity'"
check "without sudo" "$dir/bin" "$hint"
check "with sudo" "$dir/bin:$dir/bin_sudo" "$hint
or, where sudo is set up for you:
  sudo apt-get update && sudo apt-get install -y --no-install-recommends cmake zenity"
[ "$failures" -eq 0 ] && echo "install_packages: every case passed"
exit "$failures"
