#!/usr/bin/env bash
# Static checks over src/ and the level tools (every leveltools/*.cpp): clang-tidy with
# the repository's .clang-tidy, and cppcheck; and clang-format's style over every C++ file.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-static"
cmake -S "$root" -B "$build" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DBUILD_TESTING=OFF -DLADORIX_BENCH=OFF >/dev/null

echo "== clang-tidy"
# The Windows platform files are checked by cppcheck only: clang-tidy would need their Windows headers.
sources=()
for source in "$root"/src/*.cpp; do
    case "$(basename "$source")" in
    platform_win32*.cpp) ;;
    *) sources+=("$source") ;;
    esac
done
level_tools=("$root"/leveltools/*.cpp)
clang-tidy -p "$build" --quiet "${sources[@]}" "${level_tools[@]}"

echo "== cppcheck"
cppcheck --quiet --error-exitcode=1 --enable=warning,performance,portability \
    --inline-suppr --std=c++17 --language=c++ -I "$root/src" -I "$root/leveltools" \
    --suppress=missingIncludeSystem "$root"/src/*.cpp "${level_tools[@]}"
echo "== clang-format"
# Every C++ file of the repository is in the one style of .clang-format.
git -C "$root" ls-files -z -- '*.cpp' '*.h' | (cd "$root" && xargs -0 clang-format --dry-run --Werror)
echo "static checks: 3 passed, 0 failed"
