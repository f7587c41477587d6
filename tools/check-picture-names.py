#!/usr/bin/env python3
"""Fails when app/ names a picture that neither app/Resources holds nor the build draws
(tools/artwork/pictures.txt). Prints file:line and the name for each.

A picture name is a string literal that
  - sits among the arguments of a call that takes pictures (Image::named, stretchImage,
    setImageWithURL's placeholder, a navigation bar's image names, any call whose name
    speaks of an image, icon, picture or arrow), or
  - initialises a constant or member whose name speaks of one, or
  - has the shape of one (words joined by "_", as every picture of the app is named)
    and is not one of the few such literals below that are something else.
A literal followed by "+" or ending in "_" is the first part of a numbered series ("refresh_animation_"
+ n): some picture must start with it.
Usage: check-picture-names.py REPO_ROOT [--list]   (--list prints every name found)"""
import os
import re
import sys

# Literals shaped like picture names that are keys, identifiers or settings instead.
NOT_PICTURES = {
    "APP_VERSION", "TD_BlackBox", "snsapi_userinfo", "x86_64", "click_id",
    "iOS_chengmuzhou", "public_key",
    # The tab pictures a downloaded pack holds, read from Documents, not the resources.
    "tab1_default.png", "tab1_press.png", "tab2_default.png", "tab2_press.png",
    "tab3_default.png", "tab3_press.png", "tab4_default.png", "tab4_press.png",
}
# Views, cells, keys and addresses whose names speak of images.
NOT_PICTURE_WORD = re.compile(r"(View|Cell|Label|Url|URL|Key|Stream|Images|Blank|Id|ID)$")
PICTURE_CALL = re.compile(r"(named|Named|[Ii]mage|Picture|[Ii]con|Arrow|Bg|Background)\w*$")
PICTURE_HOLDER = re.compile(r"(Image|Icon|Picture|Placeholder|Arrow|Bg|Background|Logo)(Name)?s?$",
                            re.I)
SHAPE = re.compile(r"^[A-Za-z][A-Za-z0-9%％~.\-]*(_[A-Za-z0-9%％~.\-]+)+$")
NAME = re.compile(r"^([A-Za-z0-9_.\-]+\.bundle/)?[A-Za-z][A-Za-z0-9_%％~.\-]*$")
EXTENSIONS = (".png", ".jpg", ".jpeg", ".webp", ".gif")
TYPES = {e[1:] for e in EXTENSIONS}
FORMAT = re.compile(r"%[lz]*[du]")
LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"')


def strip_comments(text):
    """Blanks comments (keeping line breaks and string literals) so positions stay."""
    out, i, n = [], 0, len(text)
    while i < n:
        c = text[i]
        if c == '"':
            j = i + 1
            while j < n and text[j] != '"' and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(text[i:j + 1])
            i = j + 1
        elif text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c == "'":
            j = i + 1
            while j < n and text[j] != "'" and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(" " * (j + 1 - i))
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def enclosing_call(text, pos):
    """The name of the call whose parentheses hold `pos` (innermost), or ''."""
    depth = 0
    i = pos - 1
    while i >= 0:
        c = text[i]
        if c in ")]}":
            depth += 1
        elif c in "([{":
            if depth == 0:
                if c != "(":
                    return ""
                m = re.search(r"([A-Za-z_]\w*)\s*(<[^<>()]*>)?\s*$", text[max(0, i - 200):i])
                return m.group(1) if m else ""
            depth -= 1
        elif c == ";" and depth == 0:
            return ""
        i -= 1
    return ""


def holder(text, pos):
    """The name a literal initialises ("kName[] = ", "name = ", "name{"), or ''."""
    low = max(0, pos - 400)
    start = max(low - 1, text.rfind(";", low, pos), text.rfind("{", low, pos - 1),
                text.rfind("}", low, pos))
    m = re.search(r"([A-Za-z_]\w*)\s*(\[\s*\])?\s*(=|\{)\s*$", text[start + 1:pos])
    return m.group(1) if m else ""


def names_in(path):
    return scan(open(path, encoding="utf-8").read())


def scan(source):
    text = strip_comments(source)
    line, counted = 1, 0
    for m in LITERAL.finditer(text):
        value = m.group(1)
        if not NAME.match(value) or ("_" not in value and NOT_PICTURE_WORD.search(value)):
            continue
        ext = os.path.splitext(value)[1].lower()
        if ext and (ext not in EXTENSIONS or value == ext[1:]) or value.lower() in TYPES:
            continue
        line += text.count("\n", counted, m.start())
        counted = m.start()
        before = text[max(0, m.start() - 40):m.start()].rstrip()
        after = text[m.end():].lstrip()
        if before.endswith("#include") or before.endswith("[") or after.startswith("]"):
            continue
        call = enclosing_call(text, m.start())
        if call in ("setAccessibilityIdentifier", "accessibilityIdentifier", "find", "contains"):
            continue
        prefix = after.startswith("+") or value.endswith(("_", "-"))
        if (PICTURE_CALL.search(call) or PICTURE_HOLDER.search(holder(text, m.start()))
                or (SHAPE.match(value) and value not in NOT_PICTURES)):
            yield line, value, prefix


def resource_names(root):
    names = set()
    folder = os.path.join(root, "app", "Resources")
    for base, _, files in os.walk(folder):
        rel = os.path.relpath(base, folder)
        for f in files:
            stem, ext = os.path.splitext(f)
            if ext.lower() not in EXTENSIONS:
                continue
            stem = re.sub(r"@[23]x$", "", stem)
            name = stem if rel == "." else rel + "/" + stem
            for n in (name, os.path.basename(name)):
                names.add(n)
                names.add(n + ext)
                # Pictures for one screen height ("guide_0~1334h") answer their base name.
                names.add(re.sub(r"~\d+h$", "", n))
    manifest = os.path.join(root, "tools", "artwork", "pictures.txt")
    for raw in open(manifest, encoding="utf-8"):
        words = raw.split("#", 1)[0].split()
        if len(words) >= 2:
            names.add(words[1])
            names.add(os.path.splitext(words[1])[0])
    return names


# Sources and the picture names the rules must find in them, checked on every run so a rule
# that stops matching fails here instead of passing an empty list.
SELF_TEST = [
    ('v->setImage(Image::named("a_b"));', {"a_b"}),
    ('v->setImage(Image::named(on ? "plain" : "other"));', {"plain", "other"}),
    ('constexpr const char kPlaceholderImage[] = "holder";', {"holder"}),
    ('static constexpr const char* kBackgroundName = "plan_background.webp";',
     {"plan_background.webp"}),
    ('setImageWithURL(view, url, "shakeCoin");', {"shakeCoin"}),
    ('look = Look{"cards_checked", nullptr, 22};', {"cards_checked"}),
    ('named("shake_animation_" + std::to_string(i));', {"shake_animation_"}),
    ('// Image::named("in_comment")\nlog("x_y is %d"); dict["image_url"] = 1;', set()),
    ('v->setAccessibilityIdentifier("homeImage");  label->setText("imageView");', set()),
    ('#include "QVBaseUI/QVImage.h"\nauto t = QVImage::stretchImage(name);', set()),
]


def self_test():
    failures = []
    for source, expected in SELF_TEST:
        found = {name + ("" if not prefix else "") for _, name, prefix in scan(source)}
        if found != expected:
            failures.append(f"self-test: {source!r} gave {sorted(found)}, not {sorted(expected)}")
    return failures


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "."
    failures = self_test()
    if failures:
        print("\n".join(failures))
        return 1
    listing = "--list" in sys.argv
    have = resource_names(root)
    bad, seen = [], set()
    for base, _, files in os.walk(os.path.join(root, "app")):
        for f in sorted(files):
            if not f.endswith((".cpp", ".h")):
                continue
            path = os.path.join(base, f)
            for line, name, prefix in names_in(path):
                seen.add(name + ("+" if prefix else ""))
                if prefix:
                    ok = any(h.startswith(name) for h in have)
                elif FORMAT.search(name):
                    parts = [re.escape(part) for part in FORMAT.split(name)]
                    series = re.compile("^" + r"\d+".join(parts) + "$")
                    ok = any(series.match(h) for h in have)
                else:
                    ok = name in have
                if not ok:
                    bad.append(f"{os.path.relpath(path, root)}:{line}: no picture \"{name}\"")
    if listing:
        print("\n".join(sorted(seen)))
    for b in bad:
        print(b)
    if bad:
        print(f"{len(bad)} picture names without a picture (draw them in "
              "tools/artwork/pictures.txt or add them to app/Resources)")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
