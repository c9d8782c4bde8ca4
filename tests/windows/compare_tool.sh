#!/usr/bin/env bash
# Runs the Linux vantrel-tool and vantrel-tool.exe under Wine on the same inputs (check, dump,
# lint, build, bmp) and compares them.
#
#   tests/windows/compare_tool.sh LINUX_TOOL WINDOWS_TOOL
#
# A run that succeeds on both sides must print the same bytes and write the same files; text
# printed through the C runtime is compared with CR LF read as LF (Windows' text mode), binary
# output as it is. A run that fails must fail on both sides with the same exit status and the same
# exception class (the messages carry the systems' own error texts). The caller sets WINEPREFIX;
# WINE names the loader (default: Debian's /usr/lib/wine/wine64).
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: $0 LINUX_TOOL WINDOWS_TOOL" >&2
  exit 2
fi
linux_tool=$(realpath "$1")
windows_tool=$(realpath "$2")
wine=${WINE:-/usr/lib/wine/wine64}
# Wine turns the arguments into UTF-16 by the locale's character set: a UTF-8 one that exists on
# every Debian system, so that non-ASCII file names arrive intact (the ANSI code page is then 1252).
export LC_ALL=C.UTF-8
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/in" "$work/linux" "$work/windows"

# Inputs, named after the folder they come from so that equal names do not collide; a file
# whose bytes an earlier one already has is left out.
declare -A seen=()
for source in tests/data/files fuzz/corpus/menufile fuzz/corpus/projectfile fuzz/corpus/dump \
              tests/data/graphics/corpus fuzz/corpus/bmp; do
  prefix=$(basename "$source")
  for file in "$root/$source"/*; do
    case "$file" in *.pam) continue ;; esac
    [ -f "$file" ] || continue
    sum=$(sha256sum <"$file" | cut -c1-64)
    [ -z "${seen[$sum]:-}" ] || continue
    seen[$sum]=1
    cp "$file" "$work/in/${prefix}_$(basename "$file")"
  done
done
head -c 40 "$root/tests/data/files/example.pum" > "$work/in/truncated.pum"
printf 'object TPopupMenu\n  Alignment = \n' > "$work/in/syntax-error.txt"
# The text form with Windows line ends, as a Windows editor saves it.
sed 's/$/\r/' "$work/in/dump_kinds.txt" > "$work/in/crlf_kinds.txt"
# Captions outside windows-1252, as UTF-8 text that names its code page, and their menu files.
printf '# codepage 1251\nobject TPopupMenu\n  object TMenuItem\n    Caption = "&Файл\\x98"\n  end\nend\n' \
  >"$work/in/cyrillic.txt"
printf 'object TPopupMenu\n  object TMenuItem\n    Caption = "表示ファイル"\n  end\nend\n' >"$work/in/japanese.txt"
printf '# codepage 1252\nobject TPopupMenu\n  object TMenuItem\n    Caption = "Файл"\n  end\nend\n' \
  >"$work/in/refused.txt"
"$linux_tool" build "$work/in/cyrillic.txt" -o "$work/in/cyrillic.pum"
"$linux_tool" build "$work/in/japanese.txt" -o "$work/in/japanese.pum" --codepage 932
# A stream whose bytes include CR LF and Ctrl-Z, which text-mode standard streams would alter.
printf 'object TMenuItem\n  Bitmap.Data = {0D0A1A0A0D}\n  Caption = "a\\r\\nb"\nend\n' >"$work/in/control_bytes.txt"
"$linux_tool" build "$work/in/control_bytes.txt" -o "$work/in/control_bytes.bin"

checked=0
failed=0

# The exception class a failed run reports: "EReadError: ..." on standard error, possibly after
# the command's name, or "class": "E..." in --json output. "none" for usage errors.
exception_class() {
  local class
  class=$(grep -aoE '\b(E[A-Z][A-Za-z]+|Exception)\b' "$1.err" "$1.out" 2>/dev/null | head -n 1 | sed 's/^[^:]*://')
  echo "${class:-none}"
}

strip_cr() { sed 's/\r$//' "$1"; }

# run NAME STDIN MODE ARGS...: runs both tools in their own folders (inputs as ../in/NAME,
# outputs as plain names), then compares. MODE "text" or "binary" says how standard output is
# compared; output files are compared byte for byte, except *.txt, which are text.
run() {
  local name=$1 stdin=$2 mode=$3
  shift 3
  local side status arg
  # drive_paths=1: Windows is given its inputs as absolute paths with a drive letter and
  # backslashes (Wine's drive Z: is the root folder).
  local windows_args=()
  for arg in "$@"; do
    if [ "${drive_paths:-0}" = 1 ] && [[ "$arg" == ../in/* ]]; then
      arg="Z:$work/in/${arg#../in/}"
      arg=${arg//\//\\}
    fi
    windows_args+=("$arg")
  done
  for side in linux windows; do
    status=0
    if [ "$side" = linux ]; then
      (cd "$work/$side" && "$linux_tool" "$@") <"$stdin" >"$work/$side/$name.out" 2>"$work/$side/$name.err" || status=$?
    else
      (cd "$work/$side" && "$wine" "$windows_tool" "${windows_args[@]}") <"$stdin" >"$work/$side/$name.out" \
        2>"$work/$side/$name.err" || status=$?
    fi
    echo "$status" >"$work/$side/$name.status"
    for out in "$work/$side"/out.*; do
      [ -e "$out" ] && mv "$out" "$work/$side/$name.$(basename "$out")"
    done
  done
  checked=$((checked + 1))
  local l="$work/linux/$name" w="$work/windows/$name" problem=""
  local ls ws
  ls=$(cat "$l.status")
  ws=$(cat "$w.status")
  if [ "$ls" != "$ws" ]; then
    problem="exit status $ls on Linux, $ws on Windows"
  elif [ "$ls" != 0 ]; then
    local lc wc
    lc=$(exception_class "$l")
    wc=$(exception_class "$w")
    [ "$lc" = "$wc" ] || problem="exception class $lc on Linux, $wc on Windows"
  else
    if [ "$mode" = text ]; then
      cmp -s <(strip_cr "$l.out") <(strip_cr "$w.out") || problem="standard output differs"
    else
      cmp -s "$l.out" "$w.out" || problem="standard output differs (binary)"
    fi
    for file in "$l".out.*; do
      [ -e "$file" ] || continue
      local other="$w${file#"$l"}"
      if [ ! -e "$other" ]; then
        problem="$problem; $(basename "$file") missing on Windows"
      elif [[ "$file" == *.txt ]]; then
        cmp -s <(strip_cr "$file") <(strip_cr "$other") || problem="$problem; $(basename "$file") differs"
      else
        cmp -s "$file" "$other" || problem="$problem; $(basename "$file") differs"
      fi
    done
  fi
  if [ -n "$problem" ]; then
    failed=$((failed + 1))
    echo "FAIL $name ($*): ${problem#; }"
    echo "  Linux stderr:   $(head -c 300 "$l.err")"
    echo "  Windows stderr: $(head -c 300 "$w.err")"
  fi
}

none=/dev/null
# The code page is pinned: the two systems' defaults (locale, ANSI code page) need not agree.
for file in "$work"/in/*.pum "$work"/in/*.mp; do
  n=$(basename "$file")
  run "check-json-$n" $none text check "../in/$n" --json --codepage 1252
  run "check-save-$n" $none text check "../in/$n" --save "out.${n##*.}"
  run "dump-$n" $none text dump "../in/$n" --codepage 1252
  run "lint-json-$n" $none text lint "../in/$n" --json --codepage 1252
done
# Captions in other code pages, decoded and encoded alike; the options in both spellings.
for page in 1251 932; do
  for n in cyrillic.pum japanese.pum; do
    run "dump-$page-$n" $none text dump "../in/$n" --codepage $page
    run "check-$page-$n" $none text check "../in/$n" --codepage=$page
    run "check-json-$page-$n" $none text check "../in/$n" --json --codepage $page
    run "lint-$page-$n" $none text lint "../in/$n" --codepage $page
  done
done
run lint-charset $none text lint ../in/cyrillic.pum --charset CP1251 --json
run build-cyrillic $none text build ../in/cyrillic.txt -o out.bin
run build-japanese $none text build ../in/japanese.txt --codepage=932 -o out.bin
run build-refused $none text build ../in/refused.txt -o out.bin
# "-" for every command that reads or writes a file; the report then goes to standard error.
run check-stdin "$work/in/cyrillic.pum" text check - --menu --codepage 1251
run check-save-stdout "$work/in/cyrillic.pum" binary check - --menu --save -
run lint-stdin "$work/in/cyrillic.pum" text lint - --menu --codepage 1251
run lint-stdin-project "$work/in/files_example.mp" text lint - --project
run bmp-stdin "$work/in/corpus_im_24bit.bmp" binary bmp - --encode -
run stdin-without-kind "$work/in/cyrillic.pum" text check -
run version $none text --version
run help-check $none text help check
# Captions to a pipe are the same UTF-8 bytes as to a file.
"$linux_tool" dump --codepage 1251 "$work/in/cyrillic.pum" | cat >"$work/linux/pipe.out"
(cd "$work/windows" && "$wine" "$windows_tool" dump --codepage 1251 ../in/cyrillic.pum | cat >"$work/windows/pipe.out")
checked=$((checked + 1))
if ! cmp -s <(strip_cr "$work/linux/pipe.out") <(strip_cr "$work/windows/pipe.out"); then
  failed=$((failed + 1))
  echo "FAIL dump to a pipe differs"
fi
run check-text $none text check ../in/files_example.pum
run dump-kinds.bin $none text dump ../in/dump_kinds.bin
run dump-to-file $none text dump ../in/files_example.pum -o out.txt
run dump-stdin "$work/in/control_bytes.bin" text dump -
drive_paths=1 run drive-check-json $none text check ../in/files_example-bitmap.pum --json
drive_paths=1 run drive-dump $none text dump ../in/projectfile_bare.mp
drive_paths=1 run drive-save $none text check ../in/files_example.mp --save out.mp

# build: the text of every stream as Linux's dump prints it, the fuzzer's texts, CR LF lines.
for file in "$work"/in/*.pum "$work"/in/*.mp; do
  n=$(basename "$file")
  [ "$(cat "$work/linux/dump-$n.status")" = 0 ] || continue
  cp "$work/linux/dump-$n.out" "$work/in/text_$n.txt"
  run "build-$n" $none text build "../in/text_$n.txt" -o out.bin
done
for n in dump_kinds.txt crlf_kinds.txt dump_regression-word-before-nested-list syntax-error.txt; do
  run "build-$n" $none text build "../in/$n" -o out.bin
done
run build-to-stdout $none binary build ../in/control_bytes.txt -o -
run build-stdin "$work/in/crlf_kinds.txt" text build - -o out.bin

for file in "$work"/in/*.bmp; do
  n=$(basename "$file")
  run "bmp-$n" $none text bmp "../in/$n" --json --encode out.bmp --pam out.pam
done

# File names outside windows-1252 (Cyrillic, Chinese), read, saved and written.
cp "$work/in/files_example.pum" "$work/in/Меню.pum"
cp "$work/in/graphics_im_8bit.bmp" "$work/in/菜单.bmp" 2>/dev/null || cp "$work/in/corpus_im_8bit.bmp" "$work/in/菜单.bmp"
run non-ascii-check $none text check ../in/Меню.pum --json --save out.Копия.pum
run non-ascii-dump $none text dump ../in/Меню.pum -o out.Текст.txt
run non-ascii-bmp $none text bmp ../in/菜单.bmp --encode out.图.bmp
drive_paths=1 run non-ascii-drive $none text check ../in/Меню.pum --json
# These must work, not merely fail alike.
for name in non-ascii-check non-ascii-dump non-ascii-bmp non-ascii-drive; do
  for side in linux windows; do
    if [ "$(cat "$work/$side/$name.status")" != 0 ]; then
      failed=$((failed + 1))
      echo "FAIL $name failed on $side: $(head -c 300 "$work/$side/$name.err")"
    fi
  done
  ls "$work/windows/$name".out.* >/dev/null 2>&1 || [ "$name" = non-ascii-drive ] || {
    failed=$((failed + 1))
    echo "FAIL $name wrote no file on Windows"
  }
done

# Failures on both sides: a missing file, a file of another kind, a cut stream.
run missing-file $none text check ../in/no-such-file.pum --json
run bmp-of-a-menu $none text bmp ../in/files_example.pum --json
run dump-of-a-bitmap $none text dump ../in/corpus_im_1bit.bmp
run unknown-command $none text frobnicate

echo "-- vantrel-tool: $checked runs compared, $failed differ"
[ "$failed" -eq 0 ]
