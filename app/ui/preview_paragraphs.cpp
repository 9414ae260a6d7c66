/*
 * Writes paragraphs, the table lines ahead of them and their markers into the page's text document
 * through a cursor, and leaves the range of what it wrote in drawing_tags_ for _take_tags to
 * collect. A paragraph enters through _render_item, which first tries the styled drawing and, if
 * that throws, replaces it with plain text. The styled drawing and prepare get their text from the
 * same _paragraph_pieces, so what is laid out ahead of time has the fonts and sizes that are drawn
 * later.
 */
#include "app/ui/preview_pane.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

#include "app/ui/preview_fonts.h"
#include "app/ui/preview_markers.h"
#include "app/ui/widgets_kit.h"
#include "app/utils/logger.h"

namespace pactline::ui {

namespace {

constexpr int FALLBACK_MAX_CHARS = 5000;

// Text-wrapping breaks stay inside the paragraph's block.
QString block_text(std::string_view s) {
  QString t = QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
  // insertText starts a new block at a newline, while U+2028 only breaks the line. A paragraph has
  // to remain one block, because tags are stored relative to a block and the splice finds a
  // paragraph by a single block number.
  t.replace(QChar('\n'), QChar(0x2028));
  return t;
}

// Marker labels are short: a break inside one ("●フォ|ント") makes it unreadable.
QString unbreakable(const QString& label) {
  QString out;
  for (int i = 0; i < label.size(); ++i) {
    // No joiner goes between the two halves of a surrogate pair, which would break the character.
    // A three-character label without pairs grows from 3 to 5 units.
    if (i > 0 && !label[i].isLowSurrogate()) out += QChar(0x2060);  // word joiner
    out += label[i];
  }
  return out;
}

}  // namespace

void PreviewPane::_render_item(QTextCursor& cursor, int pi) {
  // Table lines ahead of this paragraph may have left their tags here already, so a failure cuts
  // the list back to this length instead of clearing it.
  const std::size_t tags_before = drawing_tags_.size();
  try {
    _render_paragraph(cursor, pi, styles_[static_cast<std::size_t>(pi)]);
  } catch (const std::exception& e) {
    // What the failed attempt named goes with its text.
    drawing_tags_.erase(drawing_tags_.begin() + static_cast<std::ptrdiff_t>(tags_before), drawing_tags_.end());
    logging::get_logger().warn("preview render fallback: paragraph={} error={}('{}')", pi, typeid(e).name(), e.what());
    // What the failed attempt wrote goes; the block itself stays for the fallback.
    cursor.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    // A second failure is logged and goes no further, so the caller can carry on with the next
    // paragraph.
    try {
      _render_paragraph_fallback(cursor, pi, styles_[static_cast<std::size_t>(pi)]);
    } catch (...) {
      logging::log_error_with_details("preview render fallback failed: paragraph=" + std::to_string(pi),
                                      std::current_exception());
    }
  }
}

// Draws the lines that stand ahead of paragraph `before`. The callbacks let the caller open and
// close a block around a line; either may be empty, hence the tests before the calls.
void PreviewPane::_render_blocks(QTextCursor& cursor, int before, const std::function<void()>& begin_item,
                                 const std::function<void()>& end_item) {
  const auto it = blocks_.find(before);
  if (it == blocks_.end()) return;
  int k = 0;
  for (const QString& line : it->second) {
    if (begin_item) begin_item();
    QTextBlockFormat block;
    block.setTopMargin(4);
    block.setBottomMargin(6);
    block.setBackground(QColor(PROTECTED_BG));
    block.setAlignment(Qt::AlignHCenter);
    cursor.setBlockFormat(block);
    QTextCharFormat format;
    QFont font(default_family_, _scaled(9));
    format.setFont(font);
    format.setForeground(QColor("#6b7078"));
    const int start = cursor.position();
    cursor.insertText(line, format);
    // k tells apart lines with the same `before`: two lines ahead of paragraph 12 on the left
    // become block-12-0-left and block-12-1-left.
    _add_tag(Tag(Tag::BLOCK, before, k++), start, cursor.position());
    if (end_item) end_item();
  }
}

void PreviewPane::_render_paragraph(QTextCursor& cursor, int pi, const core::ParagraphStyle& ps) {
  const core::ParagraphDisplay d =
      core::_compute_paragraph_style(pi, ps, zoom_percent_, default_family_.toStdString(), &clamps_);

  QTextBlockFormat block;
  block.setLeftMargin(d.indent_px);
  block.setTextIndent(0);
  block.setTopMargin(2);
  block.setBottomMargin(2 + d.spacing_extra);
  // Without an exact height the block keeps Qt's normal line height, which follows the fonts in
  // the line.
  if (d.exact_line_px > 0) block.setLineHeight(d.exact_line_px, QTextBlockFormat::FixedHeight);
  if (ps.alignment == "center") {
    block.setAlignment(Qt::AlignHCenter);
  } else if (ps.alignment == "right" || ps.alignment == "end") {
    block.setAlignment(Qt::AlignRight);
  }
  cursor.setBlockFormat(block);

  const int start = cursor.position();
  for (const Piece& piece : _paragraph_pieces(ps, d)) cursor.insertText(piece.text, piece.format);
  // Taken before the markers are added, so that the paragraph's tag and its tint cover the text
  // alone.
  const int end = cursor.position();
  _add_tag(Tag(Tag::PARAGRAPH), start, end);

  if (side_ == "left") {
    const auto it = candidates_by_para_.find(pi);
    if (it != candidates_by_para_.end() && !it->second.empty()) {
      _render_markers(cursor, it->second);
      _apply_highlight(start, end, qs(left_tint(it->second)));
    }
  } else if (!ps.modification_types.empty()) {
    _apply_highlight(start, end, qs(right_tint(ps)));
  }
}

// Cuts the text into stretches of one format, in reading order. It touches neither the document
// nor the tags, which is what lets prepare call it without drawing.
std::vector<PreviewPane::Piece> PreviewPane::_paragraph_pieces(const core::ParagraphStyle& ps,
                                                              const core::ParagraphDisplay& d) const {
  std::vector<Piece> out;
  QTextCharFormat format;
  QFont font(_display_family(qs(d.font_family), default_family_), d.font_size);
  font.setBold(d.weight == "bold");
  format.setFont(font);
  format.setForeground(QColor("#1f1f1f"));
  if (ps.text.empty()) {
    QTextCharFormat empty = format;
    empty.setForeground(QColor("#b8b8b8"));
    font.setItalic(true);
    empty.setFont(font);
    out.push_back({PLACEHOLDER_EMPTY, empty});
  } else if (ps.runs.size() <= 1 && d.bold_bytes > 0 && d.bold_bytes < ps.text.size()) {
    // A heading bold ahead of its first clause: the clause is drawn as it stays, not bold.
    out.push_back({block_text(ps.text.view().substr(0, d.bold_bytes)), format});
    QTextCharFormat rest = format;
    QFont regular = font;
    regular.setBold(false);
    rest.setFont(regular);
    // bold_bytes counts UTF-8 bytes, not characters: four kana of three bytes make 12. It must
    // fall between characters, since fromUtf8 turns the parts of a split one into replacement
    // characters.
    out.push_back({block_text(ps.text.view().substr(d.bold_bytes)), rest});
  } else if (ps.runs.size() <= 1) {
    out.push_back({block_text(ps.text), format});
  } else {
    // Each run in its own font, size and weight; text between runs (a hyperlink's) in the paragraph's.
    const std::string_view text = ps.text;
    // Byte offset up to which the text has been put out. Searching from here matches repeated runs
    // in order: in "ab-ab" with two runs "ab", the first is found at 0, the second at 3, and the
    // "-" between them goes out in the paragraph's format.
    std::size_t at = 0;
    for (const core::RunStyle& run : ps.runs) {
      const std::string_view run_text = ps.text_of(run);
      if (run_text.empty()) continue;
      const std::size_t found = text.find(run_text, at);
      // A run that isn't found loses only its format. Since `at` stays put, its stretch of text
      // goes out with the next gap or the tail.
      if (found == std::string_view::npos) continue;
      if (found > at) out.push_back({block_text(std::string(text.substr(at, found - at))), format});
      const core::RunDisplay r = core::_compute_run_style(run, d, zoom_percent_, default_family_.toStdString());
      QTextCharFormat run_format = format;
      QFont run_font(_display_family(qs(r.font_family), default_family_), r.font_size);
      run_font.setBold(r.bold);
      run_format.setFont(run_font);
      out.push_back({block_text(std::string(run_text)), run_format});
      at = found + run_text.size();
    }
    if (at < text.size()) out.push_back({block_text(std::string(text.substr(at))), format});
  }
  return out;
}

// Lays the paragraphs out off the page and drops each layout. What outlasts the call is the font
// data Qt loads and caches on the way.
void PreviewPane::prepare(const std::vector<core::ParagraphStyle>& styles, int first, int count) const {
  const std::string family = default_family_.toStdString();
  core::ClampTally unused;  // the drawing reports what it clamps
  // The range is cut to the model at both ends: first -3 with count 5 ends at 2 and covers
  // paragraphs 0 and 1.
  const int end = std::min(static_cast<int>(styles.size()), first + count);
  const qreal width = std::max(1, text->viewport()->width() - 2 * PAGE_PADDING_X);
  for (int pi = std::max(0, first); pi < end; ++pi) {
    const core::ParagraphStyle& ps = styles[static_cast<std::size_t>(pi)];
    const core::ParagraphDisplay d = core::_compute_paragraph_style(pi, ps, zoom_percent_, family, &unused);
    QString line;
    QList<QTextLayout::FormatRange> formats;
    for (Piece& piece : _paragraph_pieces(ps, d)) {
      // The start is the length joined so far, so the range has to be added before the piece's
      // text is.
      formats.append({static_cast<int>(line.size()), static_cast<int>(piece.text.size()), piece.format});
      line += piece.text;
    }
    // Measured on the page's own screen, so that the faces and sizes are those the page uses.
    QTextLayout layout(line, text->document()->defaultFont(), text->viewport());
    layout.setFormats(formats);
    layout.beginLayout();
    // createLine returns an invalid line once the text is used up. The width must be set before
    // the next call, as it decides where the next line starts.
    for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) l.setLineWidth(width);
    layout.endLayout();
  }
}

// Uses only the text and the default font and computes no style, so it does not repeat the calls
// that may have thrown. Markers and tint are left out too.
void PreviewPane::_render_paragraph_fallback(QTextCursor& cursor, int /*pi*/, const core::ParagraphStyle& ps) {
  QTextBlockFormat block;
  block.setLeftMargin(0);
  block.setTopMargin(2);
  block.setBottomMargin(2);
  cursor.setBlockFormat(block);
  QTextCharFormat format;
  format.setFont(QFont(default_family_, _scaled(core::DEFAULT_FONT_SIZE)));
  QString shown = ps.text.empty() ? QString(PLACEHOLDER_EMPTY) : block_text(ps.text);
  // Counts UTF-16 units: 5000 are shown whole, 5001 are cut to 5000 plus the notice.
  if (shown.size() > FALLBACK_MAX_CHARS) shown = shown.left(FALLBACK_MAX_CHARS) + " …(表示省略)";
  const int start = cursor.position();
  cursor.insertText(shown, format);
  _add_tag(Tag(Tag::FALLBACK), start, cursor.position());
}

void PreviewPane::_render_markers(QTextCursor& cursor, const std::vector<const core::FormattingCandidate*>& cands) {
  // Used for the gaps, so that neither the link nor the underline of a marker runs on into the
  // space beside it.
  const QTextCharFormat plain;
  cursor.insertText("   ", plain);
  QFont font(default_family_, _scaled(MARKER_FONT_SIZE));
  font.setBold(false);
  const auto ordered = marker_order(cands);
  // Matched to `ordered` by index, so it must be computed from the sorted list and not from cands.
  const auto ordinals = marker_ordinals(ordered);
  for (std::size_t m = 0; m < ordered.size(); ++m) {
    const core::FormattingCandidate* c = ordered[m];
    const MarkerLook look = marker_look(*c, ordinals[m]);
    QTextCharFormat format;
    QFont marker_font = font;
    marker_font.setUnderline(look.underline);
    format.setFont(marker_font);
    format.setForeground(QColor(qs(look.color)));
    format.setFontUnderline(look.underline);
    format.setAnchor(true);
    format.setAnchorHref(qs(c->id));
    const int start = cursor.position();
    cursor.insertText(unbreakable(qs(look.text)), format);
    // The end is read from the cursor because the joiners make the inserted text longer than the
    // label.
    _add_tag(Tag(Tag::MARKER, 0, 0, qs(c->id)), start, cursor.position());
    cursor.insertText("  ", plain);
  }
}

}  // namespace pactline::ui
