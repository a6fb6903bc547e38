# A virtual X display (Xvfb) only this user's programs can reach: sourced by
# scripts/run.sh (and its test). Without a cookie any local user could read
# the screen, type into its windows and forge windows of their own.
#
#   start_virtual_display WIDTHxHEIGHTxDEPTH   sets DISPLAY, XAUTHORITY and
#                                              virtual_display_pid; 1 on failure
#   stop_virtual_display                       ends it and removes its cookie

virtual_display_pid=""
virtual_display_folder=""

# 16 random bytes as hex, the MIT-MAGIC-COOKIE-1 the server asks of clients.
virtual_display_cookie() {
    od -An -N16 -tx1 /dev/urandom | tr -d ' \n'
}

start_virtual_display() {
    local screen="$1" cookie display_file number
    # mktemp makes the folder 0700: the cookie file in it is read by no one else.
    virtual_display_folder=$(mktemp -d) || return 1
    export XAUTHORITY="$virtual_display_folder/Xauthority"
    cookie=$(virtual_display_cookie)
    # The server takes every cookie of its file whatever display the entry
    # names; the display number is known only once the server runs. An entry
    # for any display (family ffff, no address, no number) is the server's.
    (
        umask 077
        printf 'ffff 0000  0000  0012 4d49542d4d414749432d434f4f4b49452d31 0010 %s\n' "$cookie" |
            xauth -q -f "$XAUTHORITY" nmerge - 2>/dev/null
    ) || return 1
    display_file="$virtual_display_folder/display"
    # A session of its own: Ctrl-C in the terminal must not end the display
    # before the programs on it have ended.
    setsid Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -auth "$XAUTHORITY" \
        3>"$display_file" 2>/dev/null &
    virtual_display_pid=$!
    # Xvfb writes its display number once it serves (or ends).
    for _ in $(seq 300); do
        if [ -s "$display_file" ] || ! kill -0 "$virtual_display_pid" 2>/dev/null; then
            break
        fi
        sleep 0.1
    done
    number=$(tr -d '[:space:]' <"$display_file")
    rm -f "$display_file"
    if [ -z "$number" ]; then
        stop_virtual_display
        return 1
    fi
    export DISPLAY=":$number"
    # The clients' entry, for this display.
    (umask 077 && xauth -q -f "$XAUTHORITY" add "$DISPLAY" MIT-MAGIC-COOKIE-1 "$cookie") || {
        stop_virtual_display
        return 1
    }
}

stop_virtual_display() {
    if [ -n "$virtual_display_pid" ]; then
        kill "$virtual_display_pid" 2>/dev/null || true
        wait "$virtual_display_pid" 2>/dev/null || true
        virtual_display_pid=""
    fi
    if [ -n "$virtual_display_folder" ]; then
        rm -rf "$virtual_display_folder"
        virtual_display_folder=""
    fi
}
