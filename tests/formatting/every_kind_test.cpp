// Every kind of the kind table, through each place that must know it: a kind that one of
// them leaves out (a new kind without its piece there) fails here.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "app/config/default_settings.h"
#include "app/core/candidate_kinds.h"
#include "app/core/kind_legend.h"
#include "app/core/proposal_text.h"
#include "app/services/analyzers/document_analyzer.h"
#include "app/services/formatting/virtual_model.h"
#include "app/services/formatting/engine.h"
#include "app/services/formatting/tracked_formatter.h"
#include "tests/analyzers/analyzer_fixtures.h"

namespace pactline {
namespace {

using core::CandidateType;
using core::FormattingCandidate;
using testing::para;
using Json = nlohmann::ordered_json;

std::string run(std::string_view rpr, std::string_view text) {
  return "<w:r><w:rPr>" + std::string(rpr) + "</w:rPr><w:t xml:space=\"preserve\">" + std::string(text) +
         "</w:t></w:r>";
}

// A small contract with something of every kind to propose.
std::string every_kind_body() {
  const std::string mincho = "<w:rFonts w:ascii=\"ＭＳ 明朝\" w:hAnsi=\"ＭＳ 明朝\" w:eastAsia=\"ＭＳ 明朝\"/>";
  const std::string gothic = "<w:rFonts w:ascii=\"ＭＳ ゴシック\" w:hAnsi=\"ＭＳ ゴシック\" w:eastAsia=\"ＭＳ ゴシック\"/>";
  const std::string i0 = "<w:ind w:left=\"0\"/>";
  const std::string i420 = "<w:ind w:left=\"420\"/>";
  return para("第1条（目的）") +                                                       // article header
         "<w:p><w:pPr>" + i0 + "</w:pPr>" + run(mincho, "本契約は、甲乙間の取引に適用する。") + "</w:p>" +
         "<w:p><w:pPr>" + i0 + "</w:pPr>" + run(mincho, "甲は、乙に業務を委託する。") + "</w:p>" +
         "<w:p><w:pPr>" + i420 + "</w:pPr>" + run(gothic, "乙は、これを受託する。") + "</w:p>" +  // font, indent
         "<w:p>" + run(mincho + "<w:sz w:val=\"24\"/>", "委託料は別途定める。") + "</w:p>" +         // size
         para("代金の支払は、翌月末日までに行う。", "<w:spacing w:line=\"240\" w:lineRule=\"auto\"/>") +  // spacing
         para("第2条　乙は、甲の指示に従い") + para("業務を行うものとする。") +               // a page-end join
         para("") + para("") +                                                               // empty paragraphs
         para("委託の範囲は   別紙のとおりとする。") +                                        // spaces
         para("第3条（協議）") + para("本契約に定めのない事項は、協議する。") +
         "<w:sectPr><w:pgMar w:top=\"1985\" w:right=\"1701\" w:bottom=\"1701\" w:left=\"1701\"/></w:sectPr>";
}

// The margins are proposed only where a policy other than keeping them is set.
const Json& every_kind_options() {
  static const Json options = Json::parse(R"({"margin_policy": "standard"})");
  return options;
}

std::map<CandidateType, int> kinds_found(const std::vector<FormattingCandidate>& candidates) {
  std::map<CandidateType, int> found;
  for (const FormattingCandidate& c : candidates) ++found[c.candidate_type];
  return found;
}

TEST(EveryKind, is_analysed_saved_plainly_saved_tracked_and_previewed) {
  testing::TempDir dir;
  const std::string src = dir.write("every.docx", testing::docx_from_body(every_kind_body()));
  const auto source = docx::WordDocument::from_bytes(testing::read_bytes(src));
  auto candidates = analyzers::DocumentAnalyzer().analyze(source, every_kind_options(), Json::object());
  for (FormattingCandidate& c : candidates) {
    if (c.is_locked()) c.unlock();
    c.enabled = true;
  }
  std::map<CandidateType, int> found;
  std::map<CandidateType, bool> only_document_level;
  for (const FormattingCandidate& c : candidates) {
    ++found[c.candidate_type];
    only_document_level.try_emplace(c.candidate_type, true).first->second &= c.is_document_level();
  }

  const formatting::FormattingResult plain =
      formatting::FormattingEngine().save_formatted(source.clone(), src, dir.path().string(), candidates);
  const formatting::TrackedResult tracked = formatting::save_tracked(source.clone(), src, dir.path().string(),
                                                                     candidates, {"pactline", "2026-04-01T09:30:00Z"});
  EXPECT_EQ(plain.failed, 0);
  EXPECT_EQ(tracked.result.failed, 0);
  EXPECT_TRUE(tracked.skipped.empty());
  for (const std::string& saved : {plain.output_path, tracked.result.output_path}) {
    EXPECT_NO_THROW(docx::WordDocument::from_bytes(testing::read_bytes(saved))) << saved;
  }

  // What the preview shows: the kinds that changed each paragraph of the copy, and the
  // paragraphs taken out of it.
  std::map<CandidateType, int> shown;
  const formatting::VirtualModel model(source, candidates);
  for (const core::ParagraphStyle& p : model.paragraphs()) {
    for (CandidateType t : p.modification_types) ++shown[t];
  }
  auto copy = source.clone();
  EXPECT_EQ(formatting::apply_to_copy(copy, candidates, [&](const FormattingCandidate& c) { ++shown[c.candidate_type]; }),
            model.paragraphs());

  for (const core::CandidateKind& kind : core::CANDIDATE_KINDS) {
    SCOPED_TRACE(std::string(kind.value));
    ASSERT_GE(found[kind.type], 1) << "the fixture or the analysis has none of this kind";
    EXPECT_EQ(plain.applied_for(kind.type), found[kind.type]) << "plain save";
    EXPECT_EQ(tracked.result.applied_for(kind.type), found[kind.type]) << "tracked save";
    // A candidate of the whole document (the margins) changes no paragraph: the list names it.
    if (!only_document_level[kind.type]) {
      EXPECT_GE(shown[kind.type], 1) << "preview";
    }
  }
}

// The facts of each row hold for what the analysis finds: its scope, its rule, its legend
// entry, and a text that tells the reader what it changes.
TEST(EveryKind, row_facts_hold_for_the_candidates_found) {
  const auto source = docx::WordDocument::from_bytes(testing::docx_from_body(every_kind_body()));
  const auto candidates = analyzers::DocumentAnalyzer().analyze(source, every_kind_options(), Json::object());
  const auto found = kinds_found(candidates);
  for (const FormattingCandidate& c : candidates) {
    SCOPED_TRACE(c.id);
    switch (core::kind_of(c.candidate_type).scope) {
      case core::KindScope::run:
        EXPECT_GE(c.paragraph_index, 0);
        EXPECT_GE(c.run_index, 0);
        break;
      case core::KindScope::paragraph:
        EXPECT_GE(c.paragraph_index, 0);
        EXPECT_EQ(c.run_index, -1);
        break;
      case core::KindScope::document:
        EXPECT_TRUE(c.is_document_level());
        break;
      case core::KindScope::unset:
        ADD_FAILURE() << "a kind without a scope";
        break;
    }
    EXPECT_FALSE(core::change_summary(c).empty()) << "the proposal list's text";
  }

  const std::vector<core::LegendEntry> legend = core::kind_legend();
  const auto& rules = config::RULE_LABELS();
  const Json& default_rules = config::DEFAULT_SETTINGS()["enabled_rules"];
  for (const core::CandidateKind& kind : core::CANDIDATE_KINDS) {
    SCOPED_TRACE(std::string(kind.value));
    ASSERT_GE(found.count(kind.type), 1u);
    // Its rule is listed and on by default, and switching it off takes this kind, and only
    // this kind, out of the analysis.
    EXPECT_EQ(std::count_if(rules.begin(), rules.end(), [&](const auto& r) { return r.first == kind.rule_key; }), 1);
    EXPECT_EQ(default_rules.value(std::string(kind.rule_key), false), true);
    Json rules_on = Json::object();
    rules_on[std::string(kind.rule_key)] = false;
    auto without = kinds_found(analyzers::DocumentAnalyzer().analyze(source, every_kind_options(), rules_on));
    EXPECT_EQ(without.count(kind.type), 0u);
    without[kind.type] = found.at(kind.type);
    EXPECT_EQ(without, found);
    // The legend names each kind that the pages mark, in its markers' colour.
    if (kind.scope != core::KindScope::document) {
      const auto named = std::find_if(legend.begin(), legend.end(), [&](const core::LegendEntry& e) {
        return e.text.find(kind.legend_name) != std::string::npos;
      });
      ASSERT_NE(named, legend.end());
      EXPECT_EQ(named->color, kind.marker_color);
    }
  }
}

}  // namespace
}  // namespace pactline
