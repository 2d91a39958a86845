#!/usr/bin/env python3
"""Turns a scene written with readable field values into a plughost scene.

A scripted object keeps its values (its texture's name among them) only in
its stored data, the bytes its script's save method writes, and the host can
set only numeric controls. So a scene that gives its objects textures and
shapes has to carry that data. This program writes it: an object of the
input scene gives its values by field name,

    { "type": "Torus", "translate": [0, 0, 1],
      "fields": { "major": 1, "minor": 0.25, "sturm": null, "texture": "Gold" } }

and becomes the same object with the "data" (base64) that the script's save
would have written for those values. The order and kind of the values are
read from the script itself, from the stream:writeX(self.field) lines of its
save method, so the scripts stay the one place where the layout is decided.
A line may also write a constant, such as the version number the scripting
guide recommends writing first: stream:writeByte(2), or a name the script
sets to a number at its top level, a global or a local (STAIRS_VERSION = 2 or
local VERSION = 2; stream:writeByte(STAIRS_VERSION), or VERSION, or
%VERSION). A save method that does anything else is refused rather than
guessed at.

The two object types of the other plug-ins have readable forms of their own:

    { "type": "Verbatim", "fields": { "code": ["sky_sphere {", "  ...", "}"],
                                      "location": "beginning", "export": true } }
    { "type": "Annex", "fields": { "file": "lighthouse.inc", "corner1": [-1, -1, 0],
                                   "corner2": [1, 1, 3], "xform": true, "no_union": false } }

A Verbatim "code" is a text or a list of lines (joined with line breaks,
which are stored as carriage return and line feed, as the editor keeps them);
"location" is one of anywhere, beginning, before_references, before_objects,
ending (or 0 to 4); "export" defaults to true. An Annex "file" is the
include file's name as the object writes it; the corners default to
(0, 0, 0) and (1, 1, 1), the two options to false.

    make_scene.py demo.in.json -o demo.json     # write the scene
    make_scene.py demo.in.json --check demo.json  # is demo.json up to date?
"""
import argparse
import base64
import json
import math
import re
import struct
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent

# How each write method stores a value: the byte layout of stored object data.
def _int32(v):
    if v is None or isinstance(v, bool) or not isinstance(v, (int, float)) or math.isnan(v):
        raise ValueError("a number")
    return max(-2**31, min(2**31 - 1, int(v)))  # int() truncates toward zero


def _text(v):
    if isinstance(v, str):
        return v.encode("latin-1")
    if isinstance(v, (int, float)) and not isinstance(v, bool):
        return ("%.16g" % v).encode("ascii")
    raise ValueError("a text")


def _double(v):
    if v is None or isinstance(v, bool) or not isinstance(v, (int, float)):
        raise ValueError("a number")
    return float(v)


ENCODERS = {
    "Boolean": lambda v: bytes([0 if v is None or v is False else 1]),
    "Byte": lambda v: bytes([_int32(v) & 0xFF]),
    "Int": lambda v: struct.pack("<i", _int32(v)),
    "Double": lambda v: struct.pack("<d", _double(v)),
    "String": lambda v: struct.pack("<i", len(_text(v))) + _text(v),
}

PROPERTIES = re.compile(r'^function\s+(\w+):getProperties\s*\(\s*\)\s*return\s+"([^"]*)"', re.M)
SAVE = re.compile(r'^function\s+(\w+):save\s*\(\s*(\w+)\s*\)\s*\n(.*?)^end\b', re.M | re.S)
NUMBER_LIST = re.compile(r"\[\s*(-?[\d.eE+-]+(?:,\s*-?[\d.eE+-]+)*)\s*\]")
NUMBER = r'-?\d+(?:\.\d*)?(?:[eE][-+]?\d+)?'
WRITE = r'{stream}:write(Boolean|Byte|Int|Double|String)\(\s*(?:self\.(\w+)|(' + NUMBER + r')|%?([A-Za-z_]\w*))\s*\)'
# A name set at the script's top level: a global, or a local there, which the
# methods after it read as it is (or as the Lua 3.2 upvalue %NAME).
CONSTANT = re.compile(r'^(?:local\s+)?([A-Za-z_]\w*)\s*=\s*(' + NUMBER + r')\s*;?\s*(?:--.*)?$', re.M)


class SceneError(Exception):
    pass


def save_layout(script):
    """{type name: [(kind, field, constant), ...]} of the object types of one
    script; a field of None writes the constant."""
    text = script.read_text(encoding="latin-1")
    names = {cls: name for cls, name in PROPERTIES.findall(text)}
    constants = dict(CONSTANT.findall(text))
    layouts = {}
    for cls, stream, body in SAVE.findall(text):
        if cls not in names:
            continue
        write = re.compile(WRITE.format(stream=re.escape(stream)))
        fields = []
        for line in body.splitlines():
            line = line.split("--", 1)[0].strip()
            if not line:
                continue
            match = write.fullmatch(line)
            if not match:
                raise SceneError(f"{script.name}: {cls}:save does more than write fields of self "
                                 f"({line!r}); write this object's data by hand")
            kind, field, number, constant = match.groups()
            if constant is not None:
                if constant not in constants:
                    raise SceneError(f"{script.name}: {cls}:save writes {constant}, which the script does not "
                                     f"set to a number at its top level; write this object's data by hand")
                number = constants[constant]
            fields.append((kind, field, None if field else float(number)))
        layouts[names[cls]] = fields
    return layouts


VERBATIM_LOCATIONS = ["anywhere", "beginning", "before_references", "before_objects", "ending"]


def _flag(v):
    if not isinstance(v, bool):
        raise ValueError("true or false")
    return int(v)


def _point(v):
    if not (isinstance(v, list) and len(v) == 3):
        raise ValueError("three numbers")
    return [_double(x) for x in v]


def _location(v):
    if isinstance(v, str) and v in VERBATIM_LOCATIONS:
        return float(VERBATIM_LOCATIONS.index(v))
    if isinstance(v, (int, float)) and not isinstance(v, bool) and v in range(5):
        return float(v)
    raise ValueError("one of " + ", ".join(VERBATIM_LOCATIONS) + " (or 0 to 4)")


def _code(v):
    if isinstance(v, list) and all(isinstance(line, str) for line in v):
        v = "\n".join(v)
    if not isinstance(v, str):
        raise ValueError("a text or a list of lines")
    # Line breaks as the code editor keeps them (an edit field shows a bare
    # line feed as no break at all).
    v = v.replace("\r\n", "\n").replace("\n", "\r\n")
    return v.encode("latin-1")


def _file_name(v):
    if not isinstance(v, str):
        raise ValueError("a text")
    return v.encode("latin-1")


def _value(fields, name, convert, default, where):
    if name not in fields:
        if default is None:
            raise SceneError(f"{where}: field {name} is missing")
        return default
    try:
        return convert(fields[name])
    except (ValueError, UnicodeEncodeError) as error:
        raise SceneError(f"{where}: field {name} needs {error}")


def encode_verbatim(fields, where):
    """Verbatim's stored data: version 1, export flag, location, the text."""
    _known(fields, {"code", "location", "export"}, "Verbatim", where)
    code = _value(fields, "code", _code, None, where)
    location = _value(fields, "location", _location, 0.0, where)
    exported = _value(fields, "export", _flag, 1, where)
    return struct.pack("<Bid", 1, exported, location) + struct.pack("<i", len(code)) + code


def encode_annex(fields, where):
    """Annex's stored data, version 4: file name, two corners, the option bytes."""
    _known(fields, {"file", "corner1", "corner2", "xform", "no_union"}, "Annex", where)
    name = _value(fields, "file", _file_name, None, where)
    corner1 = _value(fields, "corner1", _point, [0.0, 0.0, 0.0], where)
    corner2 = _value(fields, "corner2", _point, [1.0, 1.0, 1.0], where)
    xform = _value(fields, "xform", _flag, 0, where)
    no_union = _value(fields, "no_union", _flag, 0, where)
    return (struct.pack("<Bi", 4, len(name)) + name + struct.pack("<6d", *corner1, *corner2) +
            bytes([xform, 0, no_union]))


def _known(fields, names, type_name, where):
    unknown = sorted(set(fields) - names)
    if unknown:
        raise SceneError(f"{where}: a {type_name} object has no field {', '.join(unknown)} "
                         f"(it has {', '.join(sorted(names))})")


# Object types whose stored data is not written by a script.
BUILT_IN = {"Verbatim": encode_verbatim, "Annex": encode_annex}


def layouts_of(folder):
    layouts = {}
    for script in sorted(folder.glob("*.lua")):
        layouts.update(save_layout(script))
    return layouts


def encode(layout, fields, where):
    unknown = sorted(set(fields) - {name for _, name, _ in layout if name})
    if unknown:
        raise SceneError(f"{where}: the type stores no field {', '.join(unknown)}")
    data = b""
    for kind, name, constant in layout:
        if name is None:
            data += ENCODERS[kind](constant)
            continue
        if name not in fields:
            raise SceneError(f"{where}: field {name} ({kind}) is missing")
        try:
            data += ENCODERS[kind](fields[name])
        except (ValueError, UnicodeEncodeError) as error:
            raise SceneError(f"{where}: field {name} is written with write{kind} and needs {error}")
    return data


def make_scene(source, layouts):
    scene = json.loads(source.read_text(encoding="utf-8"))
    for index, entry in enumerate(scene.get("objects", [])):
        if "fields" not in entry:
            continue
        where = f"{source.name}: objects[{index}] ({entry.get('name', entry.get('type'))})"
        if not isinstance(entry["fields"], dict):
            raise SceneError(f"{where}: \"fields\" must be an object of field names and values")
        built_in = BUILT_IN.get(entry.get("type"))
        layout = layouts.get(entry.get("type"))
        if built_in:
            data = built_in(entry["fields"], where)
        elif layout is None:
            raise SceneError(f"{where}: no script's save method describes the type {entry.get('type')!r}")
        else:
            data = encode(layout, entry["fields"], where)
        data = base64.b64encode(data).decode("ascii")
        # "data" takes the place of "fields", so that the keys keep their order.
        scene["objects"][index] = {("data" if key == "fields" else key): (data if key == "fields" else value)
                                   for key, value in entry.items()}
    # Lists of numbers (the transforms) stay on one line, as plughost writes them.
    text = json.dumps(scene, indent=2)
    return NUMBER_LIST.sub(lambda m: "[" + ", ".join(n.strip() for n in m.group(1).split(",")) + "]", text) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("source", type=Path, help="the scene with field values")
    parser.add_argument("-o", "--output", type=Path, help="the plughost scene to write")
    parser.add_argument("--check", type=Path, metavar="SCENE", help="exit 1 unless SCENE is what would be written")
    parser.add_argument("--plugins", type=Path, default=HERE.parent / "Plugins", help="the scripts' folder")
    args = parser.parse_args()
    try:
        text = make_scene(args.source, layouts_of(args.plugins))
    except (SceneError, OSError, json.JSONDecodeError) as error:
        sys.exit(f"make_scene: {error}")
    if args.check:
        if not args.check.is_file() or args.check.read_text(encoding="utf-8") != text:
            sys.exit(f"make_scene: {args.check} is not up to date with {args.source}; run "
                     f"{Path(sys.argv[0]).name} {args.source} -o {args.check}")
        return
    if args.output:
        args.output.write_text(text, encoding="utf-8")
    else:
        sys.stdout.write(text)


if __name__ == "__main__":
    main()
