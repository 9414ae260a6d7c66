#include "app/ui/comparison_preview_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "app/core/candidate.h"

namespace pactline::ui {

namespace {

QLabel* legend_label(QWidget* parent, const QString& text, const QString& color) {
  auto* label = new QLabel(text, parent);
  label->setFont(QFont("Yu Gothic UI", 9));
  label->setStyleSheet(QString("color: %1;").arg(color));
  return label;
}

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
  legend_layout->addWidget(
      legend_label(legend, "左：元文書／右：整形後プレビュー（候補マーカーのクリックで対象/除外を切替）", "#555555"));
  legend_layout->addStretch(1);
  // Read from left to right, as packing each against the right edge would give.
  const std::pair<const char*, const char*> items[] = {
      {"除外/保護", "#9aa0a6"},
      {"● 改行/空段落/空白", "#e0a850"},
      {"● 条見出し/インデント", "#5fb56f"},
      {"● フォント/サイズ/行間", "#5b8def"},
  };
  for (const auto& [label, color] : items) {
    legend_layout->addSpacing(6);
    legend_layout->addWidget(legend_label(legend, QString::fromUtf8(label), color));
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
  body_layout->addWidget(left, 1);
  body_layout->addWidget(right, 1);
  layout->addWidget(body, 1);

  QObject::connect(left->scrollbar, &QScrollBar::valueChanged, this, [this] { _on_left_yscroll(); });
  QObject::connect(right->scrollbar, &QScrollBar::valueChanged, this, [this] { _on_right_yscroll(); });
  left->text->viewport()->installEventFilter(this);
  right->text->viewport()->installEventFilter(this);
}

void ComparisonPreviewPanel::show_documents(const std::vector<core::ParagraphStyle>& original,
                                            std::vector<core::ParagraphStyle> virtual_model,
                                            const CandidatesByParagraph& candidates_by_para) {
  original_styles_ = original;
  left->show_document(original, candidates_by_para);
  right->show_document(std::move(virtual_model), candidates_by_para);
}

void ComparisonPreviewPanel::update_states(std::vector<core::ParagraphStyle> virtual_model,
                                           const CandidatesByParagraph& candidates_by_para) {
  right->show_document(std::move(virtual_model), candidates_by_para);
  if (original_styles_) left->show_document(*original_styles_, candidates_by_para);
}

void ComparisonPreviewPanel::clear() {
  left->clear();
  right->clear();
}

void ComparisonPreviewPanel::show_placeholder(const QString& message) {
  left->show_placeholder(message);
  right->show_placeholder(message);
}

void ComparisonPreviewPanel::set_zoom(int percent) {
  zoom_percent_ = std::clamp(percent, 50, 200);
  if (!left || !right) return;
  left->set_zoom(zoom_percent_);
  right->set_zoom(zoom_percent_);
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

void ComparisonPreviewPanel::follow(PreviewPane* from, PreviewPane* to) {
  // The flag keeps the panel's own move from being mirrored back.
  if (syncing_) return;
  syncing_ = true;
  QScrollBar* target = to->scrollbar;
  const double fraction = top_fraction(from->scrollbar);
  const double total = static_cast<double>(target->maximum() - target->minimum() + target->pageStep());
  target->setValue(target->minimum() + static_cast<int>(std::lround(fraction * total)));
  syncing_ = false;
}

void ComparisonPreviewPanel::_on_left_yscroll() { follow(left, right); }
void ComparisonPreviewPanel::_on_right_yscroll() { follow(right, left); }

int ComparisonPreviewPanel::wheel_lines(int delta) {
  return -static_cast<int>(std::floor(static_cast<double>(delta) / 120.0));
}

void ComparisonPreviewPanel::_on_wheel(int delta) {
  const int lines = wheel_lines(delta);
  if (lines == 0) return;
  // Both panes move by the same lines; the coupling must not pull one back to the other's fraction.
  syncing_ = true;
  for (PreviewPane* pane : {left, right}) {
    QScrollBar* bar = pane->scrollbar;
    bar->setValue(bar->value() + lines * bar->singleStep());
  }
  syncing_ = false;
}

bool ComparisonPreviewPanel::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Wheel &&
      (watched == left->text->viewport() || watched == right->text->viewport())) {
    _on_wheel(static_cast<QWheelEvent*>(event)->angleDelta().y());
    return true;  // consumed: the text area must not scroll a second time
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace pactline::ui
