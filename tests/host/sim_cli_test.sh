#!/usr/bin/env bash
# The simulator's command line as a user runs it: exit codes, messages, captures, state files;
# and the usage of the project's scripts.
set -u
sim="$1"
convert="$2"  # ImageMagick's convert
src="$3"      # the source tree
source "$(dirname "$0")/check.sh"

printf 'wait 5\npng shot.png\nlcd shot.lcd\nfb shot.fb\n' >good.txt
check "script run" 0 "" -- "$sim" --headless --no-card --script good.txt
[ "$(stat -c %s shot.lcd)" = 77440 ] || { echo "FAIL lcd size"; fail=1; }
[ "$(stat -c %s shot.fb)" = 38720 ] || { echo "FAIL fb size"; fail=1; }
[ "$("$convert" shot.png -format '%w x %h' info:)" = "220 x 176" ] || { echo "FAIL png"; fail=1; }

check "unknown option" 2 "unknown option '--colour'" -- "$sim" --colour red
check "missing value" 2 "option --script needs a value" -- "$sim" --script
check "bad time" 2 "option --time" -- "$sim" --time soon --script good.txt
check "bad battery" 2 "option --battery" -- "$sim" --battery 9 --script good.txt
check "card and no card" 2 "exclude each other" -- "$sim" --card x.img --no-card
printf 'wait 1\npress Z\n' >bad.txt
check "bad script line" 2 "bad.txt:2: unknown key 'Z'" -- "$sim" --no-card --script bad.txt
check "missing script" 2 "cannot read script" -- "$sim" --no-card --script none.txt
mkdir folder
check "script is a folder" 2 "script 'folder' is a folder, not a file" -- "$sim" --no-card --script folder
check "script that cannot be read" 2 "cannot read script '/proc/self/mem'" -- "$sim" --no-card --script /proc/self/mem
check "help" 0 "usage: quernfold-sim" -- "$sim" --help
grep -qF "lcd FILE  the LCD raw: 220 x 176 RGB565 words" out.txt || { echo "FAIL the capture formats in --help"; fail=1; }
check "window help" 0 "usage: quernfold-window [--card IMAGE" -- "$(dirname "$sim")/quernfold-window" --help
grep -qF -- "--record FILE" out.txt && grep -qF "P pauses" out.txt || { echo "FAIL the window's own options"; cat out.txt; fail=1; }
! grep -qF -- "--headless" out.txt || { echo "FAIL the window offers --headless, which it refuses"; fail=1; }
check "window headless" 2 "--headless: the window always opens one" -- "$(dirname "$sim")/quernfold-window" --headless
check "window gif scale" 2 "--gif-scale takes a whole number from 1 to 8, not '0'" -- "$(dirname "$sim")/quernfold-window" --gif-scale 0
# Every script's --help: its usage, and nothing set up, built or run (timeout stops one that
# would start its work instead).
check "run.sh --web --help" 0 "usage: ./run.sh --web [--port N]" -- timeout 20 bash "$src/run.sh" --web --help
check "run.sh --help" 0 "usage: ./run.sh [SIMULATOR OPTIONS]" -- timeout 5 bash "$src/run.sh" --help
grep -qF -- "--card IMAGE" out.txt || { echo "FAIL run.sh --help lists the simulator's options"; fail=1; }
# --port: a number from 1 to 65535, and a port in use, said before anything is built.
for port in abc 0 65536 -1 ''; do
  check "run.sh --web --port '$port'" 2 "--port takes a number from 1 to 65535, not '$port'" -- \
    timeout 5 bash "$src/run.sh" --web --port "$port"
done
python3 -c 'import socket, sys, time
s = socket.socket(); s.bind(("127.0.0.1", 0)); s.listen(); print(s.getsockname()[1], flush=True); time.sleep(30)' >port.txt &
holder=$!
for _ in $(seq 50); do [ -s port.txt ] && break; sleep 0.1; done
busy=$(cat port.txt)
check "run.sh --web on a busy port" 2 "port $busy on 127.0.0.1 is in use (another server?); pick another with --port N" -- \
  timeout 5 bash "$src/run.sh" --web --port "$busy"
kill "$holder"
check "test.sh --help" 0 "usage: ./test.sh" -- timeout 20 bash "$src/test.sh" --help
check "setup.sh --help" 0 "usage: tools/dev/setup.sh" -- timeout 20 bash "$src/tools/dev/setup.sh" --help
check "build.sh --help" 0 "usage: tools/dev/build.sh" -- timeout 20 bash "$src/tools/dev/build.sh" --help
check "build-asan.sh --help" 0 "usage: tools/dev/build-asan.sh" -- timeout 20 bash "$src/tools/dev/build-asan.sh" --help
check "heap-figures.sh --help" 0 "usage: tools/dev/heap-figures.sh" -- timeout 20 bash "$src/tools/dev/heap-figures.sh" --help
check "web build.sh --help" 0 "usage: sim/web/build.sh [BUILD]" -- timeout 20 bash "$src/sim/web/build.sh" --help
check "pack-card.py --help" 0 "usage: pack-card.py CARD.img OUT.sparse.gz" -- python3 "$src/sim/web/pack-card.py" --help
check "firmware check.sh --help" 0 "usage: tools/firmware/check.sh [DEVICE_BUILD_DIR]" -- timeout 20 bash "$src/tools/firmware/check.sh" --help
check "checksum.py --help" 0 "usage: checksum.py [--check] IMAGE" -- python3 "$src/tools/firmware/checksum.py" --help
check "checksum.py on a missing file" 1 "none.bin: No such file or directory" -- python3 "$src/tools/firmware/checksum.py" --check none.bin
check "footprint.py --help" 0 "usage: footprint.py" -- python3 "$src/tools/firmware/footprint.py" --help
check "pixmap.py --help" 0 "usage: pixmap.py OUT.cpp SOURCE..." -- python3 "$src/tools/pixmap/pixmap.py" --help
mkfifo card.fifo
check "card image is a FIFO" 2 "card image card.fifo is not a regular file" -- timeout 10 "$sim" --card card.fifo --script good.txt

# Faults from the command line: bad values are refused; the power cut at the 4th EEPROM write
# of a format (the block table's two chunks and chunk 0 land, chunk 1 not) ends the run with
# its own code; a card pulled at its first read stays pulled and the run goes on.
check "bad pull mode" 2 "option --pull-mode: 'half' is none of lost, torn and landed" -- \
  "$sim" --no-card --script good.txt --pull-card-at-write 3 --pull-mode half
check "pull mode alone" 2 "option --pull-mode needs --pull-card-at-write" -- \
  "$sim" --no-card --script good.txt --pull-mode torn
check "write 0" 2 "option --cut-power-at-write: '0' is not a count" -- \
  "$sim" --no-card --script good.txt --cut-power-at-write 0
head -c 4096 /dev/zero | tr '\0' '\377' >cut.e2
printf 'wait 15\npress RIGHT\npress A\nwait 3\npress DOWN\npress DOWN\npress DOWN\npress A\nwait 2\npress A\nwait 5\n' >format.txt
mkfs.fat -C blank.img 4096 >/dev/null
check "power cut" 5 "quernfold-sim: power cut" -- \
  "$sim" --headless --card blank.img --eeprom cut.e2 --script format.txt --cut-power-at-write 4
zeros=$(head -c 4032 cut.e2 | tr -d '\377' | wc -c)
[ "$zeros" = 192 ] || { echo "FAIL power cut: $zeros bytes formatted, not 192"; fail=1; }
mkfs.fat -C pulled.img 4096 >/dev/null
check "pulled at a read" 0 "" -- "$sim" --headless --card pulled.img --script good.txt --pull-card-at-read 1
printf 'wait 50\n' >long.txt
check "frame limit" 6 "frame limit of 10 frames reached" -- "$sim" --headless --no-card --script long.txt --max-frames 10

# --card-dir: a file is no folder; what the card cannot hold is left out with the card tool's
# warnings, and the run goes on.
check "card-dir on a file" 2 "good.txt is not a folder" -- "$sim" --headless --card-dir good.txt --script good.txt
mkdir -p tree/Games && printf 'x' >tree/Games/ok.txt && printf 'y' >'tree/a:b.txt' && ln -s Games tree/loop
check "card-dir warnings" 0 "warning: tree/a:b.txt skipped: a FAT name cannot hold this name" -- \
  "$sim" --headless --card-dir tree --script good.txt
grep -qF "warning: tree/loop skipped: a link to a folder is not followed" out.txt || { echo "FAIL link warning"; cat out.txt; fail=1; }

# A card image without a FAT volume runs as the device would run it, with one note on stderr.
head -c 300000 /dev/urandom >random.img
printf '\x89PNG\r\n\x1a\n' >picture.png
head -c 40000 shot.png >>picture.png
mkfs.fat -C whole.img 4096 >/dev/null && head -c 100000 whole.img >cut.img
for img in random.img picture.png cut.img; do
  check "no volume: $img" 0 "$img holds no FAT volume" -- "$sim" --headless --card "$img" --script good.txt
  [ "$(grep -c 'holds no FAT volume' out.txt)" = 1 ] || { echo "FAIL the note once for $img"; cat out.txt; fail=1; }
  grep -qF "quernfold-card create" out.txt || { echo "FAIL the note names the card tool"; fail=1; }
done
printf 'wait 1\nquit\n' | "$sim" --no-card --script - >/dev/null 2>&1 || { echo "FAIL stdin script"; fail=1; }

# State files: created, kept, and refused with a message when their size is wrong.
check "new state files" 0 "" -- "$sim" --no-card --eeprom e.bin --flash f.bin --script good.txt
[ "$(stat -c %s e.bin)" = 4096 ] && [ "$(stat -c %s f.bin)" = 262144 ] || { echo "FAIL state sizes"; fail=1; }
head -c 4095 /dev/zero >short.bin
check "short eeprom" 2 "has 4095 bytes, expected 4096; left untouched" -- "$sim" --no-card --eeprom short.bin --script good.txt
[ "$(stat -c %s short.bin)" = 4095 ] || { echo "FAIL short eeprom touched"; fail=1; }
check "short bootrom" 2 "boot ROM file 'short.bin' has 4095 bytes" -- "$sim" --no-card --bootrom short.bin --script good.txt

# The audio recording is a WAV file an independent reader accepts: 8-bit mono at 11025 Hz,
# one sample per 1/11025 s of device time (5 frames of the demo or the program).
check "audio out" 0 "" -- "$sim" --no-card --script good.txt --audio-out out.wav
python3 - <<'PY' || { echo "FAIL wav"; fail=1; }
import wave
w = wave.open("out.wav")
assert (w.getnchannels(), w.getsampwidth(), w.getframerate()) == (1, 1, 11025), w.getparams()
assert w.getnframes() > 0
PY

# The cost report: the whole run, the frame that entered a folder of 300 long names (its count
# reads each of its 97 sectors) among those over 20 ms of card time, and the heap's peak.
mkdir -p tree/Big
for i in $(seq 1 300); do : >"tree/Big/A long file name number $i for the report.txt"; done
printf 'wait 30\npress A\nwait 10\npress A\nwait 10\n' >cost.txt
check "cost report" 0 "" -- "$sim" --headless --card-dir tree --script cost.txt --cost-report report.txt
grep -q '^whole run: [0-9]* sectors read ([0-9]* FAT, [0-9]* folder), [0-9]* written' report.txt &&
  grep -Eq '^frame [0-9]+: 9[0-9] sectors read \([0-9] FAT, 9[0-9] folder\), 0 written .*, 2[0-9]\.[0-9] ms$' report.txt &&
  grep -Eq '^heap at its peak: [1-9][0-9]* bytes in [1-9][0-9]* blocks \([1-9][0-9]*(, [1-9][0-9]*)*(, \.\.\.)?\)$' report.txt ||
  { echo "FAIL cost report:"; cat report.txt; fail=1; }
check "cost report not writable" 0 "cannot write the cost report" -- "$sim" --headless --no-card --script good.txt --cost-report /nonexistent/r.txt

exit $fail
