#pragma once

#include <QWidget>

#include <functional>
#include <vector>

#include "app/core/finding.h"

class QLabel;
class QListWidget;

namespace pactline::ui {

// The 「確認事項」 part of the summary pane: the contract checks' findings with their count.
// Clicking one reports the paragraph it points at.
class FindingsSection final : public QWidget {
 public:
  explicit FindingsSection(QWidget* parent);

  void show_findings(std::vector<core::Finding> findings);
  void clear();
  const std::vector<core::Finding>& findings() const { return findings_; }
  QString heading_text() const;
  QListWidget* list() const { return list_; }
  // Reports the first paragraph of the finding in row `row`.
  void activate(int row);

  std::function<void(int paragraph_index)> on_activate;

 private:
  std::vector<core::Finding> findings_;
  QLabel* heading_ = nullptr;
  QListWidget* list_ = nullptr;
};

}  // namespace pactline::ui
