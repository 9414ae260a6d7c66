#pragma once

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

#include "app/services/formatting/paragraph_correspondence.h"
#include "app/ui/preview_pane.h"

namespace pactline::ui {

// Before (left, with clickable markers) and after (right, with tints), scrolled together.
class ComparisonPreviewPanel final : public QWidget {
 public:
  ComparisonPreviewPanel(QWidget* parent, ToggleCallback on_toggle = {}, int zoom_percent = 100);

  // `correspondence`: which paragraph of the after-model shows which original one (none: the
  // panes are coupled by fraction only). Blocks are drawn between paragraphs.
  // Both models shared with their owners (a plain model is taken as it is).
  void show_documents(core::SharedModel original, core::SharedModel virtual_model,
                      CandidatesByParagraph candidates_by_para,
                      formatting::ParagraphCorrespondence correspondence = {},
                      BlocksBefore left_blocks = {}, BlocksBefore right_blocks = {});
  // Redraws both pages after a change of the candidates, keeping the reader's place.
  void update_states(core::SharedModel virtual_model, const CandidatesByParagraph& candidates_by_para,
                     formatting::ParagraphCorrespondence correspondence = {}, BlocksBefore right_blocks = {});
  // After one candidate of paragraph `original_index` was switched: the left page draws that
  // paragraph again (its markers), the right page only the `inserted` paragraphs of
  // `virtual_model` from `first` on that took the place of `removed` ones. Both pages stay
  // where the reader had them. `correspondence` absent: the paragraphs still meet as before.
  void update_switched(int original_index, const std::vector<core::ParagraphStyle>& virtual_model, std::size_t first,
                       std::size_t removed, std::size_t inserted,
                       std::optional<formatting::ParagraphCorrespondence> correspondence,
                       BlocksBefore right_blocks);
  void clear();
  // Called between the first drawing of the left page and that of the right one, when set.
  std::function<void()> between_pages;
  void show_placeholder(const QString& message);
  void set_zoom(int percent);
  // Puts paragraph `original_index` at the top of the left page and `virtual_index` at the top of
  // the right one (-1: the right page stays where it is).
  void scroll_to_paragraph(int original_index, int virtual_index);
  // Marks both paragraphs as where a jump landed (-1: that page marks nothing).
  void highlight_paragraph(int original_index, int virtual_index);
  int zoom_percent() const { return zoom_percent_; }

  void _handle_toggle(const std::string& cand_id);
  void _on_left_yscroll();
  void _on_right_yscroll();
  // Lines to scroll for a wheel delta: the delta ÷ 120 rounded down, negated.
  static int wheel_lines(int delta);
  // Scrolls the pane under the pointer as far as other text views of the platform
  // would; the other pane follows through the coupling.
  void _on_wheel(int delta, PreviewPane* over = nullptr);

  PreviewPane* left = nullptr;
  PreviewPane* right = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void follow(PreviewPane* from, PreviewPane* to);
  // The paragraph of `to` that shows paragraph `pi` of `from`; -1 when unknown.
  int corresponding(const PreviewPane* from, int pi) const;

  ToggleCallback on_toggle_;
  formatting::ParagraphCorrespondence correspondence_;
  BlocksBefore left_blocks_;
  int wheel_rest_ = 0;  // part of a notch not yet scrolled (high-resolution wheels)
  bool syncing_ = false;
  // The original model last given, kept for a left page cleared meanwhile, and its length.
  bool has_original_ = false;
  core::SharedModel original_styles_;
  std::size_t original_total_ = 0;
  int zoom_percent_ = 100;
};

}  // namespace pactline::ui
