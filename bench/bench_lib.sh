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

# german_english_tsv OUT: the German-English dictd dictionary as TSV
# (tools/freedict_to_tsv.py), with a few Japanese entries added, into OUT.
german_english_tsv() {
    python3 "$ROOT/tools/freedict_to_tsv.py" /usr/share/dictd/freedict-deu-eng.index \
        /usr/share/dictd/freedict-deu-eng.dict.dz "$1" 2>/dev/null
    cat >> "$1" <<'EOF'
辞書	Wörterbuch, dictionary (じしょ)
日本	Japan (にほん)
日本語	Japanisch, the Japanese language
東京	Tokio, capital of 日本
猫	Katze, cat (ねこ)
犬	Hund, dog (いぬ)
学校	Schule, school (がっこう)
ありがとう	danke, thank you
カタカナ	Katakana, the angular Japanese syllabary
EOF
}

# measure COMMAND...: runs it (output dropped) and prints one line: wall
# seconds, peak kilobytes. Needs /usr/bin/time and $WORK.
measure() {
    /usr/bin/time -f "%e %M" -o "$WORK/time.txt" "$@" >/dev/null
    cat "$WORK/time.txt"
}

# write_import_sql TSV FILE: the sqlite3 script that imports the TSV into
# a WITHOUT ROWID table dict(word, trans) keyed by the headword, in one
# transaction (run as: sqlite3 DB < FILE).
write_import_sql() {
    cat > "$2" <<SQL
.mode ascii
.separator "\t" "\n"
CREATE TABLE dict(word TEXT PRIMARY KEY, trans TEXT) WITHOUT ROWID;
BEGIN;
.import $1 dict
COMMIT;
SQL
}
