/*
 * Checks the paragraph and run model read from a document, the recognition of article headings,
 * and the preview that applies formatting candidates to that model. Documents are built from XML
 * strings, extract_display_model turns them into ParagraphStyle values, and
 * apply_candidates_virtually returns a changed model while the document stays as it was.
 * Candidates address paragraphs and runs by their index in the unchanged document. The last test
 * covers share_texts, which lets paragraphs of a changed model reuse the text storage of the
 * original ones.
 */
#include "app/core/display_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "app/docx/document.h"
#include "app/services/formatting/virtual_model.h"
#include "tests/analyzers/analyzer_fixtures.h"
#include "tests/support/run_specs.h"

namespace pactline::core {
namespace {

using formatting::apply_candidates_virtually;
using testing::doc_of;
using testing::para;
using testing::run_specs;
using testing::RunSpec;

TEST(DisplayModel, extraction_reads_own_values) {
  // Three paragraphs: one with explicit, negated and absent run properties, one that holds just
  // ideographic spaces, and one whose text sits inside a hyperlink.
  const auto model = extract_display_model(doc_of(
      "<w:p><w:pPr><w:spacing w:line=\"276\"/><w:ind w:left=\"420\"/></w:pPr>"
      "<w:r><w:rPr><w:rFonts w:ascii=\"Century\" w:eastAsia=\"ＭＳ 明朝\"/><w:b/><w:sz w:val=\"21\"/></w:rPr><w:t>第１条</w:t></w:r>"
      "<w:r><w:rPr><w:rFonts w:eastAsia=\"ＭＳ 明朝\"/><w:b w:val=\"0\"/></w:rPr><w:t>（目的）</w:t></w:r>"
      "<w:r><w:t>x</w:t></w:r></w:p>"
      "<w:p><w:pPr><w:spacing w:line=\"360\" w:lineRule=\"exact\"/><w:jc w:val=\"center\"/></w:pPr><w:r><w:t xml:space=\"preserve\">\u3000\u3000</w:t></w:r></w:p>"
      "<w:p><w:hyperlink><w:r><w:t>リンク</w:t></w:r></w:hyperlink></w:p>"));
  ASSERT_EQ(model.size(), 3u);
  const ParagraphStyle& p = model[0];
  EXPECT_EQ(p.text, "第１条（目的）x");
  EXPECT_TRUE(p.is_article_header);
  EXPECT_FALSE(p.is_empty);
  // Without a line rule the value counts in 240ths of a line: 276 / 240 = 1.15.
  EXPECT_DOUBLE_EQ(*p.line_spacing, 1.15);
  // Indents are given in twentieths of a point, 635 EMU each: 420 × 635 = 266700.
  EXPECT_EQ(p.left_indent_emu, 266700);
  ASSERT_EQ(p.runs.size(), 3u);
  const std::vector<RunSpec> runs = run_specs(p);
  // The size is written in half points, so 21 becomes 10.5.
  EXPECT_EQ(runs[0], (RunSpec{"第１条", "Century", 10.5, true, "ＭＳ 明朝", "Century"}));
  // With no ascii font the run's main font name falls back to the East Asian one, while the last
  // field stays unset. Bold switched off is false, which differs from the unset bold of the next
  // run.
  EXPECT_EQ(runs[1], (RunSpec{"（目的）", "ＭＳ 明朝", std::nullopt, false, "ＭＳ 明朝", std::nullopt}));
  EXPECT_EQ(runs[2], (RunSpec{"x", std::nullopt, std::nullopt, std::nullopt}));
  // An exact line height is a length, not a multiple: 360 twentieths of a point × 635 = 228600
  // EMU. The flag on the next line is what tells the two readings of the same field apart.
  EXPECT_DOUBLE_EQ(*model[1].line_spacing, 228600.0);
  EXPECT_FALSE(model[1].line_spacing_is_multiple);
  EXPECT_TRUE(p.line_spacing_is_multiple);
  EXPECT_EQ(model[1].alignment, "center");
  EXPECT_EQ(p.alignment, "");
  // A paragraph of ideographic spaces counts as empty although its text is kept.
  EXPECT_TRUE(model[1].is_empty);
  EXPECT_EQ(model[1].text, "\u3000\u3000");
  EXPECT_EQ(model[2].text, "リンク");
  // Text in a hyperlink belongs to the paragraph's text but gives no run, so run indexes do not
  // count it.
  EXPECT_TRUE(model[2].runs.empty());
  EXPECT_TRUE(model[0].modification_types.empty());
}

// Equal names are one entry of the pool, whichever thread builds the model; a run reads its
// text from its paragraph's, and a stretch past that text gives what lies inside it.
TEST(DisplayModel, runs_share_font_names_and_read_their_text_from_the_paragraph) {
  const FontName mincho("ＭＳ 明朝");
  EXPECT_EQ(mincho, FontName(std::string("ＭＳ 明朝")));
  // Comparing addresses shows that both names refer to one pool entry, not merely to equal
  // strings.
  EXPECT_EQ(&*mincho, &*FontName(std::optional<std::string_view>("ＭＳ 明朝")));
  EXPECT_NE(mincho, FontName("Century"));
  EXPECT_NE(mincho, FontName());
  EXPECT_EQ(FontName(std::optional<std::string>()), std::nullopt);
  EXPECT_EQ(FontName(""), FontName(""));
  // An empty name is a value of its own and must not be taken for an unset one.
  EXPECT_NE(FontName(""), FontName());

  // Sized before the threads start, so each thread writes its own element and the vector never
  // reallocates under them.
  std::vector<const std::string*> seen(4);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < seen.size(); ++t) {
    // The index is captured by value because the loop goes on changing it; the vector is captured
    // by reference and outlives the threads, which are joined below.
    threads.emplace_back([&seen, t] {
      for (int i = 0; i < 200; ++i) FontName("face " + std::to_string(i));
      // The temporary FontName is gone after this statement, yet the pointer is read later, so the
      // pool entry has to outlive the name that made it.
      seen[t] = &*FontName("face 7");
    });
  }
  // Joining first makes the threads' writes visible to the comparison below.
  for (std::thread& t : threads) t.join();
  for (const std::string* s : seen) EXPECT_EQ(s, &*FontName("face 7"));

  const auto model = extract_display_model(doc_of(
      "<w:p><w:r><w:rPr><w:rFonts w:eastAsia=\"ＭＳ 明朝\"/></w:rPr><w:t>甲は</w:t></w:r>"
      "<w:r><w:rPr><w:rFonts w:ascii=\"ＭＳ 明朝\"/></w:rPr><w:t>乙に</w:t></w:r></w:p>"));
  ASSERT_EQ(model[0].runs.size(), 2u);
  // The same face is the East Asian font of one run and the ascii font of the other; both slots
  // draw on one pool.
  EXPECT_EQ(&*model[0].runs[0].east_asia_font, &*model[0].runs[1].font_name);
  EXPECT_EQ(model[0].text_of(model[0].runs[1]), "乙に");

  ParagraphStyle p;
  p.text = "abc";
  // A stretch is cut at the end of the text: begin 1 and size 10 give "bc". The last row would
  // wrap if begin and size were added in 32 bits, so it guards the bounds check against overflow.
  const struct {
    std::uint32_t begin, size;
    std::string_view text;
  } stretches[] = {{0, 3, "abc"}, {1, 10, "bc"}, {3, 1, ""}, {10, 5, ""}, {UINT32_MAX, UINT32_MAX, ""}};
  for (const auto& s : stretches) {
    EXPECT_EQ(p.text_of(RunStyle(s.begin, s.size, {}, std::nullopt, std::nullopt)), s.text) << s.begin << "+" << s.size;
  }
}

TEST(DisplayModel, article_pattern) {
  // Blanks before the heading may be ideographic, tab, no-break or em spaces, in any mixture.
  for (const char* yes : {"\u3000第３条（目的）", "第十二条", " 第1条", "\t\u00A0\u2003\u3000第2条"}) {
    EXPECT_TRUE(is_article_heading(yes)) << yes;
  }
  // This check takes the text literally: blanks inside the number are refused, unlike in the
  // model's own flag tested below. Citations fail through what follows the number, even past
  // several blanks, and a stray invalid byte in front must not be skipped like a blank.
  for (const char* no : {"第 3 条", "附則第1条", "第1項", "", "第２２条第1項に定める", "第5条の規定により",
                          "第3条に定める義務", "\xFF第1条", "「第3条」", "・第3条",
                          "第２３５４条 　 　第3項に定める", "第4条　第二号の"}) {
    EXPECT_FALSE(is_article_heading(no)) << no;
  }
}

// The model's heading flag reads the structure: pasted 「第 1 条」 is a heading, a citation is not.
TEST(DisplayModel, article_header_flag_reads_the_structure) {
  struct Row {
    const char* text;
    bool header;
  };
  const Row rows[] = {
      {"\u3000第３条（目的）", true}, {"第十二条", true},          {"第 3 条", true},
      {"第 1 条（目的）", true},      {"第　１　条 使用許諾", true}, {"第3条及び第4条　削除", true},
      {"第一条 この法律は、", true},  {"附則第1条", false},          {"第1項", false},
      {"第5条の規定により", false},   {"第 22 条 第 1 項に定める", false}, {"第1章　総則", false},
      {"", false},                    {"甲は、第3条に定める", false},
  };
  // The rows become one document, so paragraph i must answer to row i; the empty row has to yield
  // a paragraph too, or the later rows would shift.
  std::string body;
  for (const Row& row : rows) body += para(row.text);
  const auto model = extract_display_model(doc_of(body));
  ASSERT_EQ(model.size(), std::size(rows));
  for (std::size_t i = 0; i < model.size(); ++i) EXPECT_EQ(model[i].is_article_header, rows[i].header) << rows[i].text;
}

TEST(DisplayModel, article_heading_extent) {
  struct Row {
    const char* text;
    const char* heading;  // the part that a bold heading covers
    const char* number;
    const char* branch;
  };
  // Leading blanks stay outside the heading, and so does the blank before body text. A blank
  // between number and bracketed title lies inside. A bracket that never closes is no title, so
  // that heading ends after 条.
  const Row rows[] = {
      {"第1条", "第1条", "1", ""},
      {"第1条（目的）", "第1条（目的）", "1", ""},
      {"\u3000第３条の２　（定義）本契約において", "第３条の２　（定義）", "３", "の２"},
      {"第1条　甲は、乙に対し", "第1条", "1", ""},
      {"第十二条【解除】 甲は", "第十二条【解除】", "十二", ""},
      {"第2条（未完", "第2条", "2", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    const std::string_view text(row.text);
    const auto h = match_article_heading(text);
    ASSERT_TRUE(h.has_value());
    // The offsets are bytes into the text as passed, with the end exclusive.
    EXPECT_EQ(text.substr(h->begin, h->end - h->begin), row.heading);
    // Number and branch are given as written, full-width or kanji digits included, with no
    // conversion.
    EXPECT_EQ(h->number, row.number);
    EXPECT_EQ(h->branch, row.branch);
  }
}

// A run index of -1 addresses the whole paragraph, and a paragraph index of -1 none in particular.
// All candidates share one id, so these tests cannot tell them apart by it.
FormattingCandidate cand(CandidateType t, int pi, int ri = -1) { return FormattingCandidate("c", t, pi, ri, "", ""); }

std::vector<std::string> texts_of(const std::vector<ParagraphStyle>& model) {
  std::vector<std::string> out;
  for (const auto& p : model) out.emplace_back(p.text.view());
  return out;
}

// The model shows the bold where the copy has it: on the heading's part only, the run split
// there, every character kept.
TEST(VirtualApplication, heading_bold_covers_the_heading_part_only) {
  struct Row {
    const char* name;
    std::string body;
    std::vector<RunSpec> runs;
  };
  // In the first row the blank after the number falls to the body run. The split-off part keeps
  // bold unset rather than false. The last row has a title without brackets, so the whole line is
  // heading and nothing is split.
  const Row rows[] = {
      {"statute style", para("第一条　この法律は、"),
       {{"第一条", std::nullopt, std::nullopt, true}, {"　この法律は、", std::nullopt, std::nullopt, std::nullopt}}},
      {"pasted, with a title", para("第 1 条（目的）本契約は、"),
       {{"第 1 条（目的）", std::nullopt, std::nullopt, true}, {"本契約は、", std::nullopt, std::nullopt, std::nullopt}}},
      {"heading alone", para("第 1 条 使用許諾"), {{"第 1 条 使用許諾", std::nullopt, std::nullopt, true}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto doc = doc_of(row.body);
    const auto out = apply_candidates_virtually(doc, {cand(CandidateType::ARTICLE_HEADER, 0)});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(run_specs(out[0]), row.runs);
    EXPECT_TRUE(out[0].is_article_header);
    EXPECT_TRUE(out[0].modification_types.contains(CandidateType::ARTICLE_HEADER));
  }
}

TEST(VirtualApplication, phase_one_actions_defaults_and_failures) {
  // The middle run holds just a blank, to show that heading bold passes over it.
  const auto doc = doc_of("<w:p><w:r><w:t>第1条</w:t></w:r><w:r><w:t xml:space=\"preserve\">\u3000</w:t></w:r>"
                          "<w:r><w:t>（目的）</w:t></w:r></w:p>" +
                          para("本文") + para(""));
  // Taken before applying and compared afterwards, to prove that the preview leaves the document
  // untouched.
  const auto before = extract_display_model(doc);
  std::vector<FormattingCandidate> list;
  list.push_back(cand(CandidateType::ARTICLE_HEADER, 0));
  // This candidate and the next two carry no data, so the defaults apply: 10.5 points, 1.15 lines
  // and no indent.
  list.push_back(cand(CandidateType::FONT_SIZE_UNIFY, 1, 0));
  list.push_back(cand(CandidateType::LINE_SPACING, 1));
  list.push_back(cand(CandidateType::INDENT_FIX, 1));
  list.push_back(cand(CandidateType::FONT_UNIFY, 1, 5));  // past the last run: fails
  list.back().data = FontUnifyData{"Meiryo", ""};
  list.push_back(cand(CandidateType::FONT_UNIFY, 1, 0));
  list.back().enabled = false;
  list.back().data = FontUnifyData{"Meiryo", ""};
  list.push_back(cand(CandidateType::FONT_UNIFY, 1, 0));  // no target: accepted, no change
  // The document has three paragraphs, so index 7 hits nothing and must not disturb the other
  // candidates.
  list.push_back(cand(CandidateType::LINE_SPACING, 7));
  list.push_back(cand(CandidateType::MARGIN_FIX, -1));
  list.push_back(cand(CandidateType::ARTICLE_HEADER, 2));  // no heading: fails
  const auto out = apply_candidates_virtually(doc, list);
  EXPECT_EQ(extract_display_model(doc), before);
  EXPECT_EQ(out[0].runs[0].bold, true);
  // The blank run stays unset although the runs on both sides of it become bold.
  EXPECT_EQ(out[0].runs[1].bold, std::nullopt);
  EXPECT_EQ(out[0].runs[2].bold, true);
  EXPECT_EQ(out[1].runs[0].size_pt, 10.5);
  EXPECT_EQ(out[1].line_spacing, 1.15);
  EXPECT_EQ(out[1].left_indent_emu, 0);
  EXPECT_EQ(out[1].runs[0].font_name, std::nullopt);
  EXPECT_EQ(out[0].modification_types, KindSet{CandidateType::ARTICLE_HEADER});
  // Kinds are recorded for actual changes: the three font candidates, one failed, one disabled and
  // one without a target, leave no FONT_UNIFY here.
  EXPECT_EQ(out[1].modification_types,
            (KindSet{CandidateType::FONT_SIZE_UNIFY, CandidateType::LINE_SPACING,
                                     CandidateType::INDENT_FIX}));
  EXPECT_TRUE(out[2].modification_types.empty());

  // A value out of range fails its candidate only, as saving does.
  auto bad = cand(CandidateType::FONT_SIZE_UNIFY, 1, 0);
  // Neither the infinite number nor the 10.5 beside it may reach the run.
  bad.data = FontSizeData{std::numeric_limits<double>::infinity(), 10.5};
  auto broken = cand(CandidateType::LINE_SPACING, 1);
  broken.data = LineSpacingData{std::nan(""), 1.0};
  // Both candidates go in together, so one failure must not end the call with an exception.
  const auto failed = apply_candidates_virtually(doc, {bad, broken});
  EXPECT_EQ(failed[1].runs[0].size_pt, std::nullopt);
  EXPECT_EQ(failed[1].line_spacing, std::nullopt);
  EXPECT_TRUE(failed[1].modification_types.empty());
}

TEST(VirtualApplication, normalize_space_deletes_blanks_in_their_runs) {
  // The two blanks to delete lie in different runs: one ends the first, the other stands between 1
  // and 条 in the bold second run.
  const auto doc = doc_of("<w:p><w:r><w:t xml:space=\"preserve\">第 </w:t></w:r><w:r><w:rPr><w:b/></w:rPr>"
                          "<w:t xml:space=\"preserve\">1 条\u3000本文</w:t></w:r></w:p>");
  auto c = cand(CandidateType::NORMALIZE_SPACE, 0);
  // The first field is the wanted text. It still has the ideographic space, so that one is kept
  // while the two ASCII blanks go.
  c.data = SpaceData{"第1条\u3000本文", false, std::nullopt, {}};
  const auto out = apply_candidates_virtually(doc, {c});
  EXPECT_EQ(out[0].text, "第1条\u3000本文");
  EXPECT_TRUE(out[0].is_article_header);
  ASSERT_EQ(out[0].runs.size(), 2u);
  // Each blank is taken out of the run that held it, so the run border and the second run's bold
  // survive.
  EXPECT_EQ(run_specs(out[0]), (std::vector<RunSpec>{{"第", std::nullopt, std::nullopt, std::nullopt},
                                                     {"1条\u3000本文", std::nullopt, std::nullopt, true}}));
  EXPECT_EQ(out[0].modification_types, KindSet{CandidateType::NORMALIZE_SPACE});
}

TEST(VirtualApplication, removals_and_joins_follow_the_formatter) {
  std::string body;
  // Paragraphs 5 and 6 are empty, the others read p0 to p7 by index.
  for (int i = 0; i < 8; ++i) body += (i == 5 || i == 6) ? para("") : para("p" + std::to_string(i));
  const auto doc = doc_of(body);
  // Indexes mean the unchanged document, whatever the order of the list. Eight paragraphs lose two
  // by removal and two by joining, which leaves four.
  std::vector<FormattingCandidate> list = {cand(CandidateType::REMOVE_EMPTY_PARAGRAPH, 5),
                                           cand(CandidateType::REMOVE_EMPTY_PARAGRAPH, 6),
                                           cand(CandidateType::REMOVE_EXTRA_BREAK, 7),
                                           cand(CandidateType::REMOVE_EXTRA_BREAK, 1),
                                           cand(CandidateType::REMOVE_EXTRA_BREAK, 2)};
  const auto out = apply_candidates_virtually(doc, list);
  // Chained joins at 1 and 2 keep all three texts, with a blank between ASCII words.
  EXPECT_EQ(texts_of(out), (std::vector<std::string>{"p0", "p1 p2 p3", "p4", "p7"}));
  EXPECT_EQ(out[1].modification_types, KindSet{CandidateType::REMOVE_EXTRA_BREAK});
  // A join takes in the following paragraph. Paragraph 7 is the last, so its candidate does
  // nothing and leaves no kind behind.
  EXPECT_TRUE(out[3].modification_types.empty());
}

TEST(VirtualApplication, grouping_by_paragraph) {
  std::vector<FormattingCandidate> list = {cand(CandidateType::MARGIN_FIX, -1), cand(CandidateType::FONT_UNIFY, 2, 0),
                                           cand(CandidateType::NORMALIZE_SPACE, 0), cand(CandidateType::FONT_SIZE_UNIFY, 2, 0)};
  list[3].enabled = false;
  // The index holds pointers into the list, so the list must outlive it and must not be resized
  // meanwhile.
  const auto index = index_candidates_by_paragraph(list);
  ASSERT_EQ(index.size(), 2u);
  EXPECT_EQ(index.at(2).size(), 2u);
  // Disabled candidates are indexed too, in list order; whoever applies them has to look at the
  // flag.
  EXPECT_EQ(index.at(2)[1], &list[3]);
  EXPECT_EQ(index.at(0)[0], &list[2]);
  // A candidate without a paragraph is left out.
  EXPECT_FALSE(index.count(-1));
}

// Equal texts come to hold the original's block, in the order of their sources; others keep
// their own. A long stretch (looked up rather than scanned) behaves the same.
TEST(ShareTexts, an_equal_text_holds_the_original_block) {
  struct Case {
    const char* name;
    std::vector<std::string> original;
    std::vector<std::string> after;
    std::vector<int> shares;  // after[k] holds original[shares[k]]'s block, or -1: its own
  };
  std::vector<std::string> many;
  for (int i = 0; i < 40; ++i) many.push_back("行" + std::to_string(i));
  std::vector<std::string> many_after = many;
  many_after.erase(many_after.begin() + 10);
  many_after[20] = "行21行22";
  many_after.erase(many_after.begin() + 21);
  std::vector<int> many_shares;
  for (int i = 0; i < 40; ++i) {
    if (i != 10 && i != 22) many_shares.push_back(i == 21 ? -1 : i);
  }
  // In the repeat case the second 同 has to take block 2: a search that started over would find
  // block 0 again.
  const std::vector<Case> cases = {
      {"unchanged", {"甲", "乙"}, {"甲", "乙"}, {0, 1}},
      {"joined", {"甲は", "乙に", "丙"}, {"甲は乙に", "丙"}, {-1, 2}},
      {"blank removed", {"甲", "", "乙"}, {"甲", "乙"}, {0, 2}},
      {"cleaned", {"甲　　乙"}, {"甲　乙"}, {-1}},
      {"a repeat is matched in order", {"同", "違", "同"}, {"同", "同"}, {0, 2}},
      {"long stretch", many, many_after, many_shares},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<ParagraphStyle> original(c.original.size());
    for (std::size_t i = 0; i < original.size(); ++i) original[i].add_run(c.original[i]);
    std::vector<ParagraphStyle> after(c.after.size());
    for (std::size_t i = 0; i < after.size(); ++i) after[i].add_run(c.after[i]);
    // The last argument is the inclusive index of the final source, so the original must not be
    // empty, or the subtraction would wrap.
    share_texts(after.begin(), after.end(), original, 0, original.size() - 1);
    ASSERT_EQ(c.shares.size(), after.size());
    for (std::size_t k = 0; k < after.size(); ++k) {
      EXPECT_EQ(after[k].text, c.after[k]) << k;  // the text itself never changes
      // Empty texts are left out of the address check, which tells something just for texts that
      // have characters to store.
      if (c.shares[k] >= 0 && !after[k].text.empty()) {
        EXPECT_EQ(after[k].text.data(), original[static_cast<std::size_t>(c.shares[k])].text.data()) << k;
      } else if (c.shares[k] < 0) {
        // A joined or cleaned text matches no source, so it may point into none of them.
        for (const ParagraphStyle& o : original) EXPECT_NE(after[k].text.data(), o.text.data()) << k;
      }
    }
  }
}

}  // namespace
}  // namespace pactline::core
