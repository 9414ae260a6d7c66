#pragma once

#include <QFrame>
#include <QHash>
#include <QString>
#include <QTextEdit>
#include <QTextFormat>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/display_model.h"
#include "app/core/preview_style.h"
#include "app/ui/page_text_edit.h"

class QLabel;
class QScrollBar;

namespace pactline::ui {

class TextTooltip;

inline constexpr const char* PAGE_BG = "#ffffff";
inline constexpr const char* PAGE_BORDER = "#bdbdbd";
inline constexpr const char* PAPER_AREA_BG = "#ececef";
inline constexpr const char* PAGE_SHADOW_COLOR = "#d4d4d8";
inline constexpr int PAGE_PADDING_X = 64;
inline constexpr int PAGE_PADDING_Y = 64;
inline constexpr int RENDER_CHUNK = 60;
// A page holds this many paragraphs of a long document at a time, around the place the reader
// is at, and moves on as the reader scrolls past either end: drawing and memory stay bounded
// however long the document is.
inline constexpr int SHEET_PARAGRAPHS = 1500;
// How far before the paragraph it was opened for a stretch starts.
inline constexpr int SHEET_LEAD = 20;
inline constexpr const char* PLACEHOLDER_EMPTY = "（空段落）";
// Behind the paragraph a jump from the lists landed on.
inline constexpr const char* JUMP_HIGHLIGHT_BG = "#d6e6ff";

using ToggleCallback = std::function<void(const std::string& candidate_id)>;
using CandidatesByParagraph = std::map<int, std::vector<const core::FormattingCandidate*>>;
// One-line blocks drawn before paragraph position k (k = the count: after the last one).
using BlocksBefore = std::map<int, std::vector<QString>>;

// One page view: a header with title and counter, and a white sheet on a grey
// desk on which a display model is drawn, 60 paragraphs per step.
class PreviewPane final : public QFrame {
 public:
  static inline const QString PLACEHOLDER_DEFAULT =
      QStringLiteral("Wordファイル(.docx)をここにドロップ、\nまたは左上の「Wordファイルを取り込む」から選択してください。");

  PreviewPane(QWidget* parent, const QString& title, const QString& side, ToggleCallback on_toggle = {},
              int zoom_percent = 100);
  ~PreviewPane() override;

  // `total`: the length of the model when `styles` holds only its beginning (0: all of it).
  void show_document(core::SharedModel styles, CandidatesByParagraph candidates_by_para = {},
                     BlocksBefore blocks = {}, std::size_t total = 0);
  // Redraws like show_document, but keeps the reader's place: the paragraph at the
  // top of the view stays there (drawing synchronously as far as needed).
  void redraw_keeping_place(core::SharedModel styles, CandidatesByParagraph candidates_by_para,
                            BlocksBefore blocks, std::size_t total = 0);
  // The model shown, handed over; the page must be given another before it draws again.
  core::SharedModel take_styles() { return std::move(styles_); }
  // The model drawn.
  const core::SharedModel& shown_model() const { return styles_; }
  // Draws the page again with new markers, keeping the reader's place.
  void redraw_markers(CandidatesByParagraph candidates_by_para);
  // After one candidate was switched: draws paragraph `pi` again (its markers show the new
  // states) and nothing else; the view stays where it was.
  void redraw_paragraph(int pi);
  // The model changed from paragraph `first` on: `removed` paragraphs gave way to `inserted`
  // ones (`model` is the whole new model, `blocks` its one-line blocks). Only those paragraphs
  // are drawn again, and the paragraph at the top of the view stays there. `model` may be the
  // very model the page shows, changed in place by its owner.
  void replace_paragraphs(const std::vector<core::ParagraphStyle>& model, int first, int removed, int inserted,
                          BlocksBefore blocks);
  // The paragraph at the top of the view and how far into it (0..1) the view starts; -1 when none is drawn.
  std::pair<int, double> top_paragraph() const;
  // Scrolls so that paragraph `pi` starts `within` (0..1) of its height above the view's top;
  // false when that paragraph is not drawn.
  bool scroll_to_paragraph(int pi, double within);
  int paragraph_count() const { return static_cast<int>(styles_.size()); }
  // The paragraphs [first, end) the page holds now.
  std::pair<int, int> sheet_range() const { return {sheet_first_, sheet_end_}; }
  // Opens the stretch of the document that starts at paragraph `first`.
  void show_from(int first);
  // Lays paragraphs [first, first + count) of `styles` out once off the page, in the faces and
  // sizes the page draws them in. The toolkit measures each character the first time a face
  // shows it, which makes a first drawing step several times slower than the next; done ahead
  // in parts, between which the window answers, it leaves that step short.
  void prepare(const std::vector<core::ParagraphStyle>& styles, int first, int count) const;
  // Changes how many paragraphs a page holds (tests use short stretches).
  void set_sheet_size(int paragraphs) { sheet_size_ = std::max(paragraphs, RENDER_CHUNK); }
  // True while the page moves to another stretch: its scroll reports then mean nothing.
  bool moving() const { return moving_; }
  // Whether the view stands at the very start or the very end of the document.
  bool at_document_start() const;
  bool at_document_end() const;
  // Moves to the next (or the previous) stretch, keeping the paragraph at the top where it can;
  // false when there is none or the page is still being drawn.
  bool step_sheet(bool forward);
  void show_placeholder(const QString& message);
  void clear() { show_placeholder(PLACEHOLDER_DEFAULT); }
  void set_zoom(int percent);
  // Draws the pending steps up to paragraph `pi` if need be and puts it at the top of the view;
  // false when the paragraph is not on this page.
  bool scroll_to_paragraph(int pi);
  // Marks paragraph `pi` as the one a jump landed on (the mark before goes); false when it is not drawn.
  bool highlight_paragraph(int pi);
  // The paragraph marked so; -1 when none is.
  int highlighted_paragraph() const;

  int _scaled(int base_size) const { return core::_scaled(base_size, zoom_percent_); }
  int zoom_percent() const { return zoom_percent_; }
  const QString& side() const { return side_; }
  QString counter_text() const;
  QString title_text() const;
  // Whether steps are still due: drawing, or letting go of the stretch shown before.
  bool render_pending() const { return render_timer_.isActive(); }
  int drawn_paragraphs() const { return sheet_first_ + drawn_; }
  const QString& default_family() const { return default_family_; }
  // Character range [start, end) of a named range ("p3-left", "hl-3-left", "cand-font:3:0-left", "placeholder");
  // {-1, -1} when there is none.
  std::pair<int, int> tag_range(const QString& tag) const;
  bool has_tag(const QString& tag) const { return tag_range(tag).first >= 0; }
  // All named ranges of the page (built on demand: for checks, not for every step).
  std::map<QString, std::pair<int, int>> tags() const;
  TextTooltip* tooltip() const { return tooltip_.get(); }
  // The hover text of the marker of candidate `id`; "" when no such marker is drawn.
  QString marker_message(const QString& id) const;

  // Heard after the page moved on to another stretch by itself (the reader scrolled past an end).
  std::function<void()> on_sheet_moved;

  PageTextEdit* text = nullptr;
  QScrollBar* scrollbar = nullptr;

 private:
  void _build();
  void _show_placeholder(const QString& message);
  void _cancel_pending_render();
  // Puts an empty document in the view; the one it showed goes in a later step.
  void _clear_text();
  QTextDocument* _fresh_document();
  // The timer's step: one per turn of the event loop among the pages of the window.
  void _next_step();
  void _schedule_steps();
  void _schedule_edge_check();
  void _render_chunk(int start);
  // The writers fill the block the cursor stands in; the caller opens the blocks.
  void _render_item(QTextCursor& cursor, int pi);
  void _render_paragraph(QTextCursor& cursor, int pi, const core::ParagraphStyle& ps);
  void _render_paragraph_fallback(QTextCursor& cursor, int pi, const core::ParagraphStyle& ps);
  // The text of a paragraph in the pieces it is written in, each with its format.
  struct Piece {
    QString text;
    QTextCharFormat format;
  };
  std::vector<Piece> _paragraph_pieces(const core::ParagraphStyle& ps, const core::ParagraphDisplay& d) const;
  void _render_markers(QTextCursor& cursor, const std::vector<const core::FormattingCandidate*>& cands);
  // Draws paragraphs [first, first + new_count) of `styles_` (with the one-line blocks before
  // each) in place of the `old_count` drawn from `first` on; false when it cannot, and then
  // nothing has changed.
  bool _splice(int first, int old_count, int new_count);
  void _set_counter(std::size_t total);
  // Clears the page and draws it from paragraph `first` on (the first step at once).
  void _open_sheet(int first);
  // Where a stretch that shows paragraph `pi` starts.
  int _sheet_start_for(int pi) const;
  // Draws at once up to paragraph `pi` of the stretch (if it is in it).
  void _draw_through(int pi);
  // After a scroll: moves to the next or the previous stretch at its ends.
  void _check_sheet_edge();
  int _local(int pi) const { return pi - sheet_first_; }
  void _apply_highlight(int start, int end, const QString& color);
  void _on_anchor_hover(const QString& anchor, const QPoint& global);
  void _render_blocks(QTextCursor& cursor, int before, const std::function<void()>& begin_item,
                      const std::function<void()>& end_item);
  bool _focus_marker(bool next, int from);

  // A named range, kept relative to a text block, so that drawing elsewhere on the page leaves it
  // as it is: `block` counts from the block of its paragraph (the lines after the last paragraph:
  // from the page's last block), `start` and `end` are characters into that block. While an item
  // is being drawn, `block` is the block's own number.
  struct Tag {
    enum Kind : std::uint8_t { PARAGRAPH, FALLBACK, HIGHLIGHT, BLOCK, MARKER };
    explicit Tag(Kind kind_, int before_ = 0, int k_ = 0, QString id_ = {})
        : kind(kind_), before(before_), k(k_), id(std::move(id_)) {}
    Kind kind = PARAGRAPH;
    int before = 0;  // BLOCK: the paragraph position it is drawn before, and its number there
    int k = 0;
    QString id;  // MARKER: the candidate's id
    int block = 0;
    int start = 0;
    int end = 0;
  };
  // Records a range just drawn, [start, end) in characters of the page.
  void _add_tag(Tag tag, int start, int end);
  // The ranges drawn since the last call, relative to block `base`; the markers among them are
  // recorded as drawn by paragraph `pi` (-1: none is).
  std::vector<Tag> _take_tags(int base, int pi);
  QString _tag_name(const Tag& tag, int pi) const;
  std::pair<int, int> _tag_position(const Tag& tag, int base) const;
  // The range named `name` and the block its position counts from; nullptr when there is none.
  const Tag* _find_tag(const QString& name, int& base) const;

  QString side_;
  ToggleCallback on_toggle_;
  core::SharedModel styles_;  // shared with the model's owner, not a copy of it
  std::size_t total_ = 0;  // paragraphs of the model, drawn or beyond the cap
  CandidatesByParagraph candidates_by_para_;
  BlocksBefore blocks_;
  std::vector<int> block_of_paragraph_;  // text block number of each drawn paragraph of the stretch
  core::ClampTally clamps_;
  QTimer render_timer_;
  QTimer edge_timer_;
  bool more_to_draw_ = false;  // steps of the stretch are due from next_start_ on
  std::vector<QTextDocument*> retired_;  // documents of stretches shown before, still to be freed
  int next_start_ = 0;
  int drawn_ = 0;  // paragraphs of the stretch drawn, from sheet_first_ on
  int sheet_first_ = 0;
  int sheet_end_ = 0;
  int sheet_size_ = SHEET_PARAGRAPHS;
  bool moving_ = false;
  int last_scroll_value_ = 0;
  int zoom_percent_ = 100;
  QString default_family_ = core::DEFAULT_FONT_FAMILY;
  QLabel* title_label_ = nullptr;
  QLabel* counter_label_ = nullptr;
  std::unique_ptr<TextTooltip> tooltip_;
  std::vector<std::vector<Tag>> paragraph_tags_;  // per drawn paragraph of the stretch, with the lines before it
  std::vector<Tag> trailing_tags_;                 // the lines after the last paragraph
  std::vector<Tag> drawing_tags_;                  // of the item being drawn
  std::optional<std::pair<int, int>> placeholder_range_;
  QHash<QString, int> marker_paragraph_;  // candidate id -> paragraph (of the document) that draws its marker
};

}  // namespace pactline::ui
