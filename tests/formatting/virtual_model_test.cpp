// The right pane shows what is saved: for every corpus file and fixture, with every
// candidate switched on, the virtual model equals the model of the saved copy on every field.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "app/core/candidate_tally.h"
#include "app/core/display_model.h"
#include "app/services/formatting/paragraph_correspondence.h"
#include "app/services/formatting/virtual_model.h"
#include "app/docx/document.h"
#include "app/services/analyzers/document_analyzer.h"
#include "app/services/formatting/engine.h"
#include "app/services/import_service.h"
#include "app/utils/file_utils.h"
#include "tests/formatting/corpus_inputs.h"
#include "tests/support/docx_builder.h"
#include "tests/support/generated_contract.h"

namespace pactline::formatting {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

std::string describe(const core::ParagraphStyle& p) {
  std::string out = "text=" + std::string(p.text.view()) + " header=" + std::to_string(p.is_article_header) +
                    " empty=" + std::to_string(p.is_empty) +
                    " spacing=" + (p.line_spacing ? std::to_string(*p.line_spacing) : "-") +
                    " indent=" + (p.left_indent_emu ? std::to_string(*p.left_indent_emu) : "-") + " runs:";
  for (const auto& r : p.runs) {
    out += " [" + std::string(p.text_of(r)) + "|" + r.font_name.value_or("-") + "|" + (r.size_pt ? std::to_string(*r.size_pt) : "-") +
           "|" + (r.bold ? (*r.bold ? "b" : "nb") : "-") + "]";
  }
  return out;
}

std::vector<testing::NamedDocument> inputs() {
  return testing::with_corpus({
      {"generated.docx", testing::generated_contract(30)},
      {"fixture.docx", testing::docx_from_body(
      "<w:p><w:r><w:t xml:space=\"preserve\">第 1 条（目的）  </w:t></w:r><w:r><w:rPr><w:b/></w:rPr>"
      "<w:t xml:space=\"preserve\"> 甲は</w:t></w:r><w:hyperlink r:id=\"rId9\"><w:r><w:t xml:space=\"preserve\">"
      "   別紙</w:t></w:r></w:hyperlink><w:r><w:t>を定める。</w:t></w:r></w:p>"
      "<w:p><w:ins w:id=\"1\"><w:r><w:t xml:space=\"preserve\">第2条　甲は   乙に</w:t></w:r></w:ins></w:p>"
      "<w:p><w:r><w:t>第5条の規定により</w:t></w:r></w:p><w:p/><w:p/>"
      "<w:p><w:r><w:rPr><w:sz w:val=\"24\"/></w:rPr><w:t>その対価は</w:t></w:r></w:p>"
      "<w:p><w:r><w:t>別途定める。</w:t></w:r></w:p><w:p/>"
      "<w:p><w:r><w:t>第1章　総則</w:t></w:r></w:p><w:p><w:r><w:t>（目的）</w:t></w:r></w:p>"
      "<w:p><w:r><w:rPr><w:rFonts w:ascii=\"Century\"/><w:sz w:val=\"21\"/></w:rPr>"
      "<w:t>第一条　この法律は、労働契約に関する基本的事項を定める。</w:t></w:r></w:p>")},
      // Sentences split by page ends: a join across each empty paragraph and its removal.
      {"page_ends.docx", testing::docx_from_body(
      "<w:p><w:r><w:t>甲は、乙に対し、本契約に定める業務を委託し、乙は</w:t></w:r></w:p><w:p/>"
      "<w:p><w:r><w:t>これを受託する。その対価は、別途協議のうえ定める</w:t></w:r></w:p><w:p/>"
      "<w:p><w:r><w:t>ところによるものとし、甲は乙に対し、これを支払う</w:t></w:r></w:p>"
      "<w:p><w:r><w:t>ものとする。</w:t></w:r></w:p><w:p/>"
      "<w:p><w:r><w:t>第2条（委託料）</w:t></w:r></w:p>")},
  });
}

TEST(VirtualModel, equals_the_model_of_the_saved_copy_on_every_field) {
  int compared = 0;
  for (const auto& [name, bytes] : inputs()) {
    SCOPED_TRACE(name);
    testing::TempDir dir;
    const std::string src = dir.write("source.docx", bytes);
    const auto found = testing::analyzed(src, true);
    if (!found) continue;  // refused with a message: nothing to show
    const auto& candidates = *found;
    auto shown = formatting::apply_candidates_virtually(docx::WordDocument::open(src), candidates);
    const FormattingResult result =
        FormattingEngine().apply_and_save(src, file_utils::path_string(dir.path() / "out"), candidates);
    const auto saved = core::extract_display_model(result.output_path);
    for (auto& p : shown) p.modification_types.clear();  // the saved copy knows no candidates
    ASSERT_EQ(shown.size(), saved.size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
      if (shown[i] != saved[i]) ADD_FAILURE() << "paragraph " << i << "\n shown: " << describe(shown[i])
                                              << "\n saved: " << describe(saved[i]);
    }
    ++compared;
  }
  EXPECT_GE(compared, 2);
}

// A switch recomputes one stretch of the body; after any sequence of switches the model must
// be the one computed from scratch, paragraph for paragraph (changed kinds included), and
// the reported change must say where it differs from the model before. What the window keeps
// up to date along with it (which paragraph shows which, the counts of its summary) must be
// what a fresh computation gives as well.
TEST(VirtualModel, switching_one_candidate_at_a_time_gives_the_whole_computation) {
  auto documents = inputs();
  documents.emplace_back("generated_400.docx", testing::generated_contract(400));
  // Joins and removals side by side, a table inside a join, a numbered empty paragraph.
  documents.emplace_back("chains.docx", testing::docx_from_body(
      "<w:p><w:r><w:t>第1条　甲は、乙に対し</w:t></w:r></w:p><w:p><w:r><w:t>本件業務を</w:t></w:r></w:p>"
      "<w:p/><w:p><w:r><w:t>委託する。</w:t></w:r></w:p><w:p/><w:p/>"
      "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>表</w:t></w:r></w:p></w:tc></w:tr></w:tbl>"
      "<w:p><w:r><w:t>第2条　乙は</w:t></w:r></w:p><w:p><w:r><w:t>これを受託し</w:t></w:r></w:p>"
      "<w:p><w:pPr><w:numPr><w:numId w:val=\"1\"/></w:numPr></w:pPr></w:p>"
      "<w:p><w:r><w:t xml:space=\"preserve\">その　　対価は  別途</w:t></w:r></w:p><w:p/>"));
  std::mt19937 random(15);
  int switched = 0;
  int mapped_locally = 0;
  for (const auto& [name, bytes] : documents) {
    SCOPED_TRACE(name);
    std::optional<docx::WordDocument> source;
    try {
      source.emplace(docx::WordDocument::from_bytes(bytes));
    } catch (const std::exception&) {
      continue;  // refused with a message: nothing to show
    }
    auto candidates = analyzers::DocumentAnalyzer().analyze(
        *source, Json::parse(R"({"margin_policy": "report"})"), Json::object());
    if (candidates.empty()) continue;
    formatting::VirtualModel model(*source, candidates);
    ASSERT_EQ(model.paragraphs(), formatting::apply_candidates_virtually(*source, candidates));
    // A page that draws the model shares it and sees every update; a copy keeps its own.
    const core::SharedModel drawn = model.shared();
    const formatting::VirtualModel copy = model;
    const std::vector<core::ParagraphStyle> at_start = model.paragraphs();
    const std::size_t count = source->paragraph_count();
    ParagraphCorrespondence map(count, candidates);
    core::CandidateTally tally(candidates);
    services::ImportedDocument imported;
    imported.paragraph_count = count;
    const int rounds = std::min<int>(24, static_cast<int>(candidates.size()) * 2);
    for (int round = 0; round < rounds; ++round) {
      auto& c = candidates[std::uniform_int_distribution<std::size_t>(0, candidates.size() - 1)(random)];
      tally.remove(c);
      if (c.is_locked()) c.unlock();
      c.enabled = !c.enabled;
      tally.add(c);
      ASSERT_EQ(services::format_summary_lines(imported, tally), services::format_summary_lines(imported, candidates));
      const auto before = model.paragraphs();
      const formatting::VirtualModel::Change change = model.update(*source, candidates, c);
      if (!c.is_document_level() && core::is_destructive(c.candidate_type)) {
        const auto reach = model.reach_of(static_cast<std::size_t>(c.paragraph_index));
        ASSERT_TRUE(reach);
        if (map.update(candidates, *reach->candidates, reach->first, reach->last)) {
          ++mapped_locally;
        } else {
          map = ParagraphCorrespondence(count, candidates);
        }
      }
      ASSERT_EQ(map, ParagraphCorrespondence(count, candidates)) << c.id;
      const auto whole = formatting::apply_candidates_virtually(*source, candidates);
      ASSERT_EQ(model.paragraphs().size(), whole.size()) << c.id;
      for (std::size_t i = 0; i < whole.size(); ++i) {
        ASSERT_TRUE(model.paragraphs()[i] == whole[i]) << c.id << " paragraph " << i << "\n incremental: "
                                                      << describe(model.paragraphs()[i]) << "\n whole: "
                                                      << describe(whole[i]);
      }
      // Outside the reported range nothing moved but the indices.
      ASSERT_EQ(before.size() - change.removed + change.inserted, whole.size());
      for (std::size_t i = 0; i < change.first; ++i) ASSERT_TRUE(before[i] == whole[i]) << i;
      for (std::size_t i = change.first + change.removed; i < before.size(); ++i) {
        ASSERT_TRUE(before[i] == whole[i - change.removed + change.inserted]) << i;
      }
      ++switched;
    }
    EXPECT_TRUE(drawn.is(model.paragraphs()));
    EXPECT_TRUE(copy.paragraphs() == at_start);
  }
  EXPECT_GE(switched, 100);
  EXPECT_GE(mapped_locally, 20);
}

// Given the source's own model, each paragraph whose wording formatting leaves as it was holds
// the very text of its source paragraph, from the start and after any switch; the model stays
// the one computed without it.
TEST(VirtualModel, shares_the_unchanged_texts_of_the_original_model) {
  std::vector<std::pair<std::string, std::string>> documents;
  documents.emplace_back("generated_200.docx", testing::generated_contract(200));
  documents.emplace_back("chains.docx", testing::docx_from_body(
      "<w:p><w:r><w:t>第1条　甲は、乙に対し</w:t></w:r></w:p><w:p><w:r><w:t>本件業務を</w:t></w:r></w:p>"
      "<w:p/><w:p><w:r><w:t>委託する。</w:t></w:r></w:p><w:p/><w:p/>"
      "<w:p><w:r><w:t>第2条　乙は</w:t></w:r></w:p><w:p><w:r><w:t>これを受託し</w:t></w:r></w:p>"
      "<w:p><w:r><w:t xml:space=\"preserve\">その　　対価は  別途</w:t></w:r></w:p><w:p/>"));
  std::mt19937 random(7);
  for (const auto& [name, bytes] : documents) {
    SCOPED_TRACE(name);
    const docx::WordDocument source = docx::WordDocument::from_bytes(bytes);
    auto candidates = analyzers::DocumentAnalyzer().analyze(
        source, Json::parse(R"({"margin_policy": "report"})"), Json::object());
    ASSERT_FALSE(candidates.empty());
    const core::SharedModel original(core::extract_display_model(source));
    formatting::VirtualModel model(source, candidates, original);
    auto check = [&](int round) {
      const auto whole = formatting::apply_candidates_virtually(source, candidates);
      ASSERT_EQ(model.paragraphs(), whole) << "round " << round;
      const ParagraphCorrespondence map(source.paragraph_count(), candidates);
      int shared = 0;
      int changed = 0;
      for (std::size_t i = 0; i < source.paragraph_count(); ++i) {
        if (map.fate(i) != ParagraphCorrespondence::Fate::KEPT) continue;
        const core::ParagraphStyle& after = model.paragraphs()[static_cast<std::size_t>(map.copy_of(static_cast<int>(i)))];
        if (after.text != original[i].text) {
          ++changed;
        } else if (!after.text.empty()) {
          EXPECT_EQ(after.text.data(), original[i].text.data()) << "round " << round << " source paragraph " << i;
          ++shared;
        }
      }
      EXPECT_GT(shared, 0) << "round " << round;
      if (round == 0) EXPECT_GT(changed, 0);  // joins or clean-ups did change some texts
    };
    check(0);
    for (int round = 1; round <= 12; ++round) {
      auto& c = candidates[std::uniform_int_distribution<std::size_t>(0, candidates.size() - 1)(random)];
      if (c.is_locked()) c.unlock();
      c.enabled = !c.enabled;
      model.update(source, candidates, c);
      check(round);
    }
  }
}

}  // namespace
}  // namespace pactline::formatting
