#!/usr/bin/env python3
"""Fixtures for scripts/check_libreoffice, and the comparison of what LibreOffice read.

  check_libreoffice_fixtures.py DIR            writes the fixture .docx files into DIR
  check_libreoffice_fixtures.py --compare WORK compares WORK/txt/in with WORK/txt/out and
                                               checks bold in WORK/html/out
"""
import html.parser
import pathlib
import re
import sys
import zipfile

W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
SUFFIX = "_整形済み"


def t(text):
    return f'<w:r><w:t xml:space="preserve">{text}</w:t></w:r>'


def p(*runs, ppr=""):
    return f"<w:p>{'<w:pPr>' + ppr + '</w:pPr>' if ppr else ''}{''.join(runs)}</w:p>"


def package(path, body, styles=None, numbering=None):
    overrides = ['<Override PartName="/word/document.xml" ContentType="application/'
                 'vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>']
    rels = []
    parts = {}
    if styles is not None:
        overrides.append('<Override PartName="/word/styles.xml" ContentType="application/'
                         'vnd.openxmlformats-officedocument.wordprocessingml.styles+xml"/>')
        rels.append(f'<Relationship Id="rIdS" Type="{R}/styles" Target="styles.xml"/>')
        parts["word/styles.xml"] = f'<?xml version="1.0" encoding="UTF-8"?><w:styles xmlns:w="{W}">{styles}</w:styles>'
    if numbering is not None:
        overrides.append('<Override PartName="/word/numbering.xml" ContentType="application/'
                         'vnd.openxmlformats-officedocument.wordprocessingml.numbering+xml"/>')
        rels.append(f'<Relationship Id="rIdN" Type="{R}/numbering" Target="numbering.xml"/>')
        parts["word/numbering.xml"] = (f'<?xml version="1.0" encoding="UTF-8"?><w:numbering xmlns:w="{W}">'
                                       f'{numbering}</w:numbering>')
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml",
                   '<?xml version="1.0" encoding="UTF-8"?>'
                   '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
                   '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
                   '<Default Extension="xml" ContentType="application/xml"/>' + "".join(overrides) + "</Types>")
        z.writestr("_rels/.rels",
                   '<?xml version="1.0" encoding="UTF-8"?>'
                   '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                   f'<Relationship Id="rId1" Type="{R}/officeDocument" Target="word/document.xml"/></Relationships>')
        z.writestr("word/_rels/document.xml.rels",
                   '<?xml version="1.0" encoding="UTF-8"?>'
                   '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                   + "".join(rels) + "</Relationships>")
        z.writestr("word/document.xml",
                   f'<?xml version="1.0" encoding="UTF-8"?><w:document xmlns:w="{W}" xmlns:r="{R}"><w:body>'
                   f'{body}<w:sectPr/></w:body></w:document>')
        for name, content in parts.items():
            z.writestr(name, content)


def write_fixtures(folder):
    folder = pathlib.Path(folder)
    # Blanks that cross a run boundary ahead of a field: the field's result must stay
    # inside the field, or LibreOffice, which computes the date afresh, shows it twice.
    field = ('<w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText xml:space="preserve"> DATE \\@ "yyyy/MM/dd" '
             '</w:instrText></w:r><w:r><w:fldChar w:fldCharType="separate"/></w:r>' + t("2024/04/01") +
             '<w:r><w:fldChar w:fldCharType="end"/></w:r>')
    package(folder / "fixture-field.docx", p(t("本契約の締結日は "), t("  "), field, t("とする。")))

    numbering = ('<w:abstractNum w:abstractNumId="0"><w:lvl w:ilvl="0"><w:start w:val="1"/><w:numFmt w:val="decimal"/>'
                 '<w:lvlText w:val="%1."/></w:lvl></w:abstractNum><w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num>')
    styles = ('<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/></w:style>'
              '<w:style w:type="paragraph" w:styleId="Heading1"><w:name w:val="heading 1"/><w:basedOn w:val="Normal"/>'
              '<w:pPr><w:outlineLvl w:val="0"/></w:pPr></w:style>'
              '<w:style w:type="paragraph" w:styleId="ListNumber"><w:name w:val="List Number"/><w:basedOn w:val="Normal"/>'
              '<w:pPr><w:numPr><w:numId w:val="1"/></w:numPr></w:pPr></w:style>')
    own_number = '<w:numPr><w:ilvl w:val="0"/><w:numId w:val="1"/></w:numPr>'
    package(folder / "fixture-list.docx",
            p(t("第1条（業務）")) +
            p(t("甲は乙に対し、次の各号に定める業務を"), ppr=own_number) +
            p(t("委託するものとし、乙はこれを受託する"), ppr=own_number) +
            p(t("前各号に付随する一切の業務を行うもの"), ppr='<w:pStyle w:val="ListNumber"/>') +
            p(t("目的及び適用範囲について定めるもの"), ppr='<w:pStyle w:val="Heading1"/>') +
            p(t("本契約は甲乙間の一切の取引に適用する。")),
            styles=styles, numbering=numbering)

    package(folder / "fixture-citation.docx",
            p(t("第1条　甲は、乙に対し、本契約に定める業務を委託する。")) +
            p(t("第２２条第1項に定める通知は、書面により行う。")) +
            p(t("第5条の規定により、乙は甲に報告する。")) +
            p(t("第3条の2（秘密保持）")))


def dense(text):
    return re.sub(r"\s+", "", text.replace("\ufeff", ""))


class BoldReader(html.parser.HTMLParser):
    """Text and bold text of every paragraph of LibreOffice's HTML."""

    def __init__(self):
        super().__init__()
        self.paragraphs = []
        self.bold = 0

    def handle_starttag(self, tag, attrs):
        if tag == "p":
            self.paragraphs.append(["", ""])
        elif tag in ("b", "strong"):
            self.bold += 1

    def handle_endtag(self, tag):
        if tag in ("b", "strong"):
            self.bold = max(0, self.bold - 1)

    def handle_data(self, data):
        if not self.paragraphs:
            return
        self.paragraphs[-1][0] += data
        if self.bold:
            self.paragraphs[-1][1] += data


def compare(work):
    work = pathlib.Path(work)
    failures = []

    def check(name, ok, detail=""):
        print(("PASS " if ok else "FAIL ") + name + ("" if ok else ": " + detail))
        if not ok:
            failures.append(name)

    for source in sorted((work / "txt" / "in").glob("*.txt")):
        copy = work / "txt" / "out" / (source.stem + SUFFIX + ".txt")
        if not copy.exists():
            check(source.stem, False, "LibreOffice could not read the formatted copy")
            continue
        a = dense(source.read_text(encoding="utf-8", errors="replace"))
        b = dense(copy.read_text(encoding="utf-8", errors="replace"))
        i = 0
        while i < min(len(a), len(b)) and a[i] == b[i]:
            i += 1
        check(source.stem + ": same text, list labels and field results", a == b,
              f"source …{a[max(0, i - 30):i + 40]}… copy …{b[max(0, i - 30):i + 40]}…")

    lists = work / "txt" / "out" / ("fixture-list" + SUFFIX + ".txt")
    if lists.exists():
        lines = [dense(line) for line in lists.read_text(encoding="utf-8").splitlines()]
        for expected in ("1.甲は乙に対し、次の各号に定める業務を", "2.委託するものとし、乙はこれを受託する",
                         "3.前各号に付随する一切の業務を行うもの", "目的及び適用範囲について定めるもの"):
            check("fixture-list: line " + expected, expected in lines, "lines: " + " | ".join(lines))

    citation = work / "html" / "out" / ("fixture-citation" + SUFFIX + ".html")
    if citation.exists():
        reader = BoldReader()
        reader.feed(citation.read_text(encoding="utf-8", errors="replace"))
        bold = {dense(text): dense(b) for text, b in reader.paragraphs if dense(text)}
        expected = {
            "第1条甲は、乙に対し、本契約に定める業務を委託する。": "第1条",
            "第２２条第1項に定める通知は、書面により行う。": "",
            "第5条の規定により、乙は甲に報告する。": "",
            "第3条の2（秘密保持）": "第3条の2（秘密保持）",
        }
        for text, b in expected.items():
            check(f"fixture-citation: bold of {text}", bold.get(text) == b, f"bold part is {bold.get(text)!r}")

    print(f"{len(failures)} check(s) failed" if failures else "all checks passed")
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "--compare":
        sys.exit(compare(sys.argv[2]))
    if len(sys.argv) == 2:
        write_fixtures(sys.argv[1])
        sys.exit(0)
    print(__doc__, file=sys.stderr)
    sys.exit(2)
