#include "app/ui/comparison_preview_panel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "app/core/candidate.h"
#include "app/core/kind_legend.h"
#include "app/ui/drawing_turns.h"
#include "app/ui/widgets_kit.h"

namespace pactline::ui {

namespace {

// Paragraphs of the left page's first step laid out ahead per turn of the loop.
constexpr int PREPARED_PER_TURN = 15;

// The fraction of the document height above the visible part.
double top_fraction(const QScrollBar* bar) {
  const double total = static_cast<double>(bar->maximum() - bar->minimum() + bar->pageStep());
  return total <= 0 ? 0.0 : static_cast<double>(bar->value() - bar->minimum()) / total;
}

}  // namespace

ComparisonPreviewPanel::ComparisonPreviewPanel(QWidget* parent, ToggleCallback on_toggle, int zoom_percent)
    : QWidget(parent), on_toggle_(std::move(on_toggle)), zoom_percent_(std::clamp(zoom_percent, 50, 200)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  auto* legend = new QWidget(this);
  auto* legend_layout = new QHBoxLayout(legend);
  legend_layout->setContentsMargins(0, 0, 0, 0);
  legend_layout->setSpacing(0);
  // The explanation wraps rather than being cut when the window is narrow.
  auto* explanation = ui_label(legend, "左：元文書／右：整形後プレビュー（候補マーカーのクリックで対象/除外を切替）",
                               {.points = 9, .color = "#555555"});
  explanation->setObjectName("legendExplanation");
  explanation->setWordWrap(true);
  explanation->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  legend_layout->addWidget(explanation, 1);
  // Packed each against the right edge, the first entry stands rightmost: added from the last.
  const std::vector<core::LegendEntry> items = core::kind_legend();
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    legend_layout->addSpacing(6);
    legend_layout->addWidget(
        ui_label(legend, QString::fromStdString(it->text), {.points = 9, .color = std::string(it->color).c_str()}));
    legend_layout->addSpacing(6);
  }
  layout->addWidget(legend);
  layout->addSpacing(6);

  auto* body = new QWidget(this);
  auto* body_layout = new QHBoxLayout(body);
  body_layout->setContentsMargins(0, 0, 0, 0);
  body_layout->setSpacing(12);  // 6 right of the left pane + 6 left of the right pane
  left = new PreviewPane(body, "変更前（元）", "left", [this](const std::string& id) { _handle_toggle(id); },
                         zoom_percent_);
  right = new PreviewPane(body, "変更後（プレビュー）", "right", {}, zoom_percent_);
  left->setObjectName("leftPane");
  right->setObjectName("rightPane");
  left->text->setObjectName("leftPage");
  right->text->setObjectName("rightPage");
  body_layout->addWidget(left, 1);
  body_layout->addWidget(right, 1);
  layout->addWidget(body, 1);

  QObject::connect(left->scrollbar, &QScrollBar::valueChanged, this, [this] { _on_left_yscroll(); });
  left->on_sheet_moved = [this] { _on_left_yscroll(); };
  right->on_sheet_moved = [this] { _on_right_yscroll(); };
  QObject::connect(right->scrollbar, &QScrollBar::valueChanged, this, [this] { _on_right_yscroll(); });
  left->text->viewport()->installEventFilter(this);
  right->text->viewport()->installEventFilter(this);
}

void ComparisonPreviewPanel::show_documents(core::SharedModel original, core::SharedModel virtual_model,
                                            CandidatesByParagraph candidates_by_para,
                                            formatting::ParagraphCorrespondence correspondence,
                                            BlocksBefore left_blocks, BlocksBefore right_blocks) {
  has_original_ = true;
  original_styles_.clear();  // the left page holds it; kept here only while that page is cleared
  original_total_ = original.size();
  correspondence_ = std::move(correspondence);
  left_blocks_ = left_blocks;
  syncing_ = true;  // drawing from the top: neither pane follows the other meanwhile
  if (between_pages) {
    // The left page's first step is laid out ahead, a part per turn of the loop, so that the
    // step itself, drawn at once, finds the faces ready; given no turns, it goes on unprepared.
    DrawingTurns& turns = DrawingTurns::shared();
    for (int at = 0; at < RENDER_CHUNK; at += PREPARED_PER_TURN) {
      left->prepare(original.get(), at, PREPARED_PER_TURN);
      turns.spend();
      const long long before = turns.turns();
      between_pages();
      if (turns.turns() == before) break;
    }
  }
  left->show_document(std::move(original), std::move(candidates_by_para), std::move(left_blocks), original_total_);
  if (between_pages) between_pages();
  // The right page draws no markers.
  right->show_document(std::move(virtual_model), {}, std::move(right_blocks));
  syncing_ = false;
}

void ComparisonPreviewPanel::update_states(core::SharedModel virtual_model,
                                           const CandidatesByParagraph& candidates_by_para,
                                           formatting::ParagraphCorrespondence correspondence,
                                           BlocksBefore right_blocks) {
  correspondence_ = std::move(correspondence);
  const auto [right_top, right_within] = right->top_paragraph();
  const bool right_at_start = right->scrollbar->value() == right->scrollbar->minimum();
  syncing_ = true;
  // Each page goes back to where the reader had it.
  right->redraw_keeping_place(std::move(virtual_model), {}, std::move(right_blocks));
  if (has_original_ && left->paragraph_count() == 0) {
    left->redraw_keeping_place(std::move(original_styles_), candidates_by_para, left_blocks_, original_total_);
    original_styles_.clear();
  } else if (has_original_) {
    left->redraw_markers(candidates_by_para);
  }
  syncing_ = false;
  if (!has_original_ && right_top >= 0 && !right_at_start) right->scroll_to_paragraph(right_top, right_within);
}

void ComparisonPreviewPanel::update_switched(int original_index, const std::vector<core::ParagraphStyle>& virtual_model,
                                             std::size_t first, std::size_t removed, std::size_t inserted,
                                             std::optional<formatting::ParagraphCorrespondence> correspondence,
                                             BlocksBefore right_blocks) {
  if (correspondence) correspondence_ = std::move(*correspondence);
  // Neither page follows the other while each keeps its own place.
  syncing_ = true;
  if (has_original_ && original_index >= 0) left->redraw_paragraph(original_index);
  if (removed != 0 || inserted != 0) {
    right->replace_paragraphs(virtual_model, static_cast<int>(first), static_cast<int>(removed),
                              static_cast<int>(inserted), std::move(right_blocks));
  }
  syncing_ = false;
}

void ComparisonPreviewPanel::clear() {
  if (has_original_ && left->paragraph_count() > 0) original_styles_ = left->take_styles();
  left->clear();
  right->clear();
}

void ComparisonPreviewPanel::show_placeholder(const QString& message) {
  if (has_original_ && left->paragraph_count() > 0) original_styles_ = left->take_styles();
  left->show_placeholder(message);
  right->show_placeholder(message);
}

void ComparisonPreviewPanel::set_zoom(int percent) {
  zoom_percent_ = std::clamp(percent, 50, 200);
  if (!left || !right) return;
  left->set_zoom(zoom_percent_);
  right->set_zoom(zoom_percent_);
}

void ComparisonPreviewPanel::highlight_paragraph(int original_index, int virtual_index) {
  left->highlight_paragraph(original_index);
  right->highlight_paragraph(virtual_index);
}

void ComparisonPreviewPanel::scroll_to_paragraph(int original_index, int virtual_index) {
  // Both targets are exact, so the relative coupling must not pull either page back.
  syncing_ = true;
  left->scroll_to_paragraph(original_index);
  if (virtual_index >= 0) right->scroll_to_paragraph(virtual_index);
  syncing_ = false;
}

void ComparisonPreviewPanel::_handle_toggle(const std::string& cand_id) {
  if (on_toggle_) on_toggle_(cand_id);
}

int ComparisonPreviewPanel::corresponding(const PreviewPane* from, int pi) const {
  return from == left ? correspondence_.copy_of(pi) : correspondence_.first_source_of(pi);
}

void ComparisonPreviewPanel::follow(PreviewPane* from, PreviewPane* to) {
  // The flag keeps the panel's own move from being mirrored back.
  if (syncing_ || from->moving() || to->moving()) return;
  syncing_ = true;
  QScrollBar* source = from->scrollbar;
  QScrollBar* target = to->scrollbar;
  // The ends match exactly; in between, the same paragraph is put at the top of both
  // pages, which holds wherever the documents differ in height.
  bool placed = false;
  if (from->at_document_start()) {
    if (to->sheet_range().first > 0) to->scroll_to_paragraph(0, 0.0);
    target->setValue(target->minimum());
    placed = true;
  } else if (from->at_document_end() && to->sheet_range().second == to->paragraph_count()) {
    target->setValue(target->maximum());
    placed = true;
  } else {
    const auto [pi, within] = from->top_paragraph();
    placed = to->scroll_to_paragraph(corresponding(from, pi), within);
  }
  if (!placed) {
    const double fraction = top_fraction(source);
    const double total = static_cast<double>(target->maximum() - target->minimum() + target->pageStep());
    target->setValue(target->minimum() + static_cast<int>(std::lround(fraction * total)));
  }
  syncing_ = false;
}

void ComparisonPreviewPanel::_on_left_yscroll() { follow(left, right); }
void ComparisonPreviewPanel::_on_right_yscroll() { follow(right, left); }

int ComparisonPreviewPanel::wheel_lines(int delta) {
  return -static_cast<int>(std::floor(static_cast<double>(delta) / 120.0));
}

void ComparisonPreviewPanel::_on_wheel(int delta, PreviewPane* over) {
  // Partial notches add up, so that fine wheels and touch pads scroll evenly both ways.
  wheel_rest_ += delta;
  const int notches = wheel_rest_ / 120;
  wheel_rest_ -= notches * 120;
  if (notches == 0) return;
  PreviewPane* pane = over ? over : left;
  QScrollBar* bar = pane->scrollbar;
  // Moving both panes by the same pixels would pull them apart (their heights differ):
  // one pane moves, the coupling places the other.
  const int before = bar->value();
  bar->setValue(before - notches * QApplication::wheelScrollLines() * bar->singleStep());
  // At an end of a long document's stretch the wheel goes on into the next one.
  if (bar->value() == before) pane->step_sheet(notches < 0);
}

bool ComparisonPreviewPanel::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Wheel &&
      (watched == left->text->viewport() || watched == right->text->viewport())) {
    _on_wheel(static_cast<QWheelEvent*>(event)->angleDelta().y(),
              watched == left->text->viewport() ? left : right);
    return true;  // consumed: the text area must not scroll a second time
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace pactline::ui
