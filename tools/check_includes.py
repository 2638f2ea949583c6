#!/usr/bin/env python3
"""Checks the shape of the source tree from its #include lines.

  check_includes.py [SOURCE_ROOT]     (default: the folder above tools/)

Fails (exit 1, one line per fault) when
  - the folders of src/engine/ include each other in a cycle,
  - a file under src/engine/ includes Qt or a layer above the engine
    (platform, gui, cli), or platform includes gui or cli,
  - a file of a tasks/ folder (the selection tasks) reaches, through the
    headers it includes, the window that owns the tasks: tasks talk to their
    window through their host interface only,
  - a file under src/ has more than 600 lines.
"""
import os
import re
import sys

MAX_LINES = 600
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
QT_HEADER = re.compile(r'^(Qt[A-Za-z]*/|Q[A-Z]\w*$|Q[A-Z]\w*\.h$|qt)')
# What each layer must never include.
FORBIDDEN = {
    'engine': ('platform/', 'gui/', 'cli/'),
    'platform': ('gui/', 'cli/'),
    'gui': ('cli/',),
    'cli': ('gui/',),
}


def source_files(src):
    for folder, _, names in os.walk(src):
        for name in sorted(names):
            if name.endswith(('.h', '.cpp')):
                path = os.path.join(folder, name)
                yield os.path.relpath(path, src).replace(os.sep, '/'), path


def includes(path):
    with open(path, encoding='utf-8', errors='replace') as f:
        lines = f.readlines()
    found = []
    for line in lines:
        m = INCLUDE.match(line)
        if m:
            found.append((m.group(1) == '"', m.group(2)))
    return len(lines), found


def find_cycle(graph):
    """One cycle of the directed graph as a list of nodes, or None."""
    state = {}
    stack = []

    def visit(node):
        state[node] = 'open'
        stack.append(node)
        for nxt in sorted(graph.get(node, ())):
            if state.get(nxt) == 'open':
                return stack[stack.index(nxt):] + [nxt]
            if nxt not in state:
                cycle = visit(nxt)
                if cycle:
                    return cycle
        stack.pop()
        state[node] = 'done'
        return None

    for node in sorted(graph):
        if node not in state:
            cycle = visit(node)
            if cycle:
                return cycle
    return None


def all_cycles(graph):
    """Cycles until none is left, each broken at its first edge once found."""
    graph = {k: set(v) for k, v in graph.items()}
    cycles = []
    while True:
        cycle = find_cycle(graph)
        if not cycle:
            return cycles
        cycles.append(cycle)
        graph[cycle[0]].discard(cycle[1])


def unit_of(rel):
    return os.path.splitext(rel)[0]


def check(root):
    src = os.path.join(root, 'src')
    faults = []
    modules = {}   # engine folder -> engine folders it includes
    graph = {}     # file -> files of src/ it includes
    why = {}       # (from, to) -> a file and include that make the edge
    known = {rel for rel, _ in source_files(src)}
    for rel, path in source_files(src):
        count, incs = includes(path)
        if count > MAX_LINES:
            faults.append(f'{rel}: {count} lines, more than {MAX_LINES}')
        layer = rel.split('/')[0]
        for quoted, target in incs:
            if layer == 'engine' and not quoted and QT_HEADER.match(target):
                faults.append(f'{rel}: includes Qt <{target}>; the engine is standard C++ only')
            if not quoted:
                continue
            if target.startswith(FORBIDDEN.get(layer, ())):
                faults.append(f'{rel}: includes "{target}", a layer above {layer}')
            if target in known:
                graph.setdefault(rel, set()).add(target)
            parts, tparts = rel.split('/'), target.split('/')
            if layer == 'engine' and len(parts) > 2 and tparts[0] == 'engine' and len(tparts) > 2:
                if parts[1] != tparts[1]:
                    modules.setdefault(parts[1], set()).add(tparts[1])
                    why.setdefault((parts[1], tparts[1]), f'{rel} includes {target}')
    for cycle in all_cycles(modules):
        steps = '; '.join(why[(a, b)] for a, b in zip(cycle, cycle[1:]))
        faults.append('engine modules in a cycle: ' + ' -> '.join(cycle) + f' ({steps})')
    faults += task_faults(graph)
    return faults


def header_closure(graph, start):
    """The headers a file reaches through its includes and theirs."""
    seen, todo = set(), [start]
    while todo:
        for target in graph.get(todo.pop(), ()):
            if target not in seen:
                seen.add(target)
                todo.append(target)
    return seen


def task_faults(graph):
    faults = []
    folders = {os.path.dirname(f) for f in graph if os.path.basename(os.path.dirname(f)) == 'tasks'}
    for folder in sorted(folders):
        inside = lambda f: os.path.dirname(f) == folder
        # The window: the files outside the folder that include its headers.
        windows = {unit_of(f) for f, targets in graph.items()
                   if not inside(f) and any(inside(t) for t in targets)}
        for task in sorted(f for f in graph if inside(f)):
            for reached in sorted(header_closure(graph, task)):
                if unit_of(reached) in windows:
                    faults.append(f'{task}: reaches its window {reached}; use the host interface')
    return faults


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..')
    if not os.path.isdir(os.path.join(root, 'src')):
        print(f'{root}: no src folder', file=sys.stderr)
        return 2
    faults = check(root)
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())
