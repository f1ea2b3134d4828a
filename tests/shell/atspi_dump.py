#!/usr/bin/python3
# Prints the running client's accessibility tree as a screen reader gets it over the
# AT-SPI bus: one line per element that is showing and has a name, a value or focus,
# with its actions in braces.
#   atspi_dump.py [APP_NAME]          the tree
#   atspi_dump.py [APP_NAME] --focus  only the element that has the keyboard focus
import sys

import pyatspi

SHOWN = [(pyatspi.STATE_CHECKED, "checked"), (pyatspi.STATE_SELECTED, "selected"),
         (pyatspi.STATE_BUSY, "busy"), (pyatspi.STATE_FOCUSABLE, "focusable"), (pyatspi.STATE_FOCUSED, "FOCUSED")]


def value_of(node):
    try:
        v = node.queryValue()
    except NotImplementedError:
        return None
    text = getattr(v, "text", None)
    if text:
        return text
    # A value given as text has no numeric range; the bridge then sends 0.
    if v.minimumValue == v.maximumValue:
        return None
    return str(v.currentValue)


def line(node, depth):
    states = node.getState()
    text = '%s%s "%s"' % ("  " * depth, node.getRoleName(), node.name)
    value = value_of(node)
    if value:
        text += ' value="%s"' % value
    if node.description:
        text += " (%s)" % node.description
    try:
        action = node.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
    except NotImplementedError:
        names = []
    if names:
        text += " {" + ",".join(names) + "}"
    marks = [word for state, word in SHOWN if states.contains(state)]
    if marks:
        text += " [" + " ".join(marks) + "]"
    return text


def walk(node, depth, out, focus_only):
    if node is None:
        return
    states = node.getState()
    if node.getRoleName() != "application" and not states.contains(pyatspi.STATE_SHOWING):
        return
    if focus_only:
        if states.contains(pyatspi.STATE_FOCUSED):
            out.append(line(node, 0))
    elif node.name.strip() or value_of(node) or states.contains(pyatspi.STATE_FOCUSABLE) or depth == 0:
        out.append(line(node, depth))
    for i in range(node.childCount):
        walk(node.getChildAtIndex(i), depth + 1, out, focus_only)


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    name = args[0] if args else "QUIB"
    desktop = pyatspi.Registry.getDesktop(0)
    out = []
    names = []
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is None:
            continue
        names.append(app.name)
        if app.name == name:
            walk(app, 0, out, "--focus" in sys.argv)
    print("\n".join(out) if out else "no application named %s among %s" % (name, names))


main()
