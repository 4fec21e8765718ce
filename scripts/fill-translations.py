#!/usr/bin/env python3
"""Fills the translation sources that lupdate refreshed, from the tables kept beside them.

- Ostlin_en/sp/por/jp.ts: from texts.tsv (context, source, English, Spanish, Portuguese, Japanese). A context of "*"
  serves every context; a row for the message's own context wins. A cell "=" keeps the source text. Texts without
  a Chinese character and without a word of two or more letters (digits, signs, key caps, zhuyin symbols) keep
  their source without a row.
- Ostlin_zh_jt.ts: the source converted by OpenCC (Taiwan to mainland, with phrases), then corrected by
  zh_jt_fixes.tsv: a row "phrase<TAB>replacement" replaces a converted phrase everywhere, a row
  "=context<TAB>source<TAB>text" replaces one whole message.
- Ostlin_zh.ts: the source itself, but the few source texts written in Simplified characters are converted to
  Traditional characters (OpenCC, s2tw), so that language 0 reads Traditional everywhere.

In the tables "\\n" stands for a line break and "\\t" for a tab. Prints the texts without a row and exits with 1
when any is missing, leaving them unfinished.
"""
import csv
import re
import subprocess
import sys
import xml.etree.ElementTree as ET
from pathlib import Path

LANGS = {"en": 0, "sp": 1, "por": 2, "jp": 3}
# The language list shows each language by its own name, in every language.
OWN_NAMES = {"繁體中文", "English", "Español", "简体中文", "Português", "日本語"}
NEUTRAL = re.compile(r"[\u4e00-\u9fff]|[A-Za-z]{2,}")


def unescape(cell):
    return re.sub(r"\\(.)", lambda m: {"n": "\n", "t": "\t"}.get(m.group(1), m.group(1)), cell)


def read_rows(path, columns):
    rows = []
    with open(path, encoding="utf-8", newline="") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            cells = line.split("\t")
            if len(cells) not in columns:
                sys.exit(f"{path}:{number}: {len(cells)} columns, expected {columns}")
            rows.append([unescape(c) for c in cells])
    return rows


def opencc(config, texts):
    # One text per line: the line breaks inside a text travel as a sign OpenCC leaves alone.
    mark = "\u2063"
    joined = "\n".join(t.replace("\n", mark) for t in texts) + "\n"
    out = subprocess.run(["opencc", "-c", config], input=joined, capture_output=True, text=True, check=True).stdout
    lines = out.split("\n")[: len(texts)]
    return [line.replace(mark, "\n") for line in lines]


def escape(text):
    return (text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
            .replace('"', "&quot;").replace("'", "&apos;"))


def write_ts(path, root, contexts):
    out = ['<?xml version="1.0" encoding="utf-8"?>', "<!DOCTYPE TS>",
           '<TS version="2.1" language="%s" sourcelanguage="%s">' % (root.get("language"), root.get("sourcelanguage"))]
    for name, messages in contexts:
        out += ["<context>", "    <name>%s</name>" % escape(name)]
        for source, translation in messages:
            out += ["    <message>", "        <source>%s</source>" % escape(source)]
            if translation is None:
                out.append('        <translation type="unfinished"></translation>')
            else:
                out.append("        <translation>%s</translation>" % escape(translation))
            out.append("    </message>")
        out.append("</context>")
    out.append("</TS>")
    Path(path).write_text("\n".join(out) + "\n", encoding="utf-8")


def load(path):
    root = ET.parse(path).getroot()
    contexts = []
    for c in root.iter("context"):
        contexts.append((c.find("name").text, [m.find("source").text or "" for m in c.findall("message")]))
    return root, contexts


def main(folder):
    folder = Path(folder)
    table = {}
    for row in read_rows(folder / "texts.tsv", (6,)):
        table[(row[0], row[1])] = row[2:]
    phrases, whole = [], {}
    for row in read_rows(folder / "zh_jt_fixes.tsv", (2, 3)):
        if row[0].startswith("="):
            whole[(row[0][1:], row[1])] = row[2]
        else:
            phrases.append((row[0], row[1]))
    phrases.sort(key=lambda p: -len(p[0]))

    missing = set()
    for name, column in LANGS.items():
        path = folder / f"Ostlin_{name}.ts"
        root, contexts = load(path)
        filled = []
        for context, sources in contexts:
            messages = []
            for source in sources:
                row = table.get((context, source)) or table.get(("*", source))
                if row is None:
                    if NEUTRAL.search(source):
                        missing.add((context, source))
                        messages.append((source, None))
                    else:
                        messages.append((source, source))
                    continue
                cell = row[column]
                messages.append((source, source if cell == "=" else cell))
            filled.append((context, messages))
        write_ts(path, root, filled)

    # Simplified Chinese.
    path = folder / "Ostlin_zh_jt.ts"
    root, contexts = load(path)
    sources = [s for _, ss in contexts for s in ss]
    converted = iter(opencc("tw2sp.json", sources))
    filled = []
    for context, ss in contexts:
        messages = []
        for source in ss:
            text = next(converted)
            for old, new in phrases:
                text = text.replace(old, new)
            if source in OWN_NAMES:
                text = source
            messages.append((source, whole.get((context, source), text)))
        filled.append((context, messages))
    write_ts(path, root, filled)

    # Traditional Chinese: only the texts written in Simplified characters change.
    path = folder / "Ostlin_zh.ts"
    root, contexts = load(path)
    sources = [s for _, ss in contexts for s in ss]
    # Characters and Taiwan's variants only: OpenCC's Taiwan phrases would rename words the source itself uses.
    traditional = iter(zip(opencc("s2t.json", sources), opencc("s2tw.json", sources)))
    filled = []
    for context, ss in contexts:
        messages = []
        for source in ss:
            characters, taiwan = next(traditional)
            changed = characters != source and source not in OWN_NAMES
            messages.append((source, taiwan if changed else source))
        filled.append((context, messages))
    write_ts(path, root, filled)

    for context, source in sorted(missing):
        print("missing\t%s\t%s" % (context, source.replace("\n", "\\n")))
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else "translations"))
