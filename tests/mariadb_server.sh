#!/bin/sh
# Starts or stops a private MariaDB server for the tests: data and socket in
# one folder, no networking, no system service.
#   mariadb_server.sh start DIR [OPTION...] - install a fresh data folder and
#                                             start, with the server options
#   mariadb_server.sh stop DIR              - stop the server and remove DIR
set -u
action=$1
dir=$2
shift 2
sock="$dir/mysqld.sock"
pidfile="$dir/mysqld.pid"

stop_server() {
  if [ -f "$pidfile" ]; then
    pid=$(cat "$pidfile")
    mariadb-admin --no-defaults --socket="$sock" -uroot shutdown >/dev/null 2>&1 || kill "$pid" 2>/dev/null
    for _ in $(seq 1 100); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -9 "$pid" 2>/dev/null || true
  fi
}

case "$action" in
  start)
    stop_server
    rm -rf "$dir"
    mkdir -p "$dir/data" "$dir/tmp"
    user_option=""
    [ "$(id -u)" -eq 0 ] && user_option="--user=root"
    if ! mariadb-install-db --no-defaults $user_option --datadir="$dir/data" \
        --auth-root-authentication-method=normal --skip-test-db \
        >"$dir/install.log" 2>&1; then
      cat "$dir/install.log"
      exit 1
    fi
    mariadbd --no-defaults $user_option --datadir="$dir/data" --socket="$sock" \
      --skip-networking --pid-file="$pidfile" --tmpdir="$dir/tmp" \
      --log-error="$dir/error.log" --innodb-buffer-pool-size=64M "$@" \
      >/dev/null 2>&1 &
    for _ in $(seq 1 300); do
      if mariadb-admin --no-defaults --socket="$sock" -uroot ping >/dev/null 2>&1; then
        echo "MariaDB answers on $sock"
        exit 0
      fi
      sleep 0.2
    done
    echo "MariaDB did not start:"
    cat "$dir/error.log"
    exit 1
    ;;
  stop)
    stop_server
    rm -rf "$dir"
    ;;
  *)
    echo "usage: $0 start|stop DIR" >&2
    exit 2
    ;;
esac
