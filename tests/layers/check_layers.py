#!/usr/bin/env python3
"""Checks the layers the build declares.

- The link graph between the program's own targets has no cycle (static libraries would link
  around one without a word), and it is true: a library that uses a function of another one of
  ours links it, directly or through the libraries it links.
- A platform library (but the gtk folder's) reaches no part of the toolkit.
- A library without windows reaches no window target through its links, every one of its sources
  is compiled with the toolkit's GUI part switched off, a window header fails to compile with its
  flags, and its archive uses no symbol that only the toolkit's window libraries define.
"""

import argparse
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile


def read_graph(path):
    graph = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            parts = line.split()
            if len(parts) == 2:
                graph.setdefault(parts[0], set()).add(parts[1])
                graph.setdefault(parts[1], set())
    return graph


def find_cycle(graph):
    """One cycle as a list of targets (first == last), or None."""
    state = {}  # 1: on the current path, 2: done
    path = []

    def visit(node):
        state[node] = 1
        path.append(node)
        for nxt in sorted(graph.get(node, ())):
            if state.get(nxt) == 1:
                return path[path.index(nxt):] + [nxt]
            if nxt not in state:
                found = visit(nxt)
                if found:
                    return found
        path.pop()
        state[node] = 2
        return None

    for node in sorted(graph):
        if node not in state:
            found = visit(node)
            if found:
                return found
    return None


def reachable(graph, start):
    seen, todo = set(), [start]
    while todo:
        node = todo.pop()
        for nxt in graph.get(node, ()):
            if nxt not in seen:
                seen.add(nxt)
                todo.append(nxt)
    return seen


def read_gui_free(path):
    libraries = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            parts = line.split()
            if len(parts) >= 2:
                libraries.append((parts[0], parts[1], parts[2:]))
    return libraries


def nm_symbols(path, dynamic, defined, strong=False):
    """The names an archive or shared library defines or leaves undefined; `strong`: only its
    own definitions of code and data, without the inline and template copies every user has."""
    command = ["nm", "--format=posix"]
    command += ["--dynamic"] if dynamic else []
    command += ["--defined-only"] if defined else ["--undefined-only"]
    out = subprocess.run(command + [path], capture_output=True, text=True, check=True).stdout
    symbols = set()
    for line in out.splitlines():
        parts = line.split()
        # Archive member headers end in ':'; symbol lines are "name type [value size]".
        # A shared library's names carry their version ("...@@WXU_3.2"); an archive's do not.
        if len(parts) >= 2 and not parts[0].endswith(":"):
            if not strong or parts[1] in "TDBR":
                symbols.add(parts[0].split("@")[0])
    return symbols


def loaded_libraries(program):
    """The real paths of every shared library the program loads at its start."""
    out = subprocess.run(["ldd", program], capture_output=True, text=True, check=True).stdout
    found = set()
    for line in out.splitlines():
        match = re.search(r"=> (/\S+)", line)
        if match:
            found.add(os.path.realpath(match.group(1)))
    return found


def demangle(symbols):
    out = subprocess.run(["c++filt"], input="\n".join(symbols), capture_output=True, text=True,
                         check=True).stdout
    return out.splitlines()


def compile_probe(entry, text):
    """Compiles `text` with the flags `entry` compiled its own file with; True when it compiles."""
    args = shlex.split(entry["command"]) if "command" in entry else list(entry["arguments"])
    kept, skip = [], False
    for arg in args:
        if skip:
            skip = False
            continue
        if arg == "-o":
            skip = True
            continue
        if arg in ("-c", entry["file"]) or arg.startswith("-M"):
            continue
        kept.append(arg)
    with tempfile.NamedTemporaryFile("w", suffix=".cpp", delete=False) as probe:
        probe.write(text)
    try:
        result = subprocess.run(kept + ["-fsyntax-only", probe.name], cwd=entry["directory"],
                                capture_output=True, text=True)
    finally:
        os.unlink(probe.name)
    return result.returncode == 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--graph", required=True)
    parser.add_argument("--gui-free", required=True)
    parser.add_argument("--archives", required=True)
    parser.add_argument("--compile-commands", required=True)
    parser.add_argument("--window-libraries", nargs="+", required=True)
    parser.add_argument("--base-libraries", nargs="+", required=True)
    parser.add_argument("--window-targets", nargs="+", required=True)
    parser.add_argument("--toolkit-targets", nargs="+", required=True)
    parser.add_argument("--toolkit-free", nargs="*", default=[])
    parser.add_argument("--must-be-gui-free", nargs="*", default=[])
    parser.add_argument("--windowless-programs", nargs="*", default=[])
    args = parser.parse_args()

    faults = []
    # The layers without windows stay so: a folder that went back to the full toolkit would
    # otherwise pass every check below, which only look at the libraries declared GUI-free.
    declared = {library for library, _, _ in read_gui_free(args.gui_free)}
    for name in args.must_be_gui_free:
        if name not in declared:
            faults.append(f"{name} must be a library without windows (parlance_gui_free_library)")
    graph = read_graph(args.graph)
    cycle = find_cycle(graph)
    if cycle:
        faults.append("the targets link in a cycle: " + " -> ".join(cycle))

    archives = {}
    with open(args.archives, encoding="utf-8") as f:
        for line in f:
            parts = line.split()
            if len(parts) == 2:
                archives[parts[0]] = parts[1]
    definers = {}
    for name, archive in archives.items():
        for symbol in nm_symbols(archive, dynamic=False, defined=True, strong=True):
            definers.setdefault(symbol, set()).add(name)
    for name, archive in sorted(archives.items()):
        linked = reachable(graph, name) | {name}
        undeclared = {}
        for symbol in nm_symbols(archive, dynamic=False, defined=False):
            owners = definers.get(symbol, set())
            if owners and not owners & linked:
                for owner in owners:
                    undeclared.setdefault(owner, []).append(symbol)
        for owner, symbols in sorted(undeclared.items()):
            faults.append(f"{name} uses {owner} without linking it: " +
                          "; ".join(demangle(sorted(symbols)[:3])))

    for name in args.toolkit_free:
        toolkit = sorted(reachable(graph, name) & set(args.toolkit_targets))
        if toolkit:
            faults.append(f"{name} links the toolkit through {', '.join(toolkit)}")

    with open(args.compile_commands, encoding="utf-8") as f:
        commands = {}
        for entry in json.load(f):
            commands.setdefault(os.path.realpath(entry["file"]), []).append(entry)

    window_only = set()
    for library in args.window_libraries:
        window_only |= nm_symbols(library, dynamic=True, defined=True)
    for library in args.base_libraries:
        window_only -= nm_symbols(library, dynamic=True, defined=True)

    libraries = read_gui_free(args.gui_free)
    if not libraries:
        faults.append("no library is declared without windows")
    for name, archive, sources in libraries:
        windows = sorted(reachable(graph, name) & set(args.window_targets))
        if windows:
            faults.append(f"{name} links the window classes through {', '.join(windows)}")
        entries = []
        for source in sources:
            found = commands.get(os.path.realpath(source), [])
            if not found:
                faults.append(f"{name}: {source} is not in the compile commands")
            for entry in found:
                if "-DwxUSE_GUI=0" not in entry.get("command", " ".join(entry.get("arguments", []))):
                    faults.append(f"{name}: {source} is compiled with the window classes")
                else:
                    entries.append(entry)
        if entries:
            if not compile_probe(entries[0], "#include <wx/string.h>\nint probe;\n"):
                faults.append(f"{name}: its flags do not compile the toolkit's base headers")
            elif compile_probe(entries[0], "#include <wx/window.h>\nwxWindow* probe;\n"):
                faults.append(f"{name}: a window header compiles with its flags")
        used = nm_symbols(archive, dynamic=False, defined=False) & window_only
        if used:
            shown = demangle(sorted(used)[:10])
            faults.append(f"{name} ({os.path.basename(archive)}) uses the toolkit's window "
                          "libraries: " + "; ".join(shown))

    # A program without windows loads none of their libraries, not even through another one.
    window_files = {os.path.realpath(library) for library in args.window_libraries}
    for program in args.windowless_programs:
        loaded = loaded_libraries(program)
        if not loaded:
            faults.append(f"{program}: ldd lists no library")
        for library in sorted(loaded):
            if library in window_files or os.path.basename(library).startswith("libgtk-3"):
                faults.append(f"{os.path.basename(program)} loads the window library {library}")

    for fault in faults:
        print("FAIL:", fault)
    if faults:
        return 1
    print(f"{len(graph)} targets without a cycle; {len(libraries)} libraries without windows: " +
          ", ".join(name for name, _, _ in libraries) + f"; {len(args.toolkit_free)} platform " +
          "libraries without the toolkit")
    return 0


if __name__ == "__main__":
    sys.exit(main())
