#!/usr/bin/env python3
"""Turns a dictd dictionary (.index + .dict.dz) into the suite's TSV format.

One line per headword: headword, TAB, translation. Entries of one headword
are joined; the dictd header entries ("00-database-...") are left out. In the
translation a backslash, a tab and a line break are written as \\\\, \\t and
\\n, the escapes the TSV reader undoes.

usage: freedict_to_tsv.py NAME.index NAME.dict.dz OUT.tsv
"""
import gzip
import sys

B64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"
VALUE = {c: i for i, c in enumerate(B64)}


def b64_number(text):
    n = 0
    for c in text:
        n = n * 64 + VALUE[c]
    return n


def escape(text):
    return text.replace("\\", "\\\\").replace("\t", "\\t").replace("\r", "").replace("\n", "\\n")


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    index_path, dict_path, out_path = sys.argv[1:]
    with gzip.open(dict_path, "rb") as f:
        data = f.read()
    entries = {}
    order = []
    with open(index_path, "r", encoding="utf-8") as f:
        for line in f:
            parts = line.rstrip("\n").split("\t")
            if len(parts) < 3:
                continue
            word = parts[0].strip()
            if not word or word.startswith("00-database") or word.startswith("00database"):
                continue
            offset, length = b64_number(parts[1]), b64_number(parts[2])
            body = data[offset:offset + length].decode("utf-8", "replace").strip("\n")
            lines = body.split("\n")
            # The entry text repeats the headword on its first line.
            if lines and lines[0].strip() == word:
                lines = lines[1:]
            text = "\n".join(l.strip() for l in lines if l.strip())
            if word in entries:
                if text and text not in entries[word]:
                    entries[word].append(text)
            else:
                entries[word] = [text] if text else []
                order.append(word)
    with open(out_path, "w", encoding="utf-8", newline="\n") as out:
        for word in order:
            out.write(word.replace("\t", " ") + "\t" + escape("\n".join(entries[word])) + "\n")
    print(f"{len(order)} headwords", file=sys.stderr)


if __name__ == "__main__":
    main()
