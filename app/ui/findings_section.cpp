#include "app/ui/findings_section.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include "app/core/display_model.h"

namespace pactline::ui {

namespace {
QString qs(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

FindingsSection::FindingsSection(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 10, 0, 0);
  layout->setSpacing(4);
  heading_ = new QLabel(this);
  QFont bold("Yu Gothic UI", 10);
  bold.setBold(true);
  heading_->setFont(bold);
  layout->addWidget(heading_);
  list_ = new QListWidget(this);
  list_->setFont(QFont("Yu Gothic UI", 9));
  list_->setWordWrap(true);
  list_->setFixedHeight(150);
  list_->setStyleSheet("QListWidget { background: #fafafa; border: none; }");
  layout->addWidget(list_);
  QObject::connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { activate(list_->row(item)); });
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
  for (const auto& f : findings_) {
    auto* item = new QListWidgetItem(qs(core::finding_line(f)), list_);
    item->setToolTip(qs(f.message));
  }
}

void FindingsSection::clear() {
  findings_.clear();
  list_->clear();
  heading_->setText(qs(core::findings_heading(0)));
}

QString FindingsSection::heading_text() const { return heading_->text(); }

void FindingsSection::activate(int row) {
  if (row < 0 || static_cast<std::size_t>(row) >= findings_.size()) return;
  const auto& paragraphs = findings_[static_cast<std::size_t>(row)].paragraphs;
  if (!paragraphs.empty() && on_activate) on_activate(paragraphs.front());
}

int virtual_paragraph_index(std::size_t paragraph_count, const std::vector<core::FormattingCandidate>& candidates,
                            int original) {
  // Run the real virtual application over paragraphs that carry only their own index, so the
  // joins and removals are exactly those the preview shows.
  std::vector<core::ParagraphStyle> tagged(paragraph_count);
  for (std::size_t i = 0; i < paragraph_count; ++i) tagged[i].text = "〔" + std::to_string(i) + "〕";
  std::vector<core::FormattingCandidate> removing;
  for (const auto& c : candidates) {
    if (core::is_destructive(c.candidate_type)) removing.push_back(c);
  }
  const auto after = core::apply_candidates_virtually(tagged, removing);
  const std::string mark = "〔" + std::to_string(original) + "〕";
  for (std::size_t j = 0; j < after.size(); ++j) {
    if (after[j].text.find(mark) != std::string::npos) return static_cast<int>(j);
    // A removed paragraph: the first one that stays after it.
    const std::string& t = after[j].text;
    const auto open = t.find("〔");
    if (open != std::string::npos && std::stoi(t.substr(open + std::string("〔").size())) > original) {
      return static_cast<int>(j);
    }
  }
  return -1;
}

}  // namespace pactline::ui
