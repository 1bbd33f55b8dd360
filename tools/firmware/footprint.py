#!/usr/bin/env python3
"""The firmware's footprint, measured on the linked image, and its budgets.

From the linker map: flash and static RAM per subsystem (each application folder, the card
layer, the device kit, the art, the C and C++ libraries). From the disassembly of the whole
linked program: each function's stack frame and its calls, and the worst-case stack over the
call graph from the reset handler plus every interrupt handler in the vector table. Indirect
calls (virtual functions, function pointers) are resolved by the short explicit list in
platform/device/indirect-calls.txt; the constructors called from .init_array are read from
the image. An indirect call that the list does not resolve, or a recursion, fails the check.

Budgets (a failure is printed and the exit status is 1):
  - the image ends below the loader's area (0x38000), starts with the stack word 0x10008000
    and its core vectors lead to Thumb functions of the image;
  - application + libraries in flash <= 160 KB;
  - static data + bss (screen buffer apart) <= 4 KB;
  - worst-case stack <= 6 KB, and within the stack the linker script reserves;
  - static RAM + screen buffer + worst-case stack + heap <= 32 KB (the heap is the fixed
    arena between the screen buffer and the stack, the most the program can allocate);
  - the heap holds the program's heap budget (platform/kit/HeapBudget.h, the figure the
    simulator's runs are held to).
Also reported: the modelled time of a full screen push at 48 MHz, from the cycles of the
push loops' instructions per bus word (the fastest loop's and the slowest's).
"""
import argparse
import bisect
import collections
import dataclasses
import os
import re
import struct
import subprocess
import sys

KB = 1024
LOADER_START = 0x38000
FLASH_BUDGET = 160 * KB
STATIC_BUDGET = 4 * KB
STACK_BUDGET = 6 * KB
RAM_SIZE = 32 * KB
CPU_HZ = 48_000_000
EXCEPTION_FRAME = 36  # eight words stacked by the core, plus the alignment word
VECTOR_COUNT = 48
SCREEN_PUSH_FUNCTION = "DeviceKit::lcdPushWords"
SCREEN_WORDS = 220 * 176
HEAP_BUDGET_HEADER = "platform/kit/HeapBudget.h"

FLASH_SECTIONS = {".text", ".ARM.exidx", ".data"}  # .data: its initial values
RAM_SECTIONS = {".data", ".bss"}
SCREEN_SECTIONS = {".screen"}

LIBRARIES = "C and C++ libraries"
PADDING = "alignment"
MERGED = "strings kept once for all"


def group_of(source_rel):
    """The subsystem of a source file (path relative to the source root)."""
    parts = source_rel.replace("\\", "/").split("/")
    if parts[0] == "platform" and len(parts) > 2:
        if parts[1] == "fat":
            return "card layer (platform/fat)"
        if parts[1] == "device":
            return "device kit (platform/device)"
        if parts[1] == "kit":
            return "both kits (platform/kit)"
        return "platform/" + parts[1]
    if parts[0] == "art" or parts[-1].endswith("_data.cpp") or parts[-1].endswith("_data.cpp.obj"):
        return "art (fonts, icons, logo)"
    if len(parts) == 1:
        return "other"
    return parts[0] + "/"


class ObjectIndex:
    """Finds the source of an object file or archive member of the CMake build."""

    def __init__(self, source, build):
        self.source = os.path.realpath(source)
        self.build = os.path.realpath(build)
        self.members = collections.defaultdict(list)  # (objdir, basename) -> paths
        for root, _dirs, files in os.walk(self.build):
            for f in files:
                if f.endswith(".obj") or f.endswith(".o"):
                    self.members[(root.split(".dir", 1)[0], f)].append(os.path.join(root, f))

    def source_of_object(self, path):
        path = os.path.realpath(os.path.join(self.build, path))
        if ".dir/" not in path:
            return None
        head, rest = path.split(".dir/", 1)
        target_dir = os.path.dirname(os.path.dirname(head))  # strip CMakeFiles/<target>
        rel_dir = os.path.relpath(target_dir, self.build)
        rest = "/".join(".." if p == "__" else p for p in rest.split("/"))
        rest = re.sub(r"\.(obj|o)$", "", rest)
        src = os.path.normpath(os.path.join(self.source, rel_dir, rest))
        if src.startswith(self.build):
            return os.path.relpath(src, self.build)
        return os.path.relpath(src, self.source)

    def group(self, file_field):
        if not file_field:
            return PADDING
        m = re.match(r"(.*\.a)\((.*)\)$", file_field)
        if m:
            archive, member = m.groups()
            archive = os.path.realpath(os.path.join(self.build, archive))
            if not archive.startswith(self.build + os.sep):
                return LIBRARIES
            lib = os.path.basename(archive)
            target = re.sub(r"^lib|\.a$", "", lib)
            objdir = os.path.join(os.path.dirname(archive), "CMakeFiles", target)
            found = self.members.get((objdir, member), [])
            if not found:  # an object library's, archived with the library that links it
                found = [p for (_d, f), paths in self.members.items() if f == member for p in paths]
            if len(found) == 1:
                return group_of(self.source_of_object(found[0]))
            return "%s (%s)" % (target, member)
        full = os.path.realpath(os.path.join(self.build, file_field))
        if not full.startswith(self.build + os.sep):
            return LIBRARIES
        src = self.source_of_object(file_field)
        return group_of(src) if src else "other"


def parse_map(path, index):
    """Bytes per (group, output section) from the map's input sections."""
    sizes = collections.defaultdict(int)
    in_map = False
    output = None
    pending = None
    with open(path) as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("Linker script and memory map"):
                in_map = True
                continue
            if not in_map:
                continue
            m = re.match(r"^(\.[\w.]+)\s+0x[0-9a-f]+\s+0x[0-9a-f]+", line)
            if m or re.match(r"^(\.[\w.]+)\s*$", line):
                output = (m.group(1) if m else line.strip())
                pending = None
                continue
            if line.startswith("/DISCARD/"):
                output = None
                continue
            m = re.match(r"^ (\*fill\*|\S+)\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s*(.*)$", line)
            if m:
                name, _addr, size, file_field = m.groups()
                if name == "*fill*":
                    file_field = ""
                sizes[(index.group(file_field.strip()), output)] += int(size, 16)
                pending = None
                continue
            m = re.match(r"^ (\S+)\s*$", line)
            if m and not line.startswith("  "):
                pending = m.group(1)
                continue
            m = re.match(r"^\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S.*)$", line)
            if m and pending:
                sizes[(index.group(m.group(3).strip()), output)] += int(m.group(2), 16)
                pending = None
    return sizes


def symbols(nm, elf):
    out = {}
    text = subprocess.run([nm, elf], check=True, capture_output=True, text=True).stdout
    for line in text.splitlines():
        parts = line.split()
        if len(parts) == 3:
            out[parts[2]] = int(parts[0], 16)
    return out


class Function:
    def __init__(self, addr, name):
        self.addr = addr
        self.name = name
        self.base = name  # the name without the address that tells namesakes apart
        self.insns = []  # (addr, mnemonic, operands)
        self.frame = 0
        self.calls = set()
        self.indirect = 0
        self.slots = set()  # virtual calls: byte offsets into a class's table
        self.handover = False  # gives the chip to another program (its stack, its code)
        self.unknown_sp = False


def parse_disassembly(objdump, elf):
    text = subprocess.run([objdump, "-d", "-C", "--no-show-raw-insn", elf], check=True,
                          capture_output=True, text=True).stdout
    functions = []
    words = {}
    current = None
    for line in text.splitlines():
        m = re.match(r"^([0-9a-f]+) <(.+)>:$", line)
        if m:
            current = Function(int(m.group(1), 16), m.group(2))
            functions.append(current)
            continue
        m = re.match(r"^\s+([0-9a-f]+):\s+(\S+)\s*(.*)$", line)
        if m and current:
            addr = int(m.group(1), 16)
            mnem, ops = m.group(2), m.group(3)
            if mnem == ".word":
                words[addr] = int(ops.split()[0], 16)
            current.insns.append((addr, mnem, ops))
    functions.sort(key=lambda f: f.addr)
    # Functions of the same name (local ones of different files) are told apart by address.
    count = collections.Counter(f.name for f in functions)
    for f in functions:
        if count[f.name] > 1:
            f.name = "%s @ 0x%x" % (f.name, f.addr)
    return functions, words


def reg_count(ops):
    m = re.search(r"\{(.*)\}", ops)
    n = 0
    for item in m.group(1).split(","):
        item = item.strip()
        r = re.match(r"r(\d+)-r(\d+)", item)
        n += int(r.group(2)) - int(r.group(1)) + 1 if r else 1
    return n


BRANCH = re.compile(r"^b(eq|ne|cs|hs|cc|lo|mi|pl|vs|vc|hi|ls|ge|lt|gt|le|al)?(\.n|\.w)?$")


UNCONDITIONAL = {"b", "b.n", "b.w"}
CLOBBERED_BY_CALL = ("r0", "r1", "r2", "r3", "ip")


def destination(mnem, code):
    """The register an instruction writes, or None."""
    if mnem.startswith(("str", "cmp", "cmn", "tst", "push", "b")):
        return None
    return code.split(",")[0].strip()


def merge(states):
    """What all the states agree on (a fact known on every path into a block)."""
    if not states:
        return {}
    first = states[0]
    return {r: v for r, v in first.items() if all(st.get(r) == v for st in states[1:])}


def analyse(functions, words):
    """Each function's frame and calls. What a register holds (a constant, a class's table,
    a slot of a table) is followed through the code in address order and merged at the
    targets of forward branches; at the target of a backward branch (a loop) it is dropped."""
    owner = owner_lookup(functions)
    for f in functions:
        follow_code(f, words, owner)
    return {f.name: f for f in functions}


def owner_lookup(functions):
    """A lookup of the function (in address order) that an address falls in, or None."""
    starts = [f.addr for f in functions]

    def owner(addr):
        i = bisect.bisect_right(starts, addr) - 1
        return functions[i] if i >= 0 else None

    return owner


def follow_code(f, words, owner):
    """f's frame and calls, from its instructions in address order."""
    backward = loop_heads(f)
    pending = collections.defaultdict(list)  # branch target -> states that branch there
    state = {}  # register -> ("lit", value) | ("may", kinds, {(kind, offset)})
    falls_through = True
    for k, (addr, mnem, ops) in enumerate(f.insns):
        code = ops.split("@")[0].strip()
        state = state_on_entry(addr, state, falls_through, backward, pending)
        dst = destination(mnem, code)
        fact = None  # what dst holds afterwards
        if count_stack(f, mnem, code, ops, state):
            dst = None
        else:
            fact = register_fact(mnem, code, ops, dst, state, words)
        falls_through = follow_control(f, k, addr, mnem, code, ops, state, owner, pending)
        update_registers(state, mnem, ops, dst, fact)


def loop_heads(f):
    """The addresses in f that a branch of f jumps back to."""
    backward = set()
    for addr, mnem, ops in f.insns:
        m = re.match(r"([0-9a-f]+) ", ops) if BRANCH.match(mnem) else None
        if m and int(m.group(1), 16) <= addr:
            backward.add(int(m.group(1), 16))
    return backward


def state_on_entry(addr, state, falls_through, backward, pending):
    """What the registers hold as the instruction at addr starts: nothing at a loop's head or
    after a jump, else what every way in agrees on."""
    if addr in backward:
        return {}
    if addr in pending:
        return merge(pending.pop(addr) + ([state] if falls_through else []))
    if not falls_through:
        return {}
    return state


def literal(state, reg):
    """The constant a register holds, or None."""
    v = state.get(reg)
    return v[1] if v and v[0] == "lit" else None


def count_stack(f, mnem, code, ops, state):
    """Adds what an instruction takes from the stack to f's frame (or marks f when the stack
    pointer is set from a value not known); True for an instruction that moves it."""
    if mnem == "push":
        f.frame += 4 * reg_count(ops)
    elif mnem in ("sub", "subs") and code.startswith("sp"):
        m = re.search(r"#(\d+)", code)
        f.frame += int(m.group(1)) if m else 0
    elif mnem in ("add", "adds") and re.match(r"sp,\s*(sp,\s*)?#-", code):
        f.frame += int(re.search(r"#-(\d+)", code).group(1))
    elif mnem in ("add", "adds") and re.match(r"sp,\s*r\d+$", code):
        value = literal(state, code.split(",")[1].strip())
        if value is None:
            f.unknown_sp = True
        elif value & 0x80000000:
            f.frame += 0x100000000 - value
    elif mnem == "mov" and code.startswith("sp,"):
        if literal(state, code.split(",")[1].strip()) is None:
            f.unknown_sp = True  # a constant is the start of a stack, not a frame
    else:
        return False
    return True


def register_fact(mnem, code, ops, dst, state, words):
    """What an instruction leaves in its destination register that is worth following, or
    None: a constant, or what a word loaded from an object may be."""
    if mnem == "ldr" and "[pc" in code:
        m = re.search(r"@ \(([0-9a-f]+) ", ops)
        value = words.get(int(m.group(1), 16)) if m else None
        return ("lit", value) if value is not None else None
    if mnem == "movs" and re.match(r"r\d+, #\d+$", code):
        return ("lit", int(code.split(", #")[1]))
    value = literal(state, dst)
    if mnem == "lsls" and re.match(r"(r\d+), \1, #\d+$", code) and value is not None:
        return ("lit", (value << int(code.split("#")[1])) & 0xFFFFFFFF)
    if mnem == "negs" and re.match(r"(r\d+), \1$", code) and value is not None:
        return ("lit", (-value) & 0xFFFFFFFF)
    if mnem == "ldr":
        return loaded_from_object(code, state)
    return None


def loaded_from_object(code, state):
    """Virtual calls: an object's first word is its class's table, a word of the table is a
    slot. A word loaded from a constant address (a global) is neither: it is followed no
    further. A register may hold several of these at once."""
    m = re.match(r"(r\d+), \[(r\d+)(?:, #(\d+))?\]$", code)
    if not m:
        return None
    base, off = m.group(2), int(m.group(3) or 0)
    held = state.get(base)
    if held and held[0] == "lit":
        return None
    kinds = held[1] if held else frozenset()
    poss = {("slot?", off)}
    if "table" in kinds:
        poss.add(("slot", off))
    if off == 0:
        poss.add(("table", None))
    return ("may", frozenset(k for k, _ in poss), frozenset(poss))


def follow_control(f, k, addr, mnem, code, ops, state, owner, pending):
    """Records the calls of f's instruction k and keeps what the registers hold for the
    target of a forward branch; False when the next instruction is not reached from this one."""
    if mnem == "bl":
        target = owner(int(code.split()[0], 16))
        if target:
            f.calls.add(target.name)
        return True
    if BRANCH.match(mnem):
        m = re.match(r"([0-9a-f]+) ", code + " ")
        if m:
            dest = int(m.group(1), 16)
            target = owner(dest)
            if target is not None and target is not f:
                f.calls.add(target.name)  # a tail call
            elif dest > addr:
                pending[dest].append(dict(state))
        return mnem not in UNCONDITIONAL
    if mnem in ("blx", "bx") and code != "lr":
        register_call(f, k, mnem, code.strip(), state, owner)
        return mnem != "bx"
    return not (mnem == "bx" or (mnem == "pop" and "pc" in ops))


def register_call(f, k, mnem, reg, state, owner):
    """A call or jump through a register at f's instruction k: to a known function, through a
    slot of a class's table, or else an indirect call for the list to resolve."""
    popped = any(p[1] == "pop" and p[2].strip() == "{%s}" % reg for p in f.insns[max(0, k - 2):k])
    held = state.get(reg)
    if mnem == "bx" and popped:
        pass  # a return through a popped register
    elif held and held[0] == "lit" and owner(held[1] & ~1):
        f.calls.add(owner(held[1] & ~1).name)
    elif held and held[0] == "may" and held[2] - {("table", None)}:
        # Taken for a virtual call through that slot (of a table that is sure, or of an
        # object that came in from elsewhere).
        sure = {o for k, o in held[2] if k == "slot"}
        f.slots |= sure or {o for k, o in held[2] if k == "slot?"}
    else:
        f.indirect += 1


def update_registers(state, mnem, ops, dst, fact):
    """Forgets the registers an instruction overwrites, and keeps what its destination holds."""
    if mnem in ("bl", "blx"):
        for r in CLOBBERED_BY_CALL:
            state.pop(r, None)
    if mnem == "pop" or mnem.startswith("ldm"):
        for r in re.findall(r"r\d+|ip|lr", ops):
            state.pop(r, None)
    if dst:
        state.pop(dst, None)
        if fact:
            state[dst] = fact


def load_rules(path):
    rules = []
    with open(path) as f:
        for n, line in enumerate(f, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            if "=>" not in line:
                raise SystemExit(f"{path}:{n}: expected 'CALLER => CALLEE [| CALLEE...]'")
            caller, callees = line.split("=>", 1)
            targets = [c.strip() for c in callees.split("|") if c.strip()]
            rules.append((re.compile(caller.strip()), targets))
    return rules


def resolve_indirect(by_name, rules, init_array):
    unresolved = []
    for f in list(by_name.values()):
        targets = set()
        matched = False
        for caller, callees in rules:
            if caller.fullmatch(f.base):
                matched = True
                for c in callees:
                    outside = re.fullmatch(r"<(.+), (\d+) bytes>", c)
                    if c == "<handover>":
                        f.handover = True
                    elif c == "<init_array>":
                        targets |= init_array
                    elif outside:
                        pseudo = Function(-1, outside.group(1))
                        pseudo.frame = int(outside.group(2))
                        by_name.setdefault(pseudo.name, pseudo)
                        targets.add(pseudo.name)
                    else:
                        pattern = re.compile(c)
                        targets |= {n for n, g in by_name.items() if pattern.fullmatch(g.base)}
        if f.handover:
            f.slots.clear()  # what it jumps to is another program
        elif f.indirect and not matched:
            unresolved.append(f.name)
        if f.indirect:
            f.calls |= targets
    return unresolved


def tables(nm, elf):
    """The classes' virtual function tables: (address, size) of every _ZTV symbol."""
    out = []
    text = subprocess.run([nm, "-S", elf], check=True, capture_output=True, text=True).stdout
    for line in text.splitlines():
        parts = line.split()
        if len(parts) == 4 and parts[3].startswith("_ZTV"):
            out.append((int(parts[0], 16), int(parts[1], 16)))
    return out


def resolve_virtual(by_name, addr_to_name, vtables, image):
    """A call through slot k of a table may reach slot k of every table in the program."""
    for f in by_name.values():
        for off in f.slots:
            for start, size in vtables:
                at = start + 8 + off  # past the offset-to-top and type-information words
                if at + 4 <= start + size and at + 4 <= len(image):
                    target = addr_to_name.get(struct.unpack_from("<I", image, at)[0] & ~1)
                    if target:
                        f.calls.add(target)


def worst_stack(by_name, root):
    """The deepest stack from root (frames summed along the worst path), that path, and
    the cycles met on the way."""
    memo = {}
    cycles = []

    def visit(name, path):
        if name in memo:
            return memo[name][0]
        if name in path:
            cycles.append(path[path.index(name):] + [name])
            return 0
        f = by_name.get(name)
        if f is None:
            return 0
        path.append(name)
        best, via = 0, None
        for c in sorted(f.calls):
            d = visit(c, path)
            if d > best:
                best, via = d, c
        path.pop()
        memo[name] = (f.frame + best, via)
        return memo[name][0]

    sys.setrecursionlimit(100000)
    depth = visit(root, [])
    chain = []
    name = root
    while name:
        chain.append((name, by_name[name].frame if name in by_name else 0))
        name = memo.get(name, (0, None))[1]
    return depth, chain, cycles


CYCLES = {"ldr": 2, "ldrb": 2, "ldrh": 2, "str": 2, "strb": 2, "strh": 2, "ldrsb": 2,
          "ldrsh": 2, "bl": 3}


def insn_cycles(mnem, ops):
    """An instruction's cycles, LDM and STM by their registers."""
    if mnem.startswith(("ldm", "stm")):
        return 1 + len(ops[ops.index("{") + 1:ops.index("}")].split(","))
    return CYCLES.get(mnem, 1)


def push_loops(by_name, header):
    """Cycles per turn of each of the screen push's loops (the fastest and the slowest) and
    bus words per turn, or None."""
    f = next((v for k, v in by_name.items() if k.startswith(SCREEN_PUSH_FUNCTION + "(")), None)
    if f is None:
        return None
    words_per_turn = 2
    m = re.search(r"kPushPixelsPerTurn\s*=\s*(\d+)", open(header).read())
    if m:
        words_per_turn = int(m.group(1))
    turns = []
    for addr, mnem, ops in f.insns:
        # A loop turns on a conditional branch back; an unconditional one joins two paths.
        if BRANCH.match(mnem) and not mnem.startswith(("b.", "bal")) and mnem != "b":
            try:
                dest = int(ops.split()[0], 16)
            except ValueError:
                continue
            if f.addr <= dest < addr:
                body = [x for x in f.insns if dest <= x[0] <= addr and x[1] != ".word"]
                # Branches inside the turn fall through; the loop's own is taken.
                cycles = sum(1 if BRANCH.match(x[1]) else insn_cycles(x[1], x[2]) for x in body)
                turns.append(cycles + 1)
    if not turns:
        return None
    return min(turns), max(turns), words_per_turn


def heap_budget(source):
    """The program's heap budget in bytes, from its header."""
    path = os.path.join(source, HEAP_BUDGET_HEADER)
    m = re.search(r"kBytes\s*=\s*(\d+)", open(path).read())
    if not m:
        raise SystemExit("%s: no 'kBytes = N'" % path)
    return int(m.group(1))


@dataclasses.dataclass
class Memory:
    """Flash and static RAM per subsystem, and what the memory layout leaves."""

    table: list  # (subsystem, flash, static RAM, screen)
    image_end: int
    heap: int
    budget: int  # the program's heap budget
    stack_reserved: int
    rom_reserve: int

    @property
    def flash_total(self):
        return sum(t[1] for t in self.table)

    @property
    def static_total(self):
        return sum(t[2] for t in self.table)

    @property
    def screen_total(self):
        return sum(t[3] for t in self.table)


@dataclasses.dataclass
class Stack:
    """The worst-case stack: the main program's, each interrupt handler's on top of it, and
    the top of RAM kept for the boot ROM."""

    reset: str
    main_depth: int
    main_chain: list  # (function, frame) from the reset handler down
    handler_rows: list  # (handler, depth with its exception frame)
    cycles: list
    unknown: list  # functions that set the stack pointer from a value not known
    total: int


def parse_args():
    ap = argparse.ArgumentParser()
    ap.add_argument("--elf", required=True)
    ap.add_argument("--map", required=True)
    ap.add_argument("--source", required=True)
    ap.add_argument("--build", required=True)
    ap.add_argument("--objdump", default="arm-none-eabi-objdump")
    ap.add_argument("--indirect", required=True)
    ap.add_argument("--out")
    return ap.parse_args()


def subsystem_rows(sizes):
    """(subsystem, flash, static RAM, screen) of every subsystem with bytes in the image."""
    table = []
    for g in sorted({g for g, _ in sizes}):
        flash = sum(v for (gg, s), v in sizes.items() if gg == g and s in FLASH_SECTIONS)
        ram = sum(v for (gg, s), v in sizes.items() if gg == g and s in RAM_SECTIONS)
        screen = sum(v for (gg, s), v in sizes.items() if gg == g and s in SCREEN_SECTIONS)
        if flash or ram or screen:
            table.append((g, flash, ram, screen))
    return table


def measure_memory(sizes, sym, source):
    """The subsystems' bytes, the end of the image, the heap and the stack's room."""
    table = subsystem_rows(sizes)
    # Constant strings that several files share are kept once: the map lists them in each file,
    # so the difference to the image is a row of its own.
    image_end = sym["__data_load"] + (sym["__data_end"] - sym["__data_start"])
    merged = image_end - sum(t[1] for t in table)  # the image starts at address 0
    if merged:
        table.append((MERGED, merged, 0, 0))
    return Memory(table=table, image_end=image_end, heap=sym["__heap_end"] - sym["__heap_start"],
                  budget=heap_budget(source),
                  stack_reserved=sym["__stack_start"] - sym["__stack_limit"],
                  rom_reserve=sym["__stack_top"] - sym["__stack_start"])


def constructors(sym, image, addr_to_name):
    """The functions listed in .init_array: the reset handler runs them."""
    init_array = set()
    for a in range(sym["__init_array_start"], sym["__init_array_end"], 4):
        target = struct.unpack_from("<I", image, a)[0] & ~1
        if target in addr_to_name:
            init_array.add(addr_to_name[target])
    return init_array


def call_graph(args, nm, sym, image):
    """The program's functions by name with their frames and calls, every indirect call the
    list and the class tables resolve included; the names by address; and the functions with
    an indirect call that the list does not resolve."""
    functions, words = parse_disassembly(args.objdump, args.elf)
    by_name = analyse(functions, words)
    rules = load_rules(args.indirect)
    addr_to_name = {f.addr: f.name for f in functions}
    unresolved = resolve_indirect(by_name, rules, constructors(sym, image, addr_to_name))
    resolve_virtual(by_name, addr_to_name, tables(nm, args.elf), image)
    return by_name, addr_to_name, unresolved


def vector_handlers(vectors, addr_to_name):
    """The reset handler, and every handler of the vector table once, in the table's order."""
    handlers = []
    for i, v in enumerate(vectors[1:], 1):
        if i == 7 or not v:
            continue
        name = addr_to_name.get(v & ~1)
        if name and name not in handlers:
            handlers.append(name)
    return addr_to_name[vectors[1] & ~1], handlers


def measure_stack(by_name, reset, handlers, rom_reserve):
    """The worst-case stack: the reset handler's deepest chain, and every other handler with
    its exception frame, as if each interrupted the one before at its deepest."""
    main_depth, main_chain, cycles = worst_stack(by_name, reset)
    handler_rows = []
    for h in handlers:
        if h == reset:
            continue
        d, _chain, c = worst_stack(by_name, h)
        cycles += c
        handler_rows.append((h, d + EXCEPTION_FRAME))
    unknown = sorted(f.name for f in by_name.values() if f.unknown_sp and not f.handover)
    total = main_depth + sum(d for _h, d in handler_rows) + rom_reserve
    return Stack(reset=reset, main_depth=main_depth, main_chain=main_chain,
                 handler_rows=handler_rows, cycles=cycles, unknown=unknown, total=total)


def ram_total(memory, stack):
    return memory.static_total + memory.screen_total + stack.total + memory.heap


def subsystem_lines(memory):
    """The table of subsystems, the shared rows last, and its totals."""
    def shared_last(t):
        return (t[0] in (LIBRARIES, PADDING, MERGED), t[0])

    row = "%-32s %10d %12d %10d"
    lines = ["%-32s %10s %12s %10s" % ("subsystem", "flash", "static RAM", "screen")]
    for g, flash, ram, screen in sorted(memory.table, key=shared_last):
        lines.append(row % (g, flash, ram, screen))
    lines.append(row % ("total", memory.flash_total, memory.static_total, memory.screen_total))
    return lines


def stack_lines(stack, rom_reserve):
    """The worst-case stack, its parts, and the deepest chain from the reset handler."""
    handlers = " + ".join("%d (%s)" % (d, h) for h, d in stack.handler_rows)
    lines = ["worst-case stack: %d bytes = %d (main) + %s + %d (the top of RAM, kept for the boot "
             "ROM)" % (stack.total, stack.main_depth, handlers, rom_reserve)]
    lines.append("  deepest chain from %s:" % stack.reset)
    for name, frame in stack.main_chain:
        lines.append("    %5d  %s" % (frame, name))
    return lines


def ram_lines(memory, stack):
    """The heap against its budget, and the RAM as its parts add up."""
    return [
        "heap: %d bytes (the arena between the screen buffer and the stack), the program's budget "
        "%d (%s)" % (memory.heap, memory.budget, HEAP_BUDGET_HEADER),
        "RAM: %d static + %d screen + %d stack + %d heap = %d of %d" % (
            memory.static_total, memory.screen_total, stack.total, memory.heap,
            ram_total(memory, stack), RAM_SIZE),
    ]


def screen_push_lines(by_name, source):
    """The modelled time of a full screen push, when the push loop is found."""
    loops = push_loops(by_name, os.path.join(source, "platform/device/LcdDriver.h"))
    if not loops:
        return []
    fast, slow, per = loops
    ms = [SCREEN_WORDS / per * c / CPU_HZ * 1000 for c in (fast, slow)]
    return ["screen push: %d to %d cycles per %d bus words (%.1f to %.1f cycles a word, "
            "its fastest and its slowest loop): %.1f to %.1f ms for a full screen at 48 MHz "
            "(zero-wait-state model)" % (fast, slow, per, fast / per, slow / per, ms[0], ms[1])]


def image_problems(memory, vectors, sym, addr_to_name):
    """Where the image breaks the layout: too long, or not starting as a program image does."""
    checks = [
        (memory.image_end <= LOADER_START, "the image reaches into the loader's area"),
        (vectors[0] == sym["__stack_top"] == 0x10008000,
         "the first word is not 0x10008000 (a program image's mark)"),
    ]
    for i, v in enumerate(vectors[1:16], 1):
        if v and i != 7:
            checks.append((v & 1 and (v & ~1) in addr_to_name,
                           "vector %d (0x%08X) is not a Thumb function of the image" % (i, v)))
    return [text for ok, text in checks if not ok]


def budget_problems(memory, stack):
    """The budgets the figures exceed."""
    flash, static, ram = memory.flash_total, memory.static_total, ram_total(memory, stack)
    program_stack = stack.total - memory.rom_reserve
    checks = [
        (flash <= FLASH_BUDGET, "flash %d > %d" % (flash, FLASH_BUDGET)),
        (static <= STATIC_BUDGET, "static RAM %d > %d" % (static, STATIC_BUDGET)),
        (stack.total <= STACK_BUDGET, "worst-case stack %d > %d" % (stack.total, STACK_BUDGET)),
        (program_stack <= memory.stack_reserved,
         "worst-case stack %d > the %d reserved" % (program_stack, memory.stack_reserved)),
        (ram <= RAM_SIZE, "RAM %d > %d" % (ram, RAM_SIZE)),
        (memory.heap >= memory.budget, "heap %d < the program's budget %d (%s)"
         % (memory.heap, memory.budget, HEAP_BUDGET_HEADER)),
    ]
    return [text for ok, text in checks if not ok]


def analysis_problems(stack, unresolved, indirect):
    """What the stack analysis could not follow: unlisted indirect calls, recursions, and the
    stack pointer set from a value not known."""
    problems = ["indirect call not resolved by %s: %s" % (os.path.basename(indirect), name)
                for name in unresolved]
    problems += ["recursion: " + " -> ".join(c) for c in stack.cycles]
    problems += ["stack pointer set from an unknown value in " + name for name in stack.unknown]
    return problems


def main():
    args = parse_args()
    nm = re.sub(r"objdump$", "nm", args.objdump)
    sizes = parse_map(args.map, ObjectIndex(args.source, args.build))
    sym = symbols(nm, args.elf)
    memory = measure_memory(sizes, sym, args.source)
    image = open(os.path.splitext(args.elf)[0] + ".bin", "rb").read()
    by_name, addr_to_name, unresolved = call_graph(args, nm, sym, image)
    vectors = struct.unpack_from("<%dI" % VECTOR_COUNT, image, 0)
    reset, handlers = vector_handlers(vectors, addr_to_name)
    stack = measure_stack(by_name, reset, handlers, memory.rom_reserve)

    lines = ["Firmware footprint (build/device/quernfold.elf, Cortex-M0+ at 48 MHz, -Os)", ""]
    lines += subsystem_lines(memory)
    lines += ["", "image ends at 0x%05X (the loader's area starts at 0x%05X)"
              % (memory.image_end, LOADER_START)]
    lines += stack_lines(stack, memory.rom_reserve)
    lines += ram_lines(memory, stack)
    lines += screen_push_lines(by_name, args.source)
    problems = (image_problems(memory, vectors, sym, addr_to_name) + budget_problems(memory, stack)
                + analysis_problems(stack, unresolved, args.indirect))
    lines += ["", "budgets: " + ("all met" if not problems else "FAILED")]
    lines += ["  " + p for p in problems]

    report = "\n".join(lines) + "\n"
    sys.stdout.write(report)
    if args.out:
        with open(args.out, "w") as f:
            f.write(report)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
