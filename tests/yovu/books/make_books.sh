#!/usr/bin/env bash
# Makes the test books with the independent producer (Debian's freepwing):
#   make_books.sh OUT sample   OUT/jis  a two-subbook EPWING book with gaiji,
#                              OUT/eb   the same text in the EB layout
#   make_books.sh OUT edict    OUT/edict  a book of Debian's edict
# Each book is made in a scratch folder and moved into place whole, with a
# stamp file last, so an interrupted run leaves no half book behind.
set -euo pipefail
OUT="$1"
WHAT="$2"
HERE="$(cd "$(dirname "$0")" && pwd)"
CATDUMP=/usr/share/freepwing/catdump
mkdir -p "$OUT"
WORK="$(mktemp -d "$OUT/work.XXXXXX")"
trap 'rm -rf "$WORK"' EXIT

# An XBM glyph: name, width, height, and a perl expression over x and y
# that is true for ink.
xbm() {
  perl -e '
    my ($name, $w, $h, $expr) = @ARGV;
    my @bytes;
    for my $y (0 .. $h - 1) {
      for (my $x0 = 0; $x0 < $w; $x0 += 8) {
        my $b = 0;
        for my $i (0 .. 7) { my $x = $x0 + $i; $b |= 1 << $i if $x < $w && eval $expr; }
        push @bytes, sprintf("0x%02x", $b);
      }
    }
    print "#define ${name}_width $w\n#define ${name}_height $h\n";
    print "static unsigned char ${name}_bits[] = {\n   ", join(", ", @bytes), "};\n";
  ' "$@"
}

make_subbook() {  # folder, subbook number
  local dir="$1" n="$2"
  mkdir -p "$dir"
  iconv -f UTF-8 -t EUC-JP "$HERE/fpw_sample.pl" > "$dir/fpw_sample.pl"
  xbm maru 16 16 'my ($dx,$dy)=($x-7.5,$y-7.5); my $r=$dx*$dx+$dy*$dy; $r<=56 && $r>=30' > "$dir/maru16.xbm"
  xbm hoshi 16 16 '($x==$y) || ($x==15-$y) || $x==8 || $y==3' > "$dir/hoshi16.xbm"
  xbm clef 8 16 '($x==2 && $y>1) || ($y==12 && $x<6) || ($x+$y==9)' > "$dir/clef16.xbm"
  xbm dot 8 16 '$x>=2 && $x<=5 && $y>=6 && $y<=9' > "$dir/dot16.xbm"
  printf 'maru\tmaru16.xbm\nhoshi\thoshi16.xbm\n' > "$dir/fullchar.txt"
  printf 'clef\tclef16.xbm\ndot\tdot16.xbm\n' > "$dir/halfchar.txt"
  printf 'FPWPARSER = fpw_sample.pl\nFPWPARSERFLAGS = %s\nHALFCHARS = halfchar.txt\nFULLCHARS = fullchar.txt\ninclude fpwutils.mk\n' \
    "$n" > "$dir/Makefile"
  (cd "$dir" && fpwmake >make.log 2>&1) || { cat "$dir/make.log" >&2; exit 1; }
}

case "$WHAT" in
sample)
  make_subbook "$WORK/s1" 1
  make_subbook "$WORK/s2" 2
  # EPWING: lower-case names, fonts in each subbook's gaiji folder.
  mkdir -p "$WORK/jis" "$WORK/eb"
  for n in 1 2; do
    mkdir -p "$WORK/jis/sub$n/data" "$WORK/jis/sub$n/gaiji"
    cp "$WORK/s$n/honmon" "$WORK/jis/sub$n/data/honmon"
    cp "$WORK/s$n/gai16f" "$WORK/jis/sub$n/gaiji/gai16f"
    cp "$WORK/s$n/gai16h" "$WORK/jis/sub$n/gaiji/gai16h"
    iconv -f EUC-JP -t UTF-8 "$WORK/s$n/words.txt" > "$WORK/jis/words-$((n - 1)).txt"
  done
  cp "$WORK"/jis/words-*.txt "$WORK/eb/"
  printf '[Catalog]\nFileName = catalogs\nType = EPWING1\nBooks = 2\n[Book]\nTitle = "テスト辞書一"\nBookType = 6001\nDirectory = "SUB1"\nZenGaiji = "GAI16F"\nHanGaiji = "GAI16H"\n[Book]\nTitle = "テスト辞書二"\nBookType = 6001\nDirectory = "SUB2"\nZenGaiji = "GAI16F"\nHanGaiji = "GAI16H"\n' \
    | iconv -f UTF-8 -t EUC-JP > "$WORK/jis/catalogs.txt"
  (cd "$WORK/jis" && perl "$CATDUMP" -u catalogs.txt catalogs && rm catalogs.txt)
  # EB: the same text files as "START" under a type-EB catalog, upper case.
  for n in 1 2; do
    mkdir -p "$WORK/eb/SUB$n"
    cp "$WORK/s$n/honmon" "$WORK/eb/SUB$n/START"
  done
  printf '[Catalog]\nFileName = catalog\nType = EB\nBooks = 2\n[Book]\nTitle = "テスト辞書一"\nBookType = 0100\nDirectory = "SUB1"\n[Book]\nTitle = "テスト辞書二"\nBookType = 0200\nDirectory = "SUB2"\n' \
    | iconv -f UTF-8 -t EUC-JP > "$WORK/eb/catalog.txt"
  (cd "$WORK/eb" && perl "$CATDUMP" -u catalog.txt CATALOG && rm catalog.txt)
  rm -rf "$OUT/jis" "$OUT/eb"
  mv "$WORK/jis" "$OUT/jis"
  mv "$WORK/eb" "$OUT/eb"
  echo done > "$OUT/sample.stamp"
  ;;
edict)
  mkdir -p "$WORK/src" "$WORK/edict/edict/data"
  cp "$HERE/fpw_edict.pl" "$WORK/src/"
  printf 'FPWPARSER = fpw_edict.pl\nFPWPARSERFLAGS = /usr/share/edict/edict\ninclude fpwutils.mk\n' > "$WORK/src/Makefile"
  (cd "$WORK/src" && fpwmake >make.log 2>&1) || { cat "$WORK/src/make.log" >&2; exit 1; }
  cp "$WORK/src/honmon" "$WORK/edict/edict/data/honmon"
  iconv -f EUC-JP -t UTF-8 "$WORK/src/words.txt" > "$WORK/edict/words-0.txt"
  printf '[Catalog]\nFileName = catalogs\nType = EPWING1\nBooks = 1\n[Book]\nTitle = "和英辞典ＥＤＩＣＴ"\nBookType = 6001\nDirectory = "EDICT"\n' \
    | iconv -f UTF-8 -t EUC-JP > "$WORK/edict/catalogs.txt"
  (cd "$WORK/edict" && perl "$CATDUMP" -u catalogs.txt catalogs && rm catalogs.txt)
  rm -rf "$OUT/edict"
  mv "$WORK/edict" "$OUT/edict"
  echo done > "$OUT/edict.stamp"
  ;;
*)
  echo "make_books.sh: unknown book $WHAT" >&2
  exit 2
  ;;
esac
