#!/usr/bin/env python3
"""The include graph of app/ and cli/ by layer, and every include that runs up a layer.

Layers, bottom to top: app/utils, app/docx, app/core, app/config, app/services, app/ui;
cli/ stands beside app/ui and does not reach into app/docx. A file may include its own
layer and those below it. Exits with 1 when an include runs up a layer or the headers
include each other in a cycle.

Usage: include_layers.py [SOURCE_DIR]
"""
import collections
import os
import re
import sys

ORDER = ['app/utils', 'app/docx', 'app/core', 'app/config', 'app/services', 'app/ui', 'cli']
RANK = {'app/utils': 0, 'app/docx': 1, 'app/core': 2, 'app/config': 3, 'app/services': 4, 'app/ui': 5, 'cli': 5}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def layer(path):
    for name in ORDER:
        if path.startswith(name + '/'):
            return name
    return 'app' if path.startswith('app/') else None


def read_graph(root):
    graph = {}
    for top in ('app', 'cli'):
        for folder, _, names in os.walk(os.path.join(root, top)):
            for name in names:
                if not name.endswith(('.h', '.cpp')):
                    continue
                path = os.path.relpath(os.path.join(folder, name), root)
                with open(os.path.join(root, path), encoding='utf-8') as f:
                    graph[path] = [m.group(1) for m in map(INCLUDE.match, f) if m]
    return graph


def upward(source, target):
    a, b = layer(source), layer(target)
    if a not in RANK or b not in RANK:
        return False
    if a == 'cli' and b == 'app/docx':
        return True
    return RANK[b] > RANK[a] or (a != b and RANK[a] == RANK[b])


def cycles(graph):
    state, found = {}, []

    def walk(node, stack):
        state[node] = 1
        stack.append(node)
        for nxt in graph.get(node, []):
            if nxt not in graph:
                continue
            if state.get(nxt) == 1:
                found.append(stack[stack.index(nxt):] + [nxt])
            elif not state.get(nxt):
                walk(nxt, stack)
        stack.pop()
        state[node] = 2

    for node in sorted(graph):
        if not state.get(node):
            walk(node, [])
    return found


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..')
    graph = read_graph(root)
    pairs = collections.Counter()
    bad = []
    for source, targets in sorted(graph.items()):
        for target in targets:
            if layer(target) is None:
                continue
            pairs[(layer(source), layer(target))] += 1
            if upward(source, target):
                bad.append(f'{source} -> {target}')
    rank = lambda name: ORDER.index(name) if name in ORDER else -1
    print('includes by layer (from -> to: count)')
    for (a, b), n in sorted(pairs.items(), key=lambda item: (rank(item[0][0]), rank(item[0][1]))):
        print(f'  {a:13s} -> {b:13s} {n:4d}')
    print(f'includes up a layer: {len(bad)}')
    for line in bad:
        print('  ' + line)
    loops = cycles(graph)
    print(f'include cycles: {len(loops)}')
    for loop in loops:
        print('  ' + ' -> '.join(loop))
    return 1 if bad or loops else 0


if __name__ == '__main__':
    sys.exit(main())
