/*
 * Runs formatting candidates through the tracked formatter on small hand-written bodies and
 * compares the resulting WordprocessingML as text. The usual path is a body string parsed by
 * doc_of, candidates built by make or space, a call of apply_all_tracked, and then checks of the
 * serialised body, the counts of applied and failed candidates, the skipped list and the list of
 * revision ids. Two tests go through save_with_tracked_changes instead, since they need a real
 * file in a temporary directory. Revision ids are handed out in the order changes are made, so the
 * order of a candidate list decides the numbers the expected strings contain.
 */
#include "app/services/formatting/tracked_formatter.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>

#include "app/services/formatting/revision_ids.h"
#include "app/utils/file_utils.h"
#include "tests/analyzers/analyzer_fixtures.h"

namespace pactline::formatting {
namespace {

using core::CandidateType;
using core::FormattingCandidate;
using testing::doc_of;

// A fixed stamp keeps the expected XML constant from run to run. The date also tells this save
// apart: the fixtures of earlier saves carry the same author name with another date, and
// expect_listed_ids_are_the_revisions_left goes by the date alone.
const RevisionStamp STAMP{"Quorvel Pactline", "2026-04-01T09:30:00Z"};
// The attributes every revision of this save carries, after its id.
const std::string BY = "w:author=\"Quorvel Pactline\" w:date=\"2026-04-01T09:30:00Z\"";

// Raw format with no indent adds no whitespace between elements, so a printed node can be compared
// character for character with a literal, and text made of blanks is not blurred by layout.
std::string xml_of(pugi::xml_node node) {
  std::ostringstream out;
  node.print(out, "", pugi::format_raw);
  return out.str();
}

// The paragraphs are printed back to back without a separator, as the literals write them. What
// stands in the body outside these paragraph elements does not show here, so a test that cares
// about it needs another check.
std::string body_xml(const docx::WordDocument& doc) {
  std::string out;
  for (const auto& p : doc.paragraphs()) out += xml_of(p.element());
  return out;
}

// The id is put together from the paragraph index, the run index and the name of the type, so two
// candidates of one kind at one place would share an id. A run index of -1 stands for a candidate
// on the whole paragraph; font and size candidates give a run.
FormattingCandidate make(CandidateType type, int pi, int ri = -1, core::CandidateData data = {}) {
  FormattingCandidate c("c" + std::to_string(pi) + ":" + std::to_string(ri) + std::string(core::to_value(type)), type,
                        pi, ri, "", "");
  // The data must be of the kind that belongs to the type, as nothing here checks the pairing.
  // Left out, it stays in its default state, which the table below uses for a font candidate
  // without a target.
  c.data = std::move(data);
  return c;
}

FormattingCandidate space(int pi, const std::string& normalized) {
  return make(CandidateType::NORMALIZE_SPACE, pi, -1, core::SpaceData{normalized, false, std::nullopt, {}});
}

TEST(TrackedFormatter, utc_timestamp_is_an_xsd_date_time) {
  // The count of seconds is midnight UTC of that day, 1775001600, plus 34200 for nine and a half
  // hours. The trailing Z means UTC, so the result must not shift with the time zone of the
  // machine running the test.
  EXPECT_EQ(utc_timestamp(std::chrono::system_clock::from_time_t(1775035800)), "2026-04-01T09:30:00Z");
  EXPECT_EQ(default_stamp().author, "Quorvel Pactline");
}

// Each case: one candidate on a small body, and the whole body afterwards.
TEST(TrackedFormatter, each_kind_becomes_one_revision_with_the_old_state_recorded) {
  struct Case {
    const char* name;
    std::string body;
    // One candidate per row on a body without ids means that numbering starts at 1 and that
    // whatever revision appears was made for this candidate.
    FormattingCandidate candidate;
    // The whole body, ids included, so the literal also fixes the order in which revisions are
    // made. In the join of two ASCII words the blanks take 1 and 2, the inserted blank 3, the
    // paragraph mark 4 and the back's property change 5, although the mark's element stands before
    // the blanks in the XML.
    std::string expected;
  };
  // Values change units on the way to the XML. Sizes are written in half points, so 10.5 becomes
  // 21 and 12 was 24. Line spacing is in 240ths of a line under the auto rule, so 1.15 becomes
  // 276. A left indent of 420 twentieths of a point is 266700 in the candidate's unit, at 635 to
  // each twentieth.
  const std::vector<Case> cases = {
      {"font keeps every old run property in the change, which comes last",
       "<w:p><w:r><w:rPr><w:b/><w:color w:val=\"FF0000\"/><w:sz w:val=\"24\"/></w:rPr><w:t>甲</w:t></w:r></w:p>",
       make(CandidateType::FONT_UNIFY, 0, 0, core::FontUnifyData{"ＭＳ 明朝", "", "ＭＳ 明朝", ""}),
       "<w:p><w:r><w:rPr><w:rFonts w:ascii=\"ＭＳ 明朝\" w:hAnsi=\"ＭＳ 明朝\" w:eastAsia=\"ＭＳ 明朝\"/><w:b/>"
       "<w:color w:val=\"FF0000\"/><w:sz w:val=\"24\"/><w:rPrChange w:id=\"1\" " + BY +
           "><w:rPr><w:b/><w:color w:val=\"FF0000\"/><w:sz w:val=\"24\"/></w:rPr></w:rPrChange></w:rPr>"
           "<w:t>甲</w:t></w:r></w:p>"},
      {"size on a run without properties records an empty old set",
       "<w:p><w:r><w:t>甲</w:t></w:r></w:p>", make(CandidateType::FONT_SIZE_UNIFY, 0, 0, core::FontSizeData{10.5, 12.0}),
       "<w:p><w:r><w:rPr><w:sz w:val=\"21\"/><w:rPrChange w:id=\"1\" " + BY +
           "><w:rPr/></w:rPrChange></w:rPr><w:t>甲</w:t></w:r></w:p>"},
      {"a font candidate without a target changes nothing",
       "<w:p><w:r><w:t>甲</w:t></w:r></w:p>", make(CandidateType::FONT_UNIFY, 0, 0),
       "<w:p><w:r><w:t>甲</w:t></w:r></w:p>"},
      {"heading bold covers the heading only; the body half keeps its look unrecorded",
       "<w:p><w:r><w:t>第1条（目的）本契約は</w:t></w:r></w:p>", make(CandidateType::ARTICLE_HEADER, 0),
       "<w:p><w:r><w:rPr><w:b/><w:rPrChange w:id=\"1\" " + BY +
           "><w:rPr/></w:rPrChange></w:rPr><w:t>第1条（目的）</w:t></w:r><w:r><w:t>本契約は</w:t></w:r></w:p>"},
      {"statute style: the number alone bold, w:b in schema order, the change last, the clause unrecorded",
       "<w:p><w:r><w:rPr><w:rFonts w:ascii=\"Century\"/><w:sz w:val=\"21\"/></w:rPr>"
       "<w:t>第一条　この法律は、</w:t></w:r></w:p>",
       make(CandidateType::ARTICLE_HEADER, 0),
       "<w:p><w:r><w:rPr><w:rFonts w:ascii=\"Century\"/><w:b/><w:sz w:val=\"21\"/><w:rPrChange w:id=\"1\" " + BY +
           "><w:rPr><w:rFonts w:ascii=\"Century\"/><w:sz w:val=\"21\"/></w:rPr></w:rPrChange></w:rPr>"
           "<w:t>第一条</w:t></w:r><w:r><w:rPr><w:rFonts w:ascii=\"Century\"/><w:sz w:val=\"21\"/></w:rPr>"
           "<w:t xml:space=\"preserve\">　この法律は、</w:t></w:r></w:p>"},
      {"pasted heading alone: the whole line",
       "<w:p><w:r><w:t xml:space=\"preserve\">第 1 条 使用許諾</w:t></w:r></w:p>", make(CandidateType::ARTICLE_HEADER, 0),
       "<w:p><w:r><w:rPr><w:b/><w:rPrChange w:id=\"1\" " + BY +
           "><w:rPr/></w:rPrChange></w:rPr><w:t xml:space=\"preserve\">第 1 条 使用許諾</w:t></w:r></w:p>"},
      {"spacing: the change is the last child of w:pPr, after w:rPr, and holds no w:rPr",
       "<w:p><w:pPr><w:spacing w:line=\"360\" w:lineRule=\"exact\"/><w:jc w:val=\"both\"/><w:rPr><w:b/></w:rPr>"
       "</w:pPr><w:r><w:t>甲</w:t></w:r></w:p>",
       make(CandidateType::LINE_SPACING, 0, -1, core::LineSpacingData{1.15, 1.0}),
       "<w:p><w:pPr><w:spacing w:line=\"276\" w:lineRule=\"auto\"/><w:jc w:val=\"both\"/><w:rPr><w:b/></w:rPr>"
       "<w:pPrChange w:id=\"1\" " + BY + "><w:pPr><w:spacing w:line=\"360\" w:lineRule=\"exact\"/><w:jc "
       "w:val=\"both\"/></w:pPr></w:pPrChange></w:pPr><w:r><w:t>甲</w:t></w:r></w:p>"},
      {"indent",
       "<w:p><w:pPr><w:ind w:left=\"420\"/></w:pPr><w:r><w:t>甲</w:t></w:r></w:p>",
       make(CandidateType::INDENT_FIX, 0, -1, core::IndentData{0, 266700}),
       "<w:p><w:pPr><w:ind w:left=\"0\"/><w:pPrChange w:id=\"1\" " + BY +
           "><w:pPr><w:ind w:left=\"420\"/></w:pPr></w:pPrChange></w:pPr><w:r><w:t>甲</w:t></w:r></w:p>"},
      {"surplus blanks are deleted where they stand",
       "<w:p><w:r><w:t xml:space=\"preserve\">甲　　　株式会社</w:t></w:r></w:p>", space(0, "甲　株式会社"),
       "<w:p><w:r><w:t xml:space=\"preserve\">甲　</w:t></w:r><w:del w:id=\"1\" " + BY +
           "><w:r><w:delText xml:space=\"preserve\">　　</w:delText></w:r></w:del><w:r><w:t xml:space=\"preserve\">株式会社"
           "</w:t></w:r></w:p>"},
      {"join of two ASCII words: deleted blanks and mark, an inserted blank, the back takes the front's look",
       "<w:p><w:pPr><w:ind w:left=\"0\"/></w:pPr><w:r><w:t xml:space=\"preserve\">This agreement </w:t></w:r></w:p>"
       "<w:p><w:pPr><w:ind w:left=\"840\"/></w:pPr><w:r><w:rPr><w:i/></w:rPr><w:t xml:space=\"preserve\"> shall "
       "apply.</w:t></w:r></w:p>",
       make(CandidateType::REMOVE_EXTRA_BREAK, 0),
       "<w:p><w:pPr><w:ind w:left=\"0\"/><w:rPr><w:del w:id=\"4\" " + BY +
           "/></w:rPr></w:pPr><w:r><w:t xml:space=\"preserve\">This agreement</w:t></w:r><w:del w:id=\"1\" " + BY +
           "><w:r><w:delText xml:space=\"preserve\"> </w:delText></w:r></w:del></w:p>"
           "<w:p><w:pPr><w:ind w:left=\"0\"/><w:pPrChange w:id=\"5\" " + BY +
           "><w:pPr><w:ind w:left=\"840\"/></w:pPr></w:pPrChange></w:pPr><w:del w:id=\"2\" " + BY +
           "><w:r><w:rPr><w:i/></w:rPr><w:delText xml:space=\"preserve\"> </w:delText></w:r></w:del><w:ins "
           "w:id=\"3\" " + BY + "><w:r><w:rPr><w:i/></w:rPr><w:t xml:space=\"preserve\"> </w:t></w:r></w:ins>"
           "<w:r><w:rPr><w:i/></w:rPr><w:t xml:space=\"preserve\">shall apply.</w:t></w:r></w:p>"},
      {"empty paragraph: its blanks and mark deleted, the next paragraph's look given to it",
       "<w:p><w:pPr><w:ind w:left=\"420\"/></w:pPr><w:r><w:t xml:space=\"preserve\">　 </w:t></w:r></w:p>"
       "<w:p><w:r><w:t>本契約</w:t></w:r></w:p>",
       make(CandidateType::REMOVE_EMPTY_PARAGRAPH, 0),
       "<w:p><w:pPr><w:rPr><w:del w:id=\"2\" " + BY + "/></w:rPr><w:pPrChange w:id=\"3\" " + BY +
           "><w:pPr><w:ind w:left=\"420\"/></w:pPr></w:pPrChange></w:pPr><w:del w:id=\"1\" " + BY +
           "><w:r><w:delText xml:space=\"preserve\">　 </w:delText></w:r></w:del></w:p>"
           "<w:p><w:r><w:t>本契約</w:t></w:r></w:p>"},
      {"the last paragraph: the paragraph before it runs on into it",
       "<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:r><w:t>以上</w:t></w:r></w:p><w:p/>",
       make(CandidateType::REMOVE_EMPTY_PARAGRAPH, 1),
       "<w:p><w:pPr><w:jc w:val=\"center\"/><w:rPr><w:del w:id=\"1\" " + BY +
           "/></w:rPr></w:pPr><w:r><w:t>以上</w:t></w:r></w:p><w:p><w:pPr><w:jc w:val=\"center\"/><w:pPrChange "
           "w:id=\"2\" " + BY + "><w:pPr/></w:pPrChange></w:pPr></w:p>"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    auto doc = doc_of(row.body);
    const auto out = apply_all_tracked(doc, {row.candidate}, STAMP);
    // Applied counts the candidate, not the revisions it leaves: the font candidate without a
    // target changes nothing and still counts, while the ASCII join makes five revisions and
    // counts as one.
    EXPECT_EQ(out.result.applied, 1);
    EXPECT_TRUE(out.skipped.empty());
    // Comparing the text exactly also pins the order of children, which the schema fixes: fonts
    // before bold, bold before size, and the change record after the properties of the same
    // element.
    EXPECT_EQ(body_xml(doc), row.expected);
  }
}

// Two candidates meet on one run here: the size change writes a record into the run, and the blank
// collapsing then splits that run in three. The deleted middle needs different treatment from the
// two pieces that stay.
TEST(TrackedFormatter, blanks_deleted_after_a_font_change_carry_the_original_properties) {
  auto doc = doc_of("<w:p><w:r><w:rPr><w:sz w:val=\"24\"/></w:rPr><w:t xml:space=\"preserve\">甲　　　乙</w:t></w:r></w:p>");
  // The size comes first in the list and takes id 1. In the other order the run would already be
  // split when the size is changed, and the ids below would not hold.
  const auto out = apply_all_tracked(
      doc, {make(CandidateType::FONT_SIZE_UNIFY, 0, 0, core::FontSizeData{10.5, 12.0}), space(0, "甲　乙")}, STAMP);
  EXPECT_EQ(out.result.applied, 2);
  const std::string changed = "<w:rPr><w:sz w:val=\"21\"/><w:rPrChange w:id=\"1\" " + BY +
                              "><w:rPr><w:sz w:val=\"24\"/></w:rPr></w:rPrChange></w:rPr>";
  // The tail copied the change with the split; it gets an id of its own.
  const std::string tail = "<w:rPr><w:sz w:val=\"21\"/><w:rPrChange w:id=\"3\" " + BY +
                           "><w:rPr><w:sz w:val=\"24\"/></w:rPr></w:rPrChange></w:rPr>";
  // Of the three blanks one stays and two are deleted. The deleted run carries size 24 and no
  // change record, so rejecting the deletion brings the blanks back with the look they had before
  // this save. The two pieces left standing both show 21 with 24 recorded.
  EXPECT_EQ(body_xml(doc), "<w:p><w:r>" + changed + "<w:t xml:space=\"preserve\">甲　</w:t></w:r><w:del w:id=\"2\" " +
                               BY + "><w:r><w:rPr><w:sz w:val=\"24\"/></w:rPr><w:delText xml:space=\"preserve\">　　"
                                    "</w:delText></w:r></w:del><w:r>" + tail + "<w:t xml:space=\"preserve\">乙</w:t></w:r></w:p>");
}

TEST(TrackedFormatter, ids_start_above_those_in_use_and_source_revisions_stay) {
  // An insertion by somebody else, with id 40. It is kept as a string of its own so that the test
  // can look for it unchanged in the result.
  const std::string foreign =
      "<w:ins w:id=\"40\" w:author=\"Alice\" w:date=\"2025-01-01T00:00:00Z\"><w:r><w:t>追記</w:t></w:r></w:ins>";
  auto doc = doc_of("<w:p><w:bookmarkStart w:id=\"57\" w:name=\"a\"/><w:r><w:t xml:space=\"preserve\">甲　　　乙</w:t>"
                    "</w:r><w:bookmarkEnd w:id=\"57\"/></w:p><w:p>" + foreign + "</w:p>"
                    "<w:p><w:r><w:t>丙</w:t></w:r><w:r><w:t>丁</w:t></w:r></w:p>");
  // The list mixes three outcomes: one deletion in paragraph 0, two run changes in paragraph 2,
  // and a join of paragraph 0 with the foreign insertion in paragraph 1. Paragraph 0 is thus good
  // for collapsing and still unfit for joining.
  std::vector<FormattingCandidate> list = {space(0, "甲　乙")};
  for (int r = 0; r < 2; ++r) list.push_back(make(CandidateType::FONT_UNIFY, 2, r, core::FontUnifyData{"ＭＳ 明朝", ""}));
  list.push_back(make(CandidateType::REMOVE_EXTRA_BREAK, 0));
  apply_all_tracked(doc, list, STAMP);
  const std::string xml = body_xml(doc);
  EXPECT_NE(xml.find(foreign), std::string::npos);

  std::set<long> ours;
  std::set<std::string> dates;
  for (const auto& p : doc.paragraphs()) {
    for (const pugi::xpath_node& x : p.element().select_nodes("descendant::*[@w:author]")) {
      const pugi::xml_node n = x.node();
      // The foreign insertion also has an author attribute, so the query finds it as well. It has
      // to be passed over, or its id 40 would fail the lower bound.
      if (std::string(n.attribute("w:author").value()) != "Quorvel Pactline") continue;
      const long id = std::stol(n.attribute("w:id").value());
      // The highest id in use belongs to a bookmark, not to a revision. Bookmark ids count as
      // taken too, so the first new id must be 58 or more.
      EXPECT_GT(id, 57);
      EXPECT_TRUE(ours.insert(id).second) << "duplicate id " << id;
      dates.insert(n.attribute("w:date").value());
    }
  }
  // One deletion for the collapsed blanks and one change for each of the two runs make three.
  EXPECT_EQ(ours.size(), 3u);  // the join touches the insertion and is left out
  EXPECT_EQ(dates, std::set<std::string>{STAMP.date});
}

// Ids in use at the top of the range: new ones come from the numbers nothing uses below it.
TEST(TrackedFormatter, ids_stay_below_two_to_the_31_and_avoid_every_id_in_use) {
  // 2147483647 is the largest signed 32-bit number. With it and the number below it taken,
  // counting up from the highest id would leave the range, so the numbering has to turn to the
  // gaps lower down, where 1 is taken as well.
  auto doc = doc_of("<w:p><w:bookmarkStart w:id=\"1\" w:name=\"a\"/><w:bookmarkStart w:id=\"2147483646\" w:name=\"b\"/>"
                    "<w:bookmarkStart w:id=\"2147483647\" w:name=\"c\"/><w:r><w:t>甲</w:t></w:r><w:r><w:t>乙</w:t></w:r>"
                    "<w:r><w:t>丙</w:t></w:r><w:bookmarkEnd w:id=\"1\"/><w:bookmarkEnd w:id=\"2147483646\"/>"
                    "<w:bookmarkEnd w:id=\"2147483647\"/></w:p>");
  std::vector<FormattingCandidate> list;
  for (int r = 0; r < 3; ++r) list.push_back(make(CandidateType::FONT_UNIFY, 0, r, core::FontUnifyData{"ＭＳ 明朝", ""}));
  const auto out = apply_all_tracked(doc, list, STAMP);
  // Each pair is the position of the candidate in the list passed in, followed by the id of a
  // revision made for it. Id 1 is in use, so the three runs get 2, 3 and 4.
  EXPECT_EQ(out.revision_ids, (std::vector<std::pair<std::size_t, std::int64_t>>{{0, 2}, {1, 3}, {2, 4}}));

  // The same rule on the id source alone. The used ids are noted before the first call of next,
  // since a number handed out earlier could not take a later note into account.
  RevisionIds ids;
  ids.note_used(2147483647);
  ids.note_used(1);
  ids.note_used(3);
  ids.note_used(-5);  // outside the range: not ours to avoid
  std::vector<std::int64_t> handed;
  for (int k = 0; k < 3; ++k) handed.push_back(ids.next());
  // With 1 and 3 taken at the low end the free numbers are 2, 4 and 5. The noted -5 leaves no
  // trace in the sequence.
  EXPECT_EQ(handed, (std::vector<std::int64_t>{2, 4, 5}));
}

TEST(TrackedFormatter, each_kind_has_its_own_author_and_every_revision_is_listed_with_its_candidate) {
  auto doc = doc_of("<w:p><w:r><w:rPr><w:sz w:val=\"28\"/></w:rPr><w:t xml:space=\"preserve\">本文   です</w:t></w:r></w:p>"
                    "<w:p/><w:p><w:r><w:t>以上</w:t></w:r></w:p>");
  RevisionStamp stamp = STAMP;
  // The name of the author now depends on the kind of the candidate. A reader can then filter the
  // revisions by author in a word processor and accept or reject one kind at a time.
  stamp.author_per_kind = true;
  const std::vector<FormattingCandidate> list = {make(CandidateType::FONT_SIZE_UNIFY, 0, 0, core::FontSizeData{10.5, 14}),
                                                 space(0, "本文 です"), make(CandidateType::REMOVE_EMPTY_PARAGRAPH, 1)};
  const auto out = apply_all_tracked(doc, list, stamp);
  ASSERT_EQ(out.result.applied, 3);
  // Ids by author as the XML has them. The second map is built from the returned list alone, so
  // the two agree only if that list misses no revision, invents none and gives each to a candidate
  // of the right kind.
  std::map<std::string, std::set<std::int64_t>> by_author;
  for (const auto& p : doc.paragraphs()) {
    for (const pugi::xpath_node& x : p.element().select_nodes("descendant::*[@w:author]")) {
      by_author[x.node().attribute("w:author").value()].insert(std::stoll(x.node().attribute("w:id").value()));
    }
  }
  std::map<std::string, std::set<std::int64_t>> listed;
  // Same order as the candidate list, as the position in each returned pair indexes this vector. A
  // position past the end makes at() throw and fails the test rather than reading beyond it.
  const std::vector<std::string> author_of = {"Quorvel Pactline（文字サイズ統一）", "Quorvel Pactline（空白整理）",
                                              "Quorvel Pactline（空段落整理）"};
  for (const auto& [position, id] : out.revision_ids) listed[author_of.at(position)].insert(id);
  EXPECT_EQ(by_author, listed);
  EXPECT_EQ(by_author.size(), 3u);
  // A usable name given by the caller replaces the names per kind altogether, without a suffix for
  // the kind.
  EXPECT_EQ(default_stamp("法務部").author_of(CandidateType::FONT_UNIFY), "法務部");
  // A name no XML part may hold falls back to the names per kind.
  for (const std::string bad : {"", "a\x01b", "tab\there", "\xFF"}) {
    SCOPED_TRACE(bad);
    // The four values are an empty name, one with a control character, one with a tab and one that
    // is not valid UTF-8. Empty is unusable as well, which makes it the way to ask for the names
    // per kind.
    EXPECT_FALSE(is_usable_author(bad));
    EXPECT_EQ(default_stamp(bad).author_of(CandidateType::FONT_UNIFY), "Quorvel Pactline（フォント統一）");
  }
  // Without an argument the stamp behaves as with an empty name. Its author field is the bare
  // name, and author_of adds the kind in full-width brackets, so code that reads the field
  // directly gets a different string.
  EXPECT_EQ(default_stamp().author_of(CandidateType::FONT_UNIFY), "Quorvel Pactline（フォント統一）");
}

// The setting lives in a package part of its own, outside the body the other tests compare. The
// package is therefore put together part by part and the saved copy is unzipped again.
TEST(TrackedFormatter, the_copy_opens_with_change_tracking_on) {
  const std::string ct =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>";
  const std::string rels =
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
      "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"word/document.xml\"/>"
      "</Relationships>";
  // The settings part is called prefs.xml here on purpose of the check: it can be found by the
  // type of its relationship, while a lookup by the customary name settings.xml would miss it.
  const std::string doc_rels =
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId2\" "
      "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/settings\" Target=\"prefs.xml\"/>"
      "</Relationships>";
  const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><w:settings xmlns:w=\"" +
                           std::string(testing::W_NS) + "\">";
  struct Case {
    const char* name;
    std::string settings;
    std::string expected;
  };
  // The children of w:settings form a sequence in the schema, so the new element cannot simply be
  // appended: it goes after w:zoom and w:proofState and before w:defaultTabStop. An on/off element
  // without a value means on, which is why the false one ends up with no attribute.
  const std::vector<Case> cases = {
      {"after the elements the schema puts first, before the rest", head + "<w:zoom w:percent=\"100\"/><w:proofState/>"
       "<w:defaultTabStop w:val=\"840\"/></w:settings>", head + "<w:zoom w:percent=\"100\"/><w:proofState/><w:trackRevisions/>"
       "<w:defaultTabStop w:val=\"840\"/></w:settings>"},
      {"switched off: switched on", head + "<w:trackRevisions w:val=\"false\"/></w:settings>",
       head + "<w:trackRevisions/></w:settings>"},
      {"at the end of a part with nothing after it", head + "<w:zoom/></w:settings>",
       head + "<w:zoom/><w:trackRevisions/></w:settings>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    const std::string src = dir.write(
        "契約書.docx", testing::make_zip({{"[Content_Types].xml", ct}, {"_rels/.rels", rels},
                                         {"word/document.xml", testing::document_xml(testing::para("甲　　　乙"))},
                                         {"word/_rels/document.xml.rels", doc_rels}, {"word/prefs.xml", c.settings}}));
    // The empty second argument leaves the name of the output to the saver, so the path has to be
    // taken from the result.
    const auto out = save_with_tracked_changes(src, "", {space(0, "甲　乙")}, STAMP);
    // Stays empty if the saved package has no such part. No expected string is empty, so a lost
    // part fails the comparison instead of passing unnoticed.
    std::string saved;
    for (const auto& [name, content] : testing::unzip(testing::read_bytes(out.result.output_path))) {
      if (name == "word/prefs.xml") saved = content;
    }
    EXPECT_EQ(saved, c.expected);
  }
}

TEST(TrackedFormatter, candidates_inside_another_authors_pending_revision_are_skipped_and_listed) {
  const std::string by_alice = "w:id=\"9\" w:author=\"Alice\" w:date=\"2025-01-01T00:00:00Z\"";
  struct Case {
    const char* name;
    std::string body;
    FormattingCandidate candidate;
  };
  // Not all rows hold a pending revision. The section break row and the three rows with text
  // inside the properties are turned down too, with a reason that likewise speaks of the change
  // history, because their old state cannot be recorded as a plain property change or mark
  // deletion.
  const std::vector<Case> cases = {
      {"run inside an insertion", "<w:p><w:r><w:t>甲</w:t></w:r><w:ins " + by_alice + "><w:r><w:t xml:space=\"preserve\">"
       "乙　　　丙</w:t></w:r></w:ins></w:p>", space(0, "甲乙　丙")},
      {"run with a pending format change", "<w:p><w:r><w:rPr><w:b/><w:rPrChange " + by_alice +
       "><w:rPr/></w:rPrChange></w:rPr><w:t>甲</w:t></w:r></w:p>",
       make(CandidateType::FONT_UNIFY, 0, 0, core::FontUnifyData{"ＭＳ 明朝", ""})},
      {"paragraph with a pending property change", "<w:p><w:pPr><w:ind w:left=\"420\"/><w:pPrChange " + by_alice +
       "><w:pPr/></w:pPrChange></w:pPr><w:r><w:t>甲</w:t></w:r></w:p>",
       make(CandidateType::INDENT_FIX, 0, -1, core::IndentData{0, 266700})},
      {"spacing of the paragraph before a bare section break",
       "<w:p><w:pPr><w:spacing w:line=\"240\" w:lineRule=\"auto\"/></w:pPr></w:p><w:p><w:pPr><w:sectPr/></w:pPr></w:p>"
       "<w:p><w:r><w:t>甲</w:t></w:r></w:p>",
       make(CandidateType::LINE_SPACING, 0, -1, core::LineSpacingData{1.15, 1.0})},
      {"join onto an inserted paragraph mark", "<w:p><w:pPr><w:rPr><w:ins " + by_alice +
       "/></w:rPr></w:pPr><w:r><w:t>契約の</w:t></w:r></w:p><w:p><w:r><w:t>目的</w:t></w:r></w:p>",
       make(CandidateType::REMOVE_EXTRA_BREAK, 0)},
      // A damaged file with text inside properties: recording them would copy the text.
      {"size of a run whose properties hold a paragraph",
       "<w:p><w:r><w:rPr><w:p><w:r><w:t>以上</w:t></w:r></w:p><w:sz w:val=\"42\"/></w:rPr><w:t>乙</w:t></w:r></w:p>",
       make(CandidateType::FONT_SIZE_UNIFY, 0, 0, core::FontSizeData{10.5, 21})},
      {"blanks of a run whose properties hold text",
       "<w:p><w:r><w:rPr><w:t>以上</w:t></w:rPr><w:t xml:space=\"preserve\">甲　　　乙</w:t></w:r></w:p>",
       space(0, "甲　乙")},
      {"spacing of a paragraph whose properties hold text",
       "<w:p><w:pPr><w:r><w:t>以上</w:t></w:r></w:pPr><w:r><w:t>甲</w:t></w:r></w:p>",
       make(CandidateType::LINE_SPACING, 0, -1, core::LineSpacingData{1.15, 1.0})},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    auto doc = doc_of(row.body);
    const std::string before = body_xml(doc);
    const auto out = apply_all_tracked(doc, {row.candidate}, STAMP);
    // Skipping is an outcome of its own: the candidate counts neither as applied nor as failed,
    // and is found in the skipped list with its id and a reason the user can read.
    EXPECT_EQ(out.result.applied, 0);
    EXPECT_EQ(out.result.failed, 0);
    ASSERT_EQ(out.skipped.size(), 1u);
    EXPECT_EQ(out.skipped[0].id, row.candidate.id);
    EXPECT_NE(out.skipped[0].reason.find("変更履歴"), std::string::npos);
    // A skipped candidate must leave the body exactly as it was, with no split run and no half of
    // a change, so the check compares the whole text and not just the part concerned.
    EXPECT_EQ(body_xml(doc), before);
  }
}

// A run can hold one format-change record. One left pending by an earlier save of ours records
// the look before that save: bold added over it now would be no revision of this save.
TEST(TrackedFormatter, heading_bold_over_an_earlier_saves_pending_change_is_skipped) {
  // Same author name as this save, another date. The name alone would make the record look like
  // one of this save's own, to which a further change could be added.
  const std::string earlier = "w:id=\"7\" w:author=\"Quorvel Pactline\" w:date=\"2025-01-01T00:00:00Z\"";
  const std::string sized = "<w:rPr><w:sz w:val=\"21\"/><w:rPrChange " + earlier +
                            "><w:rPr><w:sz w:val=\"24\"/></w:rPr></w:rPrChange></w:rPr>";
  struct Case {
    const char* name;
    std::string body;
  };
  // In the third row the first heading run is free of records, yet it stays plain as well: the
  // heading is made bold as a whole or not at all. In the last row the run is bold already, but
  // writing the bold would drop the value attribute, and that counts as a change to the recorded
  // run.
  const std::vector<Case> cases = {
      {"the heading run", "<w:p><w:r>" + sized + "<w:t>第1条（目的）</w:t></w:r></w:p>"},
      {"a heading run reaching into the body", "<w:p><w:r>" + sized + "<w:t>第1条（目的）本契約は</w:t></w:r></w:p>"},
      {"the second run of the heading", "<w:p><w:r><w:t>第1条</w:t></w:r><w:r>" + sized +
       "<w:t>（目的）</w:t></w:r></w:p>"},
      {"bold given with a value the bold rewrites", "<w:p><w:r><w:rPr><w:b w:val=\"1\"/><w:rPrChange " + earlier +
       "><w:rPr/></w:rPrChange></w:rPr><w:t>第1条（目的）</w:t></w:r></w:p>"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    auto doc = doc_of(row.body);
    const std::string before = body_xml(doc);
    const FormattingCandidate c = make(CandidateType::ARTICLE_HEADER, 0);
    const auto out = apply_all_tracked(doc, {c}, STAMP);
    EXPECT_EQ(out.result.applied, 0);
    EXPECT_EQ(out.result.failed, 0);
    EXPECT_EQ(body_xml(doc), before);
    EXPECT_TRUE(out.revision_ids.empty());
    EXPECT_EQ(out.skipped.size(), 1u);
    // The size is checked with EXPECT, so the loop goes on to the remaining rows after a mismatch.
    // This guard keeps the lines below from indexing an empty list.
    if (out.skipped.size() != 1u) continue;
    EXPECT_EQ(out.skipped[0].id, c.id);
    // The reason names the earlier save with change history, so the user can tell this case from a
    // pending revision by another author.
    EXPECT_NE(out.skipped[0].reason.find("以前の変更履歴付きの保存"), std::string::npos);
  }
}

// The same holds for a run's font or size: the run keeps its properties and the earlier record.
TEST(TrackedFormatter, font_or_size_over_an_earlier_saves_pending_change_is_skipped) {
  const std::string earlier = "w:id=\"7\" w:author=\"Quorvel Pactline\" w:date=\"2025-01-01T00:00:00Z\"";
  // The run stands at 24 half points, or 12 points, and the earlier record says it was 28 before
  // that. Replacing the record would lose the 28, and keeping it beside a new size would present
  // this save's change under the earlier date.
  const std::string body = "<w:p><w:r><w:rPr><w:sz w:val=\"24\"/><w:rPrChange " + earlier +
                           "><w:rPr><w:sz w:val=\"28\"/></w:rPr></w:rPrChange></w:rPr><w:t>甲</w:t></w:r></w:p>";
  struct Case {
    const char* name;
    FormattingCandidate candidate;
  };
  const std::vector<Case> cases = {
      {"font", make(CandidateType::FONT_UNIFY, 0, 0, core::FontUnifyData{"ＭＳ 明朝", "", "ＭＳ 明朝", ""})},
      {"size", make(CandidateType::FONT_SIZE_UNIFY, 0, 0, core::FontSizeData{10.5, 12.0})},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    auto doc = doc_of(body);
    const auto out = apply_all_tracked(doc, {row.candidate}, STAMP);
    EXPECT_EQ(out.result.applied, 0);
    EXPECT_EQ(out.result.failed, 0);
    // The result can be compared with the input string directly because the literal is written in
    // the form xml_of prints, without whitespace between elements.
    EXPECT_EQ(body_xml(doc), body);
    EXPECT_TRUE(out.revision_ids.empty());
    EXPECT_EQ(out.skipped.size(), 1u);
    if (out.skipped.size() != 1u) continue;
    EXPECT_EQ(out.skipped[0].id, row.candidate.id);
    EXPECT_NE(out.skipped[0].reason.find("以前の変更履歴付きの保存"), std::string::npos);
  }
}

// Where the bold changes no run that holds an earlier save's record, the heading is applied.
TEST(TrackedFormatter, heading_bold_beside_an_earlier_saves_pending_change_is_a_revision_of_this_save) {
  const std::string earlier = "w:id=\"7\" w:author=\"Quorvel Pactline\" w:date=\"2025-01-01T00:00:00Z\"";
  // The record is kept as one string and used in both input and expected output, which shows that
  // it passes through unchanged, id 7 included. New ids therefore begin at 8.
  const std::string old_record = "<w:rPrChange " + earlier + "><w:rPr><w:sz w:val=\"24\"/></w:rPr></w:rPrChange>";
  struct Case {
    const char* name;
    std::string body;
    std::string expected;
  };
  // The second row is the counterpart of the bold with a value above: a bare w:b is already what
  // the bold would write, so that run is not changed and its record does no harm. The new revision
  // goes to the other run of the heading alone.
  const std::vector<Case> cases = {
      {"the record is in the body after the heading",
       "<w:p><w:r><w:t>第1条（目的）</w:t></w:r><w:r><w:rPr><w:sz w:val=\"21\"/>" + old_record +
           "</w:rPr><w:t>本契約は</w:t></w:r></w:p>",
       "<w:p><w:r><w:rPr><w:b/><w:rPrChange w:id=\"8\" " + BY + "><w:rPr/></w:rPrChange></w:rPr><w:t>第1条（目的）"
       "</w:t></w:r><w:r><w:rPr><w:sz w:val=\"21\"/>" + old_record + "</w:rPr><w:t>本契約は</w:t></w:r></w:p>"},
      {"the run with the record is bold already",
       "<w:p><w:r><w:rPr><w:b/>" + old_record + "</w:rPr><w:t>第1条</w:t></w:r><w:r><w:t>（目的）</w:t></w:r></w:p>",
       "<w:p><w:r><w:rPr><w:b/>" + old_record + "</w:rPr><w:t>第1条</w:t></w:r><w:r><w:rPr><w:b/><w:rPrChange "
       "w:id=\"8\" " + BY + "><w:rPr/></w:rPrChange></w:rPr><w:t>（目的）</w:t></w:r></w:p>"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    auto doc = doc_of(row.body);
    const auto out = apply_all_tracked(doc, {make(CandidateType::ARTICLE_HEADER, 0)}, STAMP);
    EXPECT_EQ(out.result.applied, 1);
    EXPECT_TRUE(out.skipped.empty());
    EXPECT_EQ(body_xml(doc), row.expected);
  }
}

// A recorded change is a 2006 property: it stands before extension elements, as what it records.
TEST(TrackedFormatter, a_recorded_change_comes_before_extension_elements) {
  const std::string lig = "<w14:ligatures xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\" "
                          "w14:val=\"standard\"/>";
  auto doc = doc_of("<w:p><w:r><w:rPr><w:sz w:val=\"24\"/>" + lig + "</w:rPr><w:t>本文</w:t></w:r></w:p>");
  const auto out = apply_all_tracked(
      doc, {make(CandidateType::FONT_SIZE_UNIFY, 0, 0, core::FontSizeData{10.5, 12.0})}, STAMP);
  ASSERT_EQ(out.result.applied, 1);
  const std::string rpr = xml_of(doc.paragraph(0).runs()[0].rpr());
  // The ligatures element appears twice: once in the recorded old set, which is a full copy of the
  // properties, and once live after the record. The record sits between the size and the extension
  // element, not at the very end.
  EXPECT_EQ(rpr, "<w:rPr><w:sz w:val=\"21\"/><w:rPrChange w:id=\"1\" " + BY + "><w:rPr><w:sz w:val=\"24\"/>" + lig +
                     "</w:rPr></w:rPrChange>" + lig + "</w:rPr>");
}

TEST(TrackedFormatter, blanks_at_a_field_are_deleted_without_its_marks_or_skipped_whole) {
  const std::string field_end = "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";
  // The front ends in a text form field whose shown result is blanks: the result is the
  // field's content and stays, with every mark; only the paragraph mark is deleted.
  const std::string form = "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\"> "
                           "FORMTEXT </w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>"
                           "\u2002\u2002</w:t></w:r>" + field_end;
  auto doc = doc_of("<w:p><w:r><w:t xml:space=\"preserve\">Text form field </w:t></w:r>" + form + "</w:p>" +
                    testing::para("Checkbox"));
  // The front's last visible characters are the two blanks of the field result. The space after
  // the words comes before the field, so it is not at the end of the paragraph and is not deleted
  // either.
  auto out = apply_all_tracked(doc, {make(CandidateType::REMOVE_EXTRA_BREAK, 0)}, STAMP);
  EXPECT_EQ(out.result.applied, 1);
  EXPECT_EQ(out.result.failed, 0);
  const std::string front = xml_of(doc.paragraph(0).element());
  // The search is for the field as one unbroken string, so a split run, a changed mark or a
  // revision wrapped round a part of it would make it fail.
  EXPECT_NE(front.find(form), std::string::npos) << front;
  EXPECT_EQ(front.find("delText"), std::string::npos) << front;
  EXPECT_NE(front.find("<w:del w:id="), std::string::npos) << front;  // the mark
  // At the start of the back, too: the blanks before the field go, the field's stay.
  doc = doc_of(testing::para("住所：") + "<w:p><w:r><w:t xml:space=\"preserve\">  </w:t></w:r>" + form + "</w:p>");
  out = apply_all_tracked(doc, {make(CandidateType::REMOVE_EXTRA_BREAK, 0)}, STAMP);
  EXPECT_EQ(out.result.applied, 1);
  const std::string back = xml_of(doc.paragraph(1).element());
  // Two ordinary blanks stand before the field and both go. The deletion ends where the field
  // begins, although the field's result is blank as well.
  EXPECT_NE(back.find("<w:delText xml:space=\"preserve\">  </w:delText>"), std::string::npos) << back;
  EXPECT_NE(back.find(form), std::string::npos) << back;

  // Blanks sharing a run with a footnote mark cannot be deleted alone: the candidate is listed
  // and nothing of it is left behind, not even the front's half of a join.
  auto mixed = doc_of(testing::para("契約の　") +
                      "<w:p><w:r><w:footnoteReference w:id=\"1\"/><w:t xml:space=\"preserve\">　目的</w:t></w:r></w:p>");
  const std::string before = body_xml(mixed);
  // The front ends in a full-width blank that could be deleted without trouble; the obstacle is in
  // the back, where the blank shares its run with the footnote mark. The join must be turned down
  // as one, whichever half is looked at first.
  out = apply_all_tracked(mixed, {make(CandidateType::REMOVE_EXTRA_BREAK, 0)}, STAMP);
  EXPECT_EQ(out.result.applied, 0);
  EXPECT_EQ(out.result.failed, 0);
  ASSERT_EQ(out.skipped.size(), 1u);
  EXPECT_NE(out.skipped[0].reason.find("フィールド"), std::string::npos);
  EXPECT_EQ(body_xml(mixed), before);
}

TEST(TrackedFormatter, a_join_chain_and_trailing_empty_paragraphs_agree_on_the_first_paragraphs_look) {
  // Joins at 0 and 1, then two empty paragraphs at the end of the story.
  auto doc = doc_of(testing::para("契約の", "<w:ind w:left=\"0\"/>") + testing::para("目的は", "<w:ind w:left=\"210\"/>") +
                    testing::para("次のとおり", "<w:ind w:left=\"420\"/>") + "<w:p/><w:p/>");
  // Two joins and two removals overlap on five paragraphs in a row. Paragraph 4 is the last one,
  // so there is no next paragraph to run into, and its removal deletes the mark of the paragraph
  // before it, as in the table of kinds.
  const auto out = apply_all_tracked(doc,
                                     {make(CandidateType::REMOVE_EXTRA_BREAK, 0), make(CandidateType::REMOVE_EXTRA_BREAK, 1),
                                      make(CandidateType::REMOVE_EMPTY_PARAGRAPH, 3),
                                      make(CandidateType::REMOVE_EMPTY_PARAGRAPH, 4)},
                                     STAMP);
  EXPECT_EQ(out.result.applied, 4);
  // A tracked save takes no paragraph out of the body. The marks are only flagged as deleted, and
  // the five paragraphs become one when the changes are accepted.
  ASSERT_EQ(doc.paragraph_count(), 5u);
  // Every mark but the last is deleted, so accepting leaves one paragraph; all of them
  // carry the first paragraph's indent, so every client keeps the same look.
  for (std::size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const pugi::xml_node ppr = doc.paragraph(i).ppr();
    EXPECT_EQ(std::string(ppr.child("w:ind").attribute("w:left").value()), "0");
    EXPECT_EQ(static_cast<bool>(ppr.child("w:rPr").child("w:del")), i < 4);
  }
  // What is recorded is the indent paragraph 2 had before this save, its own 420, and not the 210
  // of its neighbour or some value set on the way. Rejecting the change thus restores the
  // paragraph as it was.
  EXPECT_EQ(std::string(doc.paragraph(2).ppr().child("w:pPrChange").child("w:pPr").child("w:ind").attribute("w:left").value()),
            "420");
}

TEST(TrackedFormatter, a_join_across_a_page_end_deletes_the_marks_of_the_front_and_of_the_empty_paragraph) {
  // The 2 is the index of the paragraph holding the back half. The join at paragraph 0 therefore
  // reaches over the empty paragraph 1, where a plain join would take the next paragraph.
  core::BreakData across{2, core::SharedText("業務を委託し、乙はこれを受託する。"), core::SharedText("受託する。")};
  // The empty paragraph between the halves may also have a removal of its own in the list. Both
  // ways must give the same marks: its mark may not be deleted twice, nor be forgotten when the
  // removal is missing.
  for (const bool with_removal : {true, false}) {
    SCOPED_TRACE(with_removal);
    auto doc = doc_of(testing::para("業務を委託し、乙はこれを") + "<w:p/>" + testing::para("受託する。") + "<w:p/>");
    std::vector<FormattingCandidate> list = {make(CandidateType::REMOVE_EXTRA_BREAK, 0, -1, across)};
    if (with_removal) list.push_back(make(CandidateType::REMOVE_EMPTY_PARAGRAPH, 1));
    const auto out = apply_all_tracked(doc, list, STAMP);
    EXPECT_EQ(out.result.applied, static_cast<int>(list.size()));
    EXPECT_EQ(out.result.failed, 0);
    // Accepting leaves the two halves as one paragraph, the empty one after them as it was.
    ASSERT_EQ(doc.paragraph_count(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
      SCOPED_TRACE(i);
      // Marks 0 and 1 go. The mark of paragraph 2 must stay, or the joined text would run on into
      // the empty paragraph after it.
      EXPECT_EQ(static_cast<bool>(doc.paragraph(i).ppr().child("w:rPr").child("w:del")), i < 2);
    }
  }
}

TEST(TrackedFormatter, an_empty_paragraph_whose_blanks_were_collapsed_first_is_still_removed) {
  // Collapsing runs before removals: two of the three blanks are already deletions of this save.
  auto doc = doc_of("<w:p><w:r><w:t xml:space=\"preserve\">　　　</w:t></w:r></w:p>" + testing::para("本契約"));
  // Collapsing deletes two of the three blanks and leaves one, then the removal has to deal with a
  // paragraph that holds one live blank and a deletion. It must read its own save's deletions as
  // gone, or the paragraph would not count as empty.
  const auto out =
      apply_all_tracked(doc, {space(0, "　"), make(CandidateType::REMOVE_EMPTY_PARAGRAPH, 0)}, STAMP);
  EXPECT_EQ(out.result.applied, 2);
  EXPECT_EQ(out.result.failed, 0);
  const pugi::xml_node p = doc.paragraph(0).element();
  EXPECT_TRUE(p.child("w:pPr").child("w:rPr").child("w:del"));
  // The blanks are deleted in more than one step, so they may lie in several deletions. The loop
  // gathers their text in order and counts the runs still standing directly in the paragraph,
  // where none may remain.
  std::string deleted;
  int kept_runs = 0;
  for (pugi::xml_node c = p.first_child(); c; c = c.next_sibling()) {
    if (std::string(c.name()) == "w:r") ++kept_runs;
    if (std::string(c.name()) == "w:del") deleted += c.child("w:r").child("w:delText").text().get();
  }
  EXPECT_EQ(kept_runs, 0) << xml_of(p);
  EXPECT_EQ(deleted, "　　　");

  // Someone else's deletion is not ours to count as blank.
  auto foreign = doc_of("<w:p><w:del w:id=\"7\" w:author=\"乙\" w:date=\"2026-01-01T00:00:00Z\"><w:r><w:delText>甲</w:delText>"
                        "</w:r></w:del></w:p>" + testing::para("本契約"));
  // The deleted character is still pending: if its author's deletion is rejected it comes back.
  // The paragraph is therefore treated as having content, and its removal is not applied.
  EXPECT_EQ(apply_all_tracked(foreign, {make(CandidateType::REMOVE_EMPTY_PARAGRAPH, 0)}, STAMP).result.applied, 0);
}

TEST(TrackedFormatter, save_names_the_copy_apart_and_never_touches_the_source) {
  testing::TempDir dir;
  const std::string bytes = testing::docx_from_body(testing::para("甲　　　乙"));
  const std::string src = dir.write("契約書.docx", bytes);
  const auto first = save_with_tracked_changes(src, "", {space(0, "甲　乙")}, STAMP);
  // Saving the same source a second time finds the first copy in place. It is not overwritten: the
  // second name gets (2) before the extension.
  const auto second = save_with_tracked_changes(src, "", {space(0, "甲　乙")}, STAMP);
  EXPECT_EQ(file_utils::path_string(file_utils::u8path(first.result.output_path).filename()), "契約書_整形済み(変更履歴).docx");
  EXPECT_EQ(file_utils::path_string(file_utils::u8path(second.result.output_path).filename()), "契約書_整形済み(変更履歴)(2).docx");
  // Compares the file's bytes after both saves, which also rules out a rewrite that would leave
  // the same text in a repacked archive.
  EXPECT_EQ(testing::read_bytes(src), bytes);
  // A file that cannot be opened as a package comes out as the engine's own error type, so callers
  // of the save need to catch that one type for such input.
  EXPECT_THROW(save_with_tracked_changes(dir.write("x.docx", "not a zip"), "", {}, STAMP), FormattingEngineError);
}

// One deletion across two runs that both hold a change: each run's tail gets an id of its
// own, in reading order after the deletions, listed with the candidate of its run.
TEST(TrackedFormatter, a_deletion_across_changed_runs_numbers_each_copied_change) {
  const std::string run = "<w:r><w:rPr><w:sz w:val=\"24\"/></w:rPr><w:t xml:space=\"preserve\">";
  auto doc = doc_of("<w:p>" + run + "甲　　　乙</w:t></w:r>" + run + "丙　　　丁</w:t></w:r></w:p>");
  // The ids follow the steps: the two sizes take 1 and 2, the two deletions of the one blank
  // candidate 3 and 4, and the copies of the changes in the two tails 5 and 6.
  const auto out = apply_all_tracked(doc,
                                     {make(CandidateType::FONT_SIZE_UNIFY, 0, 0, core::FontSizeData{10.5, 12.0}),
                                      make(CandidateType::FONT_SIZE_UNIFY, 0, 1, core::FontSizeData{10.5, 12.0}),
                                      space(0, "甲　乙丙　丁")},
                                     STAMP);
  EXPECT_EQ(out.result.applied, 3);
  const auto change = [&](int id) {
    return "<w:rPr><w:sz w:val=\"21\"/><w:rPrChange w:id=\"" + std::to_string(id) + "\" " + BY +
           "><w:rPr><w:sz w:val=\"24\"/></w:rPr></w:rPrChange></w:rPr>";
  };
  const auto deleted = [&](int id) {
    return "<w:del w:id=\"" + std::to_string(id) + "\" " + BY +
           "><w:r><w:rPr><w:sz w:val=\"24\"/></w:rPr><w:delText xml:space=\"preserve\">　　</w:delText></w:r></w:del>";
  };
  EXPECT_EQ(body_xml(doc), "<w:p><w:r>" + change(1) + "<w:t xml:space=\"preserve\">甲　</w:t></w:r>" + deleted(3) +
                               "<w:r>" + change(5) + "<w:t xml:space=\"preserve\">乙</w:t></w:r><w:r>" + change(2) +
                               "<w:t xml:space=\"preserve\">丙　</w:t></w:r>" + deleted(4) + "<w:r>" + change(6) +
                               "<w:t xml:space=\"preserve\">丁</w:t></w:r></w:p>");
  // The list is ordered by candidate and then by id, not by place in the text, where the ids read
  // 1, 3, 5, 2, 4, 6. A copied change is listed with the size candidate that made it, not with the
  // collapsing that split the run.
  EXPECT_EQ(out.revision_ids,
            (std::vector<std::pair<std::size_t, std::int64_t>>{{0, 1}, {0, 5}, {1, 2}, {1, 6}, {2, 3}, {2, 4}}));
}

// What the copy must agree on with the list of ids: every id listed names a revision of
// this save that is still there, each revision of this save is listed once, and no two
// revisions or bookmarks share an id.
void expect_listed_ids_are_the_revisions_left(const docx::WordDocument& doc, const TrackedResult& out) {
  // Counts elements by id whoever made them, while the set below holds those of this save. Any
  // element with a w:id is counted, so a body with footnote references, say, could report a clash
  // that is none.
  std::map<std::string, int> in_use;
  std::set<std::string> ours;
  for (const auto& p : doc.paragraphs()) {
    for (const pugi::xpath_node& x : p.element().select_nodes("descendant-or-self::*[@w:id]")) {
      const pugi::xml_node n = x.node();
      // The end of a bookmark repeats the id of its start by design. Counted as well, it would
      // make every bookmark look like a duplicate.
      if (std::string_view(n.name()) == "w:bookmarkEnd") continue;
      ++in_use[n.attribute("w:id").value()];
      // The date decides, not the author, since records of an earlier save have the same author.
      // The document must therefore have been saved with STAMP.
      if (std::string_view(n.attribute("w:date").value()) == STAMP.date) ours.insert(n.attribute("w:id").value());
    }
  }
  for (const auto& [id, count] : in_use) {
    EXPECT_EQ(count, 1) << "id " << id << " is used " << count << " times";
    EXPECT_LE(std::stoll(id), MAX_REVISION_ID);
  }
  std::map<std::string, int> listed;
  for (const auto& [position, id] : out.revision_ids) ++listed[std::to_string(id)];
  for (const auto& [id, count] : listed) {
    EXPECT_EQ(count, 1) << "id " << id << " is listed " << count << " times";
    EXPECT_TRUE(ours.count(id)) << "id " << id << " is listed but not in the copy";
  }
  // The opposite direction of the check above. Together they make the two sets equal, so neither a
  // stale id nor an unlisted revision gets through.
  for (const std::string& id : ours) EXPECT_TRUE(listed.count(id)) << "id " << id << " is in the copy but not listed";
}

// A change of run properties that a later deletion takes with its run leaves no revision
// where the run held only the deleted blanks: its candidate lists no id then, and the id of
// the piece that keeps the change otherwise.
TEST(TrackedFormatter, a_change_a_later_deletion_takes_is_listed_only_where_it_is_left) {
  const std::string sized = "<w:r><w:rPr><w:sz w:val=\"24\"/></w:rPr><w:t xml:space=\"preserve\">";
  // Aimed at run 1, the second run of the paragraph. The row with the empty paragraph has a single
  // run and so builds its own candidate for run 0.
  const FormattingCandidate size = make(CandidateType::FONT_SIZE_UNIFY, 0, 1, core::FontSizeData{10.5, 12.0});
  struct Case {
    const char* name;
    std::string body;
    std::vector<FormattingCandidate> list;
    bool gone;  // whether the change goes with the deleted blanks
  };
  const std::vector<Case> cases = {
      {"blank collapsing", "<w:p><w:r><w:t xml:space=\"preserve\">甲　</w:t></w:r>" + sized + "　　</w:t></w:r>"
       "<w:r><w:t>乙</w:t></w:r></w:p>", {size, space(0, "甲　乙")}, true},
      {"a join deleting the front's trailing blanks", "<w:p><w:r><w:t>甲は</w:t></w:r>" + sized + "　</w:t></w:r></w:p>"
       "<w:p><w:r><w:t>乙に委託する。</w:t></w:r></w:p>", {size, make(CandidateType::REMOVE_EXTRA_BREAK, 0)}, true},
      {"an empty paragraph removed with its blanks", "<w:p>" + sized + "　</w:t></w:r></w:p><w:p><w:r><w:t>乙</w:t></w:r></w:p>",
       {make(CandidateType::FONT_SIZE_UNIFY, 0, 0, core::FontSizeData{10.5, 12.0}),
        make(CandidateType::REMOVE_EMPTY_PARAGRAPH, 0)}, true},
      {"blanks deleted at the run's start: the rest keeps the change",
       "<w:p><w:r><w:t xml:space=\"preserve\">甲　</w:t></w:r>" + sized + "　　乙</w:t></w:r></w:p>",
       {size, space(0, "甲　乙")}, false},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    auto doc = doc_of(row.body);
    const auto out = apply_all_tracked(doc, row.list, STAMP);
    // The size candidate counts as applied even where its revision disappears again with the run,
    // so the applied count says nothing about how many candidates have ids in the list.
    EXPECT_EQ(out.result.applied, 2);
    const std::string xml = body_xml(doc);
    EXPECT_EQ(xml.find("rPrChange") == std::string::npos, row.gone) << xml;
    const auto of_size = std::count_if(out.revision_ids.begin(), out.revision_ids.end(),
                                       [](const auto& listed) { return listed.first == 0; });
    // Position 0 is the size candidate in each row. Where the run was split, the change that is
    // left is counted once, with no second entry for the piece that was deleted.
    EXPECT_EQ(of_size, row.gone ? 0 : 1);
    expect_listed_ids_are_the_revisions_left(doc, out);
  }
}

// A change record already in the source, which a split copies onto the new pieces: the
// copies take fresh ids, and the original keeps its own (it is not this save's revision).
TEST(TrackedFormatter, a_change_record_of_an_earlier_save_copied_by_a_split_gets_fresh_ids) {
  const std::string earlier = "<w:rPrChange w:id=\"7\" w:author=\"Quorvel Pactline\" w:date=\"2025-01-01T00:00:00Z\">"
                              "<w:rPr><w:sz w:val=\"24\"/></w:rPr></w:rPrChange>";
  const std::string run = "<w:r><w:rPr><w:sz w:val=\"21\"/>" + earlier + "</w:rPr><w:t xml:space=\"preserve\">";
  struct Case {
    const char* name;
    std::string body;
    std::vector<FormattingCandidate> list;
  };
  // A run split at one stretch of blanks ends in two pieces that hold the record, and at two
  // stretches in three, so one or two copies need new ids. In the last row the highest id is in
  // use, and these must come from lower down.
  const std::vector<Case> cases = {
      {"blank collapsing inside the run", "<w:p>" + run + "甲　　　乙</w:t></w:r></w:p>", {space(0, "甲　乙")}},
      {"two collapsed stretches in one run", "<w:p>" + run + "甲　　　乙　　　丙</w:t></w:r></w:p>",
       {space(0, "甲　乙　丙")}},
      // Bold already: the bold changes no run holding the record, and only the split copies it.
      {"a heading split from its clause",
       "<w:p><w:r><w:rPr><w:b/><w:sz w:val=\"21\"/>" + earlier + "</w:rPr><w:t>第1条（目的）本契約は</w:t></w:r></w:p>",
       {make(CandidateType::ARTICLE_HEADER, 0)}},
      {"the top of the range taken: the copies' ids come from below it",
       "<w:p><w:bookmarkStart w:id=\"2147483647\" w:name=\"a\"/>" + run +
           "甲　　　乙　　　丙</w:t></w:r><w:bookmarkEnd w:id=\"2147483647\"/></w:p>",
       {space(0, "甲　乙　丙")}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    auto doc = doc_of(row.body);
    const auto out = apply_all_tracked(doc, row.list, STAMP);
    EXPECT_EQ(out.result.applied, 1);
    const std::string xml = body_xml(doc);
    EXPECT_NE(xml.find(earlier), std::string::npos) << xml;  // the first piece keeps the record as it was
    std::map<std::string, int> records;
    for (const auto& p : doc.paragraphs()) {
      for (const pugi::xpath_node& x : p.element().select_nodes("descendant::w:rPrChange")) {
        ++records[x.node().attribute("w:id").value()];
        // The copies keep the date of the earlier save and change only their id. They still
        // describe that save's change, and so they are not listed as revisions of this one.
        EXPECT_STREQ(x.node().attribute("w:date").value(), "2025-01-01T00:00:00Z");
      }
    }
    EXPECT_GE(records.size(), 2u) << xml;
    // A fresh id alone does not make a copy a revision of this save: the ids given to copied
    // records must stay out of the returned list, which would otherwise credit them to the blank
    // or heading candidate.
    for (const auto& [position, id] : out.revision_ids) EXPECT_FALSE(records.count(std::to_string(id))) << id;
    expect_listed_ids_are_the_revisions_left(doc, out);
  }
}

// Candidates in any order: a change made after an earlier copy was numbered is still found
// as the original of its own copies.
TEST(TrackedFormatter, copies_of_a_change_made_after_the_first_split_are_listed_with_its_candidate) {
  const std::string para = "<w:p><w:r><w:rPr><w:sz w:val=\"24\"/></w:rPr><w:t xml:space=\"preserve\">甲　　　乙</w:t></w:r></w:p>";
  auto doc = doc_of(para + para);
  std::vector<FormattingCandidate> list;
  // Size and blank candidates alternate between the two paragraphs, so the second size change is
  // made when a copy of the first has already been numbered. A lookup of originals built once, at
  // the first split, would not know it.
  for (int p = 0; p < 2; ++p) {
    list.push_back(make(CandidateType::FONT_SIZE_UNIFY, p, 0, core::FontSizeData{10.5, 12.0}));
    list.push_back(space(p, "甲　乙"));
  }
  const auto out = apply_all_tracked(doc, list, STAMP);
  EXPECT_EQ(out.result.applied, 4);
  // In paragraph 0 the size takes 1, the deletion 2 and the copied change 3, before the next
  // candidate starts. Paragraph 1 repeats this with 4, 5 and 6. Candidate 2 therefore lists 4 and
  // 6, its change and that change's copy.
  EXPECT_EQ(out.revision_ids, (std::vector<std::pair<std::size_t, std::int64_t>>{
                                  {0, 1}, {0, 3}, {1, 2}, {2, 4}, {2, 6}, {3, 5}}));
  expect_listed_ids_are_the_revisions_left(doc, out);
}

}  // namespace
}  // namespace pactline::formatting
