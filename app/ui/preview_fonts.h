#pragma once

#include <QString>

namespace pactline::ui {

// An installed family for a document's font: the name itself when installed; a
// missing face maps to an installed CJK family of its kind (明朝 and Latin serif
// faces to a serif family, the others to a sans family), so that each run is drawn
// in one face instead of glyphs of two families.
QString _display_family(const QString& requested, const QString& default_family);

// The installed family first in the preference list, else the toolkit's UI font.
QString _resolve_default_family();

}  // namespace pactline::ui
