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
# The job runs ("jobs-...") each do a user's job to its end instead, by keys and by the
# reader's actions, and check the focus, what the reader was told and the rest of the
# screen after each step (see Job below).
# Keys go through the accessibility registry's device controller (XTest), so nothing
# beyond the bus and pyatspi is needed. Screens whose rows may move (lists that reorder)
# are reached by name, not by position.
import os
import shutil
import subprocess
import sys
import tempfile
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
        self.told_from = len(TOLD.events)  # what the reader is told from the client's start on
        # Each run starts as a new user's: what an earlier run chose or closed (an important
        # notice read, a theme) is not carried over.
        env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb",
                   HOME=tempfile.mkdtemp(prefix="walk-home-"))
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

    def tab_to(self, prefix, back=False, limit=120, role=None):
        """Tab (or Shift+Tab) until the focus is on an element whose name starts with prefix."""
        seen = []
        for _ in range(limit):
            if FOCUS.node is not None and name_of(FOCUS.node).startswith(prefix) and showing(FOCUS.node) and \
                    (role is None or FOCUS.node.getRoleName() == role):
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
                if not self.tab_to(arg, role=step[2] if len(step) > 2 else None):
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


# ---- Jobs: each one done end to end over the bus, then checked. ----------------------
#
# A job is a short story a keyboard or reader user lives through (log in, connect, delete
# an entry...). Its steps are keys on the focused element, or the reader's action on an
# element found by name. After a step the job checks where the focus is, what the reader
# was told since the step began (focus moves, notifications shown, names and states of
# the focused element changing) and that the rest of the screen stayed as it was.


class Told:
    """What the reader is told, in order: (kind, role, name, detail)."""

    def __init__(self):
        self.events = []
        for kind in ("object:state-changed:focused", "object:state-changed:showing",
                     "object:state-changed:checked", "object:state-changed:expanded",
                     "object:state-changed:selected",
                     "object:property-change:accessible-name"):
            pyatspi.Registry.registerEventListener(self.on_event, kind)

    def on_event(self, event):
        try:
            if event.host_application is None or event.host_application.name != APP:
                return
            role = event.source.getRoleName()
        except Exception:
            return
        kind = event.type.split(":")[-1]
        # Elements come and go with every screen: of "showing" only notifications speak.
        if kind == "showing" and role not in ("notification", "alert"):
            return
        # A name change is read when it is the focused element's.
        if kind == "accessible-name" and (FOCUS.node is None or event.source != FOCUS.node):
            return
        if kind in ("focused", "showing") and not event.detail1:
            return
        text = name_of(event.source)
        # A reader speaks the focused element's description after its name: a picker's
        # current option, a button's result.
        if kind == "focused":
            try:
                desc = event.source.description or ""
            except Exception:
                desc = ""
            if desc and desc != text:
                text += ", " + desc
        self.events.append((kind, role, text, event.detail1))

    def since(self, mark):
        return self.events[mark:]


TOLD = None


def heard_text(events):
    return ["%s %s \"%s\"%s" % (k, r, n, "" if k in ("focused", "showing", "accessible-name") else "=%d" % d)
            for k, r, n, d in events]


def find(prefix, role=None, root=None):
    """The first showing element whose name starts with prefix (and of role)."""
    for _, node, r, name, _, _, _ in walk(root or app_node()):
        if name.startswith(prefix) and (role is None or r == role):
            return node
    return None


def count(prefix, role=None):
    return sum(1 for _, _, r, name, _, _, _ in walk(app_node())
               if name.startswith(prefix) and (role is None or r == role))


def until(pred, timeout=6.0):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        try:
            if pred():
                return True
        except Exception:
            pass
        pump(0.1)
    return False


def snapshot():
    """The screen as the reader can read it: role, name and the states a user meets."""
    lines = []
    for _, _, role, name, _, states, _ in walk(app_node()):
        if role in ("notification", "filler", "panel", "frame", "application") and not name:
            continue
        marks = "".join(m for s, m in ((pyatspi.STATE_CHECKED, " checked"), (pyatspi.STATE_EXPANDED, " expanded"),
                                       (pyatspi.STATE_SENSITIVE, "")) if states.contains(s))
        lines.append('%s "%s"%s' % (role, name, marks))
    return lines


def keys_text(steps):
    """The steps as a user would say them: "Tab to Тема, Space, type abc"."""
    said = []
    for step in steps:
        kind, arg = step[0], step[1] if len(step) > 1 else None
        if kind == "to":
            said.append("Tab to " + arg)
        elif kind == "back-to":
            said.append("Shift+Tab to " + arg)
        elif kind == "key":
            mods = "+".join(step[2]) + "+" if len(step) > 2 else ""
            said.append(mods + {"space": "Space", "BackSpace": "Backspace"}.get(arg, arg))
        elif kind == "type":
            said.append('type "%s"' % arg)
    return said


class Job:
    def __init__(self, walk, name):
        self.walk = walk
        self.name = name
        self.faults = []
        self.start = self.mark = len(TOLD.events)
        self.log = []
        self.keys = []

    # Steps.
    def step(self, *steps):
        self.mark = len(TOLD.events)
        self.keys += keys_text(steps)
        ok, why = self.walk.do(steps)
        if not ok:
            self.fault(why)
        return ok

    def press(self, prefix, role=None):
        """The reader's default action on an element found by name."""
        self.mark = len(TOLD.events)
        self.keys.append("reader's press on " + prefix)
        node = find(prefix, role)
        if node is None:
            self.fault("no element named %s" % prefix)
            return False
        try:
            node.queryAction().doAction(0)
        except Exception as e:
            self.fault("no action on %s (%s)" % (describe(node), e))
            return False
        pump(0.5)
        return True

    # Checks.
    def fault(self, text):
        self.faults.append(text)
        self.log.append("FAULT " + text)

    def focus(self, prefix, role=None, timeout=4.0):
        """The focus lands on an element named prefix (of role) that shows."""
        def there():
            n = FOCUS.node
            return n is not None and name_of(n).startswith(prefix) and showing(n) and \
                (role is None or n.getRoleName() == role)
        if not until(there, timeout):
            self.fault("focus on %s, not on %s%s" % (describe(FOCUS.node), role + " " if role else "", prefix))
            return False
        return True

    def focus_not(self, prefix):
        pump(0.8)
        if FOCUS.node is not None and name_of(FOCUS.node).startswith(prefix):
            self.fault("focus thrown to %s" % describe(FOCUS.node))
            return False
        if FOCUS.node is None or not showing(FOCUS.node):
            self.fault("focus lost (%s)" % describe(FOCUS.node))
            return False
        return True

    def heard(self, text, timeout=4.0):
        """The reader was told `text` since the step: a notification shown, or the name
        of the element that got the focus or whose name changed while focused."""
        def told():
            return any(text in n for k, r, n, _ in TOLD.since(self.mark)
                       if k in ("showing", "focused", "accessible-name"))
        if not until(told, timeout):
            self.fault('"%s" never told; told: %s' % (text, "; ".join(heard_text(TOLD.since(self.mark))) or
                                                      "nothing"))
            return False
        return True

    def announced(self, *texts, timeout=4.0):
        """Since the step, the reader read exactly these announcements, each with its own
        text and once. A reader that keeps what it read says an element's old name when
        no name change came before it showed."""
        def said():
            return [n for k, r, n, _ in TOLD.since(self.mark) if k == "showing"]
        until(lambda: len(said()) >= len(texts), timeout)
        pump(0.8)  # anything said after them
        if said() != list(texts):
            self.fault("announced %s, not %s" % (said() or "nothing", list(texts) or "nothing"))
            return False
        return True

    def announcements(self):
        """What the reader read out as announcements since the job began."""
        return [n for k, r, n, _ in TOLD.since(self.start) if k == "showing"]

    def state(self, kind, prefix, value, timeout=4.0):
        """A state event (checked, expanded) for the element named prefix."""
        def told():
            return any(k == kind and n.startswith(prefix) and bool(d) == value
                       for k, r, n, d in TOLD.since(self.mark))
        if not until(told, timeout):
            self.fault("no %s=%d event for %s" % (kind, value, prefix))
            return False
        return True

    def same(self, before, allowed=()):
        """Nothing on the screen changed but lines holding one of `allowed`."""
        after = snapshot()
        gone = [l for l in before if l not in after and not any(a in l for a in allowed)]
        new = [l for l in after if l not in before and not any(a in l for a in allowed)]
        if gone or new:
            self.fault("also changed: -%s +%s" % (gone[:3], new[:3]))
            return False
        return True

    def check(self, cond, text):
        if not cond:
            self.fault(text)
        return cond


def walk_tree():
    return walk(app_node())


def run_jobs(walk, jobs):
    rows = []
    only = [w for w in os.environ.get("A11Y_JOBS", "").split(",") if w]
    for name, fn in jobs:
        if only and not any(w in name for w in only):
            continue
        job = Job(walk, name)
        try:
            fn(job)
        except Exception as e:  # a job that breaks is a failed job, the next one still runs
            job.fault("broke: %r" % e)
        if job.faults:
            with open(os.path.join(walk.out, "job-" + name.replace(" ", "_") + ".txt"), "w") as f:
                f.write("focus: %s\n%s\n\ntold:\n%s\n\n" % (describe(FOCUS.node), "\n".join(job.faults),
                                                              "\n".join(heard_text(TOLD.since(0))[-40:])))
                f.write("\n".join(tree_lines(walk_tree())) + "\n")
        rows.append({"job": name, "ok": not job.faults, "faults": job.faults, "keys": job.keys,
                     "heard": job.announcements()})
        print("%-34s %s" % (name, "ok" if not job.faults else "FAIL: " + " | ".join(job.faults)), flush=True)
        back_home(walk)
    return rows


def back_home(walk):
    """Home, as a new job finds it: covers closed by Escape, then another tab and home
    again (a tab is built anew when chosen, its pushed screens gone). The tabs stay
    listed under a pushed screen, and Escape on the tab bar pops nothing."""
    for _ in range(4):
        if not _covered() and FOCUS.node is not None and showing(FOCUS.node):
            break
        key("Escape", wait=0.6)
    if find("Защита", "page tab") is None:
        return
    home = find("Защита", "page tab")
    if home.getState().contains(pyatspi.STATE_SELECTED) and find("Назад", "push button") is None:
        return
    walk.do((("to", "Серверы", "page tab"), ("key", "space"), ("wait", 1.0),
             ("to", "Защита", "page tab"), ("key", "space"), ("wait", 1.0)))


def _covered():
    return find("", "dialog") is not None or find("", "alert") is not None


def open_setting(j, row):
    """The settings tab, then the row's screen (the row itself is no longer in front)."""
    if not j.step(("to", "Настройки", "page tab"), ("key", "space"), ("wait", 1.0), ("to", row), ("key", "Return"),
                  ("wait", 1.2)):
        return False
    return j.check(FOCUS.node is None or name_of(FOCUS.node) != row, "Return on %s opened nothing" % row)


def question_name():
    """The name of the question card around the focus."""
    node = FOCUS.node
    for _ in range(30):
        try:
            node = node.parent
            if node is None:
                return None
            if node.getRoleName() in ("dialog", "alert", "window") or \
                    (node.name and node.getRoleName() not in ("push button", "frame", "application")):
                return node.name
        except Exception:
            return None
    return None


def job_start(j):
    # The state the client finds at its start is no change: nothing is announced.
    j.start = j.mark = j.walk.told_from
    j.announced()


def job_connect(j):
    j.step(("to", "Защита", "check box"))
    if not j.check(FOCUS.node is not None and FOCUS.node.getRoleName() in ("check box", "toggle button"),
                   "the power control is %s" % describe(FOCUS.node)):
        return
    j.step(("key", "space"))
    j.announced("Подключаюсь…", "Защищено", timeout=10)
    j.state("checked", "Защита", True, timeout=10)
    j.focus("Защита")
    # And off again, so the next jobs start alike.
    j.step(("key", "space"))
    j.announced("Отключаюсь…", "Не защищено", timeout=6)


def job_cancel_question(j):
    # A question cancelled leaves what was said last unsaid again.
    j.step(("to", "Настройки", "page tab"), ("key", "space"), ("wait", 1.0), ("to", "Выйти из аккаунта"),
           ("key", "Return"), ("wait", 0.8))
    j.focus("Отмена")
    j.step(("key", "Escape"), ("wait", 1.0))
    j.announced()
    j.focus("Выйти из аккаунта")


def job_pick_server(j):
    j.step(("to", "Серверы", "page tab"), ("key", "space"), ("wait", 1.5))
    j.step(("to", "Германия"))
    if not j.focus("Германия", timeout=1):
        return
    j.step(("key", "Return"), ("wait", 1.5))
    j.check(find("Защита", "page tab") is not None and
            find("Защита", "page tab").getState().contains(pyatspi.STATE_SELECTED),
            "picking a server did not go back home")
    j.heard("Германия")
    j.focus_not("Серверы")


def job_setting(j):
    j.step(("to", "Настройки", "page tab"), ("key", "space"), ("wait", 1.0), ("to", "Тема"))
    if not j.focus("Тема", timeout=1):
        return
    before = FOCUS.node.description
    j.step(("key", "space"), ("wait", 0.8))
    j.focus("", role=None)
    # Down to the next option: the reader is on it, and hears it.
    j.step(("key", "Down"), ("wait", 0.4))
    picked = name_of(FOCUS.node)
    if not j.check(picked and picked != before, "Down in the list is on %s" % describe(FOCUS.node)):
        return
    j.step(("key", "Return"), ("wait", 0.8))
    j.focus("Тема")
    # Back on the picker, the reader hears the option it now holds.
    j.heard(picked)
    j.check(FOCUS.node is not None and FOCUS.node.description == picked,
            "Тема reads %r after %s was picked" % (FOCUS.node.description if FOCUS.node else None, picked))


def job_link_device(j):
    if not open_setting(j, "Вход по QR"):
        return
    j.focus("Код входа")
    j.step(("type", "abcd2345"), ("key", "Return"), ("wait", 1.5))
    j.focus_not("Назад")
    j.press("Разрешить вход")
    j.heard("Вход разрешён", timeout=8)
    j.focus_not("Назад")


def job_unlink(j):
    if not open_setting(j, "Устройства"):
        return
    rows = count("Отвязать ")
    # Cancelled first: nothing is said again.
    j.step(("to", "Отвязать "), ("key", "Return"), ("wait", 1.0))
    j.focus("Отмена")
    j.step(("key", "Escape"), ("wait", 1.0))
    j.announced()
    j.step(("to", "Отвязать "), ("key", "Return"), ("wait", 1.0))
    j.focus("Отмена")
    target = question_name()
    j.check(target is not None and target.startswith("Отвязать"), "the question reads %r" % target)
    j.step(("key", "Tab", ("Shift",)), ("key", "Return"), ("wait", 1.5))
    j.check(until(lambda: count("Отвязать ") == rows - 1), "the device is still listed")
    j.focus_not("Назад")


def job_notices(j):
    j.step(("to", "Уведомления"), ("key", "Return"), ("wait", 1.2))
    j.focus("")
    j.step(("to", "Активные"))
    j.focus("Активные")
    # Down to the first notice row: the reader lands on the row, not on the list.
    j.step(("to", "Прочитать все"))
    j.press("Прочитать все")
    j.announced("Новых нет")
    j.focus_not("Назад")
    j.press("Прочитанные")
    # The pick is heard as the tab's selection; the tab list still reads as its current tab.
    j.state("selected", "Прочитанные", True)
    j.state("selected", "Активные", False)
    j.check(until(lambda: find("Прочитанные", "page tab list") is not None),
            "the reader's action does not pick Прочитанные")


def job_popup(j):
    j.focus("Понятно", timeout=8)
    j.step(("key", "Escape"), ("wait", 1.0))
    j.check(find("Понятно") is None, "the popup is still there")
    j.focus_not("Понятно")


def job_update(j):
    j.focus("", timeout=8)
    j.check(find("Защита", "page tab") is None, "the tabs are readable behind the update screen")
    j.step(("to", "Позже"), ("key", "Return"), ("wait", 1.0))
    j.check(until(lambda: find("Позже") is None), "the update screen stays")
    j.focus_not("Позже")


def job_chat(j):
    if not open_setting(j, "Чат с поддержкой"):
        return
    j.step(("to", "Сообщение"))
    if not j.focus("Сообщение", timeout=1):
        return
    # Return starts a new line in the message; Ctrl+Return sends it.
    j.step(("type", "Здравствуйте"), ("key", "Return", ("Control",)), ("wait", 1.0))
    j.focus("Сообщение")
    # The answer arrives later; the reader hears it without leaving the field.
    mark = j.mark
    j.check(until(lambda: any(k == "showing" for k, _, _, _ in TOLD.since(mark)), 12),
            "the reply is not announced; told: %s" % ("; ".join(heard_text(TOLD.since(mark))) or "nothing"))


ROWS = ("list item", "tree item", "table cell", "check box")


def into_list(j, what, limit=20):
    """Tab from the screen's top into its list: the reader lands on a row, not the list."""
    for _ in range(limit):
        n = FOCUS.node
        if n is not None and showing(n) and n.getRoleName() in ROWS + ("list", "tree", "table"):
            break
        key("Tab", wait=0.25)
    n = FOCUS.node
    if not j.check(n is not None and n.getRoleName() in ROWS + ("list", "tree", "table"),
                   "%s: Tab never reaches the list (%s)" % (what, describe(n))):
        return False
    return j.check(n.getRoleName() in ROWS, "%s: Tab leaves the reader on the %s, not a row" % (what, describe(n)))


def down_to(prefix, limit=40):
    """Down (then Up) through a list until the focused row's name starts with prefix."""
    for k in ("Down", "Up"):
        for _ in range(limit):
            if name_of(FOCUS.node).startswith(prefix):
                return True
            key(k, wait=0.2)
    return name_of(FOCUS.node).startswith(prefix)


def named_action(node, name):
    """The reader's action of that name on the element; false when it offers none."""
    try:
        action = node.queryAction()
        for i in range(action.nActions):
            if action.getName(i) == name:
                return action.doAction(i)
    except Exception:
        pass
    return False


def job_lists(j, downs=3):
    for row in ("Журнал", "Активные подключения", "Приложения мимо туннеля"):
        if not open_setting(j, row):
            continue
        # Into the list, then down its rows: the reader is on a row each time, a new one.
        if not into_list(j, row):
            key("Escape", wait=0.8)
            continue
        names = []
        for _ in range(downs):
            n = FOCUS.node
            if not j.check(n is not None and n.getRoleName() in ROWS,
                           "%s: Down leaves the reader on %s" % (row, describe(n))):
                break
            # Rows are told apart by place: two connections to one host read alike.
            try:
                at = n.getIndexInParent()
            except Exception:
                at = -1
            names.append((at, name_of(n)))
            key("Down", wait=0.2)
        # At the list's end Down stays on its last row; before it, each Down is a new row.
        moved = list(names)
        while len(moved) > 1 and moved[-1] == moved[-2]:
            moved.pop()
        j.check(len(set(moved)) == len(moved), "%s: Down repeats a row: %s" % (row, [n for _, n in names]))
        if row == "Журнал" and FOCUS.node is not None:
            # A group opens by Return and closes by the reader's press: each heard on its row,
            # and the row's own state says the same.
            group = FOCUS.node
            name = name_of(group)
            j.step(("key", "Return"), ("wait", 0.6))
            if j.state("expanded", name, True):
                j.check(group.getState().contains(pyatspi.STATE_EXPANDED), "%s: heard open, reads closed" % name)
            j.mark = len(TOLD.events)
            try:
                group.queryAction().doAction(0)
            except Exception as e:
                j.fault("no action on %s (%s)" % (describe(group), e))
            if j.state("expanded", name, False):
                j.check(group.getState().contains(pyatspi.STATE_COLLAPSED), "%s: heard closed, reads open" % name)
        key("Escape", wait=0.8)


def job_split(j):
    # The entry's row: the notification that told of it starts with the same text.
    def entry():
        return find("walk.example", "list item")

    if not open_setting(j, "Сайты мимо туннеля"):
        return
    # The field is the stop before "Добавить".
    j.step(("to", "Добавить"), ("key", "Tab", ("Shift",)))
    j.step(("type", "walk.example"), ("key", "Return"), ("wait", 1.0))
    j.check(until(lambda: entry() is not None), "the entry was not added")
    j.announced("walk.example, сайт")
    j.mark = len(TOLD.events)
    if not into_list(j, "Мои сайты") or not j.check(down_to("walk.example"), "no row walk.example"):
        return
    before = snapshot()
    for k in ("Return", "space"):
        j.step(("key", k), ("wait", 0.6))
        j.check(entry() is not None, "%s on the row deleted the entry" % k)
    if entry() is None:
        return
    j.same(before)
    node = entry()
    try:
        node.queryAction().doAction(0)
    except Exception:
        pass
    pump(0.6)
    j.check(entry() is not None, "the reader's first action on the row deleted the entry")
    # Deleting is the row's own named action, as its trash button is named.
    j.mark = len(TOLD.events)
    rows = count("", "list item")
    if not j.check(named_action(entry(), "Удалить walk.example"),
                   "the row offers no action Удалить walk.example"):
        return
    j.check(until(lambda: entry() is None), "Удалить did not delete")
    j.announced("Удалено: walk.example")
    j.check(count("", "list item") == rows - 1, "deleting took other rows too")
    # The next row is current, and the reader is on it.
    j.focus("", role="list item")


def job_app(j):
    if not open_setting(j, "Приложения мимо туннеля"):
        return
    if not into_list(j, "Приложения"):
        return
    key("Down", wait=0.3)
    n = FOCUS.node
    if not j.check(n is not None and showing(n) and n.getRoleName() in ROWS, "no app row has the focus"):
        return
    name = name_of(n)
    was = n.getState().contains(pyatspi.STATE_CHECKED)
    j.step(("key", "space"), ("wait", 1.0))
    j.state("checked", name.split(",")[0], not was)
    j.focus(name.split(",")[0])


def job_lan_proxy(j):
    if not open_setting(j, "Прокси для сети"):
        return
    j.step(("to", "Порт"))
    j.step(("key", "BackSpace"), ("type", "7"), ("to", "Сохранить"), ("key", "Return"))
    j.heard("Сохранено", timeout=6)
    j.focus_not("Включить прокси")


def job_doctor(j):
    if not open_setting(j, "Проверить и починить"):
        return
    # Tab follows the screen from the top: "Назад", the check, then the repairs.
    j.check(until(lambda: find("Исправить", "push button") is not None, 15), "no repair offered")
    # The settings page is told as its tab is pressed, then the check's finding.
    j.announced("Настройки", "Найдены проблемы")
    j.step(("to", "Проверить соединение"), ("key", "Tab", ("Shift",)))
    j.focus("Назад", timeout=1)
    j.step(("key", "Tab"), ("key", "Tab"))
    j.focus("Исправить", timeout=1)
    j.step(("to", "Проверить соединение"), ("key", "Return"), ("wait", 1.0))
    j.focus_not("Назад")
    j.check(until(lambda: find("Исправить", "push button") is not None, 15), "the check never ends")
    j.announced("Найдены проблемы")
    # A repair: its result line is heard.
    j.step(("to", "Исправить Адреса сайтов"), ("key", "Return"))
    j.announced("Адреса сайтов: исправлено", timeout=8)


def job_sign_out_in(j):
    j.step(("to", "Настройки", "page tab"), ("key", "space"), ("wait", 1.0), ("to", "Выйти из аккаунта"),
           ("key", "Return"),
           ("wait", 0.8))
    j.focus("Отмена")
    j.step(("key", "Tab", ("Shift",)), ("key", "Return"), ("wait", 2.0))
    j.focus("Почта")
    job_login(j)


def job_login(j):
    j.step(("to", "Почта"), ("type", "me@example.com"), ("key", "Return"), ("wait", 1.5))
    j.focus("Код из письма")
    j.step(("type", "111111"), ("wait", 1.5))
    j.announced("Код не подошёл")
    j.focus("Код из письма")
    j.step(("type", "123456"), ("wait", 3.0))
    j.check(until(lambda: find("Защита", "page tab") is not None, 8), "not logged in")
    j.focus_not("Почта")


def jobs_logged_out(out):
    w = Walk(out, ["--logged-out"])
    try:
        return run_jobs(w, [("log in by code", job_login)])
    finally:
        w.close()


def jobs_logged_in(out):
    w = Walk(out, [])
    try:
        if FOCUS.node is None:
            key("Tab")
        return run_jobs(w, [("start", job_start), ("connect", job_connect),
                            ("cancel a question", job_cancel_question), ("pick a server", job_pick_server),
                            ("change a setting", job_setting), ("link a device", job_link_device),
                            ("unlink a device", job_unlink), ("read and mark notices", job_notices),
                            ("send in chat", job_chat), ("long lists, open a group", job_lists),
                            ("add and delete a split entry", job_split), ("flip an app", job_app),
                            ("save the LAN proxy", job_lan_proxy), ("run the doctor", job_doctor),
                            ("sign out and in", job_sign_out_in)])
    finally:
        w.close()


def jobs_covers(out):
    rows = []
    for option, name, fn in (("--important-notice", "the popup", job_popup),
                             ("--update-required", "the update screen", job_update)):
        w = Walk(out, [option])
        try:
            rows += run_jobs(w, [(name, fn)])
        finally:
            w.close()
    return rows


def jobs_long_lists(out):
    w = Walk(out, ["--many-sites=5000", "--many-connections=2000", "--many-notices=2000", "--many-apps=300"])
    try:
        if FOCUS.node is None:
            key("Tab")
        return run_jobs(w, [("move through the long lists", lambda j: job_lists(j, downs=25))])
    finally:
        w.close()


JOBS = {"jobs-long-lists": jobs_long_lists, "jobs-logged-out": jobs_logged_out, "jobs-logged-in": jobs_logged_in, "jobs-covers": jobs_covers}


RUNS = {"logged-out": logged_out, "logged-in": logged_in, "advanced": advanced, "covers": covers}
RUNS.update(JOBS)


def main():
    global FOCUS, TOLD
    if "--list" in sys.argv:
        print(" ".join(RUNS))
        return 0
    out = sys.argv[1]
    wanted = sys.argv[2:] or list(RUNS)
    FOCUS = Focus()
    TOLD = Told()
    rows = []
    jobs = []
    for name in wanted:
        (jobs if name in JOBS else rows).extend(RUNS[name](out))
    text = []
    if rows:
        text += ["| screen | reachable | unnamed interactive | traps / behind a cover | repeated without context |",
                 "|---|---|---|---|---|"]
        for r in rows:
            faults = r["traps"] + ["reaches behind: " + b for b in r["behind"]]
            text.append("| %s | %s | %s | %s | %s |" % (r["screen"], "yes" if r["reachable"] else "NO",
                                                         ", ".join(r["unnamed"]) or "none",
                                                         "; ".join(faults) or "none", ", ".join(r["repeated"]) or "none"))
    if jobs:
        text += ["", "| job | keys | the reader heard | result | what went wrong |", "|---|---|---|---|---|"]
        for r in jobs:
            text.append("| %s | %s | %s | %s | %s |" % (
                r["job"], ", ".join(r["keys"]).replace("|", "/") or "-",
                "; ".join('"%s"' % h for h in r["heard"]).replace("|", "/") or "nothing",
                "done" if r["ok"] else "FAILED",
                "; ".join(f.replace("|", "/") for f in r["faults"]) or "-"))
    with open(os.path.join(out, "table.md"), "w") as f:
        f.write("\n".join(text) + "\n")
    print("\n".join(text))
    screens_ok = all(r["reachable"] and not r["traps"] and not r["unnamed"] and not r["behind"] for r in rows)
    return 0 if screens_ok and all(r["ok"] for r in jobs) else 1


if __name__ == "__main__":
    sys.exit(main())
