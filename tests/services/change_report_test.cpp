/*
 * Checks the list of changes that goes with a formatted contract, and the check that formatting
 * altered no wording. The tests build small docx files from body XML, compare two of them
 * character by character with blanks ignored, and turn formatting proposals into rows. A row takes
 * its values from a proposal or its planned edits, and its state from which ids were applied or
 * skipped. The later tests follow such rows into CSV text and into a file beside the output.
 */
#include "app/services/change_report.h"

#include <optional>
#include <stdexcept>

#include <gtest/gtest.h>

#include "app/docx/docx_error.h"
#include "app/docx/document.h"
#include "app/utils/file_utils.h"
#include "tests/support/docx_builder.h"

namespace pactline::services {
namespace {

using core::CandidateType;
using core::FormattingCandidate;
using testing::docx_from_body;

// The source holds six characters once blanks are dropped: 第, 1, 条, 甲, は and, from the table cell,
// 表. Paragraph and cell borders count for nothing, so an output with all six in one paragraph
// still lines up with it.
TEST(ChangeReport, wording_check_compares_every_non_white_character) {
  const std::string source = docx_from_body(
      "<w:p><w:r><w:t xml:space=\"preserve\">第 1 条　　甲は</w:t></w:r></w:p><w:tbl><w:tr><w:tc><w:p><w:r><w:t>表"
      "</w:t></w:r></w:p></w:tc></w:tr></w:tbl>");
  struct Case {
    const char* name;
    std::string output;
    bool same;
    std::string message;
  };
  // Positions in the messages count from 1 and skip blanks, so 甲 is the 4th character although
  // four blanks come before it. The excerpt runs from the first difference, and a side that has
  // ended reads （なし）. In the second row 入れ子 and 無視 lie in child elements, which leaves 第1条 as the
  // outer element's own text.
  const std::vector<Case> cases = {
      {"blanks collapsed, a paragraph joined, text in a deletion", docx_from_body(
           "<w:p><w:r><w:t>第1条</w:t></w:r><w:del w:id=\"1\" w:author=\"a\" w:date=\"2026-01-01T00:00:00Z\"><w:r>"
           "<w:delText>　</w:delText></w:r></w:del><w:r><w:t>甲</w:t></w:r><w:ins w:id=\"2\" w:author=\"a\" "
           "w:date=\"2026-01-01T00:00:00Z\"><w:r><w:t xml:space=\"preserve\"> </w:t></w:r></w:ins><w:r><w:t>は"
           "</w:t></w:r></w:p><w:tbl><w:tr><w:tc><w:p><w:r><w:t>表</w:t></w:r></w:p></w:tc></w:tr></w:tbl>"),
       true, "文言の変更：なし（非空白文字 6 字を照合）"},
      {"only a text element's own character data counts, character data sections too", docx_from_body(
           "<w:p><w:r><w:t>第1<w:t>入れ子</w:t><x:y>無視</x:y>条</w:t><w:t><![CDATA[甲]]></w:t></w:r><w:r><w:t>は"
           "</w:t></w:r></w:p><w:tbl><w:tr><w:tc><w:p><w:r><w:t>表</w:t></w:r></w:p></w:tc></w:tr></w:tbl>"),
       true, "文言の変更：なし（非空白文字 6 字を照合）"},
      {"a character changed", docx_from_body("<w:p><w:r><w:t>第1条乙は表</w:t></w:r></w:p>"), false,
       "文言の変更：あり（非空白文字の 4 字目から異なります。元の文書：「甲は表」、整形後：「乙は表」）"},
      {"text lost at the end", docx_from_body("<w:p><w:r><w:t>第1条甲は</w:t></w:r></w:p>"), false,
       "文言の変更：あり（非空白文字の 6 字目から異なります。元の文書：「表」、整形後：（なし））"},
      // 甲 and 由 differ only in their last byte: the difference is told from the character's start.
      {"a character changed in its last byte", docx_from_body("<w:p><w:r><w:t>第1条由は表</w:t></w:r></w:p>"), false,
       "文言の変更：あり（非空白文字の 4 字目から異なります。元の文書：「甲は表」、整形後：「由は表」）"},
      {"text added at the end", docx_from_body("<w:p><w:r><w:t>第1条甲は表追記</w:t></w:r></w:p>"), false,
       "文言の変更：あり（非空白文字の 7 字目から異なります。元の文書：（なし）、整形後：「追記」）"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    const WordingCheck check = check_wording_bytes(source, row.output);
    EXPECT_EQ(check.same, row.same);
    // The count is the source's, whatever the output holds: still 6 when the output has 5
    // characters or 8.
    EXPECT_EQ(check.compared, 6u);
    EXPECT_EQ(check.message, row.message);
  }
  EXPECT_THROW(check_wording_bytes(source, "not a zip"), docx::DocxError);
}

// Once the blanks go, the source reads A, B, か, the byte FF and D: five characters. FF cannot
// occur in UTF-8, so it has to be read by itself, without swallowing the D after it.
TEST(ChangeReport, wording_skips_every_kind_of_blank_and_reads_a_stray_byte_as_one_character) {
  // A no-break space, a tab, U+3000 and a byte that starts no character, among ASCII and kana.
  const std::string source =
      docx_from_body("<w:p><w:r><w:t xml:space=\"preserve\">A\xC2\xA0" "B\tか\xE3\x80\x80\xFF" "D </w:t></w:r></w:p>");
  struct Case {
    const char* name;
    std::string text;
    bool same;
  };
  // A hex escape takes in as many hex digits as follow it, so the literals are split before D and
  // E; joined up, they would change the escape. The row ending in E shows that reading resumes
  // right after the stray byte.
  const std::vector<Case> cases = {
      {"blanks gone, the stray byte written as U+FFFD", "ABか\xEF\xBF\xBD" "D", true},
      {"blanks moved", " A B\u3000か \xFF" "\tD", true},
      {"the stray byte lost", "ABかD", false},
      {"one letter changed after the blanks", "ABか\xFF" "E", false},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    const auto output = docx_from_body("<w:p><w:r><w:t xml:space=\"preserve\">" + row.text + "</w:t></w:r></w:p>");
    const WordingCheck check = check_wording_bytes(source, output);
    EXPECT_EQ(check.same, row.same) << check.message;
    EXPECT_EQ(check.compared, 5u);
  }
  // A character cut short at the end of a text is two stray bytes.
  const auto cut = [](const std::string& text) {
    return docx_from_body("<w:p><w:r><w:t>" + text + "</w:t></w:r></w:p>");
  };
  // E3 81 opens a three-byte character whose last byte is absent. Each of the two bytes matches
  // one U+FFFD, so か, き and two replacements make four.
  const WordingCheck two = check_wording_bytes(cut("かき\xE3\x81"), cut("かき\xEF\xBF\xBD\xEF\xBF\xBD"));
  EXPECT_TRUE(two.same) << two.message;
  EXPECT_EQ(two.compared, 4u);
}

// Proposals go in out of paragraph order and come out sorted by it. The number is the index plus
// one, so the margin proposal with index -1 gets 0 and leads the list.
TEST(ChangeReport, one_row_per_proposal_with_its_values_state_and_revisions) {
  FormattingCandidate font("font:3:0", CandidateType::FONT_UNIFY, 3, 0, "甲", "甲");
  font.reason = "ＭＳ ゴシック → ＭＳ 明朝 に統一";
  font.data = core::FontUnifyData{"ＭＳ 明朝", "ＭＳ ゴシック", "ＭＳ 明朝", "ＭＳ ゴシック"};
  FormattingCandidate size("size:3:1", CandidateType::FONT_SIZE_UNIFY, 3, 1, "乙", "乙");
  // The wanted value comes first and the present one second: 10.5 becomes the value after, 14 the
  // one before.
  size.data = core::FontSizeData{10.5, 14};
  FormattingCandidate sp("space:1", CandidateType::NORMALIZE_SPACE, 1, -1, "住所　　　東京", "住所　東京");
  sp.data = core::SpaceData{"住所　東京", true, "signature", {"signature"}};
  sp.unlock();
  FormattingCandidate locked("space:4", CandidateType::NORMALIZE_SPACE, 4, -1, "氏名　　　印", "氏名　印");
  locked.data = core::SpaceData{"氏名　印", true, "signature", {"signature"}};
  locked.enabled = false;
  FormattingCandidate off("indent:5", CandidateType::INDENT_FIX, 5, -1, "本文", "本文");
  // Indents are held in EMU, 12700 to a point, so 266700 shows as 21pt.
  off.data = core::IndentData{0, 266700};
  off.enabled = false;
  FormattingCandidate br("break:0", CandidateType::REMOVE_EXTRA_BREAK, 0, -1, "本契約は", "本契約は甲と");
  br.data = core::BreakData{1, "本契約は甲と", "甲と"};
  FormattingCandidate margin("margin:0", CandidateType::MARGIN_FIX, -1, -1, "", "");
  // Named neither among the applied ids nor among the skipped ones, and not switched off here,
  // which yields 適用できず.
  FormattingCandidate failed("size:2:0", CandidateType::FONT_SIZE_UNIFY, 2, 0, "", "");

  const std::vector<FormattingCandidate> list = {font, size, sp, locked, off, br, margin, failed};
  // No plans: the values are the proposals'.
  const auto rows = change_rows(list, formatting::CandidatePlans(list.size()), {"font:3:0", "size:3:1", "space:1", "margin:0"},
                                {{"break:0", "他の人の変更履歴の中です。"}}, {{0, 7}, {1, 8}, {1, 12}, {2, 9}});
  ASSERT_EQ(rows.size(), list.size());
  struct Row {
    int paragraph;
    std::string kind, before, after, state, ids;
  };
  // The last column comes from pairs of list position and revision id. Position 1 occurs twice,
  // with 8 and 12, so the size row must carry both, joined by a space.
  const std::vector<Row> expected = {
      {0, "余白調整", "", "", "適用", ""},
      {1, "不要改行整理", "本契約は↵甲と", "本契約は甲と", "見送り：他の人の変更履歴の中です。", ""},
      {2, "空白整理", "住所　　　東京", "住所　東京", "適用（保護を解除）", "9"},
      {3, "文字サイズ統一", "", "", "適用できず", ""},
      {4, "フォント統一", "「ＭＳ ゴシック」", "「ＭＳ 明朝」", "適用", "7"},
      {4, "文字サイズ統一", "14pt", "10.5pt", "適用", "8 12"},
      {5, "空白整理", "氏名　　　印", "氏名　印", "保護のため未適用", ""},
      {6, "インデント整理", "左 21pt", "左 0pt", "除外", ""},
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rows[i].paragraph, expected[i].paragraph);
    EXPECT_EQ(rows[i].kind, expected[i].kind);
    // An empty expected value means that the cell is not checked, not that it must be empty. The
    // margin and the failed size proposal carry no data to show.
    if (!expected[i].before.empty()) {
      EXPECT_EQ(rows[i].before, expected[i].before);
    }
    if (!expected[i].after.empty()) {
      EXPECT_EQ(rows[i].after, expected[i].after);
    }
    EXPECT_EQ(rows[i].state, expected[i].state);
    EXPECT_EQ(rows[i].revision_ids, expected[i].ids);
  }
}

TEST(ChangeReport, values_after_are_what_each_plan_sets) {
  const auto doc = docx::WordDocument::from_bytes(docx_from_body(
      "<w:p><w:r><w:t>第1条（目的）</w:t></w:r></w:p>"
      "<w:p><w:r><w:t xml:space=\"preserve\">ABC </w:t></w:r></w:p>"
      "<w:p><w:r><w:t>DEF</w:t></w:r></w:p>"
      "<w:p><w:r><w:t>住所　　　東京</w:t></w:r></w:p>"
      "<w:p><w:r><w:t>甲</w:t></w:r><w:r><w:t>乙</w:t></w:r></w:p>"
      "<w:p/>"
      "<w:p><w:r><w:t>氏名　　　印</w:t></w:r></w:p>"));
  FormattingCandidate bold("header:0", CandidateType::ARTICLE_HEADER, 0, -1, "第1条（目的）", "第1条（目的）");
  bold.data = core::ArticleHeaderData{};
  FormattingCandidate join("break:1", CandidateType::REMOVE_EXTRA_BREAK, 1, -1, "ABC ", "ABC DEF");
  join.data = core::BreakData{2, "ABC DEF", "DEF"};
  FormattingCandidate space("space:3", CandidateType::NORMALIZE_SPACE, 3, -1, "住所　　　東京", "住所　東京");
  space.data = core::SpaceData{"住所　東京", false, std::nullopt, {}};
  FormattingCandidate font("font:4:0", CandidateType::FONT_UNIFY, 4, 0, "甲", "甲");
  // Only the second pair of fonts is filled, so the row labels its values 和文. When both pairs
  // agree, as in the test above, no label appears.
  font.data = core::FontUnifyData{"", "", "ＭＳ 明朝", "游明朝"};
  FormattingCandidate size("size:4:1", CandidateType::FONT_SIZE_UNIFY, 4, 1, "乙", "乙");
  size.data = core::FontSizeData{10.5, 14};
  FormattingCandidate spacing("spacing:4", CandidateType::LINE_SPACING, 4, -1, "甲乙", "甲乙");
  spacing.data = core::LineSpacingData{1.15, 2};
  FormattingCandidate indent("indent:4", CandidateType::INDENT_FIX, 4, -1, "甲乙", "甲乙");
  indent.data = core::IndentData{0, 266700};
  FormattingCandidate empty("empty:5", CandidateType::REMOVE_EMPTY_PARAGRAPH, 5, -1, "", "（削除）");
  // Its text is not what the proposal came from: no plan, so the proposal is shown and nothing applied.
  FormattingCandidate stale("space:6", CandidateType::NORMALIZE_SPACE, 6, -1, "氏名　　　印", "氏名印");
  stale.data = core::SpaceData{"氏名印", false, std::nullopt, {}};

  // Already in paragraph order, so rows[i], plans[i] and cases[i] belong to the same candidate.
  // The four for paragraph 4 are expected back in the order given here.
  const std::vector<FormattingCandidate> list = {bold, join, space, font, size, spacing, indent, empty, stale};
  const formatting::CandidatePlans plans = formatting::plan_each(doc, list);
  ASSERT_EQ(plans.size(), list.size());
  struct Case {
    std::optional<docx::Edit> edit;  // the plan's one edit; none when there is no plan
    std::string before, after;
  };
  const std::vector<Case> cases = {
      {docx::SetBold{0, std::string("第1条（目的）").size()}, "太字なし", "太字"},
      {docx::JoinNext{1, true, false}, "ABC ↵DEF", "ABC DEF"},
      {docx::DeleteText{3, {{std::string("住所　").size(), std::string("住所　　　").size()}}}, "住所　　　東京",
       "住所　東京"},
      {docx::SetRunFonts{4, 0, "", "ＭＳ 明朝"}, "和文「游明朝」", "和文「ＭＳ 明朝」"},
      {docx::SetRunSize{4, 1, 10.5}, "14pt", "10.5pt"},
      {docx::SetLineSpacing{4, 1.15}, "2 行", "1.15 行"},
      {docx::SetLeftIndent{4, 0}, "左 21pt", "左 0pt"},
      {docx::RemoveParagraph{5}, "", "（削除）"},
      {std::nullopt, "氏名　　　印", "氏名印"},
  };
  const auto rows = change_rows(list, plans, {}, {}, {}, nullptr);
  ASSERT_EQ(rows.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(rows[i].kind + " " + std::to_string(i));
    if (cases[i].edit) {
      ASSERT_TRUE(plans[i].has_value());
      ASSERT_EQ(plans[i]->size(), 1u);
      EXPECT_EQ(plans[i]->front(), *cases[i].edit);
    } else {
      EXPECT_FALSE(plans[i].has_value());
    }
    EXPECT_EQ(rows[i].before, cases[i].before);
    EXPECT_EQ(rows[i].after, cases[i].after);
  }
  // The join's row is what the copy holds once the plain save applied that plan.
  auto copy = docx::WordDocument::from_bytes(docx_from_body(
      "<w:p><w:r><w:t xml:space=\"preserve\">ABC </w:t></w:r></w:p><w:p><w:r><w:t>DEF</w:t></w:r></w:p>"));
  // This small document holds just the two paragraphs of the join, so a copy of the candidate is
  // shifted from paragraphs 1 and 2 to 0 and 1.
  ASSERT_TRUE(formatting::apply_candidate(copy, [&] {
    FormattingCandidate c = join;
    c.paragraph_index = 0;
    c.data = core::BreakData{1, "ABC DEF", "DEF"};
    return c;
  }()));
  EXPECT_EQ(copy.paragraph(0).text(), rows[1].after);
  // Plans are matched to candidates by position, so one plan for nine candidates is refused.
  EXPECT_THROW(change_rows(list, formatting::CandidatePlans(1), {}), std::invalid_argument);
}

// Spreadsheet programs can run a cell that starts with =, +, - or @ as a formula. Such text gets
// an apostrophe in front, as does text led by a tab or carriage return, and the output path is
// treated the same way.
TEST(ChangeReport, csv_starts_with_its_header_and_never_runs_a_formula) {
  std::vector<ChangeRow> rows;
  for (const char* text : {"=1+1", "+81 3", "-5", "@SUM(A1)", "\tx", "\rx", "普通の文"}) {
    ChangeRow row;
    row.paragraph = 1;
    row.kind = "空白整理";
    row.target = text;
    row.state = "適用";
    rows.push_back(row);
  }
  WordingCheck check;
  check.message = "文言の変更：なし（非空白文字 6 字を照合）";
  const std::string csv = change_report_csv(rows, check, "C:\\a\\契約書.docx", "=HYPERLINK(\"x\")");
  // The UTF-8 byte order mark, by which spreadsheet programs tell the encoding of the Japanese
  // text.
  EXPECT_EQ(csv.substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_EQ(csv.substr(3, csv.find("\r\n") + 2 - 3),
            "\"条\",\"段落\",\"種類\",\"対象テキスト\",\"変更前\",\"変更後\",\"理由\",\"状態\",\"変更履歴ID\"\r\n");
  for (const char* cell : {"\"'=1+1\"", "\"'+81 3\"", "\"'-5\"", "\"'@SUM(A1)\"", "\"'\tx\"", "\"'\rx\"",
                           "\"普通の文\"", "\"'=HYPERLINK(\"\"x\"\")\""}) {
    SCOPED_TRACE(cell);
    EXPECT_NE(csv.find(cell), std::string::npos);
  }
  // The table, a blank line, then the check and the files.
  EXPECT_NE(csv.find("\"普通の文\",\"\",\"\",\"\",\"適用\",\"\"\r\n\r\n\"文言の変更：なし（非空白文字 6 字を照合）\"\r\n"
                     "\"元の文書\",\"C:\\a\\契約書.docx\"\r\n"),
            std::string::npos);
}

// Index and number part ways at the table. Its four paragraphs, one of them in a nested table,
// take the numbers 3 to 6 while the index passes over them, so the paragraph with index 2 is
// number 7.
TEST(ChangeReport, paragraphs_counted_in_reading_order_with_their_article) {
  const auto doc = docx::WordDocument::from_bytes(testing::docx_from_body(
      "<w:p><w:r><w:t>業務委託契約書</w:t></w:r></w:p>"
      "<w:p><w:r><w:t>第1条（目的）本契約は</w:t></w:r></w:p>"
      "<w:tbl><w:tr><w:tc><w:p/><w:p/></w:tc><w:tc><w:tbl><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl><w:p/></w:tc></w:tr></w:tbl>"
      "<w:p><w:r><w:t>第2条の2　甲は、乙に通知する。</w:t></w:r></w:p>"
      "<w:p><w:r><w:t>第3条の規定により</w:t></w:r></w:p>"));
  const ParagraphPlaces places = paragraph_places(doc);
  struct Case {
    int index;
    std::uint32_t number;
    std::string article;
  };
  // 第2条の2 has no title in brackets, so its article is the number alone. 第3条の規定により merely refers to
  // an article and starts none, so index 3 stays under 第2条の2. An index past the end falls back on
  // index plus one, with no article.
  for (const Case& c : std::vector<Case>{{0, 1, ""}, {1, 2, "第1条（目的）"}, {2, 7, "第2条の2"}, {3, 8, "第2条の2"},
                                         {-1, 0, ""}, {9, 10, ""}}) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(places.number_of(c.index), c.number);
    EXPECT_EQ(places.article_of(c.index), c.article);
  }
  FormattingCandidate space("space:3", CandidateType::NORMALIZE_SPACE, 3, -1, "x", "x");
  const auto rows = change_rows({space}, formatting::CandidatePlans(1), {}, {}, {}, &places);
  EXPECT_EQ(rows.at(0).paragraph, 8);
  EXPECT_EQ(rows.at(0).article, "第2条の2");
}

// The path asked for and the path written can differ: a name already taken gets (2) before the
// extension, and the return value tells where the file went.
TEST(ChangeReport, saved_beside_the_output_without_replacing_a_file) {
  testing::TempDir dir;
  const std::string output = dir.write("契約書_整形済み.docx", "x");
  const std::string wanted = default_report_path(output);
  EXPECT_EQ(file_utils::path_string(file_utils::u8path(wanted).filename()), "契約書_整形済み_変更一覧.csv");
  const std::string first = save_change_report(wanted, "a");
  const std::string second = save_change_report(wanted, "b");
  EXPECT_EQ(first, wanted);
  EXPECT_EQ(file_utils::path_string(file_utils::u8path(second).filename()), "契約書_整形済み_変更一覧(2).csv");
  EXPECT_EQ(testing::read_bytes(first), "a");
}

// A copy whose name uses nearly the 255 bytes a name may have: the change list's name (258
// bytes as such) is cut at a character and saved; a name that cannot be cut says so.
TEST(ChangeReport, a_long_name_is_shortened_and_one_too_long_is_named_as_such) {
  testing::TempDir dir;
  std::string stem;
  for (int i = 0; i < 80; ++i) stem += "契";
  stem += "ab";
  const std::string output = dir.write(stem + ".docx", "x");
  // 80 characters of three bytes plus ab make 242 bytes, and .docx brings the name to 247.
  ASSERT_EQ(file_utils::path_string(file_utils::u8path(output).filename()).size(), 247u);
  const std::string wanted = default_report_path(output);
  const std::string name = file_utils::path_string(file_utils::u8path(wanted).filename());
  // Eight bytes stay free for a number such as (2). The ending _変更一覧.csv takes 17, which leaves
  // 255 - 8 - 17 = 230 for the stem, and the last whole character within that ends at 76 times 3,
  // or 228.
  EXPECT_LE(name.size() + 8, 255u);
  EXPECT_EQ(name, stem.substr(0, 228) + "_変更一覧.csv");  // whole characters only
  const std::string first = save_change_report(wanted, "a");
  const std::string second = save_change_report(wanted, "b");
  EXPECT_EQ(testing::read_bytes(first), "a");
  EXPECT_EQ(testing::read_bytes(second), "b");

  // Two stems and .csv come to 488 bytes; a path given outright like this is refused, not
  // shortened.
  const std::string too_long = file_utils::path_string(dir.path() / file_utils::u8path(stem + stem + ".csv"));
  try {
    save_change_report(too_long, "c");
    ADD_FAILURE() << "saved under a name longer than a file system takes";
  } catch (const ChangeReportError& e) {
    EXPECT_NE(std::string(e.what()).find("ファイル名が長すぎます"), std::string::npos) << e.what();
  }
  try {
    save_change_report(file_utils::path_string(dir.path() / "missing" / "a.csv"), "c");
    ADD_FAILURE() << "saved into a missing folder";
  } catch (const ChangeReportError& e) {
    EXPECT_NE(std::string(e.what()).find("フォルダが見つかりません"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace pactline::services
