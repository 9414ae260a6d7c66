#!/usr/bin/env python3
"""Accept/reject proof of tracked copies in LibreOffice; run through check_tracked_in_office.sh.

For every source: pactline writes the plain and the tracked copy (all candidates on). In
LibreOffice: accept all in the tracked copy == accept all in the plain copy, and reject all in
the tracked copy == reject all in the source (pending revisions of the source are resolved the
same way on both sides). Compared per top-level paragraph: text, and for every character the
western and Asian font, size and bold; per paragraph the left and first-line indent and the
line spacing. Prints one line per file and a total; exit status 1 when anything differs.
"""
import json
import os
import shutil
import subprocess
import sys
import traceback
import tempfile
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
    def __init__(self, work):
        self.port = 2100 + os.getpid() % 500
        profile = uno.systemPathToFileUrl(os.path.join(work, "profile"))
        self.proc = subprocess.Popen(
            ["soffice", "--headless", "--invisible", "--nologo", "--norestore", "--nodefault",
             f"-env:UserInstallation={profile}",
             f"--accept=socket,host=127.0.0.1,port={self.port};urp;"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
        for _ in range(120):
            try:
                ctx = resolver.resolve(f"uno:socket,host=127.0.0.1,port={self.port};urp;StarOffice.ComponentContext")
                break
            except Exception:
                time.sleep(0.5)
        else:
            raise SystemExit("LibreOffice did not start")
        smgr = ctx.ServiceManager
        self.desktop = smgr.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)
        self.dispatcher = smgr.createInstanceWithContext("com.sun.star.frame.DispatchHelper", ctx)

    def load(self, path):
        return self.desktop.loadComponentFromURL(uno.systemPathToFileUrl(os.path.abspath(path)), "_blank", 0,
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
            self.proc.kill()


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
        out.append((p.getString(), para, tuple(runs)))
    return out


def compare(got, want):
    """Number of differing paragraphs (a length difference counts as such) and the first few."""
    diffs = []
    for i in range(max(len(got), len(want))):
        g = got[i] if i < len(got) else None
        w = want[i] if i < len(want) else None
        if g != w:
            diffs.append((i + 1, g, w))
    return diffs


def resolved_model(office, path, accept):
    doc = office.load(path)
    try:
        count = redline_count(doc)
        office.resolve(doc, accept)
        left = redline_count(doc)
        return count, left, model(doc)
    finally:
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


def show(diff):
    number, got, want = diff
    return f"    paragraph {number}:\n      got  {got!r:.300}\n      want {want!r:.300}"


def main():
    cli, args = sys.argv[1], sys.argv[2:]
    work = tempfile.mkdtemp(prefix="tracked-check-")
    office = Office(work)
    totals = {"files": 0, "revisions": 0, "paragraphs": 0, "accept_diff": 0, "reject_diff": 0, "skipped": 0,
              "not_formatted": 0, "errors": 0}
    try:
        for i, src in enumerate(sources(args)):
            out_dir = os.path.join(work, str(i))
            started = time.time()
            stage = "pactline"
            try:
                tracked = pactline_format(cli, src, out_dir, True)
                if "error" in tracked:
                    totals["not_formatted"] += 1
                    print(f"{src}: not formatted ({tracked['error']})")
                    continue
                # Candidates left out of the tracked copy are left out of the plain one too.
                skipped = [s["id"] for s in tracked.get("skipped_revisions", [])]
                plain = pactline_format(cli, src, out_dir, False, skipped)
                stage = "accept tracked"
                revisions, left_a, accepted = resolved_model(office, tracked["output_path"], True)
                stage = "accept plain"
                _, _, plain_accepted = resolved_model(office, plain["output_path"], True)
                stage = "reject tracked"
                _, left_r, rejected = resolved_model(office, tracked["output_path"], False)
                stage = "reject source"
                _, _, source_rejected = resolved_model(office, src, False)
            except Exception as exc:  # a file LibreOffice cannot load is reported, not fatal
                totals["errors"] += 1
                where = traceback.extract_tb(exc.__traceback__)[-1]
                print(f"{src}: error in {stage} {exc!r} (line {where.lineno}: {where.line})")
                office.close()  # it may have crashed: start afresh for the next file
                office = Office(work)
                continue
            accept_diffs = compare(accepted, plain_accepted)
            reject_diffs = compare(rejected, source_rejected)
            totals["files"] += 1
            totals["revisions"] += revisions
            totals["paragraphs"] += len(plain_accepted)
            totals["accept_diff"] += len(accept_diffs)
            totals["reject_diff"] += len(reject_diffs)
            totals["skipped"] += len(tracked.get("skipped_revisions", []))
            print(f"{src}: applied {tracked['applied']} (plain {plain['applied']}), skipped "
                  f"{len(tracked.get('skipped_revisions', []))}, LibreOffice revisions {revisions} (left after accept "
                  f"{left_a}, after reject {left_r}), paragraphs {len(plain_accepted)}; accept differs in "
                  f"{len(accept_diffs)}, reject differs in {len(reject_diffs)}; {tracked['wording_check']}; "
                  f"{time.time() - started:.1f} s")
            for d in accept_diffs[:3]:
                print("  accept " + show(d))
            for d in reject_diffs[:3]:
                print("  reject " + show(d))
    finally:
        office.close()
        shutil.rmtree(work, ignore_errors=True)
    print("total: " + ", ".join(f"{k} {v}" for k, v in totals.items()))
    return 0 if totals["accept_diff"] == 0 and totals["reject_diff"] == 0 and totals["errors"] == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
