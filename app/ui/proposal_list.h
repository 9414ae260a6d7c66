#pragma once

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/core/candidate.h"
#include "app/core/display_model.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace pactline::ui {

// The proposals as table rows: paragraph, article, kind, what changes, reason, state.
class ProposalTableModel final : public QAbstractTableModel {
 public:
  enum Column { PARAGRAPH, ARTICLE, KIND, CHANGE, REASON, STATE, COLUMN_COUNT };

  explicit ProposalTableModel(QObject* parent) : QAbstractTableModel(parent) {}

  // `candidates` and `articles` (per paragraph) must outlive the model or the next reset.
  // `order`: their reading_order when made beforehand, else empty. The views first get only
  // the first rows; show_more hands them the others.
  void reset(const std::vector<core::FormattingCandidate>* candidates, const std::vector<std::string>* articles,
             std::vector<std::size_t> order = {});
  // The positions of `candidates` in reading order: by paragraph, the list's order within one.
  static std::vector<std::size_t> reading_order(const std::vector<core::FormattingCandidate>& candidates);
  // The rows past those the views have, `count` more of them; false once all are there.
  bool show_more(std::size_t count);
  // What row `row` changes, made the first time it is asked for.
  const std::string& change_of(std::size_t row) const;
  // The states of the candidates at these positions changed.
  void states_changed(const std::vector<std::size_t>& positions);
  const core::FormattingCandidate* candidate(int row) const;
  // The position in the list of candidates of row `row`, and back; -1 when there is none.
  long position_of(int row) const;
  int row_of(std::size_t position) const;
  // Sorted here, on the fields themselves: a hundred thousand rows sort in milliseconds.
  void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  const std::vector<core::FormattingCandidate>* candidates_ = nullptr;
  const std::vector<std::string>* articles_ = nullptr;
  std::vector<std::size_t> order_;  // row -> position
  std::vector<int> row_of_;         // position -> row
  std::size_t shown_ = 0;           // rows the views have been told of: the first rows of order_
  // Per row, made when first shown or searched: a long contract's list has a hundred thousand rows.
  mutable std::vector<std::string> change_;
  mutable std::vector<bool> change_made_;

  friend class ProposalFilter;
};

// Kind, state and a search over the text, the change and the reason.
class ProposalFilter final : public QSortFilterProxyModel {
 public:
  explicit ProposalFilter(QObject* parent) : QSortFilterProxyModel(parent) {}
  void set_kind(std::optional<core::CandidateType> kind);
  void set_state(int state);  // -1: any; else a core::ProposalState
  void set_search(const QString& text);
  void states_changed();
  // The rows are sorted by the table model itself.
  void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override { sourceModel()->sort(column, order); }

 protected:
  bool filterAcceptsRow(int source_row, const QModelIndex& source_parent) const override;

 private:
  std::optional<core::CandidateType> kind_;
  int state_ = -1;
  std::string search_;  // UTF-8, matched against the texts as they are stored
};

// The pane under the pages that lists every proposal, with its filters and bulk switches.
class ProposalList final : public QWidget {
 public:
  explicit ProposalList(QWidget* parent);

  // `order`: the candidates' ProposalTableModel::reading_order when made beforehand, else empty.
  void show_candidates(const std::vector<core::FormattingCandidate>* candidates,
                       const std::vector<std::string>* articles, std::vector<std::size_t> order = {});
  void clear();
  void states_changed(const std::vector<std::size_t>& positions);
  void set_history(bool can_undo, bool can_redo);
  // Called between stretches of rows handed to the table, when set: a long contract's list has
  // half a million rows, too many to take in without letting the event loop run.
  std::function<void()> between_stretches;

  // Positions (in the list of candidates) of the selected rows, in row order.
  std::vector<std::size_t> selected_positions() const;
  int visible_rows() const;
  // The candidate position shown in visible row `row`.
  std::size_t position_at(int row) const;
  QString heading_text() const;
  QTableView* table() const { return table_; }

  std::function<void(std::size_t position)> on_activate;
  std::function<void(std::size_t position)> on_toggle;
  std::function<void(std::vector<std::size_t> positions, bool enabled)> on_set_enabled;
  std::function<void()> on_undo;
  std::function<void()> on_redo;
  std::function<void()> on_close;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void activate_current();
  void update_heading();
  void update_buttons();
  std::vector<std::size_t> kind_positions() const;

  const std::vector<core::FormattingCandidate>* candidates_ = nullptr;
  ProposalTableModel* model_ = nullptr;
  ProposalFilter* filter_ = nullptr;
  QLabel* heading_ = nullptr;
  QComboBox* kind_box_ = nullptr;
  QComboBox* state_box_ = nullptr;
  QLineEdit* search_ = nullptr;
  QTableView* table_ = nullptr;
  QPushButton* include_selection_ = nullptr;
  QPushButton* exclude_selection_ = nullptr;
  QPushButton* include_kind_ = nullptr;
  QPushButton* exclude_kind_ = nullptr;
  QPushButton* undo_ = nullptr;
  QPushButton* redo_ = nullptr;
};

}  // namespace pactline::ui
