#!/usr/bin/env bash
# Installs the Debian packages listed in scripts/packages.txt, and any named
# as arguments, that are not installed yet. Safe to run again: with
# everything present it does nothing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

wanted=()
while read -r pkg; do
  pkg=${pkg%%#*}
  pkg=${pkg//[[:space:]]/}
  [ -n "$pkg" ] || continue
  wanted+=("$pkg")
done <"$here/packages.txt"
wanted+=("$@")

# One query for the whole list: each query reads dpkg's whole database. A
# package dpkg has never heard of is only left out of the answer.
declare -A installed
while read -r name state; do
  [ "$state" = "install ok installed" ] && installed[$name]=1
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${wanted[@]}" 2>/dev/null || true)
missing=()
for pkg in "${wanted[@]}"; do
  [ -n "${installed[$pkg]:-}" ] || missing+=("$pkg")
done

[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "setup: need root or sudo to install ${missing[*]}" >&2; exit 1; }
  sudo=sudo
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
