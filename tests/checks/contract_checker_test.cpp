// The contract checks on small documents with planted faults, and on clean ones.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/docx/document.h"
#include "app/services/checks/contract_checker.h"
#include "tests/analyzers/analyzer_fixtures.h"
#include "tests/support/generated_contract.h"

namespace pactline::checks {
namespace {

using core::Finding;

// Runs the contract checks on lists of paragraph texts and on whole documents and compares the
// findings with the expected ones. An Expected holds the kind, the paragraph indices counted from
// 0 and a piece of the message; expect_findings compares by position, so the order of the findings
// is tested too. Most cases are table rows, with a fault planted in a small text or a text that
// must stay without findings. The last tests hold pasted text against its typed form, read a
// document through its runs and check a generated contract.
struct Expected {
  std::string_view kind;
  std::vector<int> paragraphs;
  std::string message_part;  // a piece the message must contain
};

// An empty expected list is a claim of its own: the text must give no finding of any kind, not
// merely none of the kind the row is about.
struct Row {
  const char* name;
  std::vector<std::string> paragraphs;
  std::vector<Expected> expected;
};

void expect_findings(const std::vector<Finding>& found, const std::vector<Expected>& expected) {
  // The count is asserted first because the loop below indexes expected by the position in found.
  // On a mismatch the lambda lists every finding, which shows at once what was reported too much
  // or too little.
  ASSERT_EQ(found.size(), expected.size()) << [&] {
    std::string all;
    for (const auto& f : found) all += f.kind + ": " + f.message + "\n";
    return all;
  }();
  for (std::size_t i = 0; i < found.size(); ++i) {
    SCOPED_TRACE(found[i].message);
    EXPECT_EQ(found[i].kind, expected[i].kind);
    EXPECT_EQ(found[i].paragraphs, expected[i].paragraphs);
    // A piece is enough, so a message may be reworded around it without touching the rows.
    EXPECT_NE(found[i].message.find(expected[i].message_part), std::string::npos);
    EXPECT_TRUE(found[i].message.ends_with("。"));
  }
}

// A short contract in which every check has something to look at and nothing is wrong.
const std::vector<std::string> CLEAN = {
    "業務委託契約書",
    "株式会社甲（以下「委託者」という。）と株式会社乙（以下「受託者」という。）は、次のとおり契約する。",
    "第1条（目的）",
    "委託者は受託者に業務を委託し、受託者はこれを受託する。詳細は次条及び第3条の2に定める。",
    "２　受託者は、本条（第1条）の定めに従い、業務を遂行する。",
    "３　受託者は、民法第644条に定める注意をもって業務を行う。",
    "第2条（業務）",
    "受託者は、前条の業務として次の各号を行う。",
    "一　調査",
    "二　報告",
    "（１）月次の報告",
    "（２）年次の報告",
    "三　助言",
    "第3条　委託料は、令和6年4月から支払う。",
    "第3条の2（費用）",
    "費用は委託者が負担する。第2条第1項第2号又は本契約第3条に定める場合も同様とする。",
    "第4条（協議）",
    "前条までに定めのない事項は、委託者及び受託者が協議する。金額は1，000円単位とする。",
    "以上",
};

TEST(ContractChecker, finds_planted_faults_and_nothing_in_clean_text) {
  // The base is taken by value, so the shared CLEAN stays as it is and each row alters its own
  // copy. Index 15 is the text under the heading 第3条の2, which is why that row can cite its own
  // article.
  const auto with = [](std::vector<std::string> base, std::size_t at, std::string text) {
    base[at] = std::move(text);
    return base;
  };
  // The indices show where a finding points. A gap names the heading after it: 第4条 at index 4 when
  // 第3条 is missing. A style finding names the rarer forms: of 第一条, 第２条, 第3条 and 第五条 two are kanji,
  // so paragraphs 1 and 2 are listed. An article in the wrong place is reported for its order and
  // not also as a gap. The first clause of an article carries no number, so typed numbers start at
  // ２ and a start at ３ means that 2 is missing.
  const std::vector<Row> rows = {
      {"clean contract", CLEAN, {}},
      {"a missing article",
       {"第1条（目的）", "本文。", "第2条（定義）", "本文。", "第4条（期間）", "本文。"},
       {{core::FINDING_ARTICLE_GAP, {4}, "第3条が見つかりません（第2条の次が第4条"}}},
      {"kanji and full-width numbers count as numbers",
       {"第一条（目的）", "第２条（定義）", "第3条（期間）", "第五条 （解除）"},
       {{core::FINDING_ARTICLE_GAP, {3}, "第4条が見つかりません"},
        {core::FINDING_NUMERAL_STYLE, {1, 2}, "算用数字 1 件、全角数字 1 件、漢数字 2 件"}}},
      {"a range missing at the start",
       {"第3条（目的）", "第4条（定義）"},
       {{core::FINDING_ARTICLE_GAP, {0}, "第1条から第2条までが見つかりません（最初の条が第3条"}}},
      {"duplicate and order",
       {"第1条", "第2条", "第4条", "第3条", "第4条"},
       {{core::FINDING_ARTICLE_ORDER, {2, 3}, "第3条が第4条の後にあり"},
        {core::FINDING_ARTICLE_DUPLICATE, {2, 4}, "第4条の見出しが 2 か所"}}},
      {"branch articles fit between their neighbours",
       {"第1条", "第1条の2", "第1条の4", "第2条"},
       {{core::FINDING_ARTICLE_GAP, {2}, "第1条の3が見つかりません"}}},
      {"a restart at 第1条 is a new numbering, not duplicates",
       {"第1条（目的）", "第2条（定義）", "別紙", "第1条（範囲）", "第2条（管理）"},
       {}},
      {"citations in the text and article-like sentences",
       {"第1条（目的）", "第５条の規定及び第 ２ 条第1項第3号に従う。", "第2条　会社法第99条及び基本契約第7条による。",
        "第三十条の規定は適用しない。第五条の一部は削る。"},
       {{core::FINDING_CITATION_MISSING, {1, 3}, "「第５条」を引用していますが、第5条はこの文書にありません"},
        {core::FINDING_CITATION_MISSING, {3}, "「第三十条」"}}},
      {"前条 in the first article and 次条 in the last",
       {"前文で前条件を定める。", "第1条（目的）", "前条の定めに従う。", "第2条（期間）", "次条に定める。"},
       {{core::FINDING_CITATION_PREVIOUS, {2}, "最初の条（第1条）で「前条」"},
        {core::FINDING_CITATION_NEXT, {4}, "最後の条（第2条）で「次条」"}}},
      {"typed clause and item numbers",
       {"第1条（目的）", "本文。", "２　本文。", "４　本文。", "４　本文。", "第2条（定義）", "本文。",
        "（１）一つ目", "（３）三つ目", "２　本文。", "（１）一つ目", "（２）二つ目", "一　甲", "三　丙",
        "八十九　条の規定に従い、（続き）", "第3条（期間）", "３　本文。"},
       {{core::FINDING_CLAUSE_NUMBERING, {2, 3}, "第1条の項番号が「２」から「４」に飛んでいます（3 が見つかりません）"},
        {core::FINDING_CLAUSE_NUMBERING, {3, 4}, "第1条の項番号「４」が重複しています"},
        {core::FINDING_ITEM_NUMBERING, {7, 8}, "第2条の号番号が「（１）」から「（３）」に飛んでいます"},
        {core::FINDING_ITEM_NUMBERING, {12, 13}, "「一」から「三」"},
        {core::FINDING_CLAUSE_NUMBERING, {16}, "第3条の項番号が「３」から始まっています（2 が見つかりません）"}}},
      {"mixed conjunctions, punctuation and years",
       {"第1条　甲及び乙は、2024年4月1日から。", "２　甲および乙は、令和6年から．", "３　甲又は乙は、明治29年法律第89号による。",
        "４　甲及び乙は、１．の定めに従う。"},
       {{core::FINDING_CONJUNCTION_STYLE, {1}, "「及び」と「および」が混在しています（及び 2 件、および 1 件）"},
        {core::FINDING_PUNCTUATION_STYLE, {1}, "句点の「。」と「．」"},
        {core::FINDING_YEAR_STYLE, {0}, "和暦 1 件、西暦 1 件"}}},
      {"definitions used twice or never",
       {"甲（以下「委託者」という。）と乙（以下、「受託者」という。）は、丙（以下「監督者」という。）の下で"
        "（以下「本件業務」といい、）契約する。",
        "第1条　委託者は本件業務を委託する。", "２　乙（以下「受託者」と総称する。）は受託する。"},
       {{core::FINDING_DEFINITION_DUPLICATE, {0, 2}, "用語「受託者」が 2 か所で定義されています"},
        {core::FINDING_DEFINITION_UNUSED, {0}, "用語「監督者」は定義されていますが、定義より後で使われていません"}}},
      {"without any heading, citations are not checked",
       {"第1条目的", "第5条に従い、前条及び次条を準用する。"},
       {}},
      {"a citation of its own article is no finding",
       with(CLEAN, 15, "費用は委託者が負担する。第3条の2の定めは第4条に優先する。"),
       {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    expect_findings(check_contract(row.paragraphs), row.expected);
  }
}

// Real documents: statutes and contracts as typed and as pasted out of a PDF.
TEST(ContractChecker, reads_real_documents_without_false_findings) {
  const std::vector<Row> rows = {
      {"a list of another law's articles goes on with 及び, 並びに, 、 and から…まで",
       {"第1条（目的）", "著作権法第27条及び第28条並びに民法（明治29年法律第89号）第90条又は第91条による。",
        "同法第61条、第65条第1項及び第2項、第70条の3第3項、第70条の6から第70条の9まで、第70条の12、"
        "第85条（第1号に係る部分に限る。）、第86条並びに第88条の規定を準用する。",
        "第2条（定義）"},
       {}},
      {"a list ends where other words come between",
       {"第1条（目的）", "民法第90条の規定により、第5条を適用する。", "第2条（定義）"},
       {{core::FINDING_CITATION_MISSING, {1}, "「第5条」を引用していますが"}}},
      {"a citation right after the heading's number is the document's own",
       {"第1条（目的）", "第2条　第5条第1項及び第6条の規定は、賃貸借について準用する。"},
       {{core::FINDING_CITATION_MISSING, {1}, "「第5条」を引用していますが"},
        {core::FINDING_CITATION_MISSING, {1}, "「第6条」を引用していますが"}}},
      {"a branch number before 、 and 第 reads whole",
       {"第1条（目的）", "第1条の2（定義）", "第1条の2、第1条の3第1項及び第2条に従う。", "第2条（期間）"},
       {{core::FINDING_CITATION_MISSING, {2}, "「第1条の3」を引用していますが、第1条の3はこの文書にありません"}}},
      {"headings of several deleted articles hold every article they name",
       {"第1条（目的）", "第2条及び第3条　削除", "第4条から第6条まで　削除", "第7条（期間）", "第5条及び第3条に従う。"},
       {}},
      {"a range of deleted branch articles",
       {"第1条（目的）", "第1条の2から第1条の4まで　削除", "第2条（定義）", "第1条の3及び第1条の5に従う。"},
       {{core::FINDING_CITATION_MISSING, {3}, "「第1条の5」を引用していますが"}}},
      {"附則 starts a numbering of its own",
       {"第1条（目的）", "第2条（定義）", "附　則", "第3条　この契約は、締結の日から効力を生ずる。"},
       {{core::FINDING_ARTICLE_GAP, {3}, "第1条から第2条までが見つかりません（最初の条が第3条"}}},
      {"項 numbers written 「３．」 among 「２　」",
       {"第1条（目的）", "本文。", "２　本文。", "３．本文。", "４　本文。"},
       {}},
      {"a 号 list 「1.」 inside 項 「２　」 and a 項 list numbered from 「1.」",
       {"第1条（目的）", "本文。次の各号に掲げる。", "1.甲", "2.乙", "２　本文。次の各号に掲げる。", "1.丙", "2.丁",
        "３　本文。", "第2条（定義）", "1. 本文。", "2. 本文。", "(1)甲", "(2)乙", "3. 本文。"},
       {}},
      {"a 項 number followed directly by its text",
       {"第1条（目的）", "本文。", "２乙は、本文。", "３　本文。", "第2条（期間）", "本文。", "3つの場合に限る。",
        "２　本文。"},
       {}},
      {"号 items whose text starts with a counter word, and イロハ sub-items",
       {"第1条（目的）", "次の各号に掲げる者", "一　日日雇い入れられる者", "イ　甲", "ロ　乙", "ニ　丁", "二　二箇月以内の者"},
       {{core::FINDING_ITEM_NUMBERING, {4, 5}, "第1条の号番号が「ロ」から「ニ」に飛んでいます（3 が見つかりません）"}}},
      {"附則 paragraphs are no 項 of the last article",
       {"第1条（目的）", "本文。", "２　本文。", "附　則", "１　この契約は、締結の日から効力を生ずる。", "２　本文。"},
       {}},
      {"a true gap in 項 numbers is still found across notations",
       {"第1条（目的）", "本文。", "２　本文。", "４．本文。"},
       {{core::FINDING_CLAUSE_NUMBERING, {2, 3}, "第1条の項番号が「２」から「４」に飛んでいます（3 が見つかりません）"}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    expect_findings(check_contract(row.paragraphs), row.expected);
  }
}

// Text pasted from a PDF: every printed line a paragraph, a page end an empty one, blanks
// inside numbers. Its findings are those of the typed text, on the lines they stand in.
TEST(ContractChecker, pasted_text_gets_the_findings_of_typed_text) {
  const std::vector<std::string> typed = {
      "第1条（目的）",
      "本契約は、民法（明治29年法律第89号）第90条及び第91条に従い、本契約第12条の4に従う。",
      "２　乙は、第3条の定めに従い、次の各号に掲げる事項を行う（以下「本件業務」という。）。",
      "（１）調査",
      "（３）報告",
      "第2条（定義）",
      "本件業務は、前条に定める。",
      "第4条（期間）",
      "本文。",
  };
  const std::vector<std::string> pasted = {
      "第 1 条（目的）",
      "本契約は、民法（明治 29 年法律第 89 号）第 90 条及",
      "び第 91 条に従い、本契約第 12 条の 4 に従う。",
      "2 乙は、第 3",
      "",
      "条の定めに従い、次の各号に掲げる事項を行う（以下「本件",
      "業務」という。）。",
      "（１）調査",
      "（３）報告",
      "第 2 条（定義）",
      "本件業務は、前条に定める。",
      "第 4 条（期間）",
      "本文。",
  };
  const std::vector<Expected> expected_typed = {
      {core::FINDING_ARTICLE_GAP, {7}, "第3条が見つかりません（第2条の次が第4条"},
      {core::FINDING_CITATION_MISSING, {1}, "「第12条の4」を引用していますが、第12条の4はこの文書にありません"},
      {core::FINDING_CITATION_MISSING, {2}, "「第3条」を引用していますが"},
      {core::FINDING_ITEM_NUMBERING, {3, 4}, "第1条の号番号が「（１）」から「（３）」に飛んでいます"},
  };
  const std::vector<Expected> expected_pasted = {
      {core::FINDING_ARTICLE_GAP, {11}, "第3条が見つかりません（第2条の次が第4条"},
      {core::FINDING_CITATION_MISSING, {2}, "「第12条の4」を引用していますが、第12条の4はこの文書にありません"},
      {core::FINDING_CITATION_MISSING, {3}, "「第3条」を引用していますが"},
      {core::FINDING_ITEM_NUMBERING, {7, 8}, "第1条の号番号が「（１）」から「（３）」に飛んでいます"},
  };
  const auto from_typed = check_contract(typed);
  const auto from_pasted = check_contract(pasted);
  {
    SCOPED_TRACE("typed");
    expect_findings(from_typed, expected_typed);
  }
  {
    SCOPED_TRACE("pasted");
    expect_findings(from_pasted, expected_pasted);
  }
  // The next line indexes both lists with one counter, so their lengths must be equal first.
  ASSERT_EQ(from_typed.size(), from_pasted.size());
  // Messages must agree word for word. They therefore cannot carry over the blanks and line ends
  // of the pasted text.
  for (std::size_t i = 0; i < from_typed.size(); ++i) EXPECT_EQ(from_typed[i].message, from_pasted[i].message);
}

TEST(ContractChecker, reads_paragraph_text_of_the_document_and_changes_nothing) {
  // The citation lies in a hyperlink run; the heading's number is split over two runs.
  const std::string body =
      "<w:p><w:r><w:t>第</w:t></w:r><w:r><w:t>1条（目的）</w:t></w:r></w:p>" +
      testing::para("本文。") +
      "<w:p><w:r><w:t xml:space=\"preserve\">２　</w:t></w:r><w:hyperlink><w:r><w:t>第9条</w:t></w:r></w:hyperlink>"
      "<w:r><w:t>に従う。</w:t></w:r></w:p>";
  const std::string bytes = testing::docx_from_body(body);
  const auto doc = docx::WordDocument::from_bytes(bytes);
  // The document itself is passed here, not a list of texts. Both split places have to be read
  // whole: without the heading 第1条 there would be no articles to check citations against, and
  // without the hyperlink's text 第9条 would not be seen.
  const auto findings = check_contract(doc);
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0].kind, core::FINDING_CITATION_MISSING);
  // Indices count the document's paragraphs, from the heading at 0 to the clause at 2.
  EXPECT_EQ(findings[0].paragraphs, std::vector<int>{2});
  // Checking only reads. The document must not count as changed afterwards.
  EXPECT_FALSE(doc.modified());
}

TEST(ContractChecker, a_well_formed_generated_contract_has_no_findings) {
  const auto doc = docx::WordDocument::from_bytes(testing::generated_contract(40));
  const auto findings = check_contract(doc);
  // Each finding becomes a failure of its own with kind and message, so a broken run shows all of
  // them and not just a count.
  for (const auto& f : findings) ADD_FAILURE() << f.kind << ": " << f.message;
}

}  // namespace
}  // namespace pactline::checks
