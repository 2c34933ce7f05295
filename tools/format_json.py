#!/usr/bin/env python3
"""Rewrites content JSON files in the house layout: two-space indent, and any array or object that
fits on one line within 100 columns kept on one line. Usage: tools/format_json.py FILE..."""
import json
import sys

WIDTH = 100


def inline(value):
    return json.dumps(value, ensure_ascii=False, separators=(", ", ": "))


def emit(value, indent, prefix_len):
    flat = inline(value)
    if not isinstance(value, (list, dict)) or indent + prefix_len + len(flat) + 1 <= WIDTH or not value:
        return flat
    pad = " " * (indent + 2)
    if isinstance(value, list):
        items = [pad + emit(v, indent + 2, 0) for v in value]
        return "[\n" + ",\n".join(items) + "\n" + " " * indent + "]"
    items = []
    for k, v in value.items():
        key = json.dumps(k, ensure_ascii=False) + ": "
        items.append(pad + key + emit(v, indent + 2, len(key)))
    return "{\n" + ",\n".join(items) + "\n" + " " * indent + "}"


def main(paths):
    for path in paths:
        with open(path, encoding="utf-8") as f:
            doc = json.load(f)
        with open(path, "w", encoding="utf-8") as f:
            f.write(emit(doc, 0, 0) + "\n")


if __name__ == "__main__":
    main(sys.argv[1:])
