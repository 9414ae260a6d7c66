// The right pane shows what is saved: for every corpus file and fixture, with every
// candidate switched on, the virtual model equals the model of the saved copy on every field.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/core/display_model.h"
#include "app/docx/document.h"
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
  std::string out = "text=" + p.text + " header=" + std::to_string(p.is_article_header) +
                    " empty=" + std::to_string(p.is_empty) +
                    " spacing=" + (p.line_spacing ? std::to_string(*p.line_spacing) : "-") +
                    " indent=" + (p.left_indent_emu ? std::to_string(*p.left_indent_emu) : "-") + " runs:";
  for (const auto& r : p.runs) {
    out += " [" + r.text + "|" + r.font_name.value_or("-") + "|" + (r.size_pt ? std::to_string(*r.size_pt) : "-") +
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
      "<w:p><w:r><w:t>別途定める。</w:t></w:r></w:p>")},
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
    auto shown = core::apply_candidates_virtually(docx::WordDocument::open(src), candidates);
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

}  // namespace
}  // namespace pactline::formatting
