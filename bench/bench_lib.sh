# Shared by the benchmark scripts: sourced, not run.

# install_missing PACKAGE...: installs the Debian packages named (none: does
# nothing), as root or through sudo. Benchmarks bring their own data sets and
# peer tools, which CI does not need.
install_missing() {
    [ "$#" -gt 0 ] || return 0
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y "$@" >/dev/null
}

# wordlist_package: prints "wamerican-huge" when the dictionary benchmarks'
# word list is missing and no other one is named by QARN_WORDLIST.
wordlist_package() {
    [ -n "${QARN_WORDLIST:-}" ] || [ -f /usr/share/dict/american-english-huge ] || echo wamerican-huge
}

# import_freedict ROOT QNCONV NAME...: installs the dictd dictionaries
# dict-freedict-NAME that are missing and imports each into NAME.dic in the
# current folder (tools/freedict_to_tsv.py, then `QNCONV -c`).
import_freedict() {
    local root="$1" qnconv="$2" d need=()
    shift 2
    for d in "$@"; do
        [ -f "/usr/share/dictd/freedict-$d.index" ] || need+=("dict-freedict-$d")
    done
    install_missing "${need[@]}"
    for d in "$@"; do
        python3 "$root/tools/freedict_to_tsv.py" "/usr/share/dictd/freedict-$d.index" \
            "/usr/share/dictd/freedict-$d.dict.dz" "$d.tsv" 2>/dev/null
        "$qnconv" -c "$d.tsv" "$d.dic" >/dev/null
    done
}
