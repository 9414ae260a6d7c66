/*
 * Checks that findings come in the order of the rules, that a failing analyzer leaves none of its
 * findings in a collected result, and that streamed findings arrive complete and in order. Stub
 * analyzers are put in the place of a real one through set_analyzer and run on a small sample,
 * where the real font and blank findings on either side show what the stub added or lost. The last
 * tests use generated contracts, to compare the order of kinds with the rule table and the records
 * of a long body with its paragraphs read singly.
 */
#include "app/services/analyzers/document_analyzer.h"

#include <gtest/gtest.h>

#include <map>
#include <new>
#include <set>
#include <stdexcept>
#include <string>

#include "tests/analyzers/analyzer_fixtures.h"
#include "tests/support/generated_contract.h"

namespace pactline::analyzers {
namespace {

using core::CandidateType;
using Json = nlohmann::ordered_json;
using testing::doc_of;

// One run with a differing font and size, and one paragraph with blanks to collapse.
docx::WordDocument sample() {
  // Gives exactly three findings, on which the expected lists below rest: the fonts A and B
  // differ, only the first run states a size, and the third holds five blanks in a row. An edit
  // here can change the outcome of most tests on this sample.
  return doc_of(
      "<w:p><w:r><w:rPr><w:rFonts w:ascii=\"A\"/><w:sz w:val=\"24\"/></w:rPr><w:t>x</w:t></w:r>"
      "<w:r><w:rPr><w:rFonts w:ascii=\"B\"/></w:rPr><w:t>y</w:t></w:r>"
      "<w:r><w:rPr><w:rFonts w:ascii=\"B\"/></w:rPr><w:t xml:space=\"preserve\">z     z。</w:t></w:r></w:p>");
}

// One entry per finding, in order and with repeats kept, so comparing the lists checks the number
// and order of findings as well as their kinds.
std::vector<CandidateType> kinds(const std::vector<core::FormattingCandidate>& found) {
  std::vector<CandidateType> out;
  for (const auto& c : found) out.push_back(c.candidate_type);
  return out;
}

// Fails before it has produced anything, as opposed to the stubs below that write findings first.
class Throwing final : public Analyzer {
 public:
  CandidateType candidate_type() const override { return CandidateType::FONT_SIZE_UNIFY; }
  std::vector<core::FormattingCandidate> analyze(const docx::WordDocument&, const StyleOptions&) const override {
    throw std::runtime_error("boom");
  }
};

// Writes a finding into the gathered list, then fails.
class HalfDone final : public AppendingAnalyzer {
 public:
  CandidateType candidate_type() const override { return CandidateType::FONT_SIZE_UNIFY; }
  // Empty, so that a size finding in a result could only have come through append_records.
  std::vector<core::FormattingCandidate> analyze(const docx::WordDocument&, const StyleOptions&) const override {
    return {};
  }
  void append_records(const ParagraphRecords&, const StyleOptions&, Findings& out) const override {
    out.push_back({"size:0:0", CandidateType::FONT_SIZE_UNIFY, 0, 0, "半端", "半端"});
    throw std::runtime_error("boom");
  }
};

// Settles on `count` findings and writes them, failing after `fail_after` when set.
class Many final : public AppendingAnalyzer {
 public:
  // fail_after is the index at which the stub throws. A value equal to count is never reached,
  // which is how a test asks for a run without failure.
  Many(std::size_t count, std::size_t fail_after) : count_(count), fail_after_(fail_after) {}
  CandidateType candidate_type() const override { return CandidateType::FONT_SIZE_UNIFY; }
  std::vector<core::FormattingCandidate> analyze(const docx::WordDocument&, const StyleOptions&) const override {
    return {};
  }
  void append_records(const ParagraphRecords&, const StyleOptions&, Findings& out) const override {
    // Settling comes before the first finding is written: from then on full stretches may be
    // handed out while this loop is still running. HalfDone never settles.
    out.settle(count_);
    for (std::size_t i = 0; i < count_; ++i) {
      // Thrown before the push, so exactly fail_after_ findings have been written by then.
      if (i == fail_after_) throw std::runtime_error("boom");
      out.push_back({"size:0:" + std::to_string(i), CandidateType::FONT_SIZE_UNIFY, 0, static_cast<int>(i), "", ""});
    }
  }

 private:
  std::size_t count_;
  std::size_t fail_after_;
};

// Throws bad_alloc where the other stubs throw runtime_error, because the analysis must pass this
// one on instead of dropping the analyzer.
class OutOfMemory final : public Analyzer {
 public:
  CandidateType candidate_type() const override { return CandidateType::FONT_SIZE_UNIFY; }
  std::vector<core::FormattingCandidate> analyze(const docx::WordDocument&, const StyleOptions&) const override {
    throw std::bad_alloc();
  }
};

TEST(DocumentAnalyzer, runs_enabled_rules_in_table_order) {
  const auto doc = sample();
  const std::vector<CandidateType> all = {CandidateType::FONT_UNIFY, CandidateType::FONT_SIZE_UNIFY,
                                          CandidateType::NORMALIZE_SPACE};
  struct Row {
    const char* name;
    Json rules;
    std::vector<CandidateType> expected;
  };
  // Json() is null and not an empty object, yet must switch on the same rules. A rule is off only
  // where its key is present and false, so the "switched off" row loses fonts and blanks and keeps
  // the sizes.
  const Row rows[] = {
      {"empty map runs all", Json::object(), all},
      {"absent map runs all", Json(), all},
      {"missing key counts as enabled", Json::parse(R"({"margin_fix": false})"), all},
      {"switched off", Json::parse(R"({"font_unify": false, "remove_extra_space": false})"),
       {CandidateType::FONT_SIZE_UNIFY}},
      {"all off", Json::parse(R"({"font_unify": false, "font_size_unify": false, "line_spacing": false,
         "margin_fix": false, "article_header": false, "indent_fix": false, "remove_extra_break": false,
         "remove_empty_paragraph": false, "remove_extra_space": false})"), {}},
      {"unrelated switches change nothing", Json::parse(R"({"bullet_format": false, "signature_layout": false})"), all},
  };
  // The trace puts the row's name into a failure message, which would otherwise not tell the rows
  // apart.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(kinds(DocumentAnalyzer().analyze(doc, Json::object(), row.rules)), row.expected);
  }
}

TEST(DocumentAnalyzer, a_failing_analyzer_contributes_nothing) {
  const auto doc = sample();
  DocumentAnalyzer analyzer;
  // Replaces the real size analyzer, so the size kind has to vanish while the kinds before and
  // after it stay.
  analyzer.set_analyzer(CandidateType::FONT_SIZE_UNIFY, std::make_unique<Throwing>());
  EXPECT_EQ(kinds(analyzer.analyze(doc, Json::object(), Json::object())),
            (std::vector<CandidateType>{CandidateType::FONT_UNIFY, CandidateType::NORMALIZE_SPACE}));
  // A bad option leaves only the analyzer that reads it without findings.
  EXPECT_EQ(kinds(DocumentAnalyzer().analyze(doc, Json::parse(R"({"font_size": "big"})"), Json::object())),
            (std::vector<CandidateType>{CandidateType::FONT_UNIFY, CandidateType::NORMALIZE_SPACE}));
  // A number where a font name belongs costs the font findings alone; the sizes, lost to the bad
  // option above, are back.
  EXPECT_EQ(kinds(DocumentAnalyzer().analyze(doc, Json::parse(R"({"latin_font": 1})"), Json::object())),
            (std::vector<CandidateType>{CandidateType::FONT_SIZE_UNIFY, CandidateType::NORMALIZE_SPACE}));
  // The analyzer still holds the Throwing stub for the sizes, so taking away the font analyzer as
  // well leaves only the blanks.
  analyzer.set_analyzer(CandidateType::FONT_UNIFY, nullptr);
  EXPECT_EQ(kinds(analyzer.analyze(doc, Json::object(), Json::object())),
            std::vector<CandidateType>{CandidateType::NORMALIZE_SPACE});
  // What a failing analyzer wrote before it failed goes with it.
  DocumentAnalyzer half_done;
  half_done.set_analyzer(CandidateType::FONT_SIZE_UNIFY, std::make_unique<HalfDone>());
  EXPECT_EQ(kinds(half_done.analyze(doc, Json::object(), Json::object())),
            (std::vector<CandidateType>{CandidateType::FONT_UNIFY, CandidateType::NORMALIZE_SPACE}));
  // The streaming form has to hold the stub's finding back until it is known to stand: once passed
  // to the callback, it could not be withdrawn.
  std::vector<CandidateType> streamed;
  half_done.analyze_each(doc, Json::object(), Json::object(), [&](auto&& found) {
    for (const auto& k : kinds(found)) streamed.push_back(k);
  });
  EXPECT_EQ(streamed, (std::vector<CandidateType>{CandidateType::FONT_UNIFY, CandidateType::NORMALIZE_SPACE}));
}

// A kind with a finding per run is streamed a stretch at a time, in order, once its analyzer
// has settled; one that fails after a stretch went out ends the analysis instead of
// leaving half a kind behind.
TEST(DocumentAnalyzer, streams_a_settled_analyzers_findings_a_stretch_at_a_time) {
  const auto doc = sample();
  // Two full stretches and a rest of 5, so that both the cut at a full stretch and the flush of a
  // short last one are seen.
  const std::size_t count = 2 * Findings::STRETCH + 5;
  DocumentAnalyzer many;
  many.set_analyzer(CandidateType::FONT_SIZE_UNIFY, std::make_unique<Many>(count, count));
  std::vector<std::size_t> sizes;
  std::vector<int> runs;
  many.analyze_each(doc, Json::object(), Json::object(), [&](auto&& found) {
    sizes.push_back(found.size());
    for (const auto& c : found) {
      if (c.candidate_type == CandidateType::FONT_SIZE_UNIFY) runs.push_back(c.run_index);
    }
  });
  // The font kind, three stretches of the sizes, the blanks.
  EXPECT_EQ(sizes, (std::vector<std::size_t>{1, Findings::STRETCH, Findings::STRETCH, 5, 1}));
  ASSERT_EQ(runs.size(), count);
  // The run index equals the order of writing, so this catches a stretch that is lost, repeated or
  // out of place, which the sizes alone would not show.
  for (std::size_t i = 0; i < count; ++i) ASSERT_EQ(runs[i], static_cast<int>(i));
  // The 2 are the font finding and the blank finding of the sample.
  EXPECT_EQ(many.analyze(doc, Json::object(), Json::object()).size(), count + 2);

  // Failing before its first stretch went out, it is dropped as any failing analyzer is.
  DocumentAnalyzer early;
  // Throws one finding short of a full stretch, so nothing has reached the callback and the kind
  // can still be dropped whole.
  early.set_analyzer(CandidateType::FONT_SIZE_UNIFY, std::make_unique<Many>(count, Findings::STRETCH - 1));
  std::vector<CandidateType> streamed;
  early.analyze_each(doc, Json::object(), Json::object(), [&](auto&& found) {
    for (const auto& k : kinds(found)) streamed.push_back(k);
  });
  EXPECT_EQ(streamed, (std::vector<CandidateType>{CandidateType::FONT_UNIFY, CandidateType::NORMALIZE_SPACE}));

  DocumentAnalyzer late;
  // Throws when a full stretch and one more finding have been written, so a stretch has already
  // gone to the callback. analyze_each cannot take it back and lets the exception out, while
  // analyze returns a single list and can still leave the whole kind out.
  late.set_analyzer(CandidateType::FONT_SIZE_UNIFY, std::make_unique<Many>(count, Findings::STRETCH + 1));
  EXPECT_THROW(late.analyze_each(doc, Json::object(), Json::object(), [](auto&&) {}), std::runtime_error);
  EXPECT_EQ(kinds(late.analyze(doc, Json::object(), Json::object())),
            (std::vector<CandidateType>{CandidateType::FONT_UNIFY, CandidateType::NORMALIZE_SPACE}));
}

// Findings lost to a full memory would read as a document with nothing to fix.
TEST(DocumentAnalyzer, running_out_of_memory_ends_the_analysis_instead_of_passing_for_no_findings) {
  const auto doc = sample();
  DocumentAnalyzer analyzer;
  analyzer.set_analyzer(CandidateType::FONT_SIZE_UNIFY, std::make_unique<OutOfMemory>());
  // Both forms must let bad_alloc through, the collecting one included, although it drops an
  // analyzer that fails in another way.
  EXPECT_THROW(analyzer.analyze(doc, Json::object(), Json::object()), std::bad_alloc);
  EXPECT_THROW(analyzer.analyze_each(doc, Json::object(), Json::object(), [](auto&&) {}), std::bad_alloc);
}

}  // namespace
}  // namespace pactline::analyzers

namespace pactline::analyzers {
namespace {

TEST(DocumentAnalyzer, finds_every_kind_in_pipeline_order_on_a_generated_contract) {
  const auto doc = docx::WordDocument::from_bytes(testing::generated_contract(12));
  const auto found = DocumentAnalyzer().analyze(doc, Json::parse(R"({"margin_policy": "report"})"), Json::object());
  std::vector<CandidateType> order;
  for (const auto& c : found) {
    // Neighbouring findings of one kind shrink to one entry. A kind that returns after another is
    // listed again, so font, size, font stays three entries and fails the comparison.
    if (order.empty() || order.back() != c.candidate_type) order.push_back(c.candidate_type);
  }
  std::vector<CandidateType> expected;
  // Expected values come from the rule table itself, so the contract must give at least one
  // finding for each row, and a new row needs a matching flaw in the generated text.
  for (const RuleRow& row : RULE_TO_TYPE) expected.push_back(row.candidate_type);
  EXPECT_EQ(order, expected);
  std::set<std::string> ids;
  // insert reports false for an id already in the set, so a repeat fails and is named.
  for (const auto& c : found) EXPECT_TRUE(ids.insert(c.id).second) << "duplicate id " << c.id;
}

}  // namespace
}  // namespace pactline::analyzers

#include "app/services/analyzers/paragraph_record.h"

namespace pactline::analyzers {
namespace {

// A long body is read in stretches side by side: every record must be what its paragraph
// reads alone, and a font named anywhere must be held once for the whole document.
TEST(ParagraphRecords, a_long_body_read_in_stretches_matches_each_paragraph_read_alone) {
  const auto doc = docx::WordDocument::from_bytes(testing::generated_contract(800));
  // An ASSERT, because a shorter body could be read in one piece and the test would then pass
  // without showing anything about stretches.
  ASSERT_GT(doc.paragraph_count(), 3u * 2048u) << "too short to be read in several stretches";
  const ParagraphRecords records(doc);
  ASSERT_EQ(records.size(), doc.paragraph_count());
  // Maps each font name to the address at which it was first seen held.
  std::map<std::string, const std::string*> fonts;
  std::vector<docx::Paragraph::OwnRun> own;
  for (std::size_t i = 0; i < records.size(); ++i) {
    // A fresh string for each paragraph, as the call appends to it and the run offsets used below
    // count from its start.
    std::string text;
    doc.paragraph(i).append_text_and_own_runs(text, own);
    const ParagraphRecord& r = records[i];
    ASSERT_EQ(r.text.view(), text) << "paragraph " << i;
    ASSERT_EQ(r.runs.size(), own.size()) << "paragraph " << i;
    ASSERT_EQ(r.adjacent_to_next, doc.adjacent_in_body(i)) << "paragraph " << i;
    for (std::size_t k = 0; k < own.size(); ++k) {
      // end is exclusive: a run with begin 2 and end 5 covers three bytes.
      ASSERT_EQ(r.run_text(k).view(), text.substr(own[k].begin, own[k].end - own[k].begin));
      const auto looks = own[k].run.looks();
      for (const auto& [name, held] : {std::pair{looks.latin_font, r.runs[k].latin_font},
                                       std::pair{looks.east_asia_font, r.runs[k].east_asia_font}}) {
        // A null pointer stands for a run that names no font. Both sides must agree on that before
        // either is dereferenced.
        ASSERT_EQ(name.has_value(), held != nullptr);
        if (!name) continue;
        ASSERT_EQ(*held, *name);
        // emplace leaves an existing entry alone, so at->second is the first address seen for the
        // name. The comparison is of addresses and not of text: an equal name stored a second time
        // fails.
        const auto [at, first] = fonts.emplace(*name, held);
        ASSERT_EQ(at->second, held) << "font " << *name << " held twice";
      }
    }
  }
  // Without a single named font the checks on sharing would have been skipped throughout, and the
  // test would pass on nothing.
  EXPECT_FALSE(fonts.empty());
}

}  // namespace
}  // namespace pactline::analyzers
