#!/usr/bin/env python3
"""Prints the level-2 pinyin initials table (GB2312 zones 56 to 87) as the C++ string
lines of src/dictionary/PinyinInitials.cpp.

A developer's tool, not part of the build. It needs Debian's icu-devtools (uconv),
rime-data-pinyin-simp, rime-data-luna-pinyin and pinyin-database.

Zone 56 is the legacy line. For zones 57 to 87 ICU's Han-Latin transliterator gives a
first letter, but it takes the first reading Unihan lists, which for many characters is
an old or rare one (芎 qiong, 碡 du, 豉 shi). So three pinyin data sets vote on the
letter of the common reading:
  - pinyin-database (two votes, as its words show what is in use): the letter the
    character has in most of its words, or, in none, of its own entry when that has one
    reading only;
  - the weights of pinyin_simp: the letter of the heaviest reading;
  - luna_pinyin: the letter of its most frequent reading where it gives percentages, or
    of its only reading.
A source that cannot tell (a tie) does not vote. The ICU letter is replaced only when
another letter has strictly more votes than any other, the ICU letter included.
"""

import collections
import os
import re
import sqlite3
import subprocess

SIDE_FORMS = "丨丿丶匚刂冂亻亠冫冖讠阝廴凵艹扌犭饣忄丬氵宀辶彐纟攵灬礻钅疒衤虍"
ZONE56 = ("CJWGNSPGCGNE[Y[BTYYZDXYKYGT[JNNJQMBSGZSCYJSYY[PGKBZGY[YWJKGKLJYW"
          "KPJQHY[W[DZLSGMRYPYWWCCKZNKYYG")
RIME = "/usr/share/rime-data"
PINYIN_DB = "/usr/share/pinyin-database/main.db"

# pinyin-database's initial ids; 0 is a syllable without one (a, e, o ...).
INITIALS = dict(enumerate(" BCCDFGHJKLMNPQRSSTWXYZZ"))


def level2_characters():
    chars = []
    for h in range(0xD8, 0xF8):
        for l in range(0xA1, 0xFF):
            chars.append(bytes([h, l]).decode("gb2312"))
    return chars


def icu_letters(chars):
    out = subprocess.run(["uconv", "-x", "Han-Latin; Latin-ASCII; Upper"],
                         input="\n".join(chars), capture_output=True, text=True, check=True)
    return [line[:1] for line in out.stdout.split("\n")[: len(chars)]]


def zero_initial(final_id):
    # Final ids 24..28 are a, ai, an, ang, ao; 29..33 e, ei, en, eng, er; 44..46 o, ong, ou.
    if 24 <= final_id <= 28:
        return "A"
    if 29 <= final_id <= 33:
        return "E"
    return "O"


def letter_of(initial_id, final_id):
    return INITIALS[initial_id] if initial_id else zero_initial(final_id)


def unique_top(scores):
    if not scores:
        return None
    best = max(scores.values())
    top = [k for k, v in scores.items() if v == best]
    return top[0] if len(top) == 1 else None


def read_rime(name):
    entries = collections.defaultdict(list)
    with open(os.path.join(RIME, name), encoding="utf-8") as f:
        for line in f:
            parts = line.rstrip("\n").split("\t")
            if len(parts) >= 2 and len(parts[0]) == 1 and re.fullmatch("[a-z]+", parts[1]):
                entries[parts[0]].append((parts[1], parts[2] if len(parts) > 2 else ""))
    return entries


def main():
    chars = level2_characters()
    icu = icu_letters(chars)
    simp = read_rime("pinyin_simp.dict.yaml")
    luna = read_rime("luna_pinyin.dict.yaml")
    db = sqlite3.connect(PINYIN_DB)
    own = collections.defaultdict(set)
    for phrase, s, y in db.execute("SELECT phrase, s0, y0 FROM py_phrase_0"):
        own[phrase].add(letter_of(s, y))
    in_words = collections.defaultdict(collections.Counter)
    for (table,) in db.execute("SELECT name FROM sqlite_master WHERE name LIKE 'py_phrase_%'"):
        n = int(table.rsplit("_", 1)[1]) + 1
        if n < 2:
            continue
        cols = ",".join(f"s{i},y{i}" for i in range(n))
        for row in db.execute(f"SELECT phrase,{cols} FROM {table}"):
            if len(row[0]) != n:
                continue
            for i, ch in enumerate(row[0]):
                in_words[ch][letter_of(row[1 + 2 * i], row[2 + 2 * i])] += 1

    def votes(ch):
        v = collections.Counter()
        words = unique_top(in_words.get(ch, {}))
        if not words and len(own.get(ch, ())) == 1:
            words = next(iter(own[ch]))
        if words:
            v[words] += 2
        weights = collections.defaultdict(float)
        for reading, w in simp.get(ch, []):
            try:
                weights[reading[0].upper()] = max(weights[reading[0].upper()], float(w))
            except ValueError:
                pass
        top = unique_top(weights)
        if top:
            v[top] += 1
        readings = luna.get(ch, [])
        if readings and all(w.endswith("%") for _, w in readings):
            shares = collections.defaultdict(float)
            for reading, w in readings:
                shares[reading[0].upper()] += float(w[:-1])
            top = unique_top(shares)
        else:
            letters = {r[0].upper() for r, _ in readings}
            top = letters.pop() if len(letters) == 1 else None
        if top:
            v[top] += 1
        return v

    letters = list(ZONE56)
    for ch, base in zip(chars[94:], icu[94:]):
        if ch in SIDE_FORMS:
            letters.append("[")
            continue
        v = votes(ch)
        best = unique_top(dict(v)) if v else None
        letters.append(best if best and v[best] > v[base] else base)
    assert len(letters) == 3008
    for zone in range(32):
        line = "".join(letters[zone * 94:(zone + 1) * 94])
        print(f'    "{line}" // zone {56 + zone}')


if __name__ == "__main__":
    main()
