#!/usr/bin/env python3
"""Fails when an include runs up a layer or across folders of one layer without a
sanctioned link (tools/layers.txt), when platform/ includes app/, or when app/ includes
server/ or sim/. Prints file:line and the include for each offence."""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
RANK = {"base": 1, "feature": 2, "shell": 3}


def read_map(path):
    layers, links = {}, {}
    for n, raw in enumerate(open(path, encoding="utf-8"), 1):
        words = raw.split("#", 1)[0].split()
        if not words:
            continue
        if words[0] == "layer" and len(words) == 3 and words[2] in RANK:
            layers[words[1]] = words[2]
        elif words[0] == "link" and len(words) >= 3:
            links.setdefault(words[1], set()).update(words[2:])
        else:
            sys.exit(f"{path}:{n}: cannot read: {raw.strip()}")
    return layers, links


def unit_of(rel, layers):
    parts = rel.split("/")
    for k in range(len(parts), 0, -1):
        if "/".join(parts[:k]) in layers:
            return "/".join(parts[:k])
    return None


def cycle(links):
    state = {}

    def visit(u, path):
        state[u] = 1
        for v in links.get(u, ()):
            if state.get(v) == 1:
                return path + [v]
            if not state.get(v):
                found = visit(v, path + [v])
                if found:
                    return found
        state[u] = 2
        return None

    for u in sorted(links):
        if not state.get(u):
            found = visit(u, [u])
            if found:
                return found
    return None


def sources(top):
    for d, dirs, files in os.walk(top):
        dirs.sort()
        for f in sorted(files):
            if f.endswith((".h", ".hpp", ".cpp", ".cc")):
                yield os.path.join(d, f)


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    map_path = os.path.join(root, "tools", "layers.txt")
    layers, links = read_map(map_path)
    errors = []
    loop = cycle(links)
    if loop:
        errors.append(f"{map_path}: the sanctioned links form a cycle: {' -> '.join(loop)}")
    app = os.path.join(root, "app")
    for name in sorted(os.listdir(app)):
        if os.path.isdir(os.path.join(app, name)) and name.startswith("QV") and name not in layers:
            errors.append(f"{map_path}: app/{name} has no layer")
    for top in ("app", "platform"):
        for path in sources(os.path.join(root, top)):
            rel = os.path.relpath(path, root)
            for n, line in enumerate(open(path, encoding="utf-8", errors="replace"), 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                inc = m.group(1)
                where = f"{rel}:{n}: #include \"{inc}\""
                if top == "platform":
                    if inc.startswith("app/") or unit_of(inc, layers):
                        errors.append(f"{where}: platform/ never includes the app")
                    continue
                if inc.startswith(("server/", "sim/")):
                    errors.append(f"{where}: the app never includes server/ or sim/")
                    continue
                src = unit_of(os.path.relpath(path, app), layers)
                dst = unit_of(inc[4:] if inc.startswith("app/") else inc, layers)
                if not src or not dst or src == dst:
                    continue
                if RANK[layers[dst]] < RANK[layers[src]] or dst in links.get(src, ()):
                    continue
                if RANK[layers[dst]] > RANK[layers[src]]:
                    why = f"runs up a layer ({layers[src]} {src} -> {layers[dst]} {dst})"
                else:
                    why = (f"runs across the {layers[src]} layer ({src} -> {dst}) without a "
                           f"sanctioned link in tools/layers.txt")
                errors.append(f"{where}: {why}")
    for e in errors:
        print(e)
    if errors:
        print(f"layer check: {len(errors)} offence(s); see app/LAYERS.md")
        return 1
    print("layer check: every include runs down or along a sanctioned link")
    return 0


if __name__ == "__main__":
    sys.exit(main())
