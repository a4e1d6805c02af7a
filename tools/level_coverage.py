#!/usr/bin/env python3
"""What the levels of the level index bring into play, against what the twenty levels must show between
them: every item kind, and each of the level components (hand-overs along a curve, trigger volumes,
the sleeping wife in two levels, the distraction video in three, ...).

  level_coverage.py [--content DIR]... [--index PATH] [--still-missing ID,ID...]
  level_coverage.py [--content DIR]... [--index PATH] --markdown
  level_coverage.py [--content DIR]... [--index PATH] --docs docs/LEVELS.md [--write]

The first form reports, per requirement, the levels that meet it, and fails (exit 1) when one is met by
too few levels and is not on the --still-missing list, or is on that list and met after all (so the
list only shrinks). --markdown prints the tables of docs/LEVELS.md; --docs fails when the tables in that
file differ from them, and --write puts them there. A level is read from its template as it is built:
the template, the prefabs it places and the animator controllers it names (first --content folder that
has the file; the game's content by default). Levels still on the stand-in levels/test_room.json count
for nothing.
"""
import argparse
import json
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
STAND_IN = "levels/test_room.json"
BEGIN = "<!-- The tables below are made by tools/level_coverage.py --docs docs/LEVELS.md --write: edit the levels, not them. -->"
END = "<!-- End of the tables made by tools/level_coverage.py. -->"


def item_kinds():
    """The item kinds, in order, from the one table of them (game/core/ItemCategory.h)."""
    with open(os.path.join(ROOT, "game", "core", "ItemCategory.h")) as f:
        return re.findall(r"^\s*X\((\w+)\)", f.read(), re.M)


class Level:
    """What one template brings: component types, the fields each component is given (its own and those
    of the overrides on placed prefabs) and the calls of its hooks."""

    def __init__(self, mode, number, entry, roots):
        self.mode, self.number = mode, number
        self.id, self.template = entry["id"], entry["template"]
        self.types, self.fields, self.calls = set(), [], []
        self.roots, self.loaded = roots, set()
        self.name = ""
        self.read(self.template)

    def find(self, path):
        for root in self.roots:
            full = os.path.join(root, path)
            if os.path.isfile(full):
                return full
        raise SystemExit(f"level_coverage: {self.id}: {path} is in no content folder ({', '.join(self.roots)})")

    def read(self, path):
        if path in self.loaded:
            return
        self.loaded.add(path)
        full = self.find(path)
        try:
            with open(full) as f:
                self.walk(json.load(f))
        except json.JSONDecodeError as e:
            raise SystemExit(f"level_coverage: {full}: {e}")

    def walk(self, node):
        if isinstance(node, list):
            for x in node:
                self.walk(x)
            return
        if not isinstance(node, dict):
            return
        kind = node.get("type")
        if isinstance(kind, str):
            self.types.add(kind)
            if isinstance(node.get("fields"), dict):
                self.fields.append((kind, node["fields"]))
        if isinstance(node.get("component"), str) and isinstance(node.get("fields"), dict):
            self.fields.append((node["component"], node["fields"]))  # an override of a placed prefab
        if isinstance(node.get("op"), str):
            self.calls.append((node.get("component"), node["op"]))
        if isinstance(node.get("prefab"), str):
            self.read(node["prefab"])
        if isinstance(node.get("controller"), str):
            self.read(node["controller"])
        for value in node.values():
            self.walk(value)

    def given(self, component):
        return [f for t, f in self.fields if t == component]

    def calls_op(self, ops, components=()):
        """A hook calls one of `ops`, naming one of `components` or none (then every component that has it)."""
        return any(op in ops and (c is None or c in components) for c, op in self.calls)

    def kinds(self):
        return sorted({f["itemType"] for f in self.given("PickableItem") if isinstance(f.get("itemType"), str)})


FACE_OPS = {"ChangeExpression", "ShowFacialExpression", "EnableTalking", "ChangeExpressionAnimation"}


def fading(level):
    # A trigger or relay covers a change of the scene with the fade: ShowFadingPanel is called on a kind
    # of component (GenericTrigger, ObjectEventTrigger) whose fade hook does something in this level.
    covering = set()
    if any(f.get("onFading") for f in level.given("GenericTrigger")):
        covering.add("GenericTrigger")
    if any(f.get("onFadingEvent") for f in level.given("ObjectEventTrigger")):
        covering.add("ObjectEventTrigger")
    return bool(covering) and level.calls_op({"ShowFadingPanel"}, tuple(covering))


def has(component):
    return lambda level: component in level.types


# (id, what it is, how many levels must show it, the test on one level)
FEATURES = [
    ("curve-handover", "hand-over along a curve", 1,
     lambda l: l.calls_op({"DropAnimatedPickableItem", "DropAnimatedItem"}, ("GenericActionListener", "FirstPersonController"))),
    ("auto-action", "auto action", 1, lambda l: any(f.get("autoAction") is True for f in l.given("GenericAction"))),
    ("trigger-volume", "trigger volume", 1, has("GenericTrigger")),
    ("animation-event-trigger", "animation event trigger", 1, has("AnimationEventTrigger")),
    ("item-animator", "item animator", 1, has("ItemAnimator")),
    ("fading-scene-change", "fading scene change", 1, fading),
    ("destructible-prop", "destructible prop", 1, has("destruction")),
    ("look-at-wife", "look at the wife", 1, lambda l: l.calls_op({"LookAtWife"}, ("LevelBasedParams",))),
    ("sleeping-wife", "sleeping wife", 2, has("SleepingWife")),
    ("background-walker", "background walker", 1, has("SimpleAI")),
    ("distraction-video", "distraction video", 3,
     lambda l: any(f.get("wifeCanBeDistracted") is True for f in l.given("LevelBasedParams"))),
    ("facial-expressions", "facial expressions", 1, lambda l: l.calls_op(FACE_OPS, ("FacialExpressions",))),
    ("facial-impression", "facial impression", 1, has("FacialImpression")),
    ("typed-dialogue", "typed dialogue", 1, has("TypeDialouge")),
    ("scene-helper:AddForce", "AddForce", 1, has("AddForce")),
    ("scene-helper:DestroyObject", "DestroyObject", 1, has("DestroyObject")),
    ("scene-helper:ShowEffect", "ShowEffect", 1, has("ShowEffect")),
    ("scene-helper:MessageBehaviour", "MessageBehaviour", 1, has("MessageBehaviour")),
]


def requirements():
    kinds = [(f"kind:{k}", f"item {k}", 1, (lambda k: lambda l: k in l.kinds())(k)) for k in item_kinds()]
    return kinds + FEATURES


def read_levels(roots, index_path):
    path = None
    for root in roots:
        if os.path.isfile(os.path.join(root, index_path)):
            path = os.path.join(root, index_path)
            break
    if not path:
        raise SystemExit(f"level_coverage: no level index {index_path} in {', '.join(roots)}")
    with open(path) as f:
        index = json.load(f)
    levels, stand_ins = [], []
    for m, mode in enumerate(index["modes"]):
        for n, entry in enumerate(mode["levels"]):
            if entry["template"] == STAND_IN:
                stand_ins.append(entry["id"])
            else:
                levels.append(Level(m, n, entry, roots))
    return levels, stand_ins


def meeting(levels, test):
    return [l.id for l in levels if test(l)]


def check(levels, stand_ins, still_missing):
    known = {r[0] for r in requirements()}
    faults = 0
    lines = []
    for rid, what, needed, test in requirements():
        who = meeting(levels, test)
        shown = ", ".join(who) if who else "no level"
        if len(who) >= needed and rid in still_missing:
            lines.append(f"FAIL {rid}: met now ({shown}): take it off the still-missing list (coverage_still_missing in tests/CMakeLists.txt)")
            faults += 1
        elif len(who) >= needed:
            lines.append(f"ok   {rid}: {shown}")
        elif rid in still_missing:
            lines.append(f"miss {rid}: still missing (needs {needed}): {shown}")
        else:
            lines.append(f"FAIL {rid}: needs {needed} level{'s' if needed > 1 else ''}, met by {shown}")
            faults += 1
    for rid in still_missing:
        if rid not in known:
            lines.append(f"FAIL {rid}: on the still-missing list, but there is no such requirement")
            faults += 1
    if stand_ins:
        lines.append(f"note {len(stand_ins)} levels still on the stand-in, not counted: {', '.join(stand_ins)}")
    missing = sum(1 for l in lines if l.startswith("miss"))
    lines.append(f"{len(known)} requirements: {len(known) - missing - faults} met, {missing} still missing, {faults} faults")
    return lines, faults


def twists(docs):
    """The first sentence of each level's **Twist** line in docs/LEVELS.md, by level id."""
    found, current = {}, None
    if not docs or not os.path.isfile(docs):
        return found
    lines = open(docs).read().split("\n")
    for i, line in enumerate(lines):
        heading = re.match(r"^### \d+\. .* \(`(\w+)`\)", line)
        if heading:
            current = heading.group(1)
        twist = re.match(r"^- \*\*Twist\*\*( \(the hint\))?: (.*)", line)
        if twist and current and current not in found:
            text = twist.group(2)
            for more in lines[i + 1:]:
                if not more.startswith("  "):
                    break
                text += " " + more.strip()
            sentence = re.split(r"(?<=[.!?])\s", text, maxsplit=1)[0].rstrip(".")
            # A long one keeps its head, up to the first colon.
            if len(sentence) > 120 and sentence.find(": ") >= 15:
                sentence = sentence[:sentence.find(": ")]
            found[current] = sentence.replace("|", "\\|")
    return found


def wife(level):
    bits = []
    params = level.given("LevelBasedParams")
    if any(f.get("levelHaveWife") is False for f in params):
        bits.append("no patrol")
    for f in level.given("WifeTuning"):
        bits.append(f"walks {f.get('walkingSpeed')}, runs {f.get('runningSpeed')} m/s; sees {f.get('visibilityDistance')} m, "
                    f"{f.get('fieldOfViewAngle')}°")
    if "SleepingWife" in level.types:
        bits.append("asleep (`SleepingWife`)")
    if "SimpleAI" in level.types:
        bits.append("a walker (`SimpleAI`)")
    return "; ".join(bits) if bits else "as the scene has her"


def markdown(levels, stand_ins, index_path, roots, docs):
    with open(next(os.path.join(r, index_path) for r in roots if os.path.isfile(os.path.join(r, index_path)))) as f:
        index = json.load(f)
    twist_of = twists(docs)
    by_id = {l.id: l for l in levels}
    out = [BEGIN, "", "### The twenty levels", "",
           "| Level | Item kinds | Components | Wife | Twist |", "|---|---|---|---|---|"]
    for m, mode in enumerate(index["modes"]):
        for n, entry in enumerate(mode["levels"]):
            place = f"{m}:{n} `{entry['id']}`"
            level = by_id.get(entry["id"])
            if not level:
                out.append(f"| {place} | stand-in (levels/test_room.json) | | | |")
                continue
            features = [what for rid, what, _, test in FEATURES if test(level)]
            out.append(f"| {place} | {', '.join(level.kinds())} | {', '.join(features)} | {wife(level)} | "
                       f"{twist_of.get(level.id, '')} |")
    out += ["", "### Coverage", "",
            "| Requirement | Levels needed | Levels that have it | |", "|---|---|---|---|"]
    for rid, what, needed, test in requirements():
        who = meeting(levels, test)
        state = "met" if len(who) >= needed else "**missing**"
        out.append(f"| {what} (`{rid}`) | {needed} | {', '.join(who)} | {state} |")
    if stand_ins:
        out += ["", f"Still on the stand-in, not counted: {', '.join(stand_ins)}."]
    out += ["", END]
    return "\n".join(out) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--content", action="append", help="a content folder (repeatable; the game's by default)")
    parser.add_argument("--index", default="levels/index.json")
    parser.add_argument("--still-missing", default="", help="comma-separated requirement ids")
    parser.add_argument("--markdown", action="store_true")
    parser.add_argument("--docs")
    parser.add_argument("--write", action="store_true")
    args = parser.parse_args()
    roots = args.content or [os.path.join(ROOT, "content")]
    levels, stand_ins = read_levels(roots, args.index)
    docs = args.docs or os.path.join(ROOT, "docs", "LEVELS.md")
    if args.markdown:
        sys.stdout.write(markdown(levels, stand_ins, args.index, roots, docs))
        return 0
    if args.docs:
        text = open(args.docs).read()
        tables = markdown(levels, stand_ins, args.index, roots, docs)
        if BEGIN not in text or END not in text:
            print(f"{args.docs}: no tables between the lines\n{BEGIN}\n{END}")
            return 1
        start, end = text.index(BEGIN), text.index(END) + len(END) + 1
        if text[start:end] == tables:
            print(f"{args.docs}: the tables are up to date")
            return 0
        if args.write:
            with open(args.docs, "w") as f:
                f.write(text[:start] + tables + text[end:])
            print(f"{args.docs}: tables written")
            return 0
        print(f"{args.docs}: the tables are stale; run: python3 tools/level_coverage.py --docs {args.docs} --write")
        return 1
    still_missing = [s for s in args.still_missing.split(",") if s]
    lines, faults = check(levels, stand_ins, still_missing)
    print("\n".join(lines))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
