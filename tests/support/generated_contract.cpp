/*
 * Generates a Japanese contract of any length with the same irregularities in each article: mixed
 * fonts and sizes, uneven indents and line spacing, sentences split across paragraphs, runs of
 * blanks and empty paragraphs. The text depends only on the article count.
 */
#include "tests/support/generated_contract.h"

#include "tests/support/docx_builder.h"

namespace pactline::testing {

namespace {

// Sizes are in half points, so 21 is 10.5 pt. Only the ascii font varies, and preserve keeps the
// repeated blanks that some texts carry.
std::string run(const std::string& text, const char* font = "ＭＳ 明朝", int half_points = 21) {
  return "<w:r><w:rPr><w:rFonts w:ascii=\"" + std::string(font) + "\" w:eastAsia=\"ＭＳ 明朝\"/><w:sz w:val=\"" +
         std::to_string(half_points) + "\"/></w:rPr><w:t xml:space=\"preserve\">" + text + "</w:t></w:r>";
}

}  // namespace

// Each article adds 9 paragraphs, every third one a tenth, and the ending 2 more: 30 articles give
// 270 + 10 + 2 = 282. The count must not be negative, as the reserve casts it to an unsigned size.
std::string generated_contract_body(int articles) {
  std::string body;
  body.reserve(static_cast<std::size_t>(articles) * 6000);
  for (int a = 1; a <= articles; ++a) {
    const std::string n = std::to_string(a);
    body += "<w:p><w:pPr><w:spacing w:line=\"276\" w:lineRule=\"auto\"/></w:pPr>" + run("第" + n + "条（目的）") + "</w:p>";
    body += "<w:p><w:pPr><w:ind w:left=\"210\"/></w:pPr>" +
            run("甲は乙に対し、本契約に定める業務を委託し、乙はこれを受託するものとし、その詳細は") + "</w:p>";
    body += "<w:p><w:pPr><w:ind w:left=\"210\"/></w:pPr>" + run("別紙に定めるところによる。") + "</w:p>";
    body += "<w:p><w:pPr><w:ind w:left=\"420\"/><w:spacing w:line=\"240\" w:lineRule=\"auto\"/></w:pPr>" +
            run("２　前項の業務は、第 " + n + " 条の定めに従い", "Century", 24) +
            run("誠実に遂行する。   以上") + "</w:p>";
    body += "<w:p><w:pPr><w:ind w:left=\"210\"/></w:pPr>" + run("（１）委託料の支払は、毎月末日締め翌月末日払いとし、") +
            "</w:p>";
    body += "<w:p><w:pPr><w:ind w:left=\"210\"/></w:pPr>" + run("振込手数料は甲の負担とする。") + "</w:p>";
    body += "<w:p><w:pPr><w:ind w:left=\"210\"/></w:pPr>" + run("項目　　　　内容") + "</w:p>";
    body += "<w:p/><w:p/>";
    // Looks empty but holds one full-width space, unlike the two truly empty paragraphs before it.
    if (a % 3 == 0) body += "<w:p><w:r><w:t xml:space=\"preserve\">　</w:t></w:r></w:p>";
  }
  body += "<w:p>" + run("甲：東京都千代田区一丁目１番１号") + "</w:p>";
  body += "<w:p>" + run("株式会社サンプル　　　　代表取締役　山田太郎　　印") + "</w:p>";
  body += "<w:sectPr><w:pgMar w:top=\"1985\" w:right=\"1701\" w:bottom=\"1701\" w:left=\"1701\"/></w:sectPr>";
  return body;
}

std::string generated_contract(int articles) { return docx_from_body(generated_contract_body(articles)); }

}  // namespace pactline::testing
