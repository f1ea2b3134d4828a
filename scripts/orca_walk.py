#!/usr/bin/python3
# The walk behind scripts/orca-walk (run it through that script). It runs Orca, the
# screen reader, beside the client and the demo service, does a user's jobs by keys and
# writes down what Orca spoke after each key, from Orca's own debug log ("SPEECH
# OUTPUT" lines). Orca gets no speech server (the address it would use goes nowhere),
# so it only writes what it would say.
import os
import re
import signal
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import a11y_walk as W  # noqa: E402

SPOKEN = re.compile(r"SPEECH OUTPUT: '(.*)'(?:\s*voice=\w+)?\{")


class Orca:
    def __init__(self, log):
        self.log = log
        env = dict(os.environ, SPEECHD_ADDRESS="unix_socket:/nonexistent/speechd.sock")
        # Orca writes its log through a buffer; a line-buffered log shows each utterance
        # as it is spoken, so it lands against the key that caused it. Orca names its
        # process "orca" and stops (or, replacing, kills) any other "orca" of the user:
        # this one keeps its interpreter's name, so walks in other namespaces run side by
        # side. Position speaking ("2 of 5") is on, as a reader user turns it on.
        launch = ("import builtins, runpy, sys, types\n"
                  "sys.modules['setproctitle'] = types.SimpleNamespace(setproctitle=lambda name: None)\n"
                  "import orca.settings\n"
                  "orca.settings.enablePositionSpeaking = True\n"
                  "plain = builtins.open\n"
                  "def lined(f, mode='r', *a, **k):\n"
                  "    return plain(f, mode, 1, *a, **k) if f == sys.argv[-1][len('--debug-file='):] "
                  "else plain(f, mode, *a, **k)\n"
                  "builtins.open = lined\n"
                  "sys.argv = ['orca'] + sys.argv[1:]\n"
                  "runpy.run_path('/usr/bin/orca', run_name='__main__')\n")
        self.proc = subprocess.Popen(["/usr/bin/python3", "-c", launch, "--debug-file=" + log], env=env,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.seen = 0
        # Orca is ready once it says so; on a loaded machine that takes a while, and a client
        # started before would meet an Orca that is not listening yet.
        if not W.until(lambda: "Screen reader on." in self.peek(), 90):
            raise SystemExit("orca-walk: Orca did not start (see %s)" % log)

    def peek(self):
        try:
            with open(self.log, encoding="utf-8", errors="replace") as f:
                return f.read()
        except FileNotFoundError:
            return ""

    def said(self):
        """What Orca spoke since the last call, keys it echoed left out."""
        lines = self.peek().splitlines()
        spoken = []
        for line in lines:
            m = SPOKEN.search(line)
            if m:
                spoken.append(m.group(1).strip())
        new, self.seen = spoken[self.seen:], len(spoken)
        return [s for s in new if s and not re.fullmatch(r"(tab|space|return|escape|down|up|left|right|"
                                                        r"shift|control|backspace|[^ ]) ?", s.lower())]

    def close(self):
        self.proc.send_signal(signal.SIGINT)
        try:
            self.proc.wait(10)
        except subprocess.TimeoutExpired:
            self.proc.kill()


def job(orca, walk, prep, told, settle=1.5):
    """Runs the prep steps unrecorded, then each told step, and what Orca said after it."""
    ok, why = walk.do(prep)
    W.pump(settle)
    orca.said()
    rows = []
    if not ok:
        return [("(prep)", why)]
    for label, steps in told:
        ok, why = walk.do(steps)
        W.pump(settle)
        rows.append((label, " / ".join('"%s"' % s for s in orca.said()) if ok else "FAILED: " + why))
    return rows


HOME = (("key", "Escape"), ("key", "Escape"))


def jobs(orca, options, table):
    w = W.Walk(W_OUT, options)
    try:
        table.append(("start (" + (" ".join(options) or "logged in") + ")", "-",
                      " / ".join('"%s"' % s for s in orca.said())))
        for name, prep, told in JOBS[tuple(options)]:
            for label, said in job(orca, w, prep, told):
                table.append((name, label, said))
    finally:
        w.close()


TAB = "page tab"
JOBS = {
    (): [
        ("game mode toggle", (("to", "Игровой режим"),),
         [("Space", (("key", "space"),)), ("Space again", (("key", "space"),))]),
        ("servers tab", (("to", "Серверы", TAB),), [("Return", (("key", "Return"), ("wait", 1.0))),
                                                    ("Where Am I (keypad Enter)", (("key", "KP_Enter"),)),
                                                    ("Tab (on to the next tab)", (("key", "Tab"),))]),
        ("refresh servers", (("to", "Обновить список серверов"),), [("Return", (("key", "Return"), ("wait", 2.0)))]),
        ("current server", (("to", "Автоматически"),), [("Shift+Tab, Tab", (("key", "Tab", ("Shift",)), ("key", "Tab")))]),
        ("pick a server", (("to", "Германия"),), [("Return", (("key", "Return"), ("wait", 1.0)))]),
        ("pick the automatic choice", (("to", "Серверы", TAB), ("key", "space"), ("wait", 1.0), ("to", "Автоматически")),
         [("Return", (("key", "Return"), ("wait", 1.0)))]),
        ("settings tab", (("to", "Настройки", TAB),), [("Return", (("key", "Return"), ("wait", 1.0))),
                                                      ("Tab", (("key", "Tab"),))]),
        ("theme list", (("to", "Тема"),),
         [("Space", (("key", "space"), ("wait", 0.8))), ("Down", (("key", "Down"),)),
          ("Escape", (("key", "Escape"), ("wait", 0.8))), ("Space", (("key", "space"), ("wait", 0.8))),
          ("Return on the focused item", (("key", "Return"), ("wait", 0.8)))]),
        ("devices screen", (("to", "Устройства"),), [("Return", (("key", "Return"), ("wait", 1.5))),
                                                     ("Tab", (("key", "Tab"),)),
                                                     ("Escape", (("key", "Escape"), ("wait", 1.0)))]),
        ("journal search", (("to", "Журнал"), ("key", "Return"), ("wait", 1.5)),
         [("Tab to the field", (("to", "Найти сайт"),))]),
        ("chat send", (("key", "Escape"), ("wait", 1.0), ("to", "Чат с поддержкой"), ("key", "Return"),
                       ("wait", 1.5), ("to", "Сообщение"), ("type", "Здравствуйте")),
         [("Tab", (("key", "Tab"),))]),
    ],
    ("--logged-out",): [
        ("log in by code", (("to", "Почта"), ("type", "me@example.com")),
         [("Return", (("key", "Return"), ("wait", 1.5))), ("right code", (("type", "123456"), ("wait", 3.0)))]),
    ],
    ("--important-notice",): [],
}


def main():
    global W_OUT
    W.KEYS.setdefault("KP_Enter", 104)  # Orca's Where Am I
    W_OUT = sys.argv[1]
    wanted = sys.argv[2:]
    W.FOCUS = W.Focus()
    W.TOLD = W.Told()
    orca = Orca(os.path.join(W_OUT, "orca.log"))
    table = []
    try:
        for options in JOBS:
            if wanted and not any(w in " ".join(options) or (w == "logged-in" and not options) for w in wanted):
                continue
            jobs(orca, list(options), table)
    finally:
        orca.close()
    text = ["| job | keys | Orca said |", "|---|---|---|"]
    text += ["| %s | %s | %s |" % tuple(c.replace("|", "/") for c in row) for row in table]
    with open(os.path.join(W_OUT, "orca-table.md"), "w") as f:
        f.write("\n".join(text) + "\n")
    print("\n".join(text))
    return 0


if __name__ == "__main__":
    sys.exit(main())
