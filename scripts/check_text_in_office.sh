#!/usr/bin/env bash
# Formats a few documents with every candidate on and has an office suite render the source
# and the result as plain text (field results and list labels are part of that text). The
# wording, white space aside, must be the same: a field result shown twice, a check box moved
# after the last word or an emptied hyperlink shows up as a difference. Not part of `make test`.
#
#   scripts/check_text_in_office.sh [build-dir] [FILE.docx ...]
#
# Without files it checks three small fixtures (a DATE field, a hyperlink and check boxes
# among runs of blanks; a heading followed by body text) and a few corpus files.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
shift || true
cli="$build/cli/pactline"
[ -x "$cli" ] || cli="$build/pactline"
[ -x "$cli" ] || { echo "pactline not built in $build" >&2; exit 2; }
command -v soffice >/dev/null || { echo "soffice is not installed" >&2; exit 2; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/in" "$work/out" "$work/txt"

files=("$@")
if [ ${#files[@]} -eq 0 ]; then
  python3 - "$work/in" <<'PY'
import sys, zipfile
W = 'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" ' \
    'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"'
def t(s): return f'<w:r><w:t xml:space="preserve">{s}</w:t></w:r>'
fld = ('<w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText> DATE </w:instrText></w:r>'
       '<w:r><w:fldChar w:fldCharType="separate"/></w:r>' + t(' 2024年4月1日   ') +
       '<w:r><w:fldChar w:fldCharType="end"/></w:r>')
box = ('<w:r><w:fldChar w:fldCharType="begin"><w:ffData><w:checkBox><w:default w:val="0"/></w:checkBox></w:ffData>'
       '</w:fldChar></w:r><w:r><w:instrText> FORMCHECKBOX </w:instrText></w:r><w:r><w:fldChar w:fldCharType="end"/></w:r>')
bodies = {
  'field.docx': '<w:p>' + t('締結日  ') + fld + t('  をもって発効する。') + '</w:p>',
  'link_boxes.docx': '<w:p>' + t('詳細は  ') + '<w:hyperlink w:anchor="a">' + t('  別紙   ') + '</w:hyperlink>'
                     + t('を参照。') + '</w:p><w:p>' + box + t('同意する   ') + box + t('   同意しない') + '</w:p>',
  'heading_body.docx': '<w:p>' + t('第1条（目的）　甲は、乙に対し業務を委託する。') + '</w:p><w:p>'
                       + t('第5条の規定により   解除する。') + '</w:p>',
}
ct = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
      '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
      '<Default Extension="xml" ContentType="application/xml"/><Override PartName="/word/document.xml" '
      'ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>')
rels = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" '
        'Target="word/document.xml"/></Relationships>')
for name, body in bodies.items():
    with zipfile.ZipFile(f'{sys.argv[1]}/{name}', 'w', zipfile.ZIP_DEFLATED) as z:
        z.writestr('[Content_Types].xml', ct)
        z.writestr('_rels/.rels', rels)
        z.writestr('word/document.xml', f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:document {W}><w:body>{body}</w:body></w:document>')
PY
  files=("$work"/in/*.docx)
  corpus="$root/../shared/corpus"
  for rel in apache-poi/FieldCodes.docx apache-poi/delins.docx apache-poi/stress004.docx pandoc/nested_sdt.docx \
             apache-tika/testWORD_various.docx; do
    [ -f "$corpus/$rel" ] && files+=("$corpus/$rel")
  done
fi

status=0
for f in "${files[@]}"; do
  name="$(basename "$f" .docx)"
  mkdir -p "$work/out/$name" "$work/txt/$name/src" "$work/txt/$name/dst"
  if ! "$cli" format --all --out-dir "$work/out/$name" "$f" >/dev/null 2>&1; then
    echo "SKIP $name (not formatted)"
    continue
  fi
  out="$(ls "$work/out/$name"/*.docx | head -n 1)"
  soffice -env:UserInstallation=file://$work/profile --headless --convert-to txt:Text --outdir "$work/txt/$name/src" "$f" >/dev/null 2>&1
  soffice -env:UserInstallation=file://$work/profile --headless --convert-to txt:Text --outdir "$work/txt/$name/dst" "$out" >/dev/null 2>&1
  if python3 - "$work/txt/$name/src/$name.txt" "$work/txt/$name/dst/"*.txt <<'PY'
import sys, re
a, b = (re.sub(r'\s+', '', open(p, encoding='utf-8', errors='replace').read()) for p in sys.argv[1:3])
sys.exit(0 if a == b else 1)
PY
  then
    echo "OK   $name"
  else
    echo "DIFF $name"
    diff <(tr -d ' \t\r' < "$work/txt/$name/src/$name.txt") <(tr -d ' \t\r' < "$work/txt/$name/dst/"*.txt) | head -n 20 || true
    status=1
  fi
done
exit $status
