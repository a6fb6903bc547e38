#!/usr/bin/env bash
# The first run's default in the user's folders, wherever the user has none
# of their own; nothing of the user's is ever written over.
#
#   scripts/first-run-default.sh GENERATE_MAILDIR
#
# Without a mail profile ($XDG_CONFIG_HOME/orvane/mail-profiles.conf) the
# sample mail is generated (once) with the program GENERATE_MAILDIR into
# $XDG_DATA_HOME/orvane/SampleMail and a profile naming it is written; the
# Documents folder is made when missing. Says what it used.
set -euo pipefail
generate=$1

# XDG folders count only when absolute, as the programs read them.
absolute_or() {
    case "$1" in
    /*) printf '%s' "$1" ;;
    *) printf '%s' "$2" ;;
    esac
}
config=$(absolute_or "${XDG_CONFIG_HOME:-}" "$HOME/.config")
data=$(absolute_or "${XDG_DATA_HOME:-}" "$HOME/.local/share")
profiles="$config/orvane/mail-profiles.conf"
sample="$data/orvane/SampleMail"

if [ -e "$profiles" ]; then
    echo "Mail: the profiles of $profiles"
else
    if [ ! -e "$sample" ]; then
        # The data server keeps its store there too: the user's alone, or
        # it refuses the folder.
        mkdir -p "$data"
        mkdir -p -m 700 "$data/orvane"
        "$generate" "$sample"
        echo "Generated sample mail in $sample"
    fi
    # The folder holds the user's registry hive too, which is private.
    mkdir -p -m 700 "$config/orvane"
    # noclobber: a profile file made meanwhile is left as it is.
    if (
        set -o noclobber
        umask 077
        printf '%s\n' \
            "# Written by Orvane's scripts/run.sh: the generated sample mail." \
            "# Name your own Maildir++ folders here instead (see README)." \
            "[Sample]" \
            "default = yes" \
            "store Sample mail = $sample" >"$profiles"
    ) 2>/dev/null; then
        echo "Mail: the sample mail, through the profile $profiles"
    fi
fi

# Earlier versions made the folder open to others (0755); the data server
# now keeps the store there and refuses such a folder. Only the user's own
# folder is narrowed, never one reached through a link.
if [ -d "$data/orvane" ] && [ ! -L "$data/orvane" ] && [ -O "$data/orvane" ]; then
    chmod go-rwx "$data/orvane"
fi
# So were the sample mail and the profile written for it (0755 folders,
# 0644 files): what this script made is narrowed, nothing else.
if [ -d "$sample" ] && [ ! -L "$sample" ] && [ -O "$sample" ]; then
    find "$sample" -user "$(id -u)" \( -type d -o -type f \) -perm /077 -exec chmod go-rwx {} +
fi
if [ -f "$profiles" ] && [ ! -L "$profiles" ] && [ -O "$profiles" ] &&
    head -n 1 "$profiles" | grep -q "^# Written by Orvane's scripts/run.sh"; then
    chmod 600 "$profiles"
fi

# The watched documents: the desktop's Documents folder.
documents=""
if command -v xdg-user-dir >/dev/null; then
    documents=$(xdg-user-dir DOCUMENTS 2>/dev/null || true)
fi
if [ -z "$documents" ] || [ "$documents" = "$HOME" ]; then
    documents="$HOME/Documents"
fi
mkdir -p "$documents"
echo "Documents: $documents (the watcher follows changes below $HOME)"
