#include "app/services/formatting/tracked_formatter.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <ctime>
#include <limits>
#include <optional>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>
#include <variant>

#include "app/constants.h"
#include "app/core/text_rules.h"
#include "app/docx/document.h"
#include "app/docx/form_fields.h"
#include "app/docx/settings_part.h"
#include "app/docx/wml.h"
#include "app/services/formatting/formatters.h"
#include "app/services/formatting/revision_ids.h"
#include "app/utils/logger.h"
#include "app/utils/text.h"
#include "app/utils/utf8.h"

namespace pactline::formatting {

namespace {

using core::CandidateType;
using core::FormattingCandidate;
using Ranges = std::vector<std::pair<std::size_t, std::size_t>>;

constexpr const char* MSG_INSIDE_REVISION = "他の人の変更履歴（未確定）の中にあるため、変更履歴付きの保存では適用しませんでした。";
constexpr const char* MSG_BEFORE_SECTION_BREAK =
    "直後が空のセクション区切りの段落で、この位置の書式の変更履歴を元に戻すと異常終了する表示ソフトがあるため、"
    "変更履歴付きの保存では適用しませんでした。";
constexpr const char* MSG_NOT_PLAIN_TEXT =
    "削除する空白がフィールドや図などと同じ要素の中にあるため、変更履歴付きの保存では適用しませんでした。";

constexpr const char* MSG_TEXT_IN_PROPERTIES =
    "書式の設定の中に文字を含む不正な構造のため、変更履歴付きの保存では適用しませんでした。";

constexpr const char* MSG_EARLIER_SAVE =
    "以前の変更履歴付きの保存で付いた書式の変更履歴（未確定）がある文字で、今回の変更として記録できないため、"
    "変更履歴付きの保存では適用しませんでした。";

// A candidate left alone in tracked mode, with the reason the user is shown.
struct Skip : std::runtime_error {
  explicit Skip(const char* reason = MSG_INSIDE_REVISION) : std::runtime_error(reason) {}
};

bool is_revision_wrapper(std::string_view local) {
  return local == "ins" || local == "del" || local == "moveFrom" || local == "moveTo";
}

// Two nodes with the same name, attributes (in order) and content: what serializing both
// would compare, without writing either.
bool same_tree(pugi::xml_node a, pugi::xml_node b) {
  if (a.type() != b.type() || std::strcmp(a.name(), b.name()) != 0 || std::strcmp(a.value(), b.value()) != 0) {
    return false;
  }
  pugi::xml_attribute x = a.first_attribute();
  pugi::xml_attribute y = b.first_attribute();
  for (; x && y; x = x.next_attribute(), y = y.next_attribute()) {
    if (std::strcmp(x.name(), y.name()) != 0 || std::strcmp(x.value(), y.value()) != 0) return false;
  }
  if (x || y) return false;
  pugi::xml_node c = a.first_child();
  pugi::xml_node d = b.first_child();
  for (; c && d; c = c.next_sibling(), d = d.next_sibling()) {
    if (!same_tree(c, d)) return false;
  }
  return !c && !d;
}

// The element children of two property elements that `keep` picks, pairwise the same.
template <typename Keep>
bool same_children(pugi::xml_node a, pugi::xml_node b, Keep&& keep) {
  const auto next = [&](pugi::xml_node n) {
    while (n && !(n.type() == pugi::node_element && keep(n))) n = n.next_sibling();
    return n;
  };
  pugi::xml_node c = next(a.first_child());
  pugi::xml_node d = next(b.first_child());
  for (; c && d; c = next(c.next_sibling()), d = next(d.next_sibling())) {
    if (!same_tree(c, d)) return false;
  }
  return !c && !d;
}

class Tracker {
 public:
  // `first`: the start of the candidate list, which positions in revision_ids count from.
  Tracker(docx::WordDocument& document, RevisionStamp stamp, const FormattingCandidate* first)
      : doc_(document), stamp_(std::move(stamp)), first_(first) {
    for (const CandidateType t : core::ALL_CANDIDATE_TYPES) authors_[core::index_of(t)] = stamp_.author_of(t);
    if (doc_.paragraph_count() == 0) return;
    wml_ = doc_.paragraph(0).wml();
    mark_owner_.assign(doc_.paragraph_count(), NO_CANDIDATE);
    holder_ = doc_.paragraph(0).element().root().append_child("pactline-snapshots");
    make_templates(doc_.paragraph(0).element().root());
    removed_.assign(doc_.paragraph_count(), false);
    // Ids are shared by revisions, bookmarks and comment ranges: none of theirs is reused.
    // The library's own traversal: one call per node, where stepping by hand took several.
    class IdWalker final : public pugi::xml_tree_walker {
     public:
      IdWalker(std::string name, RevisionIds& ids) : name_(std::move(name)), ids_(ids) {}
      bool for_each(pugi::xml_node& n) override {
        if (n.type() == pugi::node_element) {
          if (const auto value = docx::parse_int(n.attribute(name_.c_str()).value())) ids_.note_used(*value);
        }
        return true;
      }

     private:
      std::string name_;
      RevisionIds& ids_;
    };
    IdWalker walker(wml_->attribute("id"), ids_);
    pugi::xml_node root = doc_.paragraph(0).element().root();
    root.traverse(walker);
  }

  Tracker(const Tracker&) = delete;
  Tracker& operator=(const Tracker&) = delete;
  ~Tracker() { drop_holder(); }

  // True when applied; false when the formatter failed or the candidate was skipped.
  bool apply(const FormattingCandidate& c) {
    clear_snapshots();
    current_ = static_cast<std::size_t>(&c - first_);
    kind_ = c.candidate_type;
    try {
      switch (c.candidate_type) {
        case CandidateType::FONT_UNIFY:
        case CandidateType::FONT_SIZE_UNIFY: return run_property(c);
        case CandidateType::ARTICLE_HEADER: return article_header(c);
        case CandidateType::LINE_SPACING:
        case CandidateType::INDENT_FIX: return paragraph_property(c);
        case CandidateType::MARGIN_FIX: return apply_candidate(doc_, c);
        case CandidateType::REMOVE_EXTRA_BREAK: return join(c);
        case CandidateType::REMOVE_EMPTY_PARAGRAPH: return remove_empty(c);
        case CandidateType::NORMALIZE_SPACE: return normalize_space(c);
      }
      return false;
    } catch (const Skip& skip) {
      skipped.push_back({c.id, skip.what()});
      return false;
    } catch (const std::exception& e) {
      logging::get_logger().info("変更履歴付きで適用できなかった候補: {} ({})", c.id, e.what());
      return false;
    } catch (...) {
      return false;
    }
  }

  // The joined and removed stretches take their look.
  void finish() {
    if (!wml_ || doc_.paragraph_count() == 0) return;
    settle_stretches();
    drop_holder();
    if (!gone_.empty()) {
      std::erase_if(revision_ids, [&](const auto& listed) { return gone_.count(listed.second) > 0; });
    }
  }

  std::vector<SkippedCandidate> skipped;
  std::vector<std::pair<std::size_t, std::int64_t>> revision_ids;

 private:
  static constexpr std::size_t NO_CANDIDATE = std::numeric_limits<std::size_t>::max();

  // --- revisions ---

  // The element descendants of `paragraph`, in document order.
  template <typename Visit>
  static void visit_elements(pugi::xml_node paragraph, Visit&& visit) {
    for (pugi::xml_node n = paragraph.first_child(); n && n != paragraph;) {
      if (n.type() == pugi::node_element) visit(n);
      if (n.first_child()) {
        n = n.first_child();
        continue;
      }
      while (n != paragraph && !n.next_sibling()) n = n.parent();
      if (n != paragraph) n = n.next_sibling();
    }
  }

  // The runs of `paragraph`, to tell the pieces a split makes from the runs it had.
  std::unordered_set<const void*> runs_of_paragraph(pugi::xml_node paragraph) const {
    std::unordered_set<const void*> runs;
    visit_elements(paragraph, [&](pugi::xml_node n) {
      if (wml_->is(n, "r")) runs.insert(n.internal_object());
    });
    return runs;
  }

  // Run splitting copies run properties, and with them any w:rPrChange, this save's or one
  // already in the source: the record of every run of `paragraph` that `before` lacks is a
  // copy and gets an id of its own.
  void renumber_copies(pugi::xml_node paragraph, const std::unordered_set<const void*>& before) {
    visit_elements(paragraph, [&](pugi::xml_node n) {
      if (wml_->is(n, "rPrChange") && !before.count(n.parent().parent().internal_object())) give_fresh_id(n);
    });
  }

  // The same for the pieces of split runs, each split's in order: only they can hold copies,
  // and walking the whole paragraph after every deletion cost as much as the deletion. The
  // first piece holding a record keeps its id. This save's records that the deletion took
  // out of every piece are no revision of the copy any more: their ids go from the list.
  void renumber_copies(const std::vector<std::vector<docx::Run>>& splits) {
    std::unordered_set<std::int64_t> seen;
    for (const auto& pieces : splits) {
      for (const docx::Run& piece : pieces) {
        const pugi::xml_node change = wml_->child(piece.rpr(), "rPrChange");
        if (!change) continue;
        const auto value = docx::parse_int(change.attribute(wml_->attribute("id").c_str()).value());
        if (value && !seen.insert(*value).second) give_fresh_id(change);
      }
    }
    for (const std::int64_t id : taken_out_) {
      if (!seen.count(id)) gone_.insert(id);
    }
    taken_out_.clear();
  }

  // A copied change record takes a fresh id, listed with the candidate of the original when
  // that is one of this save's.
  void give_fresh_id(pugi::xml_node change) {
    pugi::xml_attribute a = change.attribute(wml_->attribute("id").c_str());
    if (!a) return;
    const auto value = docx::parse_int(a.value());
    if (owner_of_id_.empty()) {
      for (const auto& [position, made] : revision_ids) owner_of_id_.emplace(made, position);
    }
    const std::int64_t fresh = ids_.next();
    a.set_value(std::to_string(fresh).c_str());
    wml_->mark_modified();
    if (!value || !ours(change)) return;
    if (const auto it = owner_of_id_.find(*value); it != owner_of_id_.end()) {
      revision_ids.emplace_back(it->second, fresh);
      owner_of_id_.emplace(fresh, it->second);
    }
  }

  enum Revision { RUN_CHANGE, PARAGRAPH_CHANGE, DELETION, INSERTION, REVISION_KINDS };

  static std::string_view revision_element(Revision r) {
    switch (r) {
      case RUN_CHANGE: return "rPrChange";
      case PARAGRAPH_CHANGE: return "pPrChange";
      case DELETION: return "del";
      case INSERTION: return "ins";
      case REVISION_KINDS: break;
    }
    return "";
  }

  static std::string escaped(std::string_view value) {
    std::string out;
    for (const char ch : value) {
      switch (ch) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '"': out += "&quot;"; break;
        default: out += ch;
      }
    }
    return out;
  }

  // One empty revision element per kind of candidate and of revision, parsed once into the
  // document: a revision copied from one shares its names, author and date with it instead of
  // holding copies of its own, which on a long contract came to a good part of the memory.
  void make_templates(pugi::xml_node root) {
    std::string xml;
    const std::string id = wml_->attribute("id");
    const std::string author = wml_->attribute("author");
    const std::string date = wml_->attribute("date");
    for (std::size_t k = 0; k < core::CANDIDATE_KIND_COUNT; ++k) {
      for (int r = 0; r < REVISION_KINDS; ++r) {
        const std::string name = wml_->element(revision_element(static_cast<Revision>(r)));
        xml += "<" + name + " " + id + "=\"0\" " + author + "=\"" + escaped(authors_[k]) + "\" " + date + "=\"" +
               escaped(stamp_.date) + "\">";
        if (r == RUN_CHANGE) xml += "<" + wml_->element("rPr") + "/>";
        if (r == PARAGRAPH_CHANGE) xml += "<" + wml_->element("pPr") + "/>";
        xml += "</" + name + ">";
      }
    }
    templates_holder_ = root.append_child("pactline-templates");
    if (!templates_holder_.append_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8)) return;
    pugi::xml_node t = templates_holder_.first_child();
    for (std::size_t k = 0; k < core::CANDIDATE_KIND_COUNT; ++k) {
      for (int r = 0; r < REVISION_KINDS && t; ++r, t = t.next_sibling()) templates_[k][static_cast<std::size_t>(r)] = t;
    }
  }

  // A new revision element of the candidate being applied, in `parent` before `before`
  // (at its end when empty, at its start when `at_front`), with a fresh id; a change of
  // properties holds its (empty) w:rPr or w:pPr.
  pugi::xml_node new_revision(Revision r, pugi::xml_node parent, pugi::xml_node before = {}, bool at_front = false) {
    const std::int64_t id = ids_.next();
    const pugi::xml_node t = templates_[core::index_of(kind_)][static_cast<std::size_t>(r)];
    pugi::xml_node made;
    if (t) {
      made = before ? parent.insert_copy_before(t, before) : at_front ? parent.prepend_copy(t) : parent.append_copy(t);
      made.first_attribute().set_value(std::to_string(id).c_str());
    } else {
      const std::string name = wml_->element(revision_element(r));
      made = before ? parent.insert_child_before(name.c_str(), before)
                    : at_front ? parent.prepend_child(name.c_str()) : parent.append_child(name.c_str());
      wml_->set_attr(made, "id", std::to_string(id));
      wml_->set_attr(made, "author", authors_[core::index_of(kind_)]);
      wml_->set_attr(made, "date", stamp_.date);
      if (r == RUN_CHANGE) made.append_child(wml_->element("rPr").c_str());
      if (r == PARAGRAPH_CHANGE) made.append_child(wml_->element("pPr").c_str());
    }
    wml_->mark_modified();
    revision_ids.emplace_back(current_, id);
    // Once a copy has made the map, it learns every revision after it too.
    if (!owner_of_id_.empty()) owner_of_id_.emplace(id, current_);
    return made;
  }

  // This program's name, alone or with any kind's label: an earlier save of ours is not
  // someone else's work either.
  bool our_author(std::string_view author) const {
    return author == stamp_.author || std::find(authors_.begin(), authors_.end(), author) != authors_.end();
  }

  bool ours(pugi::xml_node revision) const {
    return wml_->attr_value(revision, "date") == stamp_.date && our_author(wml_->attr_value(revision, "author").value_or(""));
  }

  bool foreign(pugi::xml_node revision) const {
    return revision && !our_author(wml_->attr_value(revision, "author").value_or(""));
  }

  bool run_foreign(const docx::Run& run, pugi::xml_node paragraph) const {
    for (pugi::xml_node n = run.element().parent(); n && n != paragraph; n = n.parent()) {
      if (is_revision_wrapper(wml_->local_name(n)) && foreign(n)) return true;
    }
    return foreign(wml_->child(run.rpr(), "rPrChange"));
  }

  // Properties that hold text: recording their old state, or splitting a run, would copy it.
  bool holds_text(pugi::xml_node props) const { return wml_->holds_text(props); }

  bool paragraph_foreign(const docx::Paragraph& p) const {
    const pugi::xml_node ppr = p.ppr();
    if (foreign(wml_->child(ppr, "pPrChange"))) return true;
    for (pugi::xml_node c = wml_->child(ppr, "rPr").first_child(); c; c = c.next_sibling()) {
      if (is_revision_wrapper(wml_->local_name(c)) && foreign(c)) return true;
    }
    return false;
  }

  bool text_foreign(const docx::Paragraph& p) const {
    for (const docx::Run& r : p.text_runs()) {
      if (run_foreign(r, p.element())) return true;
    }
    return false;
  }

  // Old properties are copied into the document itself, beside its root element: a copy
  // within one document shares the parsed text of names and values instead of allocating
  // its own, and the revision made of it then costs a fraction of the memory.
  // Only the children are copied, into a holder element kept for the next candidate: the tree
  // never gives back a node freed among live ones, so a copied root per revision would stay.
  pugi::xml_node snapshot(pugi::xml_node node) {
    if (!node) return {};
    pugi::xml_node root = spare_root();
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) root.append_copy(c);
    return root;
  }

  // An empty holder for properties taken aside until the next candidate.
  pugi::xml_node spare_root() {
    if (roots_used_ == roots_.size()) roots_.push_back(holder_.append_child(pugi::node_element));
    return roots_[roots_used_++];
  }

  void clear_snapshots() {
    for (std::size_t i = 0; i < roots_used_; ++i) {
      while (pugi::xml_node c = roots_[i].first_child()) roots_[i].remove_child(c);
    }
    roots_used_ = 0;
  }

  void drop_holder() {
    for (pugi::xml_node* n : {&holder_, &templates_holder_}) {
      if (*n) n->parent().remove_child(*n);
      *n = pugi::xml_node();
    }
    roots_.clear();
    roots_used_ = 0;
    templates_ = {};
  }

  bool is_base_ppr_child(pugi::xml_node c) const {
    const std::string_view local = wml_->local_name(c);
    return local != "rPr" && local != "sectPr" && local != "pPrChange";
  }

  bool same_base_ppr(pugi::xml_node a, pugi::xml_node b) const {
    return same_children(a, b, [&](pugi::xml_node c) { return is_base_ppr_child(c); });
  }

  // The first element of another namespace among a property list's children (w14:ligatures,
  // mc:AlternateContent): the 2006 properties, a change record among them, stand before it.
  pugi::xml_node first_extension(pugi::xml_node props) const {
    for (pugi::xml_node c = props.first_child(); c; c = c.next_sibling()) {
      if (c.type() == pugi::node_element && wml_->local_name(c).empty()) return c;
    }
    return {};
  }

  // w:rPrChange holding the complete old properties, the last of the run's 2006 properties
  // (extension elements follow it).
  void record_run_change(const docx::Run& run, pugi::xml_node old_rpr) {
    pugi::xml_node rpr = run.rpr();
    if (!rpr || wml_->child(rpr, "rPrChange")) return;  // one of this save's already holds the old ones
    if (same_children(rpr, old_rpr, [](pugi::xml_node) { return true; })) return;
    const pugi::xml_node change = new_revision(RUN_CHANGE, rpr, first_extension(rpr));
    take_elements(change.first_child(), old_rpr, [](pugi::xml_node) { return true; });
  }

  // Moves the element children of a snapshot that `keep` picks into `into`: the snapshot
  // is used once, and moving it within the document copies nothing.
  template <typename Keep>
  void take_elements(pugi::xml_node into, pugi::xml_node snapshot_node, Keep&& keep) {
    for (pugi::xml_node c = snapshot_node.first_child(); c;) {
      const pugi::xml_node next = c.next_sibling();
      if (c.type() == pugi::node_element && keep(c)) into.append_move(c);
      c = next;
    }
  }

  // w:pPrChange with the old paragraph properties (no w:rPr, w:sectPr, w:pPrChange), last of
  // the 2006 properties in w:pPr.
  void record_paragraph_change(pugi::xml_node paragraph, pugi::xml_node old_ppr) {
    pugi::xml_node ppr = wml_->child(paragraph, "pPr");
    if (!ppr || wml_->child(ppr, "pPrChange")) return;
    if (same_base_ppr(ppr, old_ppr)) return;
    const pugi::xml_node change = new_revision(PARAGRAPH_CHANGE, ppr, first_extension(ppr));
    take_elements(change.first_child(), old_ppr, [&](pugi::xml_node c) { return is_base_ppr_child(c); });
  }

  bool mark_deleted_by_us(pugi::xml_node paragraph) const {
    for (pugi::xml_node c = wml_->child(wml_->child(paragraph, "pPr"), "rPr").first_child(); c; c = c.next_sibling()) {
      if (wml_->is(c, "del") && ours(c)) return true;
    }
    return false;
  }

  // A deleted paragraph mark: on accept the paragraph runs on into the next one.
  void delete_mark(std::size_t index) {
    const pugi::xml_node paragraph = doc_.paragraph(index).element();
    if (mark_deleted_by_us(paragraph)) return;
    pugi::xml_node rpr = wml_->property(wml_->properties(paragraph, "pPr"), "rPr");
    new_revision(DELETION, rpr, {}, true);
    mark_owner_[index] = current_;
  }

  // Gives `paragraph` the base properties `source` holds, recording its own.
  void give_properties(pugi::xml_node paragraph, pugi::xml_node source) {
    pugi::xml_node ppr = wml_->child(paragraph, "pPr");
    if (holds_text(ppr) || holds_text(source)) return;
    if (same_base_ppr(ppr, source)) return;
    ppr = wml_->properties(paragraph, "pPr");
    // The base properties it gives up are its old ones: moved aside for the record, not copied.
    pugi::xml_node old = wml_->child(ppr, "pPrChange") ? pugi::xml_node() : spare_root();
    std::vector<pugi::xml_node> gone;
    for (pugi::xml_node c = ppr.first_child(); c; c = c.next_sibling()) {
      if (c.type() == pugi::node_element && is_base_ppr_child(c)) gone.push_back(c);
    }
    for (pugi::xml_node c : gone) {
      if (old) {
        old.append_move(c);
      } else {
        ppr.remove_child(c);
      }
    }
    pugi::xml_node anchor = ppr.first_child();
    while (anchor && anchor.type() != pugi::node_element) anchor = anchor.next_sibling();
    for (pugi::xml_node c = source.first_child(); c; c = c.next_sibling()) {
      if (c.type() != pugi::node_element || !is_base_ppr_child(c)) continue;
      if (anchor) {
        ppr.insert_copy_before(c, anchor);
      } else {
        ppr.append_copy(c);
      }
    }
    record_paragraph_change(paragraph, old);
  }

  // Word keeps the properties of the last paragraph of a joined stretch, other clients
  // those of the first: every paragraph of a stretch of deleted marks takes the look of the
  // one the plain save keeps, its first paragraph that is not removed. Done once at the end
  // rather than at each join, which along a chain of joins would go over the chain each time.
  void settle_stretches() {
    const std::size_t n = doc_.paragraph_count();
    for (std::size_t s = 0; s < n;) {
      if (mark_owner_[s] == NO_CANDIDATE) {
        ++s;
        continue;
      }
      std::size_t e = s;
      while (e + 1 < n && mark_owner_[e] != NO_CANDIDATE) ++e;
      std::size_t kept = s;
      while (kept <= e && removed_[kept]) ++kept;
      if (kept <= e) {
        clear_snapshots();
        const pugi::xml_node look = snapshot(doc_.paragraph(kept).ppr());
        for (std::size_t j = s; j <= e; ++j) {
          if (j == kept) continue;
          // The revision belongs to the candidate whose deleted mark ties j to the stretch.
          current_ = mark_owner_[j > s ? j - 1 : j];
          kind_ = first_[current_].candidate_type;
          give_properties(doc_.paragraph(j).element(), look);
        }
      }
      s = e + 1;
    }
  }

  // Deleted text stays in place: its run is split off, keeps its original properties
  // (a format change inside a deletion would be lost on reject) and goes into w:del.
  void delete_text(const docx::Paragraph& p, const Ranges& ranges) {
    auto located = p.locate_text(ranges);
    require_deletable(located);
    runs_.forget();
    std::vector<std::vector<docx::Run>> splits;
    splits.reserve(located.size());
    for (auto& [run, local] : located) {
      // All cuts of a run at once: one cut at a time rewrites the rest of its text each time.
      const std::size_t length = run.text().size();
      std::vector<std::size_t> cuts;
      for (const auto& [first, second] : local) {
        if (first >= second) continue;  // a run the range only touches, such as a field mark
        if (first > 0 && (cuts.empty() || cuts.back() < first)) cuts.push_back(first);
        if (second < length) cuts.push_back(second);
      }
      std::vector<docx::Run> pieces = run.split_at_all(cuts);
      if (pieces.size() != cuts.size() + 1) throw std::runtime_error("run split");
      for (const auto& [first, second] : local) {
        if (first >= second) continue;
        // The piece that starts at `first`: the run itself, or the one after that cut.
        const auto at = std::lower_bound(cuts.begin(), cuts.end(), first);
        const std::size_t k = first == 0 ? 0 : static_cast<std::size_t>(at - cuts.begin()) + 1;
        if (k >= pieces.size() || !pieces[k]) throw std::runtime_error("run split");
        wrap_deleted(pieces[k]);
      }
      splits.push_back(std::move(pieces));
    }
    renumber_copies(splits);
  }

  // Field characters or drawings must never go with the blanks; checked before anything
  // changes, so that a refused candidate leaves no half of its revisions behind.
  void require_deletable(const docx::Paragraph& p, const Ranges& ranges) const {
    require_deletable(p.locate_text(ranges));
  }

  using Located = std::vector<std::pair<docx::Run, Ranges>>;

  void require_deletable(const Located& located) const {
    for (const auto& [run, local] : located) {
      for (const auto& [first, second] : local) {
        if (first < second && run.has_non_text_content()) throw Skip(MSG_NOT_PLAIN_TEXT);
        if (first < second && holds_text(run.rpr())) throw Skip(MSG_TEXT_IN_PROPERTIES);
      }
    }
  }

  void wrap_deleted(docx::Run& piece) {
    if (piece.has_non_text_content()) throw std::runtime_error("deleted piece holds more than text");
    pugi::xml_node run = piece.element();
    if (pugi::xml_node rpr = piece.rpr()) {
      if (const pugi::xml_node change = wml_->child(rpr, "rPrChange")) {
        if (ours(change)) {
          if (const auto id = docx::parse_int(change.attribute(wml_->attribute("id").c_str()).value())) {
            taken_out_.push_back(*id);
          }
        }
        // The original properties move back out of the change record, which then goes.
        for (pugi::xml_node c = rpr.first_child(); c;) {
          const pugi::xml_node next = c.next_sibling();
          if (c != change) rpr.remove_child(c);
          c = next;
        }
        for (pugi::xml_node c = wml_->child(change, "rPr").first_child(); c;) {
          const pugi::xml_node next = c.next_sibling();
          rpr.insert_move_before(c, change);
          c = next;
        }
        rpr.remove_child(change);
        if (!rpr.first_child()) run.remove_child(rpr);
      }
    }
    const std::string del_text = wml_->element("delText");
    for (pugi::xml_node c = run.first_child(); c; c = c.next_sibling()) {
      if (wml_->is(c, "t")) c.set_name(del_text.c_str());
    }
    new_revision(DELETION, run.parent(), run).append_move(run);
  }

  // One inserted ASCII blank before the first visible text of `p`, in that text's look.
  void insert_blank(const docx::Paragraph& p) {
    docx::Run first;
    p.visit_text_runs([&](docx::Run& r) {
      if (r.text().empty()) return true;
      first = r;
      return false;
    });
    if (!first) return;
    pugi::xml_node ins = new_revision(INSERTION, first.element().parent(), first.element());
    pugi::xml_node r = ins.append_child(wml_->element("r").c_str());
    if (const pugi::xml_node rpr = first.rpr(); rpr && !holds_text(rpr)) {
      pugi::xml_node copy = r.append_copy(rpr);
      if (pugi::xml_node change = wml_->child(copy, "rPrChange")) copy.remove_child(change);
    }
    docx::write_text_nodes(r, *wml_, " ");
  }

  // --- one function per kind, around the formatters ---

  docx::Paragraph paragraph_or_none(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= doc_.paragraph_count()) return {};
    return doc_.paragraph(static_cast<std::size_t>(index));
  }

  bool run_property(const FormattingCandidate& c) {
    const docx::Paragraph p = paragraph_or_none(c.paragraph_index);
    const docx::Run run = run_of(p, c.run_index);
    if (!run) return apply_candidate(doc_, c);
    if (holds_text(run.rpr())) throw Skip(MSG_TEXT_IN_PROPERTIES);
    if (run_foreign(run, p.element())) throw Skip();
    // A run holds one format-change record: over an earlier save's, this change could not be
    // a revision of this save. One of this save's already holds the old properties.
    const pugi::xml_node change = wml_->child(run.rpr(), "rPrChange");
    if (change && !ours(change)) throw Skip(MSG_EARLIER_SAVE);
    const pugi::xml_node old = change ? pugi::xml_node() : snapshot(run.rpr());
    if (!apply_candidate(doc_, c)) return false;
    record_run_change(run, old);
    return true;
  }

  // A run holds one format-change record. Over one that an earlier save of ours left pending,
  // the bold could only be a revision of this save by dropping that save's record: a run the
  // bold would change there (the same runs and pieces as the bold itself) leaves it alone.
  bool bolds_over_earlier_change(const docx::Paragraph& p, const FormattingCandidate& c) const {
    docx::EditList plan;
    try {
      plan = _plan_article_header(doc_, c);
    } catch (const std::exception&) {
      return false;  // the formatter itself refuses it
    }
    const auto* bold = plan.size() == 1 ? std::get_if<docx::SetBold>(&plan.front()) : nullptr;
    if (!bold) return false;
    std::size_t pos = 0;
    for (const docx::Run& r : p.text_runs()) {
      if (pos >= bold->end) break;
      std::string t = r.text();
      const std::size_t begin = pos;
      pos += t.size();
      if (pos > bold->end) t.resize(bold->end - begin);
      if (text::is_blank(t)) continue;
      const pugi::xml_node change = wml_->child(r.rpr(), "rPrChange");
      if (!change || ours(change)) continue;
      // A bare w:b is what the bold writes: that run keeps its properties as they are.
      const pugi::xml_node b = wml_->child(r.rpr(), "b");
      if (!b || wml_->attr_value(b, "val")) return true;
    }
    return false;
  }

  bool article_header(const FormattingCandidate& c) {
    const docx::Paragraph p = paragraph_or_none(c.paragraph_index);
    if (!p) return apply_candidate(doc_, c);
    std::unordered_map<const void*, pugi::xml_node> old;
    const std::unordered_set<const void*> runs_before = runs_of_paragraph(p.element());
    for (const docx::Run& r : p.text_runs()) {
      if (holds_text(r.rpr())) throw Skip(MSG_TEXT_IN_PROPERTIES);
      if (run_foreign(r, p.element())) throw Skip();
      if (!wml_->child(r.rpr(), "rPrChange")) old.emplace(r.element().internal_object(), snapshot(r.rpr()));
    }
    if (bolds_over_earlier_change(p, c)) throw Skip(MSG_EARLIER_SAVE);
    if (!apply_candidate(doc_, c)) return false;
    // A run split at the end of the heading keeps the old look in its second half.
    for (const docx::Run& r : p.text_runs()) {
      if (const auto it = old.find(r.element().internal_object()); it != old.end()) record_run_change(r, it->second);
    }
    renumber_copies(p.element(), runs_before);
    return true;
  }

  // An empty paragraph that only carries a section break: some clients fold it into the
  // paragraph before it, and rejecting a property revision of that paragraph then crashes them.
  bool before_bare_section_break(std::size_t index) const {
    if (index + 1 >= doc_.paragraph_count() || !doc_.adjacent_in_body(index)) return false;
    const docx::Paragraph next = doc_.paragraph(index + 1);
    return next.has_section_break() && text::is_blank(next.text());
  }

  bool paragraph_property(const FormattingCandidate& c) {
    const docx::Paragraph p = paragraph_or_none(c.paragraph_index);
    if (!p) return apply_candidate(doc_, c);
    if (holds_text(p.ppr())) throw Skip(MSG_TEXT_IN_PROPERTIES);
    if (paragraph_foreign(p)) throw Skip();
    if (before_bare_section_break(static_cast<std::size_t>(c.paragraph_index))) throw Skip(MSG_BEFORE_SECTION_BREAK);
    const pugi::xml_node old = wml_->child(p.ppr(), "pPrChange") ? pugi::xml_node() : snapshot(p.ppr());
    if (!apply_candidate(doc_, c)) return false;
    record_paragraph_change(p.element(), old);
    return true;
  }

  bool normalize_space(const FormattingCandidate& c) {
    // The plain save's plan, its checks included; the deletions are then tracked.
    const docx::EditList edits = _plan_normalize_space(doc_, c);
    if (edits.empty()) return true;
    const auto& deletion = std::get<docx::DeleteText>(edits.front());
    if (deletion.ranges.empty()) return true;
    const docx::Paragraph p = doc_.paragraph(deletion.paragraph);
    if (text_foreign(p)) throw Skip();
    if (const auto reason = docx::refusal(doc_, deletion)) throw std::runtime_error(*reason);
    delete_text(p, deletion.ranges);
    return true;
  }

  // Nothing moves: the blanks at the seam are deleted, the front's mark is deleted,
  // an ASCII blank is inserted where two words meet, and the back takes the front's look.
  bool join(const FormattingCandidate& c) {
    const int i = c.paragraph_index;
    if (i < 0 || static_cast<std::size_t>(i) + 1 >= doc_.paragraph_count()) return true;
    const auto index = static_cast<std::size_t>(i);
    const docx::Paragraph front = doc_.paragraph(index);
    if (doc_.join_refusal(index) != docx::JoinRefusal::NONE) throw std::runtime_error("cannot join");
    // Across a page end the back stands after the empty paragraph (nothing moves here): the
    // empty one's mark goes too, unless its own candidate took it already.
    std::size_t back_index = index + 1;
    if (const auto* data = c.data_as<core::BreakData>(); data && data->next_index == index + 2) {
      if (index + 2 >= doc_.paragraph_count() || doc_.join_refusal(index + 1) != docx::JoinRefusal::NONE) {
        throw std::runtime_error("no back");
      }
      const docx::Paragraph gap = doc_.paragraph(index + 1);
      if (!blank_but_for_our_deletions(gap)) throw std::runtime_error("not empty");
      if (paragraph_foreign(gap) || text_foreign(gap)) throw Skip();
      back_index = index + 2;
    }
    const docx::Paragraph back = doc_.paragraph(back_index);
    if (paragraph_foreign(front) || paragraph_foreign(back) || text_foreign(front) || text_foreign(back)) throw Skip();
    if (holds_text(front.ppr()) || holds_text(back.ppr())) throw Skip(MSG_TEXT_IN_PROPERTIES);
    if (mark_deleted_by_us(front.element())) throw std::runtime_error("joined already");

    const std::string front_text = front.text();
    std::string_view kept = text::trim_right(front_text);
    const std::string back_text = back.text();
    std::string_view kept_back = text::trim_left(back_text);
    // The blanks of a text form field's result are the field's content: they stay.
    for (const auto& [first, second] : docx::text_form_results(front)) {
      if (second > kept.size()) kept = std::string_view(front_text).substr(0, second);
    }
    for (const auto& [first, second] : docx::text_form_results(back)) {
      if (first < back_text.size() - kept_back.size()) kept_back = std::string_view(back_text).substr(first);
      break;
    }
    const std::size_t lead = back_text.size() - kept_back.size();
    require_deletable(front, {{kept.size(), front_text.size()}});
    require_deletable(back, {{0, lead}});
    if (kept.size() < front_text.size()) delete_text(front, {{kept.size(), front_text.size()}});
    if (lead) delete_text(back, {{0, lead}});
    if (core::needs_join_space(kept, kept_back)) {
      insert_blank(back);
    }
    if (back_index > index + 1) {
      const docx::Paragraph gap = doc_.paragraph(index + 1);
      const std::string gap_text = gap.text();
      if (!gap_text.empty() && !mark_deleted_by_us(gap.element())) delete_text(gap, {{0, gap_text.size()}});
      delete_mark(index + 1);
    }
    delete_mark(index);
    return true;
  }

  // Blank as the plain save sees it: blank collapsing of this save may already have
  // put some of its blanks into deletions of ours (text-only runs by construction).
  bool blank_but_for_our_deletions(const docx::Paragraph& p) const {
    if (p.is_removable_blank()) return true;
    for (pugi::xml_node c = p.element().first_child(); c; c = c.next_sibling()) {
      if (c.type() != pugi::node_element) continue;
      const std::string_view local = wml_->local_name(c);
      if (local == "pPr") {
        if (wml_->child(c, "sectPr")) return false;
      } else if (local == "r") {
        const docx::Run run(c, wml_);
        if (run.has_non_text_content() || !text::is_blank(run.text())) return false;
      } else if (!(local == "proofErr" || (local == "del" && ours(c)))) {
        return false;
      }
    }
    return true;
  }

  bool remove_empty(const FormattingCandidate& c) {
    const int i = c.paragraph_index;
    if (i < 0 || static_cast<std::size_t>(i) >= doc_.paragraph_count()) return true;
    const auto index = static_cast<std::size_t>(i);
    const docx::Paragraph p = doc_.paragraph(index);
    if (!blank_but_for_our_deletions(p) || doc_.structure(index).numbered) {
      throw std::runtime_error("paragraph is not empty");
    }
    if (paragraph_foreign(p) || text_foreign(p)) throw Skip();
    if (holds_text(p.ppr())) throw Skip(MSG_TEXT_IN_PROPERTIES);

    // Its blanks go too: a deleted mark alone hands them (and its indent) to the next paragraph.
    const std::string text = p.text();
    if (!text.empty()) delete_text(p, {{0, text.size()}});
    if (doc_.join_refusal(index) == docx::JoinRefusal::NONE && !mark_deleted_by_us(p.element())) {
      removed_[index] = true;
      delete_mark(index);
      return true;
    }
    // The last paragraph, one before a table, or the first of several such: the
    // paragraph before it runs on into it instead.
    if (index == 0 || doc_.join_refusal(index - 1) != docx::JoinRefusal::NONE) {
      throw std::runtime_error("no paragraph to run on from");
    }
    const docx::Paragraph prev = doc_.paragraph(index - 1);
    if (paragraph_foreign(prev)) throw Skip();
    removed_[index] = true;
    delete_mark(index - 1);
    return true;
  }

  docx::WordDocument& doc_;
  RevisionStamp stamp_;
  const FormattingCandidate* first_;
  std::array<std::string, core::CANDIDATE_KIND_COUNT> authors_;
  docx::Wml* wml_ = nullptr;
  RevisionIds ids_;
  ScopedRunCache runs_;  // the run list of the paragraph last touched, until a run list changes
  std::size_t current_ = 0;  // the candidate being applied, as its position in the list
  CandidateType kind_ = CandidateType::FONT_UNIFY;
  // Per paragraph: who deleted its mark (NO_CANDIDATE: nobody), and whether it is removed.
  std::vector<std::size_t> mark_owner_;
  std::vector<bool> removed_;
  // Revision id -> candidate position, made when the first copy needs it and kept up after.
  std::unordered_map<std::int64_t, std::size_t> owner_of_id_;
  // Ids of this save's run changes the current deletion took out of a piece, and those that
  // no run holds any more.
  std::vector<std::int64_t> taken_out_;
  std::unordered_set<std::int64_t> gone_;
  pugi::xml_node holder_;  // copies of properties as they were before a candidate
  std::vector<pugi::xml_node> roots_;  // holder_'s children, the first roots_used_ of them in use
  std::size_t roots_used_ = 0;
  pugi::xml_node templates_holder_;
  std::array<std::array<pugi::xml_node, REVISION_KINDS>, core::CANDIDATE_KIND_COUNT> templates_{};
};

}  // namespace

std::string utc_timestamp(std::chrono::system_clock::time_point when) {
  const std::time_t t = std::chrono::system_clock::to_time_t(when);
  std::tm tm{};
#ifdef _WIN32
  gmtime_s(&tm, &t);
#else
  gmtime_r(&t, &tm);
#endif
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buffer;
}

std::string RevisionStamp::author_of(CandidateType type) const {
  return author_per_kind ? author + "（" + std::string(core::label_of(type)) + "）" : author;
}

bool is_usable_author(std::string_view name) {
  if (name.empty() || !text::is_valid_utf8(name)) return false;
  return std::none_of(name.begin(), name.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
  });
}

RevisionStamp default_stamp(const std::string& single_author) {
  const std::string date = utc_timestamp(std::chrono::system_clock::now());
  if (is_usable_author(single_author)) return {single_author, date, false};
  return {APP_NAME, date, true};
}

TrackedResult apply_all_tracked(docx::WordDocument& document, const std::vector<FormattingCandidate>& candidates,
                                const RevisionStamp& stamp) {
  Tracker tracker(document, stamp, candidates.data());
  TrackedResult out;
  out.result = apply_all(document, candidates, {},
                         [&](docx::WordDocument&, const FormattingCandidate& c) { return tracker.apply(c); });
  tracker.finish();
  out.skipped = std::move(tracker.skipped);
  out.revision_ids = std::move(tracker.revision_ids);
  std::stable_sort(out.revision_ids.begin(), out.revision_ids.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  out.result.failed -= static_cast<int>(out.skipped.size());
  return out;
}

TrackedResult save_with_tracked_changes(const std::string& src_path, const std::string& output_dir,
                                        const std::vector<FormattingCandidate>& candidates,
                                        const RevisionStamp& stamp, const std::string& source_digest) {
  return save_tracked(open_unchanged_source(src_path, source_digest), src_path, output_dir, candidates, stamp);
}

TrackedResult save_tracked(docx::WordDocument document, const std::string& src_path, const std::string& output_dir,
                           const std::vector<FormattingCandidate>& candidates, const RevisionStamp& stamp) {
  TrackedResult out = apply_all_tracked(document, candidates, stamp);
  save_applied_tracked(std::move(document), src_path, output_dir, out);
  return out;
}

void save_applied_tracked(docx::WordDocument document, const std::string& src_path, const std::string& output_dir,
                          TrackedResult& out) {
  docx::turn_on_change_tracking(document);
  out.result.output_path = save_under_new_name(document, src_path, output_dir, TRACKED_OUTPUT_SUFFIX);
  logging::get_logger().info("変更履歴付きで整形完了: applied={}, skipped_disabled={}, failed={}, skipped_revisions={}, dst={}",
                             out.result.applied, out.result.skipped_disabled, out.result.failed, out.skipped.size(),
                             out.result.output_path);
}

}  // namespace pactline::formatting
