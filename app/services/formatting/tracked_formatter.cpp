#include "app/services/formatting/tracked_formatter.h"

#include <ctime>
#include <optional>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

#include "app/constants.h"
#include "app/core/text_rules.h"
#include "app/docx/document.h"
#include "app/docx/form_fields.h"
#include "app/docx/wml.h"
#include "app/services/formatting/formatters.h"
#include "app/utils/logger.h"
#include "app/utils/text.h"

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

// A candidate left alone in tracked mode, with the reason the user is shown.
struct Skip : std::runtime_error {
  explicit Skip(const char* reason = MSG_INSIDE_REVISION) : std::runtime_error(reason) {}
};

bool is_revision_wrapper(std::string_view local) {
  return local == "ins" || local == "del" || local == "moveFrom" || local == "moveTo";
}

struct StringWriter final : pugi::xml_writer {
  std::string out;
  void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
};

// The element children of a property element, serialized; `keep` picks which.
template <typename Keep>
std::string children_xml(pugi::xml_node props, Keep&& keep) {
  StringWriter w;
  for (pugi::xml_node c = props.first_child(); c; c = c.next_sibling()) {
    if (c.type() == pugi::node_element && keep(c)) c.print(w, "", pugi::format_raw);
  }
  return w.out;
}

class Tracker {
 public:
  Tracker(docx::WordDocument& document, RevisionStamp stamp) : doc_(document), stamp_(std::move(stamp)) {
    if (doc_.paragraph_count() == 0) return;
    wml_ = doc_.paragraph(0).wml();
    // Ids are shared by revisions, bookmarks and comment ranges: start above all of them.
    const std::string id = wml_->attribute("id");
    const pugi::xml_node root = doc_.paragraph(0).element().root();
    for (pugi::xml_node n = root.first_child(); n;) {
      if (n.type() == pugi::node_element) {
        if (const auto value = docx::parse_int(n.attribute(id.c_str()).value()); value && *value >= next_id_) {
          next_id_ = *value + 1;
        }
      }
      if (n.first_child()) {
        n = n.first_child();
        continue;
      }
      while (n && !n.next_sibling()) n = n.parent();
      if (n) n = n.next_sibling();
    }
  }

  // True when applied; false when the formatter failed or the candidate was skipped.
  bool apply(const FormattingCandidate& c) {
    scratch_.reset();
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

  // Run splitting copies run properties, and with them a w:rPrChange of this save:
  // give every copy an id of its own.
  void finish() {
    if (!wml_ || doc_.paragraph_count() == 0) return;
    const std::string id = wml_->attribute("id");
    std::unordered_set<std::string> seen;
    const pugi::xml_node root = doc_.paragraph(0).element().root();
    for (pugi::xml_node n = root.first_child(); n;) {
      if (n.type() == pugi::node_element && ours(n)) {
        pugi::xml_attribute a = n.attribute(id.c_str());
        if (a && !seen.insert(a.value()).second) {
          a.set_value(std::to_string(next_id_++).c_str());
          seen.insert(a.value());
        }
      }
      if (n.first_child()) {
        n = n.first_child();
        continue;
      }
      while (n && !n.next_sibling()) n = n.parent();
      if (n) n = n.next_sibling();
    }
  }

  std::vector<SkippedCandidate> skipped;

 private:
  // --- revisions ---

  void stamp(pugi::xml_node revision) {
    wml_->set_attr(revision, "id", std::to_string(next_id_++));
    wml_->set_attr(revision, "author", stamp_.author);
    wml_->set_attr(revision, "date", stamp_.date);
    wml_->mark_modified();
  }

  bool ours(pugi::xml_node revision) const {
    return wml_->attr_value(revision, "author") == stamp_.author && wml_->attr_value(revision, "date") == stamp_.date;
  }

  bool foreign(pugi::xml_node revision) const {
    return revision && wml_->attr_value(revision, "author").value_or("") != stamp_.author;
  }

  bool run_foreign(const docx::Run& run, pugi::xml_node paragraph) const {
    for (pugi::xml_node n = run.element().parent(); n && n != paragraph; n = n.parent()) {
      if (is_revision_wrapper(wml_->local_name(n)) && foreign(n)) return true;
    }
    return foreign(wml_->child(run.rpr(), "rPrChange"));
  }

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

  pugi::xml_node snapshot(pugi::xml_node node) { return node ? scratch_.append_copy(node) : pugi::xml_node(); }

  bool is_base_ppr_child(pugi::xml_node c) const {
    const std::string_view local = wml_->local_name(c);
    return local != "rPr" && local != "sectPr" && local != "pPrChange";
  }

  std::string base_ppr_xml(pugi::xml_node ppr) const {
    return children_xml(ppr, [&](pugi::xml_node c) { return is_base_ppr_child(c); });
  }

  // w:rPrChange holding the complete old properties, the last of the run's 2006 properties
  // (extension elements follow it).
  void record_run_change(const docx::Run& run, pugi::xml_node old_rpr) {
    pugi::xml_node rpr = run.rpr();
    if (!rpr || wml_->child(rpr, "rPrChange")) return;  // one of this save's already holds the old ones
    const auto all = [](pugi::xml_node) { return true; };
    if (children_xml(rpr, all) == children_xml(old_rpr, all)) return;
    pugi::xml_node change = wml_->property(rpr, "rPrChange");
    stamp(change);
    pugi::xml_node inner = change.append_child(wml_->element("rPr").c_str());
    for (pugi::xml_node c = old_rpr.first_child(); c; c = c.next_sibling()) {
      if (c.type() == pugi::node_element) inner.append_copy(c);
    }
  }

  // w:pPrChange with the old paragraph properties (no w:rPr, w:sectPr, w:pPrChange), last of
  // the 2006 properties in w:pPr.
  void record_paragraph_change(pugi::xml_node paragraph, pugi::xml_node old_ppr) {
    pugi::xml_node ppr = wml_->child(paragraph, "pPr");
    if (!ppr || wml_->child(ppr, "pPrChange")) return;
    if (base_ppr_xml(ppr) == base_ppr_xml(old_ppr)) return;
    pugi::xml_node change = wml_->property(ppr, "pPrChange");
    stamp(change);
    pugi::xml_node inner = change.append_child(wml_->element("pPr").c_str());
    for (pugi::xml_node c = old_ppr.first_child(); c; c = c.next_sibling()) {
      if (c.type() == pugi::node_element && is_base_ppr_child(c)) inner.append_copy(c);
    }
  }

  bool mark_deleted_by_us(pugi::xml_node paragraph) const {
    for (pugi::xml_node c = wml_->child(wml_->child(paragraph, "pPr"), "rPr").first_child(); c; c = c.next_sibling()) {
      if (wml_->is(c, "del") && ours(c)) return true;
    }
    return false;
  }

  // A deleted paragraph mark: on accept the paragraph runs on into the next one.
  void delete_mark(pugi::xml_node paragraph) {
    if (mark_deleted_by_us(paragraph)) return;
    pugi::xml_node rpr = wml_->property(wml_->properties(paragraph, "pPr"), "rPr");
    stamp(rpr.prepend_child(wml_->element("del").c_str()));
  }

  // Gives `paragraph` the base properties `source` holds, recording its own.
  void give_properties(pugi::xml_node paragraph, pugi::xml_node source) {
    pugi::xml_node ppr = wml_->child(paragraph, "pPr");
    if (base_ppr_xml(ppr) == base_ppr_xml(source)) return;
    ppr = wml_->properties(paragraph, "pPr");
    const pugi::xml_node old = snapshot(ppr);
    std::vector<pugi::xml_node> gone;
    for (pugi::xml_node c = ppr.first_child(); c; c = c.next_sibling()) {
      if (c.type() == pugi::node_element && is_base_ppr_child(c)) gone.push_back(c);
    }
    for (pugi::xml_node c : gone) ppr.remove_child(c);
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
  // those of the first: giving the whole stretch the first one's makes them agree.
  void give_properties_along(std::size_t from, pugi::xml_node source) {
    for (std::size_t k = from; k < doc_.paragraph_count(); ++k) {
      const pugi::xml_node p = doc_.paragraph(k).element();
      give_properties(p, source);
      if (!mark_deleted_by_us(p)) break;
    }
  }

  // Deleted text stays in place: its run is split off, keeps its original properties
  // (a format change inside a deletion would be lost on reject) and goes into w:del.
  void delete_text(const docx::Paragraph& p, const Ranges& ranges) {
    require_deletable(p, ranges);
    for (auto& [run, local] : p.locate_text(ranges)) {
      for (auto it = local.rbegin(); it != local.rend(); ++it) {
        const auto [first, second] = *it;
        if (first >= second) continue;  // a run the range only touches, such as a field mark
        if (second < run.text().size()) run.split_at(second);
        docx::Run piece = first > 0 ? run.split_at(first) : run;
        if (!piece) throw std::runtime_error("run split");
        wrap_deleted(piece);
      }
    }
  }

  // Field characters or drawings must never go with the blanks; checked before anything
  // changes, so that a refused candidate leaves no half of its revisions behind.
  void require_deletable(const docx::Paragraph& p, const Ranges& ranges) const {
    for (const auto& [run, local] : p.locate_text(ranges)) {
      for (const auto& [first, second] : local) {
        if (first < second && run.has_non_text_content()) throw Skip(MSG_NOT_PLAIN_TEXT);
      }
    }
  }

  void wrap_deleted(docx::Run& piece) {
    if (piece.has_non_text_content()) throw std::runtime_error("deleted piece holds more than text");
    pugi::xml_node run = piece.element();
    if (pugi::xml_node rpr = piece.rpr()) {
      if (const pugi::xml_node change = wml_->child(rpr, "rPrChange")) {
        const pugi::xml_node original = snapshot(wml_->child(change, "rPr"));
        while (rpr.first_child()) rpr.remove_child(rpr.first_child());
        for (pugi::xml_node c = original.first_child(); c; c = c.next_sibling()) rpr.append_copy(c);
        if (!rpr.first_child()) run.remove_child(rpr);
      }
    }
    const std::string del_text = wml_->element("delText");
    for (pugi::xml_node c = run.first_child(); c; c = c.next_sibling()) {
      if (wml_->is(c, "t")) c.set_name(del_text.c_str());
    }
    pugi::xml_node del = run.parent().insert_child_before(wml_->element("del").c_str(), run);
    stamp(del);
    del.append_move(run);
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
    pugi::xml_node ins = first.element().parent().insert_child_before(wml_->element("ins").c_str(), first.element());
    stamp(ins);
    pugi::xml_node r = ins.append_child(wml_->element("r").c_str());
    if (const pugi::xml_node rpr = first.rpr()) {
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
    const auto runs = p.runs();
    if (c.run_index < 0 || static_cast<std::size_t>(c.run_index) >= runs.size()) return apply_candidate(doc_, c);
    const docx::Run run = runs[static_cast<std::size_t>(c.run_index)];
    if (run_foreign(run, p.element())) throw Skip();
    const pugi::xml_node old = snapshot(run.rpr());
    if (!apply_candidate(doc_, c)) return false;
    record_run_change(run, old);
    return true;
  }

  bool article_header(const FormattingCandidate& c) {
    const docx::Paragraph p = paragraph_or_none(c.paragraph_index);
    if (!p) return apply_candidate(doc_, c);
    std::unordered_map<const void*, pugi::xml_node> old;
    for (const docx::Run& r : p.text_runs()) {
      if (run_foreign(r, p.element())) throw Skip();
      old.emplace(r.element().internal_object(), snapshot(r.rpr()));
    }
    if (!apply_candidate(doc_, c)) return false;
    // A run split at the end of the heading keeps the old look in its second half.
    for (const docx::Run& r : p.text_runs()) {
      if (const auto it = old.find(r.element().internal_object()); it != old.end()) record_run_change(r, it->second);
    }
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
    if (paragraph_foreign(p)) throw Skip();
    if (before_bare_section_break(static_cast<std::size_t>(c.paragraph_index))) throw Skip(MSG_BEFORE_SECTION_BREAK);
    const pugi::xml_node old = snapshot(p.ppr());
    if (!apply_candidate(doc_, c)) return false;
    record_paragraph_change(p.element(), old);
    return true;
  }

  bool normalize_space(const FormattingCandidate& c) {
    const docx::Paragraph p = paragraph_or_none(c.paragraph_index);
    const core::SharedText* normalized = c.normalized_text();
    if (!p || !normalized) return true;
    const std::string whole = p.text();
    if (whole.empty()) return true;
    const auto deletions = core::normalize_deletions(whole);
    if (core::apply_deletions(whole, deletions) != *normalized) {
      throw std::runtime_error("text changed");
    }
    if (deletions.empty()) return true;
    if (text_foreign(p)) throw Skip();
    delete_text(p, deletions);
    return true;
  }

  // Nothing moves: the blanks at the seam are deleted, the front's mark is deleted,
  // an ASCII blank is inserted where two words meet, and the back takes the front's look.
  bool join(const FormattingCandidate& c) {
    const int i = c.paragraph_index;
    if (i < 0 || static_cast<std::size_t>(i) + 1 >= doc_.paragraph_count()) return true;
    const auto index = static_cast<std::size_t>(i);
    const docx::Paragraph front = doc_.paragraph(index);
    if (front.has_section_break()) throw std::runtime_error("front ends a section");
    if (!doc_.adjacent_in_body(index)) throw std::runtime_error("not adjacent");
    // Across a page end the back stands after the empty paragraph (nothing moves here): the
    // empty one's mark goes too, unless its own candidate took it already.
    std::size_t back_index = index + 1;
    if (const auto* data = c.data_as<core::BreakData>(); data && data->next_index == index + 2) {
      if (index + 2 >= doc_.paragraph_count() || !doc_.adjacent_in_body(index + 1)) throw std::runtime_error("no back");
      const docx::Paragraph gap = doc_.paragraph(index + 1);
      if (!blank_but_for_our_deletions(gap)) throw std::runtime_error("not empty");
      if (paragraph_foreign(gap) || text_foreign(gap)) throw Skip();
      back_index = index + 2;
    }
    const docx::Paragraph back = doc_.paragraph(back_index);
    if (paragraph_foreign(front) || paragraph_foreign(back) || text_foreign(front) || text_foreign(back)) throw Skip();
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
      if (!mark_deleted_by_us(gap.element())) delete_mark(gap.element());
    }
    delete_mark(front.element());
    give_properties_along(index + 1, snapshot(front.ppr()));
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

    // Its blanks go too: a deleted mark alone hands them (and its indent) to the next paragraph.
    const std::string text = p.text();
    if (!text.empty()) delete_text(p, {{0, text.size()}});
    if (index + 1 < doc_.paragraph_count() && doc_.adjacent_in_body(index) && !mark_deleted_by_us(p.element())) {
      give_properties(p.element(), snapshot(doc_.paragraph(index + 1).ppr()));
      delete_mark(p.element());
      return true;
    }
    // The last paragraph, one before a table, or the first of several such: the
    // paragraph before it runs on into it instead.
    if (index == 0 || !doc_.adjacent_in_body(index - 1)) throw std::runtime_error("no paragraph to run on from");
    const docx::Paragraph prev = doc_.paragraph(index - 1);
    if (prev.has_section_break()) throw std::runtime_error("previous paragraph ends a section");
    if (paragraph_foreign(prev)) throw Skip();
    delete_mark(prev.element());
    give_properties_along(index, snapshot(prev.ppr()));
    return true;
  }

  docx::WordDocument& doc_;
  RevisionStamp stamp_;
  docx::Wml* wml_ = nullptr;
  std::int64_t next_id_ = 1;
  pugi::xml_document scratch_;  // copies of properties as they were before a candidate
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

RevisionStamp default_stamp() { return {APP_NAME, utc_timestamp(std::chrono::system_clock::now())}; }

TrackedResult apply_all_tracked(docx::WordDocument& document, const std::vector<FormattingCandidate>& candidates,
                                const RevisionStamp& stamp) {
  Tracker tracker(document, stamp);
  TrackedResult out;
  out.result = apply_all(document, candidates, {},
                         [&](docx::WordDocument&, const FormattingCandidate& c) { return tracker.apply(c); });
  tracker.finish();
  out.skipped = std::move(tracker.skipped);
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
  out.result.output_path = save_under_new_name(document, src_path, output_dir, TRACKED_OUTPUT_SUFFIX);
  logging::get_logger().info("変更履歴付きで整形完了: applied={}, skipped_disabled={}, failed={}, skipped_revisions={}, dst={}",
                             out.result.applied, out.result.skipped_disabled, out.result.failed, out.skipped.size(),
                             out.result.output_path);
  return out;
}

}  // namespace pactline::formatting
