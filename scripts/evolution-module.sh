#!/usr/bin/env bash
# Installs the built Evolution module (module-orvane.so) where Evolution
# loads its modules, or takes it away again:
#
#     scripts/evolution-module.sh install     # after a build; does nothing when it is there already
#     scripts/evolution-module.sh uninstall
#
# Evolution reads its modules only at its start: one running already is
# told to restart. Needs root or sudo (the folder is the system's).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
built="${ORVANE_BUILD_DIR:-$here/../build/default}/addin/evolution/module-orvane.so"
modules=/usr/lib/evolution/modules
installed="$modules/module-orvane.so"

as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    "$@"
  elif command -v sudo >/dev/null; then
    sudo "$@"
  else
    echo "evolution-module: need root or sudo to change $modules" >&2
    exit 1
  fi
}

restart_note() {
  if pgrep -u "$(id -u)" -x evolution >/dev/null 2>&1; then
    echo "Evolution is running: quit and start it again to $1 the Orvane module."
  fi
}

case "${1:-}" in
  install)
    if [ ! -d "$modules" ]; then
      echo "Evolution is not installed ($modules is missing): its module is not installed."
      exit 0
    fi
    if [ ! -f "$built" ]; then
      echo "evolution-module: $built is not built (Evolution's headers are missing?)" >&2
      exit 1
    fi
    if cmp -s "$built" "$installed"; then
      exit 0
    fi
    as_root install -m 0644 "$built" "$installed"
    echo "Installed the Orvane module into $modules."
    restart_note load
    ;;
  uninstall)
    if [ -e "$installed" ]; then
      as_root rm -f "$installed"
      echo "Removed the Orvane module from $modules."
      restart_note unload
    fi
    ;;
  *)
    echo "usage: $0 install|uninstall" >&2
    exit 2
    ;;
esac
