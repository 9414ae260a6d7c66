#pragma once

namespace pactline::docx {

class WordDocument;

// Switches change tracking on in the document's settings part (w:trackRevisions), so that
// whoever opens the copy has their own edits tracked too. A document without a settings
// part, or with one that is not well-formed, is left as it is; returns whether it is on.
bool turn_on_change_tracking(WordDocument& document);

}  // namespace pactline::docx
