#!/usr/bin/env bash
# Proof in a real client that the tracked copy is reviewable: for each .docx, writes the plain
# and the tracked copy with every candidate switched on, has LibreOffice (headless, through its
# Python bridge) accept all revisions of the tracked copy and compare the result with the plain
# copy, then reject all and compare with the source: same paragraphs, texts, fonts, sizes,
# bold, line spacing and indents. Not part of `make test`.
#
#   scripts/check_tracked_in_office.sh [build-dir] [--timeout SECONDS] FILE.docx|FOLDER ...
#
# A contract with tens of thousands of revisions takes the office a long time to load; the
# per-step timeout (default 1200 s) ends a step that hangs, and the office is started afresh.
#
# Installs libreoffice-writer-nogui and python3-uno (scripts/bootstrap --office) when missing.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
shift || true
cli="$build/cli/pactline"
[ -x "$cli" ] || cli="$build/pactline"
[ -x "$cli" ] || { echo "pactline not built in $build" >&2; exit 2; }
[ $# -gt 0 ] || { echo "usage: $0 [build-dir] [--timeout SECONDS] FILE.docx|FOLDER ..." >&2; exit 2; }

# The bridge belongs to the system's Python, not to one a version manager put first on PATH.
py=/usr/bin/python3
[ -x "$py" ] || py=python3
if ! command -v soffice >/dev/null || ! "$py" -c 'import uno' 2>/dev/null; then
  "$root/scripts/bootstrap" --office
fi

exec "$py" "$root/scripts/check_tracked_in_office.py" "$cli" "$@"
