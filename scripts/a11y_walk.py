#!/usr/bin/python3
# The walk behind scripts/a11y-walk (run it through that script: it needs the private
# namespaces, the virtual display and the session bus the script sets up).
#
# Each screen is reached from the previous one by keys alone (Tab, Shift+Tab, Return,
# Space, Escape, arrows, typed text), as a keyboard user gets there. On arrival:
#   - the reader's tree of the window is written out (showing elements);
#   - interactive elements (focusable, or with an action) without a name are listed;
#   - Tab is pressed until the focus comes round: every stop must be named, on the
#     screen in front (no name of the layer behind a cover), and the round must close
#     (else the screen is a trap); the focus must never be lost.
# Keys go through the accessibility registry's device controller (XTest), so nothing
# beyond the bus and pyatspi is needed. Screens whose rows may move (lists that reorder)
# are reached by name, not by position.
import os
import shutil
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

BUILD = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "build")
APP = "QUIB"

# X keycodes of the virtual display's default map.
KEYS = {"Tab": 23, "Return": 36, "Escape": 9, "space": 65, "Down": 116, "Up": 111, "Left": 113,
        "Right": 114, "BackSpace": 22, "Shift": 50, "Control": 37}

# The tab bar and home's power switch: behind any cover, none of them may be reached.
TABS = {'page tab "Защита"', 'page tab "Серверы"', 'page tab "Настройки"', 'check box "Защита"'}

INTERACTIVE = {"push button", "toggle button", "check box", "radio button", "page tab", "combo box",
               "text", "entry", "password text", "slider", "spin button", "link", "menu item",
               "list item", "table cell", "tree item", "popup menu", "pop-up button"}


def pump(seconds):
    end = time.monotonic() + seconds
    ctx = GLib.MainContext.default()
    while time.monotonic() < end:
        if not ctx.iteration(False):
            time.sleep(0.01)


class Focus:
    """The element the reader is told has the focus, from the bus's focus events."""

    def __init__(self):
        self.node = None
        self.events = 0
        pyatspi.Registry.registerEventListener(self.on_event, "object:state-changed:focused")

    def on_event(self, event):
        try:
            if event.host_application is None or event.host_application.name != APP:
                return
        except Exception:
            return
        if event.detail1:
            self.node = event.source
            self.events += 1


FOCUS = None


def describe(node):
    if node is None:
        return "(nothing)"
    try:
        return '%s "%s"' % (node.getRoleName(), node.name)
    except Exception:
        return "(gone)"


def name_of(node):
    try:
        return node.name or ""
    except Exception:
        return ""


def key(name, mods=(), wait=0.35):
    for m in mods:
        pyatspi.Registry.generateKeyboardEvent(KEYS[m], None, pyatspi.KEY_PRESS)
    pyatspi.Registry.generateKeyboardEvent(KEYS[name], None, pyatspi.KEY_PRESSRELEASE)
    for m in reversed(mods):
        pyatspi.Registry.generateKeyboardEvent(KEYS[m], None, pyatspi.KEY_RELEASE)
    pump(wait)


def type_text(text):
    for ch in text:
        pyatspi.Registry.generateKeyboardEvent(0, ch, pyatspi.KEY_STRING)
        pump(0.03)
    pump(0.3)


def app_node():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        a = desktop.getChildAtIndex(i)
        if a is not None and a.name == APP:
            return a
    return None


def showing(node):
    try:
        return node.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return False


def walk(node, depth=0, out=None):
    """Showing elements, depth first: (depth, node, role, name, description, states, actions)."""
    if out is None:
        out = []
    if node is None:
        return out
    try:
        role = node.getRoleName()
        states = node.getState()
    except Exception:
        return out
    if role not in ("application",) and not states.contains(pyatspi.STATE_SHOWING):
        return out
    try:
        action = node.queryAction()
        actions = [action.getName(i) for i in range(action.nActions)]
    except (NotImplementedError, Exception):
        actions = []
    out.append((depth, node, role, node.name or "", node.description or "", states, actions))
    for i in range(node.childCount):
        walk(node.getChildAtIndex(i), depth + 1, out)
    return out


def tree_lines(nodes):
    lines = []
    for depth, _, role, name, desc, states, actions in nodes:
        if not (name.strip() or states.contains(pyatspi.STATE_FOCUSABLE) or actions or depth <= 1):
            continue
        text = '%s%s "%s"' % ("  " * depth, role, name)
        if desc:
            text += " (%s)" % desc
        if actions:
            text += " {%s}" % ",".join(actions)
        marks = [w for s, w in ((pyatspi.STATE_FOCUSABLE, "focusable"), (pyatspi.STATE_FOCUSED, "FOCUSED"),
                                (pyatspi.STATE_CHECKED, "checked"), (pyatspi.STATE_SELECTED, "selected"),
                                (pyatspi.STATE_EXPANDED, "expanded"), (pyatspi.STATE_COLLAPSED, "collapsed"))
                 if states.contains(s)]
        if marks:
            text += " [" + " ".join(marks) + "]"
        lines.append(text)
    return lines


def unnamed_interactive(nodes):
    found = []
    for _, _, role, name, _, states, actions in nodes:
        interactive = states.contains(pyatspi.STATE_FOCUSABLE) or (actions and role in INTERACTIVE)
        if interactive and role not in ("frame", "window", "application", "filler", "panel", "scroll pane",
                                        "viewport", "page tab list", "list") and not name.strip():
            found.append(role)
        elif interactive and not name.strip() and role in ("page tab list", "list") and actions:
            found.append(role)
        elif role in ("image", "icon") and not name.strip():
            found.append(role)  # a picture is read only by its name
    return found


def tab_round(limit=120):
    """Tab from the focus until it comes round: the stops, and a fault if any."""
    start = FOCUS.node
    stops = []
    seen = []
    for _ in range(limit):
        key("Tab", wait=0.25)
        node = FOCUS.node
        if node is None:
            return stops, "focus lost"
        if not showing(node):
            return stops, "focus on a hidden element: " + describe(node)
        d = describe(node)
        if any(node == s for s in seen):
            return stops, None
        seen.append(node)
        stops.append(d)
        if start is not None and node == start:
            return stops, None
    return stops, "the round never closed after %d presses" % limit


class Walk:
    """One client run against the demo service started with `options`."""

    def __init__(self, out, options):
        self.out = out
        self.rows = []
        env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
        self.demo = subprocess.Popen([os.path.join(BUILD, "tests", "quib-fakeservice"), "--demo",
                                      "--step-ms", "300"] + options,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(1)
        self.client = subprocess.Popen([os.path.join(BUILD, "src", "QUIB")], env=env,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(100):
            if app_node() is not None:
                break
            pump(0.2)
        pump(3)  # the splash

    def close(self):
        for p in (self.client, self.demo):
            p.terminate()
        for p in (self.client, self.demo):
            try:
                p.wait(5)
            except subprocess.TimeoutExpired:
                p.kill()

    def tab_to(self, prefix, back=False, limit=120):
        """Tab (or Shift+Tab) until the focus is on an element whose name starts with prefix."""
        seen = []
        for _ in range(limit):
            if FOCUS.node is not None and name_of(FOCUS.node).startswith(prefix) and showing(FOCUS.node):
                return True
            if FOCUS.node is not None:
                if any(FOCUS.node == s for s in seen) and len(seen) > 2 and seen[0] == FOCUS.node:
                    break
                seen.append(FOCUS.node)
            key("Tab", ("Shift",) if back else (), wait=0.2)
        return False

    def do(self, steps):
        """Runs key steps; false with the failed step when one cannot be done."""
        for step in steps:
            kind, arg = step[0], step[1] if len(step) > 1 else None
            if kind == "to":
                if not self.tab_to(arg):
                    return False, "no Tab stop named %s" % arg
            elif kind == "back-to":
                if not self.tab_to(arg, back=True):
                    return False, "no Shift+Tab stop named %s" % arg
            elif kind == "key":
                key(arg, tuple(step[2]) if len(step) > 2 else ())
            elif kind == "type":
                type_text(arg)
            elif kind == "wait":
                pump(arg)
        return True, None

    def screen(self, name, steps, behind=(), leave=(), settle=1.5):
        """Reaches a screen by `steps`, checks it, and leaves it by `leave`."""
        ok, why = self.do(steps)
        pump(settle)
        slug = name.replace(" ", "_").replace("/", "-")
        row = {"screen": name, "reachable": ok, "unnamed": [], "traps": [], "behind": [], "repeated": []}
        if not ok:
            row["traps"].append("not reached: " + why)
            self.rows.append(row)
            print("%-34s NOT REACHED (%s)" % (name, why), flush=True)
            return False
        nodes = walk(app_node())
        lines = tree_lines(nodes)
        row["unnamed"] = unnamed_interactive(nodes)
        arrival = FOCUS.node
        if arrival is None or not showing(arrival):
            row["traps"].append("no visible focus on arrival (%s)" % describe(arrival))
        stops, fault = tab_round()
        if fault:
            row["traps"].append(fault)
        # An action repeated on one screen must say which row it is for ("Отвязать Pixel 8").
        row["repeated"] = sorted({s for s in stops if stops.count(s) > 1})
        for s in stops:
            if s.endswith('""'):
                row["unnamed"].append("Tab stop " + s)
            if any(s == b if '"' in b else s.endswith('"%s"' % b) for b in behind):
                row["behind"].append(s)
        with open(os.path.join(self.out, slug + ".txt"), "w") as f:
            f.write("arrival focus: %s\n\n" % describe(arrival))
            f.write("\n".join(lines) + "\n\nTab round:\n" + "\n".join(stops) + "\n")
        if shutil.which("import"):  # a picture of the screen where imagemagick is installed
            subprocess.run(["import", "-window", "root", os.path.join(self.out, slug + ".png")],
                           stderr=subprocess.DEVNULL, check=False)
        if leave:
            ok, why = self.do(leave)
            if not ok:
                row["traps"].append("cannot leave: " + why)
        self.rows.append(row)
        print("%-34s stops=%-3d unnamed=%s traps=%s behind=%s repeated=%s" % (
            name, len(stops), row["unnamed"] or "-", row["traps"] or "-", row["behind"] or "-",
            row["repeated"] or "-"), flush=True)
        return True


# Names of the settings screen's own rows: none may be a Tab stop of a screen pushed over it.
SETTINGS_BEHIND = ("Выйти из аккаунта", "Удалить аккаунт", "Упростить анимацию", "Сбросить настройки")
HOME_BEHIND = ('check box "Защита"', "Проверить пинг")


def settings_row(walk, name, row, leave=(("key", "Escape"),), extra=(), settle=2.0):
    walk.screen(name, (("to", row), ("key", "Return"), ("wait", 0.8)) + tuple(extra),
                behind=SETTINGS_BEHIND, leave=leave, settle=settle)
    pump(0.8)


def logged_out(out):
    w = Walk(out, ["--logged-out"])
    try:
        w.screen("login: code form", (("to", "Почта"),))
        for mode in ("Войти по паролю", "Войти по ключу", "Войти по QR-коду", "Аккаунт без почты"):
            w.screen("login: " + mode, (("to", mode), ("key", "Return"), ("wait", 0.8)),
                     leave=(("to", "Назад"), ("key", "Return"), ("wait", 0.8)))
        w.screen("login: code entry", (("to", "Почта"), ("type", "me@example.com"), ("key", "Return"),
                                       ("wait", 1.5)))
        w.screen("home after login", (("type", "123456"), ("wait", 3.0)))
    finally:
        w.close()
    return w.rows


def logged_in(out):
    w = Walk(out, [])
    try:
        if FOCUS.node is None:
            key("Tab")
        w.screen("home", ())
        w.screen("notices", (("to", "Уведомления"), ("key", "Return"), ("wait", 1.0)),
                 behind=HOME_BEHIND, leave=(("key", "Escape"),))
        w.screen("own server", (("to", "Франкфурт"), ("key", "Return"), ("wait", 1.0)),
                 behind=HOME_BEHIND, leave=(("key", "Escape"),))
        w.screen("servers", (("to", "Серверы"), ("key", "space"), ("wait", 1.5)))
        w.screen("settings", (("to", "Настройки"), ("key", "space"), ("wait", 1.5)))
        w.screen("picker: Тема", (("to", "Тема"), ("key", "space"), ("wait", 0.8)),
                 behind=SETTINGS_BEHIND, leave=(("key", "Escape"),), settle=0.5)
        w.screen("switch gallery", (("to", "Выключатель"), ("key", "Return"), ("wait", 1.0)),
                 behind=SETTINGS_BEHIND, leave=(("key", "Escape"),))
        for name, row in (("link device", "Вход по QR"), ("invite", "Пригласить друга"),
                          ("apps outside the tunnel", "Приложения мимо туннеля"),
                          ("sites outside the tunnel", "Сайты мимо туннеля"), ("LAN proxy", "Прокси для сети"),
                          ("devices", "Устройства"), ("games", "Игровой режим"),
                          ("chat", "Чат с поддержкой"), ("problem report", "Сообщить о проблеме"),
                          ("doctor", "Проверить и починить"), ("connections", "Активные подключения"),
                          ("journal", "Журнал")):
            settings_row(w, name, row)
        w.screen("question: reset", (("to", "Сбросить настройки"), ("key", "Return"), ("wait", 0.8)),
                 behind=SETTINGS_BEHIND + ("Настройки",), leave=(("key", "Escape"),), settle=0.5)
        w.screen("question: sign out", (("to", "Выйти из аккаунта"), ("key", "Return"), ("wait", 0.8)),
                 behind=SETTINGS_BEHIND + ("Настройки",), leave=(("key", "Escape"),), settle=0.5)
    finally:
        w.close()
    return w.rows


def advanced(out):
    w = Walk(out, [])
    try:
        if FOCUS.node is None:
            key("Tab")
        w.do((("to", "Настройки"), ("key", "space"), ("wait", 1.5)))
        # The advanced rows show once the question is answered.
        w.screen("question: advanced settings", (("to", "Расширенные настройки"), ("key", "Return"), ("wait", 0.8)),
                 behind=SETTINGS_BEHIND + ("Настройки",), leave=(("to", "Открыть"), ("key", "Return"), ("wait", 1.0)),
                 settle=0.5)
        for name, row in (("DNS", "DNS в туннеле"), ("multi-hop", "Многократный переход"),
                          ("IP overrides", "Переопределение IP-адресов")):
            settings_row(w, name, row)
        w.screen("picker: Протокол подключения", (("to", "Протокол подключения"), ("key", "space"), ("wait", 0.8)),
                 behind=SETTINGS_BEHIND, leave=(("key", "Escape"),), settle=0.5)
    finally:
        w.close()
    return w.rows


def covers(out):
    rows = []
    w = Walk(out, ["--update-required"])
    try:
        w.screen("update required", (), behind=TABS | set(HOME_BEHIND),
                 leave=(("to", "Позже"), ("key", "Return")))
    finally:
        w.close()
    rows += w.rows
    w = Walk(out, ["--important-notice"])
    try:
        w.screen("important notice popup", (("wait", 2.0),), behind=TABS | set(HOME_BEHIND),
                 leave=(("key", "Escape"),))
        w.screen("home after the popup", ())
    finally:
        w.close()
    rows += w.rows
    return rows


RUNS = {"logged-out": logged_out, "logged-in": logged_in, "advanced": advanced, "covers": covers}


def main():
    global FOCUS
    if "--list" in sys.argv:
        print(" ".join(RUNS))
        return 0
    out = sys.argv[1]
    wanted = sys.argv[2:] or list(RUNS)
    FOCUS = Focus()
    rows = []
    for name in wanted:
        rows += RUNS[name](out)
    table = ["| screen | reachable | unnamed interactive | traps / behind a cover | repeated without context |",
             "|---|---|---|---|---|"]
    for r in rows:
        faults = r["traps"] + ["reaches behind: " + b for b in r["behind"]]
        table.append("| %s | %s | %s | %s | %s |" % (r["screen"], "yes" if r["reachable"] else "NO",
                                                      ", ".join(r["unnamed"]) or "none", "; ".join(faults) or "none",
                                                      ", ".join(r["repeated"]) or "none"))
    with open(os.path.join(out, "table.md"), "w") as f:
        f.write("\n".join(table) + "\n")
    print("\n".join(table))
    return 0 if all(r["reachable"] and not r["traps"] and not r["unnamed"] and not r["behind"] for r in rows) else 1


if __name__ == "__main__":
    sys.exit(main())
