"""Scene-file building blocks: objects, scripts, volumes, and a JSON writer that keeps the files
readable (a value that fits on one line stays on one line; longer ones break one item a line)."""

import json
import math

# Physics layers, as the car templates set them: cars are on layer 2, and rule volumes look at
# that layer only, so parked cars, posts and buildings never reach a rule script.
CAR_LAYER_MASK = 2

# Volumes reach from the road surface up to this height.
VOLUME_HEIGHT = 3.0


def r(value, places=3):
    """Rounds a coordinate so that the files do not fill with float noise."""
    v = round(float(value), places)
    if v == int(v):
        return int(v)
    return v


def vec(*values):
    return [r(v) for v in values]


def obj(name, position=None, rotation=None, scripts=None, children=None, active=None,
        tag=None, template=None, scale=None):
    o = {"name": name}
    if template is not None:
        o["template"] = template
    if tag is not None:
        o["tag"] = tag
    if active is not None:
        o["active"] = active
    if position is not None:
        o["position"] = vec(*position)
    if rotation is not None and any(abs(a) > 1e-9 for a in rotation):
        o["rotation"] = vec(*rotation)
    if scale is not None:
        o["scale"] = scale
    if scripts:
        o["scripts"] = scripts
    if children:
        o["children"] = children
    return o


def script(cls, **fields):
    s = {"class": cls}
    s.update(fields)
    return s


def look(mesh, size, color=None, material=None, shadows=None):
    s = {"class": "Renderer", "mesh": mesh, "size": vec(*size)}
    if material is not None:
        s["material"] = material
    if color is not None:
        s["color"] = color
    if shadows is not None:
        s["castShadows"] = shadows
    return s


def solid(size, center=None):
    """A static collider (no Rigidbody): scenery the car bumps into."""
    s = {"class": "BoxCollider", "size": vec(*size)}
    if center is not None:
        s["center"] = vec(*center)
    return s


def trigger(width, depth, height=VOLUME_HEIGHT, low=0.0):
    """A box volume standing on the road (its object sits at road level), seen by cars only."""
    return {"class": "BoxCollider", "isTrigger": True,
            "size": vec(width, height, depth), "center": vec(0, low + height / 2, 0),
            "mask": CAR_LAYER_MASK}


def heading_vector(yaw):
    """Unit vector on the ground for a heading in degrees (0 north = +z, 90 east = +x)."""
    a = math.radians(yaw)
    return (math.sin(a), math.cos(a))


def to_json(value, indent=0, width=100, lead=0):
    """Pretty JSON: whatever fits in `width` stays on one line; `lead` is the width of the key
    that precedes the value on its line."""
    flat = json.dumps(value, ensure_ascii=False)
    if lead + indent + len(flat) <= width or not isinstance(value, (dict, list)) or not value:
        return flat
    pad = " " * (indent + 1)
    if isinstance(value, list):
        items = [pad + to_json(v, indent + 1, width) for v in value]
        return "[\n" + ",\n".join(items) + "\n" + " " * indent + "]"
    items = []
    for k, v in value.items():
        key = json.dumps(k, ensure_ascii=False) + ": "
        items.append(pad + key + to_json(v, indent + 1, width, len(key)))
    return "{\n" + ",\n".join(items) + "\n" + " " * indent + "}"


def _object_text(o, indent, width):
    """One scene object a line, its children indented below it; an object whose line would be
    too long puts each of its scripts on a line of its own."""
    pad = " " * indent
    head = {k: v for k, v in o.items() if k != "children"}
    line = json.dumps(head, ensure_ascii=False)
    if len(line) + indent > width and "scripts" in head:
        first = {k: v for k, v in head.items() if k != "scripts"}
        lead = json.dumps(first, ensure_ascii=False)[:-1] + ', "scripts": [\n'
        scripts = ",\n".join(pad + "   " + json.dumps(s, ensure_ascii=False)
                              for s in head["scripts"])
        line = lead + scripts + "\n" + pad + "  ]}"
    if not o.get("children"):
        return pad + line
    kids = ",\n".join(_object_text(c, indent + 2, width) for c in o["children"])
    return pad + line[:-1] + ', "children": [\n' + kids + "\n" + pad + "]}"


def scene_text(objects, width=150):
    body = ",\n".join(_object_text(o, 2, width) for o in objects)
    return '{\n "objects": [\n' + body + "\n ]\n}\n"
