#!/usr/bin/env bash
# Lists the GoogleTest tests of Windows test programs under wine, all programs side by side (one wine
# start each; one after another they would cost about a second apiece when CTest starts):
#   list_tests.sh RUNNER FOLDER NAME EXE FILTER [NAME EXE FILTER ...]
# writes FOLDER/NAME.list for each program that could be listed (the program's own output, plain line
# ends), and FOLDER/NAME.failed with wine's output for one that could not. Run by tests/win/cases.cmake.
set -uo pipefail

runner="$1"
folder="$2"
shift 2
while [ "$#" -ge 3 ]; do
    (
        name="$1" exe="$2" filter="$3"
        rm -f "$folder/$name.list" "$folder/$name.failed"
        if LADORIX_WINE_TIMEOUT=600 "$runner" "$exe" --gtest_list_tests "--gtest_filter=$filter" \
            >"$folder/$name.listing" 2>&1; then
            tr -d '\r' <"$folder/$name.listing" >"$folder/$name.list.new" && mv "$folder/$name.list.new" "$folder/$name.list"
        else
            mv "$folder/$name.listing" "$folder/$name.failed"
        fi
        rm -f "$folder/$name.listing"
    ) &
    shift 3
done
wait
