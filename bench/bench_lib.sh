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
