#pragma once

#include <QWidget>

#include <optional>
#include <vector>

#include "app/ui/preview_pane.h"

namespace pactline::ui {

// Before (left, with clickable markers) and after (right, with tints), scrolled together.
class ComparisonPreviewPanel final : public QWidget {
 public:
  ComparisonPreviewPanel(QWidget* parent, ToggleCallback on_toggle = {}, int zoom_percent = 100);

  void show_documents(const std::vector<core::ParagraphStyle>& original, std::vector<core::ParagraphStyle> virtual_model,
                      const CandidatesByParagraph& candidates_by_para);
  void update_states(std::vector<core::ParagraphStyle> virtual_model, const CandidatesByParagraph& candidates_by_para);
  void clear();
  void show_placeholder(const QString& message);
  void set_zoom(int percent);
  // Puts paragraph `original_index` at the top of the left page and `virtual_index` at the top of
  // the right one (-1: the right page stays where it is).
  void scroll_to_paragraph(int original_index, int virtual_index);
  int zoom_percent() const { return zoom_percent_; }

  void _handle_toggle(const std::string& cand_id);
  void _on_left_yscroll();
  void _on_right_yscroll();
  // Lines to scroll for a wheel delta: the delta ÷ 120 rounded down, negated.
  static int wheel_lines(int delta);
  void _on_wheel(int delta);

  PreviewPane* left = nullptr;
  PreviewPane* right = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void follow(PreviewPane* from, PreviewPane* to);

  ToggleCallback on_toggle_;
  bool syncing_ = false;
  std::optional<std::vector<core::ParagraphStyle>> original_styles_;
  int zoom_percent_ = 100;
};

}  // namespace pactline::ui
