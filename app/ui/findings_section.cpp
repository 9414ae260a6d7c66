#include "app/ui/findings_section.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include "app/core/display_model.h"
#include "app/ui/widgets_kit.h"

namespace pactline::ui {

FindingsSection::FindingsSection(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 10, 0, 0);
  layout->setSpacing(4);
  heading_ = ui_label(this, "", {.bold = true});
  layout->addWidget(heading_);
  list_ = new QListWidget(this);
  list_->setFont(ui_font(9));
  list_->setWordWrap(true);
  // A long contract has thousands of findings: wrapped rows are laid out a batch at a time.
  list_->setLayoutMode(QListView::Batched);
  list_->setBatchSize(200);
  list_->setFixedHeight(150);
  list_->setStyleSheet("QListWidget { background: #fafafa; border: none; }");
  layout->addWidget(list_);
  QObject::connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { activate(list_->row(item)); });
  // Enter and the arrow keys jump too: the row that becomes current is shown on both pages.
  QObject::connect(list_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) { activate(list_->row(item)); });
  QObject::connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
    if (list_->hasFocus()) activate(row);
  });
  list_->setStyleSheet("QListWidget { background: #fafafa; border: none; } QListWidget:focus { border: 2px solid #1f6feb; }");
  clear();
}

void FindingsSection::show_findings(std::vector<core::Finding> findings) {
  findings_ = std::move(findings);
  heading_->setText(qs(core::findings_heading(findings_.size())));
  list_->clear();
  if (findings_.empty()) {
    auto* item = new QListWidgetItem(qs(std::string(core::NO_FINDINGS_TEXT)), list_);
    item->setFlags(Qt::NoItemFlags);
    return;
  }
  // One call for all rows: a long contract has thousands of findings. Each row holds its whole
  // message, wrapped, so it needs no tooltip.
  QStringList lines;
  lines.reserve(static_cast<qsizetype>(findings_.size()));
  for (const auto& f : findings_) lines.push_back(qs(core::finding_line(f)));
  list_->addItems(lines);
}

void FindingsSection::clear() {
  findings_.clear();
  list_->clear();
  heading_->setText(qs(core::findings_heading(0)));
}

QString FindingsSection::heading_text() const { return heading_->text(); }

void FindingsSection::activate(int row) {
  // The negative test comes first because the cast would turn -1 into a huge index.
  if (row < 0 || static_cast<std::size_t>(row) >= findings_.size()) return;
  const auto& paragraphs = findings_[static_cast<std::size_t>(row)].paragraphs;
  // A finding without paragraphs, or an unset callback, makes the click do nothing.
  if (!paragraphs.empty() && on_activate) on_activate(paragraphs.front());
}

}  // namespace pactline::ui
