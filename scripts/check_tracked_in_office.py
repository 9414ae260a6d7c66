#!/usr/bin/env python3
"""Accept/reject proof of tracked copies in LibreOffice; run through check_tracked_in_office.sh.

For every source: pactline writes the plain and the tracked copy (all candidates on). In
LibreOffice: accept all in the tracked copy == accept all in the plain copy, and reject all in
the tracked copy == reject all in the source (pending revisions of the source are resolved the
same way on both sides). Compared per top-level paragraph: text, and for every character the
western and Asian font, size and bold; per paragraph the left and first-line indent and the
line spacing. Prints one line per file and a total; exit status 1 when anything differs.

Field results are refreshed on both sides and footnote labels compared as such, since both
hang on the office's own computation or layout. A reject-all difference that a measured
behaviour of the office explains (a format revision over a paragraph's whole text) is counted
apart by name; the rest are "unexplained". When the office fails on a file (crash, hang past
--timeout SECONDS per step, refusal), the same step is tried on the source and the plain copy:
a failure on those too is the office's own and counted apart from one of the tracked copy only.
"""
import collections
import contextlib
import json
import os
import shutil
import subprocess
import sys
import traceback
import tempfile
import threading
import zipfile
from xml.etree import ElementTree
import time

import uno
from com.sun.star.beans import PropertyValue

CHAR_PROPS = ("CharFontName", "CharFontNameAsian", "CharHeight", "CharWeight")


def prop(name, value):
    p = PropertyValue()
    p.Name = name
    p.Value = value
    return p


class Office:
    """One headless LibreOffice, reached through a named pipe of its own (no port clashes with
    other offices on the machine). `guard` kills it when one step takes too long."""

    started = 0

    def __init__(self, work):
        Office.started += 1
        self.pipe = f"pactline-check-{os.getpid()}-{Office.started}"
        profile = uno.systemPathToFileUrl(os.path.join(work, "profile"))
        self.proc = subprocess.Popen(
            ["soffice", "--headless", "--invisible", "--nologo", "--norestore", "--nodefault",
             f"-env:UserInstallation={profile}", f"--accept=pipe,name={self.pipe};urp;"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.timed_out = False
        self.work = work
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
        # A loaded shared machine may take minutes to start it.
        deadline = time.time() + 300
        while True:
            try:
                ctx = resolver.resolve(f"uno:pipe,name={self.pipe};urp;StarOffice.ComponentContext")
                break
            except Exception:
                if time.time() > deadline or self.proc.poll() is not None:
                    self.kill()
                    raise SystemExit("LibreOffice did not start")
                time.sleep(0.5)
        smgr = ctx.ServiceManager
        self.desktop = smgr.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)
        self.dispatcher = smgr.createInstanceWithContext("com.sun.star.frame.DispatchHelper", ctx)

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()

    @contextlib.contextmanager
    def guard(self, seconds):
        """Kills the office when the block runs longer than `seconds`: the pending call then fails."""
        def expire():
            self.timed_out = True
            self.kill()
        timer = threading.Timer(seconds, expire)
        timer.start()
        try:
            yield
        finally:
            timer.cancel()

    def load(self, path):
        # A private copy: the office's lock file never lands beside the source, and a lock left
        # by a crash never makes a later load of the same file fail.
        os.makedirs(os.path.join(self.work, "load"), exist_ok=True)
        folder = tempfile.mkdtemp(dir=os.path.join(self.work, "load"))
        copy = shutil.copy(path, folder)
        return self.desktop.loadComponentFromURL(uno.systemPathToFileUrl(os.path.abspath(copy)), "_blank", 0,
                                                 (prop("Hidden", True),))

    def resolve(self, doc, accept):
        command = ".uno:AcceptAllTrackedChanges" if accept else ".uno:RejectAllTrackedChanges"
        self.dispatcher.executeDispatch(doc.getCurrentController().getFrame(), command, "", 0, ())

    def close(self):
        try:
            self.desktop.terminate()
        except Exception:
            pass
        try:
            self.proc.wait(timeout=60)
        except subprocess.TimeoutExpired:
            self.kill()


def redline_count(doc):
    n = 0
    e = doc.getRedlines().createEnumeration()
    while e.hasMoreElements():
        e.nextElement()
        n += 1
    return n


def model(doc):
    """Top-level paragraphs: (text, paragraph properties, runs of equal character properties)."""
    out = []
    e = doc.getText().createEnumeration()
    while e.hasMoreElements():
        p = e.nextElement()
        if not p.supportsService("com.sun.star.text.Paragraph"):
            out.append(("<table>", (), ()))
            continue
        runs = []
        pe = p.createEnumeration()
        while pe.hasMoreElements():
            portion = pe.nextElement()
            s = portion.getString()
            if not s:
                continue
            if portion.TextPortionType == "Footnote":
                # Its label hangs on the page layout when numbering restarts on every page.
                s = "[footnote]"
            try:
                font, asian, height, weight = portion.getPropertyValues(CHAR_PROPS)
                key = (font, asian, round(height, 1), weight > 100)
            except Exception:  # fields and frames do not answer every character property
                key = (portion.TextPortionType,)
            if runs and runs[-1][1] == key:
                runs[-1] = (runs[-1][0] + s, key)
            else:
                runs.append((s, key))
        ls = p.ParaLineSpacing
        para = (p.ParaLeftMargin, p.ParaFirstLineIndent, ls.Mode, ls.Height)
        out.append(("".join(text for text, _ in runs), para, tuple(runs)))
    return out


PARA_FIELDS = ("left indent", "first-line indent", "line spacing mode", "line spacing")
CHAR_FIELDS = ("font", "Asian font", "size", "bold")


def differences(g, w):
    """What differs between two paragraphs of model(): a set of kind names."""
    if g is None or w is None:
        return {"paragraph missing"}
    kinds = set()
    if g[0] != w[0]:
        kinds.add("text")
    kinds.update(name for name, a, b in zip(PARA_FIELDS, g[1], w[1]) if a != b)
    if g[0] == w[0]:
        # Character by character, so that differently cut runs of the same look compare equal.
        def chars(runs):
            return [key for text, key in runs for _ in text]
        for a, b in zip(chars(g[2]), chars(w[2])):
            if a == b:
                continue
            if len(a) != len(b):
                kinds.add("portion type")
            else:
                kinds.update(name for name, x, y in zip(CHAR_FIELDS, a, b) if x != y)
    return kinds


def compare(got, want):
    """The differing paragraphs (a length difference counts as such): (number, got, want, kinds)."""
    diffs = []
    for i in range(max(len(got), len(want))):
        g = got[i] if i < len(got) else None
        w = want[i] if i < len(want) else None
        if g != w:
            kinds = differences(g, w)
            if kinds:
                diffs.append((i + 1, g, w, kinds))
    return diffs


W = "{http://schemas.openxmlformats.org/wordprocessingml/2006/main}"


def our_revision(node, author):
    """A revision of the program: its name alone, or with a kind's label (「Quorvel Pactline（フォント統一）」)."""
    if node is None:
        return False
    name = node.get(W + "author") or ""
    return name == author or (name.startswith(author + "（") and name.endswith("）"))


def rejected_text(paragraph):
    """The paragraph's text once every insertion is rejected: text and deleted text, not inserted."""
    inserted = {id(t) for ins in paragraph.iter(W + "ins") for t in ins.iter()}
    shown = {W + "tab": "\t", W + "br": "\n", W + "cr": "\n"}  # as the office spells them
    return "".join((t.text or "") if t.tag in (W + "t", W + "delText") else shown.get(t.tag, "")
                   for t in paragraph.iter() if id(t) not in inserted)


def block_of(survey, number, text):
    """The surveyed paragraph of that text nearest to `number`: the office may drop or add a
    paragraph (an empty one holding only a section break, for one), so positions can shift."""
    near = [i for i, b in enumerate(survey) if b and b["text"] == text]
    return survey[min(near, key=lambda i: abs(i - (number - 1)))] if near else None


def markup_survey(path, author):
    """Per top-level paragraph or table of the tracked copy, in the office's order: for a paragraph,
    whether its properties change, and the old run properties of each text run whose format
    changes (None for a text run that keeps its format)."""
    with zipfile.ZipFile(path) as z:
        root = ElementTree.fromstring(z.read("word/document.xml"))
    blocks = []

    def walk(parent):
        for child in parent:
            tag = child.tag[len(W):] if child.tag.startswith(W) else ""
            if tag == "p":
                ppr = child.find(W + "pPr")
                runs = []
                formatted = False  # a run of ours with a format revision, text or not
                for r in child.iter(W + "r"):
                    change = r.find(f"{W}rPr/{W}rPrChange")
                    formatted = formatted or our_revision(change, author)
                    if r.find(W + "t") is None:
                        continue
                    runs.append(ElementTree.tostring(change) if our_revision(change, author) else None)
                change = ppr.find(W + "pPrChange") if ppr is not None else None
                blocks.append({"ppr_change": our_revision(change, author), "runs": runs, "formatted": formatted,
                               "text": rejected_text(child)})
            elif tag == "tbl":
                blocks.append(None)
            elif tag in ("sdt", "sdtContent", "customXml"):
                walk(child)

    walk(root.find(W + "body"))
    return blocks


# Measured behaviours of the office (TRACKED_CHANGES.md) that a reject-all difference can come from.
DOCUMENTED = "office (documented): whole-text format revision with a paragraph revision loses the old paragraph"
WHOLE_TEXT = "office (seen here): whole-text format revision resets the paragraph on reject"
MERGED = "office (seen here): adjacent format revisions merged, one old format restored"
UNEXPLAINED = "unexplained"


def cause_of_reject_difference(kinds, block):
    """Which measured behaviour of the office explains a reject-all difference, if any."""
    if not block or kinds - set(PARA_FIELDS) - set(CHAR_FIELDS):
        return UNEXPLAINED
    runs = block["runs"]
    # An empty paragraph whose only, text-less run changes format counts as wholly covered.
    if (runs and all(r is not None for r in runs)) or (not runs and block["formatted"]):
        return DOCUMENTED if block["ppr_change"] and kinds <= set(PARA_FIELDS) else WHOLE_TEXT
    if kinds <= set(CHAR_FIELDS) and any(a is not None and b is not None and a != b for a, b in zip(runs, runs[1:])):
        return MERGED
    return UNEXPLAINED


class Failed(Exception):
    """LibreOffice failed (crashed, hung or refused the file) at `step` of one document."""

    def __init__(self, step, cause):
        super().__init__(f"{step}: {cause!r}")
        self.step = step


def resolved_model(office, path, accept, timeout):
    """Loads `path`, lists its revisions, accepts or rejects all and reads the result."""
    step = "load"
    doc = None
    try:
        with office.guard(timeout):
            doc = office.load(path)
            if doc is None:
                raise RuntimeError("the file was not loaded")
            step = "listing"
            count = redline_count(doc)
            step = "accept-all" if accept else "reject-all"
            office.resolve(doc, accept)
            step = "reading"
            left = redline_count(doc)
            # Field results as the office computes them on both sides, not as last saved.
            doc.getTextFields().refresh()
            return count, left, model(doc)
    except Exception as exc:
        raise Failed(step + (" (timeout)" if office.timed_out else ""), exc) from exc
    finally:
        if doc is not None and office.proc.poll() is None:
            close_document(doc)


def close_document(doc):
    # Some documents with comments refuse close(); an error here must not hide the result.
    try:
        doc.close(True)
    except Exception:
        try:
            doc.dispose()
        except Exception:
            pass


def pactline_format(cli, src, out_dir, tracked, disable=()):
    """The output line of pactline format, every candidate on but `disable`."""
    args = [cli, "format", src, "--all", "--out-dir", out_dir] + (["--track-changes"] if tracked else [])
    if disable:
        args += ["--disable", ",".join(disable)]
    line = subprocess.run(args, capture_output=True, text=True).stdout.strip()
    return json.loads(line)


def sources(args):
    for a in args:
        if os.path.isdir(a):
            for base, _, names in sorted(os.walk(a)):
                for n in sorted(names):
                    if n.lower().endswith(".docx"):
                        yield os.path.join(base, n)
        else:
            yield a


def self_cause_rank(diff, survey):
    block = block_of(survey, diff[0], diff[1][0] if diff[1] else None)
    return cause_of_reject_difference(diff[3], block) != UNEXPLAINED


def show(diff):
    number, got, want, kinds = diff
    return (f"    paragraph {number} ({', '.join(sorted(kinds))}):\n      got  {got!r:.300}\n"
            f"      want {want!r:.300}")


class Checker:
    def __init__(self, cli, timeout):
        self.cli = cli
        self.timeout = timeout
        self.work = tempfile.mkdtemp(prefix="tracked-check-")
        self.office = Office(self.work)
        self.totals = collections.Counter()
        self.kinds = {"accept": collections.Counter(), "reject": collections.Counter()}
        self.crashes = collections.Counter()
        self.causes = collections.Counter()
        self.author = "Quorvel Pactline"

    def restart(self):
        self.office.close()
        self.office = Office(self.work)

    def attempt(self, path, accept):
        """resolved_model, or None when LibreOffice fails on it (and is started afresh)."""
        try:
            return resolved_model(self.office, path, accept, self.timeout)
        except Failed:
            self.restart()
            return None

    def cause(self, failed, src, plain_path, accept):
        """Why LibreOffice failed on `failed`: the same step is tried on the source and on the plain copy."""
        if self.attempt(src, accept) is None:
            return "office's own (the source fails too)"
        if self.attempt(plain_path, accept) is None:
            return "the plain copy fails too"
        if failed == "tracked" and self.attempt_tracked is not None and self.attempt(self.attempt_tracked, accept):
            return "not reproducible (a second try passed)"
        return "only the tracked copy fails"

    def check(self, i, src):
        out_dir = os.path.join(self.work, str(i))
        started = time.time()
        tracked = pactline_format(self.cli, src, out_dir, True)
        if "error" in tracked:
            self.totals["not formatted"] += 1
            print(f"{src}: not formatted ({tracked['error']})")
            return
        # Candidates left out of the tracked copy are left out of the plain one too.
        skipped = [s["id"] for s in tracked.get("skipped_revisions", [])]
        plain = pactline_format(self.cli, src, out_dir, False, skipped)
        self.attempt_tracked = tracked["output_path"]
        results = {}
        for name, variant, path, accept in (("accept tracked", "tracked", tracked["output_path"], True),
                                            ("accept plain", "plain", plain["output_path"], True),
                                            ("reject tracked", "tracked", tracked["output_path"], False),
                                            ("reject source", "source", src, False)):
            try:
                results[name] = resolved_model(self.office, path, accept, self.timeout)
            except Failed as failure:
                self.restart()
                cause = self.cause(variant, src, plain["output_path"], accept)
                self.crashes[cause] += 1
                self.totals["failed files"] += 1
                print(f"{src}: LibreOffice failed in {failure.step} of the {variant} copy ({name}); {cause}; "
                      f"{type(failure.__cause__).__name__}", flush=True)
                return
        revisions, left_a, accepted = results["accept tracked"]
        _, _, plain_accepted = results["accept plain"]
        _, left_r, rejected = results["reject tracked"]
        _, _, source_rejected = results["reject source"]
        accept_diffs = compare(accepted, plain_accepted)
        reject_diffs = compare(rejected, source_rejected)
        for side, diffs in (("accept", accept_diffs), ("reject", reject_diffs)):
            for d in diffs:
                self.kinds[side].update(d[3])
        survey = markup_survey(tracked["output_path"], self.author) if reject_diffs else []
        unexplained = 0
        for d in reject_diffs:
            cause = cause_of_reject_difference(d[3], block_of(survey, d[0], d[1][0] if d[1] else None))
            self.causes[cause] += 1
            unexplained += cause == UNEXPLAINED
        self.totals["files"] += 1
        self.totals["revisions"] += revisions
        self.totals["paragraphs compared"] += len(plain_accepted) + len(source_rejected)
        self.totals["accept differs"] += len(accept_diffs)
        self.totals["reject differs"] += len(reject_diffs)
        self.totals["reject differs, unexplained"] += unexplained
        self.totals["skipped candidates"] += len(skipped)
        self.totals["seconds"] += round(time.time() - started)
        print(f"{src}: applied {tracked['applied']} (plain {plain['applied']}), skipped {len(skipped)}, LibreOffice "
              f"revisions {revisions} (left after accept {left_a}, after reject {left_r}), paragraphs "
              f"{len(plain_accepted)}/{len(source_rejected)}; accept differs in {len(accept_diffs)}, reject differs in "
              f"{len(reject_diffs)} ({unexplained} unexplained); {tracked['wording_check']}; {time.time() - started:.1f} s", flush=True)
        for d in accept_diffs[:3]:
            print("  accept " + show(d))
        # Unexplained ones first: they are what needs looking at.
        for d in sorted(reject_diffs, key=lambda d: self_cause_rank(d, survey))[:3]:
            print("  reject " + show(d))

    def close(self):
        self.office.close()
        shutil.rmtree(self.work, ignore_errors=True)


def main():
    args = sys.argv[1:]
    timeout = 1200
    if "--timeout" in args:
        k = args.index("--timeout")
        timeout = float(args[k + 1])
        del args[k:k + 2]
    cli, args = args[0], args[1:]
    checker = Checker(cli, timeout)
    started = time.time()
    try:
        for i, src in enumerate(sources(args)):
            try:
                checker.check(i, src)
            except Exception as exc:  # pactline itself failed: reported, not fatal
                checker.totals["errors"] += 1
                where = traceback.extract_tb(exc.__traceback__)[-1]
                print(f"{src}: error {exc!r} (line {where.lineno}: {where.line})", flush=True)
    finally:
        checker.close()
    t = checker.totals
    print("total: " + ", ".join(f"{k} {v}" for k, v in t.items()) + f"; wall time {time.time() - started:.0f} s")
    for side in ("accept", "reject"):
        print(f"{side} differences by kind (paragraphs): " +
              (", ".join(f"{k} {v}" for k, v in checker.kinds[side].most_common()) or "none"))
    print("reject differences by cause (paragraphs): " +
          (", ".join(f"{k} {v}" for k, v in checker.causes.most_common()) or "none"))
    print("LibreOffice failures by cause: " + (", ".join(f"{k} {v}" for k, v in checker.crashes.items()) or "none"))
    ours = checker.crashes["only the tracked copy fails"]
    clean = not t["accept differs"] and not t["reject differs, unexplained"] and not ours and not t["errors"]
    return 0 if clean else 1


if __name__ == "__main__":
    sys.exit(main())
