/*
 * Builds the w:p markup for each shape by plain string appending, so its length grows linearly
 * with n, and pairs the shapes with printable names. The result has no document or body element
 * around it, so a caller has to wrap it.
 */
#include "tests/support/slow_shapes.h"

namespace pactline::testing {

const std::vector<SlowShapeInfo>& slow_shapes() {
  static const std::vector<SlowShapeInfo> shapes = {
      {SlowShape::join_chain, "join_chain"}, {SlowShape::many_runs, "many_runs"},
      {SlowShape::blank_runs, "blank_runs"}, {SlowShape::blank_text, "blank_text"},
      {SlowShape::empty_groups, "empty_groups"}};
  return shapes;
}

// With n at zero join_chain and empty_groups give an empty string, while the one-paragraph shapes
// still give their single paragraph.
std::string slow_shape_body(SlowShape shape, int n) {
  std::string body;
  switch (shape) {
    case SlowShape::join_chain:
      for (int i = 0; i < n; ++i) body += "<w:p><w:r><w:t>本契約に定める業務の内容は途中で改行された文の一行</w:t></w:r></w:p>";
      break;
    case SlowShape::many_runs:
      body = "<w:p>";
      for (int i = 0; i < n; ++i) {
        // Even i gives w:sz 21 and odd i gives 24, in half-points 10.5 and 12, so neighbouring
        // runs differ in font and in size.
        body += i % 2 ? "<w:r><w:rPr><w:rFonts w:ascii=\"Century\"/><w:sz w:val=\"24\"/></w:rPr><w:t>甲</w:t></w:r>"
                      : "<w:r><w:rPr><w:rFonts w:ascii=\"ＭＳ 明朝\"/><w:sz w:val=\"21\"/></w:rPr><w:t>乙</w:t></w:r>";
      }
      body += "</w:p>";
      break;
    case SlowShape::blank_runs:
      body = "<w:p>";
      for (int i = 0; i < n; ++i) body += "<w:r><w:t xml:space=\"preserve\">語　　　 </w:t></w:r>";
      body += "</w:p>";
      break;
    case SlowShape::blank_text:
      body = "<w:p><w:r><w:t xml:space=\"preserve\">";
      for (int i = 0; i < n; ++i) body += "語　　　 ";
      body += "</w:t></w:r></w:p>";
      break;
    case SlowShape::empty_groups:
      for (int i = 0; i < n; ++i) body += "<w:p><w:r><w:t>この段落は残る。</w:t></w:r></w:p><w:p/><w:p/>";
      break;
  }
  return body;
}

}  // namespace pactline::testing
