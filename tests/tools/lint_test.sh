#!/usr/bin/env bash
# tools/lint checks what changed since the base, and only that: formatting and clang-tidy's
# findings fail it, a clean change passes.
set -uo pipefail
source_dir=$1
lint=$source_dir/tools/lint
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
passes=0

# expect NAME STATUS PATTERN [BASE]: tools/lint exits with STATUS and prints PATTERN.
expect() {
  local name=$1 status=$2 pattern=$3
  shift 3
  local out got
  out=$(cd "$work/repo" && LINT_BUILD_DIR=build "$lint" "$@" 2>&1)
  got=$?
  if [ "$got" -ne "$status" ] || ! grep -qE -- "$pattern" <<<"$out"; then
    echo "FAIL $name: exit $got (wanted $status), output without /$pattern/:"
    echo "$out" | sed 's/^/    /'
    failures=$((failures + 1))
  else
    echo "ok   $name"
    passes=$((passes + 1))
  fi
}

git_() { git -C "$work/repo" -c user.name=Lint -c user.email=lint@localhost "$@" >/dev/null; }

# A compile database for every .cpp file of the repository, as CMake writes one.
database() {
  mkdir -p "$work/repo/build"
  (
    cd "$work/repo" || exit 1
    printf '['
    sep=
    for f in "$@"; do
      printf '%s{"directory": "%s", "command": "c++ -std=c++17 -c %s", "file": "%s"}' \
        "$sep" "$PWD" "$PWD/$f" "$PWD/$f"
      sep=,
    done
    printf ']\n'
  ) >"$work/repo/build/compile_commands.json.new"
  mv "$work/repo/build/compile_commands.json.new" "$work/repo/build/compile_commands.json"
}

mkdir -p "$work/repo"
cp "$source_dir/.clang-format" "$source_dir/.clang-tidy" "$work/repo/"
printf 'build/\n' >"$work/repo/.gitignore"
git_ init -q -b main
printf 'int Answer() {\n    return 42;\n}\n' >"$work/repo/good.cpp"
git_ add -A
git_ commit -q -m first
# Badly formatted, but older than the branch: not this change's business.
printf 'int  Old( ){return 1;}\n' >"$work/repo/old.cpp"
git_ add -A
git_ commit -q -m base
git_ checkout -q -b work
printf 'int Twice(int x) {\n    return 2 * x;\n}\n' >"$work/repo/clean.cpp"
git_ add clean.cpp
git_ commit -q -m clean
database good.cpp old.cpp clean.cpp

expect "a clean change passes; what main had is not looked at" 0 "1 changed file\(s\) clean"
expect "an explicit base takes in the older commits" 1 "old.cpp is not formatted" \
  "$(git -C "$work/repo" rev-list --max-parents=0 HEAD)"
expect "a base that is no commit is refused" 2 "no commit named nowhere" nowhere

printf 'long Rounded(double x) {\n    return static_cast<long>(x + 0.5);\n}\n' >"$work/repo/round.cpp"
git_ add round.cpp
git_ commit -q -m round
database good.cpp old.cpp clean.cpp round.cpp
expect "a clang-tidy finding fails it" 1 "round.cpp:2:.*\[bugprone-incorrect-roundings"

printf 'long Rounded(double x) {\n  return static_cast<long>(x);\n}\n' >"$work/repo/round.cpp"
expect "an uncommitted change counts" 1 "round.cpp is not formatted"
git_ checkout -q -- round.cpp
git_ rm -q round.cpp
git_ commit -q -m "no round"
printf 'int Loose() {\n    return 3;\n}\n' >"$work/repo/loose.cpp"
git_ add loose.cpp
git_ commit -q -m loose
expect "a file the build does not compile is named and left to clang-format" 0 \
  "loose.cpp is not in build/compile_commands.json: clang-tidy left it out"

# On main itself, the last commit is the change.
git_ checkout -q main
printf 'int  Late( ){return 2;}\n' >"$work/repo/late.cpp"
git_ add late.cpp
git_ commit -q -m late
database good.cpp old.cpp late.cpp
expect "on main the last commit is checked" 1 "late.cpp is not formatted"
rm "$work/repo/build/compile_commands.json"
expect "without a compile database it cannot run" 2 "compile_commands.json is missing"

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
