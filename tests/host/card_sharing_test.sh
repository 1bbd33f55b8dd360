#!/usr/bin/env bash
# A card image shared by two programs, run as a user runs them: one writer at a time (the
# simulator and the card tool lock the image while they have it open for writing; the second
# is refused at once, exit 2, and the image stays whole), and a write-protected card (the
# run refuses every write, says so at the end, and the image is byte for byte as it was).
set -u
sim="$1"
tool="$2"
source "$(dirname "$0")/check.sh"

"$tool" create cc.img 16 >/dev/null || { echo "FAIL create"; exit 1; }
mkdir later && for i in $(seq 1 30); do echo "file $i" >"later/L$i.BIN"; done
# About three seconds of frames: the simulator holds the image all that time.
printf 'wait 150000\n' >long.txt
"$sim" --headless --card cc.img --script long.txt >sim.txt 2>&1 &
sim_pid=$!
# Wait until its card is in the slot: its lock is listed. (Asking with a writer of our own
# would race it: a write before the simulator's lock takes the image from the simulator.)
for _ in $(seq 1 400); do
  grep -qE "FLOCK +ADVISORY +WRITE +$sim_pid " /proc/locks && break
  sleep 0.05
done
before=$(sha256sum cc.img)
busy="cc.img is in use by quernfold-sim (pid $sim_pid); close it first"
check "import while the simulator runs" 2 "quernfold-card: $busy" -- "$tool" import cc.img later
check "create --force while it runs" 2 "quernfold-card: $busy" -- "$tool" create cc.img 8 --force
check "a second simulator" 2 "quernfold-sim: $busy" -- "$sim" --headless --card cc.img --script long.txt
check "reading while it runs" 0 "Quernfold" -- "$tool" ls cc.img
[ "$before" = "$(sha256sum cc.img)" ] || { echo "FAIL the refused commands changed the image"; fail=1; }
wait "$sim_pid" || { echo "FAIL the simulator's run:"; cat sim.txt; fail=1; }
fsck.fat -n cc.img >fsck.txt 2>&1 || { echo "FAIL fsck after the shared run:"; cat fsck.txt; fail=1; }
check "import after it ended" 0 "" -- "$tool" import cc.img later
[ "$(MTOOLS_SKIP_CHECK=1 mtype -i cc.img ::/L30.BIN)" = "file 30" ] || { echo "FAIL L30.BIN"; fail=1; }
fsck.fat -n cc.img >fsck.txt 2>&1 || { echo "FAIL fsck after the import:"; cat fsck.txt; fail=1; }

# A write-protected card: an EEPROM backup (C, then the EEPROM menu) writes to the card; each
# write is refused, the application shows its own error, and the image is as it was.
cp cc.img before.img
printf 'wait 30\npress C\nwait 5\n' >writes.txt
check "read-only run" 0 "nothing was written to cc.img" -- \
  "$sim" --headless --card cc.img --read-only --script writes.txt
cmp -s cc.img before.img || { echo "FAIL --read-only changed the image"; fail=1; }
chmod a-w cc.img
# Root writes any file: the unwritable image is then run as nobody.
as=()
if [ "$(id -u)" = 0 ]; then
  as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  chmod 755 "$dir"
fi
check "unwritable image" 0 "cc.img cannot be written (Permission denied): the card runs write-protected" -- \
  "${as[@]}" "$sim" --headless --card cc.img --script writes.txt
grep -qF "nothing was written to cc.img" out.txt || { echo "FAIL end note"; cat out.txt; fail=1; }
cmp -s cc.img before.img || { echo "FAIL the unwritable image changed"; fail=1; }
chmod u+w cc.img
check "a missing image" 2 "there is no card image none.img; make one with: " -- \
  "$sim" --headless --card none.img --script writes.txt
grep -qF "quernfold-card create none.img 64" out.txt || { echo "FAIL next step"; cat out.txt; fail=1; }
check "read-only without a card" 2 "option --read-only is for a card image" -- \
  "$sim" --headless --no-card --read-only --script writes.txt

exit $fail
