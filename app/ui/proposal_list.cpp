/*
 * Lists formatting candidates in a table that can be sorted, filtered and searched, and reports
 * the user's choices through callbacks. Three numberings meet here: a position in the caller's
 * candidate list, a row of ProposalTableModel, and a row of ProposalFilter as seen on screen.
 * Callbacks carry positions, so a view row is first mapped through the filter and then through the
 * model's order_. The candidates are never copied or changed here; after switching states the
 * caller reports the positions to states_changed. Loading goes through show_candidates, which
 * resets the model, applies the chosen sort and then feeds in the rows by stretches.
 */
#include "app/ui/proposal_list.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

#include "app/core/proposal_text.h"
#include "app/ui/preview_markers.h"
#include "app/ui/widgets_kit.h"

namespace pactline::ui {

using core::FormattingCandidate;

namespace {

// Rows changed one by one up to this many; past it the whole state column is announced once.
constexpr std::size_t ROW_BY_ROW = 64;
// Rows the table and its filter take in at a time, each stretch a few milliseconds.
constexpr std::size_t ROWS_AT_A_TIME = 20000;

// Compares bytes, so it is case-sensitive; an empty needle is found everywhere.
bool contains(std::string_view haystack, const std::string& needle) { return haystack.find(needle) != std::string_view::npos; }

}  // namespace

// Sorts positions instead of candidates, because positions are what the rest of the pane and its
// callbacks use. Paragraph indices 2, 0, 2 give the order 1, 0, 2: the sort is stable, so the two
// candidates of paragraph 2 keep their sequence.
std::vector<std::size_t> ProposalTableModel::reading_order(const std::vector<FormattingCandidate>& candidates) {
  std::vector<std::size_t> order(candidates.size());
  for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
  // By paragraph, the list's order within one (usually the list's own order already).
  const auto by_paragraph = [&](std::size_t a, std::size_t b) {
    return candidates[a].paragraph_index < candidates[b].paragraph_index;
  };
  if (!std::is_sorted(order.begin(), order.end(), by_paragraph)) {
    std::stable_sort(order.begin(), order.end(), by_paragraph);
  }
  return order;
}

// Must run between beginResetModel and endResetModel as a whole, since the row count and every row
// lookup depend on the fields replaced here. Null candidates leave an empty table.
void ProposalTableModel::reset(const std::vector<FormattingCandidate>* candidates,
                               const std::vector<std::string>* articles, std::vector<std::size_t> order) {
  beginResetModel();
  candidates_ = candidates;
  articles_ = articles;
  const std::size_t n = candidates_ ? candidates_->size() : 0;
  change_.clear();  // made when first asked for
  change_made_.clear();
  // Only the size of a given order is checked; it has to be a permutation of the positions 0 to
  // n-1, because the loop below uses its entries as indices. An order of another size, such as the
  // empty default, is worked out here.
  order_ = order.size() == n ? std::move(order) : candidates_ ? reading_order(*candidates_) : std::vector<std::size_t>{};
  row_of_.resize(n);
  // row_of_ is the inverse of order_: if order_ is 1, 0, 2 then row_of_[1] is 0. Whatever changes
  // order_ has to rebuild it.
  for (std::size_t r = 0; r < n; ++r) row_of_[order_[r]] = static_cast<int>(r);
  // The views learn of the rows stretch by stretch (show_more).
  shown_ = std::min(n, ROWS_AT_A_TIME);
  endResetModel();
}

// A count of 0 adds nothing and only tells whether rows remain.
bool ProposalTableModel::show_more(std::size_t count) {
  const std::size_t n = order_.size();
  if (shown_ < n && count > 0) {
    const std::size_t last = std::min(n, shown_ + count);
    // Qt wants the last row inclusive, hence last - 1. The call must come before shown_ changes,
    // because rowCount reads shown_ and has to give the old count until the insertion begins.
    beginInsertRows({}, static_cast<int>(shown_), static_cast<int>(last - 1));
    shown_ = last;
    endInsertRows();
  }
  return shown_ < n;
}

// Rows beyond shown_ count as absent, so nothing reaches a view about a row it has not been told
// of.
long ProposalTableModel::position_of(int row) const {
  return row >= 0 && static_cast<std::size_t>(row) < shown_ ? static_cast<long>(order_[static_cast<std::size_t>(row)]) : -1;
}

int ProposalTableModel::row_of(std::size_t position) const {
  return position < row_of_.size() && static_cast<std::size_t>(row_of_[position]) < shown_ ? row_of_[position] : -1;
}

// Reorders the whole of order_, including rows not yet shown, so that show_more later continues in
// the sorted order. Selections and the current row are held as persistent indexes, which are moved
// along with their candidates.
void ProposalTableModel::sort(int column, Qt::SortOrder order) {
  if (!candidates_ || column < 0 || column >= COLUMN_COUNT) return;
  const auto& list = *candidates_;
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  // Taken after the signal, because views and proxies may create persistent indexes in response to
  // it.
  const QModelIndexList persistent = persistentIndexList();
  std::vector<std::size_t> kept;
  kept.reserve(static_cast<std::size_t>(persistent.size()));
  // Remembers the candidate behind each index while order_ still has the old sequence; the row
  // numbers mean nothing once it is sorted.
  for (const QModelIndex& index : persistent) kept.push_back(order_[static_cast<std::size_t>(index.row())]);
  if (column == CHANGE) {
    // The comparison below reads change_ directly, so every text must exist before sorting starts.
    for (std::size_t k = 0; k < list.size(); ++k) change_of(k);
  }
  const auto less = [&](std::size_t a, std::size_t b) {
    const FormattingCandidate& x = list[a];
    const FormattingCandidate& y = list[b];
    switch (column) {
      case KIND:
        if (x.candidate_type != y.candidate_type) return x.candidate_type < y.candidate_type;
        break;
      case CHANGE:
        if (change_[a] != change_[b]) return change_[a] < change_[b];
        break;
      case REASON:
        if (x.reason.view() != y.reason.view()) return x.reason.view() < y.reason.view();
        break;
      case STATE: {
        const auto sx = core::proposal_state(x);
        const auto sy = core::proposal_state(y);
        if (sx != sy) return sx < sy;
        break;
      }
      // PARAGRAPH and ARTICLE both come here and sort by paragraph index; the article text is not
      // compared.
      default:
        break;
    }
    return x.paragraph_index < y.paragraph_index;
  };
  // Stable, so that candidates equal in both the column and the paragraph keep the sequence they
  // had before.
  std::stable_sort(order_.begin(), order_.end(), less);
  if (order == Qt::DescendingOrder) std::reverse(order_.begin(), order_.end());
  for (std::size_t r = 0; r < order_.size(); ++r) row_of_[order_[r]] = static_cast<int>(r);
  QModelIndexList moved;
  moved.reserve(persistent.size());
  for (qsizetype i = 0; i < persistent.size(); ++i) {
    // Old row to position through kept, position to new row through row_of_, which is why row_of_
    // is rebuilt first. The column stays as it was.
    moved.push_back(index(row_of_[kept[static_cast<std::size_t>(i)]], persistent[i].column()));
  }
  changePersistentIndexList(persistent, moved);
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// `row` is a position in the list of candidates, not a table row, and must be in range with
// candidates set. The reference stays good until the next reset, as the vector is sized once, at
// the first request.
const std::string& ProposalTableModel::change_of(std::size_t row) const {
  if (change_made_.empty()) {
    change_.resize(candidates_->size());
    change_made_.assign(candidates_->size(), false);
  }
  if (!change_made_[row]) {
    change_[row] = core::change_summary((*candidates_)[row]);
    change_made_[row] = true;
  }
  return change_[row];
}

void ProposalTableModel::states_changed(const std::vector<std::size_t>& rows) {
  // `rows` are positions in the list of candidates.
  if (!candidates_ || rows.empty()) return;
  // Whole rows are announced, not just the state column, because the text colour of every cell
  // depends on the state.
  if (rows.size() > ROW_BY_ROW) {
    emit dataChanged(index(0, 0), index(rowCount() - 1, COLUMN_COUNT - 1));
    return;
  }
  for (std::size_t position : rows) {
    const int row = row_of(position);
    // Not handed to the views yet; its state is read when the row is shown.
    if (row < 0) continue;
    emit dataChanged(index(row, 0), index(row, COLUMN_COUNT - 1));
  }
}

// Null for a row outside those shown, which is how data and the filter recognise an invalid index.
const FormattingCandidate* ProposalTableModel::candidate(int row) const {
  const long position = position_of(row);
  if (!candidates_ || position < 0) return nullptr;
  return &(*candidates_)[static_cast<std::size_t>(position)];
}

int ProposalTableModel::rowCount(const QModelIndex& parent) const {
  // A table has no child rows, so a valid parent gives 0.
  return parent.isValid() || !candidates_ ? 0 : static_cast<int>(shown_);
}

int ProposalTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : COLUMN_COUNT; }

QVariant ProposalTableModel::data(const QModelIndex& index, int role) const {
  const FormattingCandidate* c = candidate(index.row());
  if (!c) return {};
  // The position in the list, as change_of expects it, although it is called row.
  const auto row = static_cast<std::size_t>(position_of(index.row()));
  const auto state = core::proposal_state(*c);
  if (role == Qt::DisplayRole) {
    switch (index.column()) {
      case PARAGRAPH:
        // Indices count from 0 and the display from 1: index 0 is shown as 1.
        return c->is_document_level() ? QStringLiteral("文書全体") : QString::number(c->paragraph_index + 1);
      case ARTICLE: {
        const auto p = static_cast<std::size_t>(c->paragraph_index);
        // The list of articles may be absent or shorter than the paragraph index; the cell is then
        // empty.
        if (c->is_document_level() || !articles_ || p >= articles_->size()) return QString();
        return qs((*articles_)[p]);
      }
      case KIND:
        return qs(std::string(c->label()));
      case CHANGE:
        return qs(change_of(row));
      case REASON:
        return QString::fromUtf8(c->reason.data(), static_cast<qsizetype>(c->reason.size()));
      case STATE:
        return qs(std::string(core::state_label(state)));
      default:
        return {};
    }
  }
  if (role == Qt::ToolTipRole) return qs(marker_tooltip(*c));
  // Tested before the kind colour, so a candidate that is not included is greyed in the kind
  // column too.
  if (role == Qt::ForegroundRole && state != core::ProposalState::included) return QColor(core::DISABLED_COLOR.data());
  if (role == Qt::ForegroundRole && index.column() == KIND) return QColor(qs(marker_color_soft(c->candidate_type)));
  return {};
}

QVariant ProposalTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
  static const char* const TITLES[COLUMN_COUNT] = {"段落", "条", "種類", "変更内容", "理由", "状態"};
  return section >= 0 && section < COLUMN_COUNT ? QString::fromUtf8(TITLES[section]) : QVariant();
}

void ProposalFilter::set_kind(std::optional<core::CandidateType> kind) {
  kind_ = kind;
  invalidateFilter();
}

void ProposalFilter::set_state(int state) {
  state_ = state;
  invalidateFilter();
}

void ProposalFilter::set_search(const QString& text) {
  // Trimmed, so a search of nothing but spaces filters nothing.
  search_ = text.trimmed().toStdString();
  invalidateFilter();
}

void ProposalFilter::states_changed() {
  // Only a state filter or a sort by state can move rows.
  if (state_ >= 0) invalidateFilter();
}

// The cheap comparisons of kind and state come first, because the search may have to build the
// change text for each row that gets that far. All set conditions must hold; the search itself is
// satisfied by any one of the text, change, reason or article.
bool ProposalFilter::filterAcceptsRow(int source_row, const QModelIndex&) const {
  const auto* model = static_cast<const ProposalTableModel*>(sourceModel());
  const FormattingCandidate* c = model->candidate(source_row);
  if (!c) return false;
  const auto position = static_cast<std::size_t>(model->position_of(source_row));
  if (kind_ && c->candidate_type != *kind_) return false;
  if (state_ >= 0 && static_cast<int>(core::proposal_state(*c)) != state_) return false;
  if (search_.empty()) return true;
  if (contains(c->before_text.view(), search_) || contains(model->change_of(position), search_) ||
      contains(c->reason.view(), search_)) {
    return true;
  }
  // Reached only when the candidate's own texts do not match. A document-level candidate belongs
  // to no paragraph, so it has no article to search.
  const auto p = static_cast<std::size_t>(c->paragraph_index);
  return !c->is_document_level() && model->articles_ && p < model->articles_->size() &&
         contains((*model->articles_)[p], search_);
}

// Builds the pane from top to bottom, then connects the signals, and ends by calling clear, which
// needs all the widgets in place. The callbacks may be assigned afterwards, since each is tested
// when its button is used.
ProposalList::ProposalList(QWidget* parent) : QWidget(parent) {
  setObjectName("proposalList");
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(0, 6, 0, 0);
  col->setSpacing(4);

  auto* top = new QHBoxLayout();
  top->setSpacing(6);
  heading_ = ui_label(this, "", {.points = 10, .bold = true});
  heading_->setObjectName("proposalHeading");
  top->addWidget(heading_);
  top->addSpacing(8);
  kind_box_ = new QComboBox(this);
  kind_box_->setObjectName("kindFilter");
  kind_box_->setToolTip("種類で絞り込みます");
  // Each entry carries its enum value as data and -1 stands for no filter; the handlers and
  // kind_positions read this data, not the label.
  kind_box_->addItem("すべての種類", -1);
  for (const core::CandidateKind& k : core::CANDIDATE_KINDS) {
    kind_box_->addItem(qs(std::string(k.label)), static_cast<int>(k.type));
  }
  top->addWidget(kind_box_);
  state_box_ = new QComboBox(this);
  state_box_->setObjectName("stateFilter");
  state_box_->setToolTip("状態で絞り込みます");
  state_box_->addItem("すべての状態", -1);
  for (const auto state : {core::ProposalState::included, core::ProposalState::excluded, core::ProposalState::locked}) {
    state_box_->addItem(qs(std::string(core::state_label(state))), static_cast<int>(state));
  }
  top->addWidget(state_box_);
  search_ = new QLineEdit(this);
  search_->setObjectName("proposalSearch");
  search_->setPlaceholderText("本文・変更内容・理由・条を検索");
  search_->setClearButtonEnabled(true);
  top->addWidget(search_, 1);
  undo_ = new QPushButton("元に戻す", this);
  undo_->setObjectName("undoButton");
  undo_->setToolTip("直前の切替を元に戻します（Ctrl+Z）");
  redo_ = new QPushButton("やり直す", this);
  redo_->setObjectName("redoButton");
  redo_->setToolTip("元に戻した切替をやり直します（Ctrl+Y）");
  top->addWidget(undo_);
  top->addWidget(redo_);
  auto* close = new QPushButton("×", this);
  close->setObjectName("closeProposalListButton");
  close->setToolTip("一覧を閉じます（「候補一覧」ボタンで再表示）");
  close->setFixedWidth(28);
  top->addWidget(close);
  col->addLayout(top);

  model_ = new ProposalTableModel(this);
  filter_ = new ProposalFilter(this);
  filter_->setSourceModel(model_);
  filter_->setDynamicSortFilter(false);  // re-filtered when states change, sorted by the model
  table_ = new QTableView(this);
  table_->setObjectName("proposalTable");
  table_->setModel(filter_);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // A click on a header goes through ProposalFilter::sort to the model. The call below mainly sets
  // the sort indicator, as there are no candidates yet; show_candidates reads it later.
  table_->setSortingEnabled(true);
  table_->sortByColumn(ProposalTableModel::PARAGRAPH, Qt::AscendingOrder);
  table_->setWordWrap(false);
  table_->setTabKeyNavigation(false);  // Tab goes on to the next control; the arrow keys move between rows
  table_->setAlternatingRowColors(true);
  table_->verticalHeader()->hide();
  // Fixed row heights: a long contract's list has a hundred thousand rows, never measured one by one.
  table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table_->verticalHeader()->setDefaultSectionSize(QFontMetrics(table_->font()).height() + 6);
  table_->horizontalHeader()->setStretchLastSection(false);
  table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  // One width per column in the order of the Column enum; a new column needs an entry here and a
  // title in headerData. The change column is stretched afterwards and takes up the space left
  // over.
  const int widths[] = {56, 150, 110, 300, 260, 52};
  for (int k = 0; k < ProposalTableModel::COLUMN_COUNT; ++k) table_->setColumnWidth(k, widths[k]);
  table_->horizontalHeader()->setSectionResizeMode(ProposalTableModel::CHANGE, QHeaderView::Stretch);
  table_->setStyleSheet("QTableView:focus { border: 2px solid #1f6feb; }");
  // Lets eventFilter see Enter and Space before the table handles them.
  table_->installEventFilter(this);
  col->addWidget(table_, 1);

  auto* bottom = new QHBoxLayout();
  bottom->setSpacing(6);
  include_selection_ = new QPushButton("選択を対象に", this);
  include_selection_->setObjectName("includeSelectionButton");
  exclude_selection_ = new QPushButton("選択を除外", this);
  exclude_selection_->setObjectName("excludeSelectionButton");
  include_kind_ = new QPushButton("この種類をすべて対象に", this);
  include_kind_->setObjectName("includeKindButton");
  include_kind_->setToolTip("種類で絞り込んだとき、その種類の候補をまとめて対象にします");
  exclude_kind_ = new QPushButton("この種類をすべて除外", this);
  exclude_kind_->setObjectName("excludeKindButton");
  exclude_kind_->setToolTip("種類で絞り込んだとき、その種類の候補をまとめて除外します");
  for (QPushButton* b : {include_selection_, exclude_selection_, include_kind_, exclude_kind_}) bottom->addWidget(b);
  bottom->addStretch(1);
  bottom->addWidget(ui_label(this, "ダブルクリックまたは Enter で該当段落へ移動、Space で切替", {.points = 9, .color = "#777777"}));
  col->addLayout(bottom);

  // Connected only after the boxes are filled, so adding the first entry does not run the
  // handlers.
  QObject::connect(kind_box_, &QComboBox::currentIndexChanged, this, [this] {
    const int value = kind_box_->currentData().toInt();
    filter_->set_kind(value < 0 ? std::nullopt : std::optional(static_cast<core::CandidateType>(value)));
    update_heading();
    update_buttons();
  });
  QObject::connect(state_box_, &QComboBox::currentIndexChanged, this, [this] {
    filter_->set_state(state_box_->currentData().toInt());
    update_heading();
  });
  QObject::connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
    filter_->set_search(text);
    update_heading();
  });
  // The double click has already made its cell the current one, so the index need not be passed
  // on.
  QObject::connect(table_, &QTableView::doubleClicked, this, [this] { activate_current(); });
  // setModel installs a new selection model, so this connection has to come after it.
  QObject::connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { update_buttons(); });
  QObject::connect(include_selection_, &QPushButton::clicked, this, [this] {
    if (on_set_enabled) on_set_enabled(selected_positions(), true);
  });
  QObject::connect(exclude_selection_, &QPushButton::clicked, this, [this] {
    if (on_set_enabled) on_set_enabled(selected_positions(), false);
  });
  QObject::connect(include_kind_, &QPushButton::clicked, this, [this] {
    if (on_set_enabled) on_set_enabled(kind_positions(), true);
  });
  QObject::connect(exclude_kind_, &QPushButton::clicked, this, [this] {
    if (on_set_enabled) on_set_enabled(kind_positions(), false);
  });
  QObject::connect(undo_, &QPushButton::clicked, this, [this] {
    if (on_undo) on_undo();
  });
  QObject::connect(redo_, &QPushButton::clicked, this, [this] {
    if (on_redo) on_redo();
  });
  QObject::connect(close, &QPushButton::clicked, this, [this] {
    if (on_close) on_close();
  });
  set_history(false, false);
  clear();
}

// Both lists are kept as pointers and must stay alive until the next show_candidates or clear,
// also while between_stretches runs. Filters and the search stay as they were set.
void ProposalList::show_candidates(const std::vector<FormattingCandidate>* candidates,
                                   const std::vector<std::string>* articles, std::vector<std::size_t> order) {
  candidates_ = candidates;
  model_->reset(candidates, articles, std::move(order));
  // The reader's chosen order stays from one document to the next.
  const auto* header = table_->horizontalHeader();
  if (header->sortIndicatorSection() != ProposalTableModel::PARAGRAPH || header->sortIndicatorOrder() != Qt::AscendingOrder) {
    // Sorted before the remaining rows go in, so they arrive in their final order. Skipped for
    // ascending paragraphs, which is the order reset has already made.
    model_->sort(header->sortIndicatorSection(), header->sortIndicatorOrder());
  }
  // With 45000 candidates reset shows 20000, then the loop goes to 40000 and 45000, calling
  // between_stretches twice. Up to 20000 candidates it is not called at all.
  for (bool more = model_->show_more(0); more; more = model_->show_more(ROWS_AT_A_TIME)) {
    if (between_stretches) between_stretches();
  }
  update_heading();
  update_buttons();
}

void ProposalList::clear() { show_candidates(nullptr, nullptr); }

// The model announces the new states first, then the filter decides again which rows stay; the
// heading counts the result.
void ProposalList::states_changed(const std::vector<std::size_t>& positions) {
  model_->states_changed(positions);
  filter_->states_changed();
  update_heading();
}

void ProposalList::set_history(bool can_undo, bool can_redo) {
  undo_->setEnabled(can_undo);
  redo_->setEnabled(can_redo);
}

// The selection model gives the rows in no promised order, so they are sorted by view row. If view
// rows 5 and 2 hold positions 9 and 30, the result is 30, 9.
std::vector<std::size_t> ProposalList::selected_positions() const {
  std::vector<std::pair<int, std::size_t>> rows;
  for (const QModelIndex& index : table_->selectionModel()->selectedRows()) {
    rows.emplace_back(index.row(), static_cast<std::size_t>(model_->position_of(filter_->mapToSource(index).row())));
  }
  std::sort(rows.begin(), rows.end());
  std::vector<std::size_t> out;
  out.reserve(rows.size());
  for (const auto& [row, position] : rows) out.push_back(position);
  return out;
}

int ProposalList::visible_rows() const { return filter_->rowCount(); }

// `row` must be from 0 to visible_rows() - 1.
std::size_t ProposalList::position_at(int row) const {
  return static_cast<std::size_t>(model_->position_of(filter_->mapToSource(filter_->index(row, 0)).row()));
}

QString ProposalList::heading_text() const { return heading_->text(); }

// Goes through the whole list of candidates, so the state filter and the search do not narrow it:
// the kind buttons also switch candidates hidden by those. Empty when no kind is chosen.
std::vector<std::size_t> ProposalList::kind_positions() const {
  std::vector<std::size_t> out;
  const int value = kind_box_->currentData().toInt();
  if (!candidates_ || value < 0) return out;
  for (std::size_t k = 0; k < candidates_->size(); ++k) {
    if (static_cast<int>((*candidates_)[k].candidate_type) == value) out.push_back(k);
  }
  return out;
}

void ProposalList::activate_current() {
  const QModelIndex current = table_->currentIndex();
  if (!current.isValid() || !on_activate) return;
  const long position = model_->position_of(filter_->mapToSource(current).row());
  if (position >= 0) on_activate(static_cast<std::size_t>(position));
}

// With 120 rows of which 30 pass the filter, the brackets hold "120 件中 30 件を表示"; when all pass,
// only "120 件".
void ProposalList::update_heading() {
  const int total = model_->rowCount();
  const int shown = filter_->rowCount();
  QString text = QString("変更候補の一覧（%1 件").arg(total);
  if (shown != total) text += QString("中 %1 件を表示").arg(shown);
  heading_->setText(text + "）");
}

// The selection buttons need a selected row, the kind buttons a chosen kind, and both a list that
// is not empty.
void ProposalList::update_buttons() {
  const bool any = candidates_ && !candidates_->empty();
  const bool selected = any && table_->selectionModel()->hasSelection();
  include_selection_->setEnabled(selected);
  exclude_selection_->setEnabled(selected);
  const bool kind = any && kind_box_->currentData().toInt() >= 0;
  include_kind_->setEnabled(kind);
  exclude_kind_->setEnabled(kind);
}

// Returning true keeps the key from the table, which would otherwise act on it as well. Space with
// a modifier is let through, so the table's own selection keys still work.
bool ProposalList::eventFilter(QObject* watched, QEvent* event) {
  if (watched == table_ && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      activate_current();
      return true;
    }
    if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier) {
      const QModelIndex current = table_->currentIndex();
      // Toggles only the current row, even when several are selected.
      const long position = current.isValid() ? model_->position_of(filter_->mapToSource(current).row()) : -1;
      if (position >= 0 && on_toggle) on_toggle(static_cast<std::size_t>(position));
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace pactline::ui
