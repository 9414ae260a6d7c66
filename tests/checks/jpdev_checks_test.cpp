// The contract checks over the statutes and contracts of ../shared/jpdev, each typed in Word,
// pasted out of a PDF and mixed: the same findings in all three, and an article-numbering
// finding exactly at each true gap of its ground truth.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/docx/document.h"
#include "app/services/checks/contract_checker.h"
#include "app/utils/text.h"
#include "app/utils/utf8.h"
#include "tests/support/docx_builder.h"

namespace pactline::checks {
namespace {

namespace fs = std::filesystem;

// Kind and message without blanks: a message quotes the line it stands in.
std::vector<std::string> findings_of(const fs::path& file) {
  const auto doc = docx::WordDocument::open(file.string());
  std::vector<std::string> out;
  for (const auto& f : check_contract(doc)) {
    std::string message;
    std::size_t pos = 0;
    while (pos < f.message.size()) {
      const std::size_t at = pos;
      if (!text::is_space(text::decode_next(f.message, pos))) message.append(f.message, at, pos - at);
    }
    out.push_back(f.kind + " " + message);
  }
  std::sort(out.begin(), out.end());
  return out;
}

TEST(JpdevChecks, every_variant_has_the_findings_of_the_typed_document_and_every_true_gap) {
  const std::string corpus = testing::corpus_dir();
  ASSERT_FALSE(corpus.empty()) << "../shared/corpus is missing";
  const fs::path docs = fs::path(corpus).parent_path() / "jpdev" / "docs";
  ASSERT_TRUE(fs::is_directory(docs)) << docs << " is missing";
  int documents = 0;
  for (const auto& entry : fs::directory_iterator(docs)) {
    if (!fs::exists(entry.path() / "gt.json")) continue;
    SCOPED_TRACE(entry.path().filename().string());
    ++documents;
    std::ifstream in(entry.path() / "gt.json");
    const auto gt = nlohmann::json::parse(in);
    const std::size_t true_gaps = gt["numbering"]["true_gaps"].size();
    const auto typed = findings_of(entry.path() / "typed.docx");
    const auto gaps = std::count_if(typed.begin(), typed.end(), [](const std::string& f) { return f.starts_with("article_"); });
    EXPECT_EQ(static_cast<std::size_t>(gaps), true_gaps);
    for (const char* variant : {"pdfpasted.docx", "mixed.docx"}) {
      SCOPED_TRACE(variant);
      EXPECT_EQ(findings_of(entry.path() / variant), typed);
    }
  }
  EXPECT_EQ(documents, 32);
}

}  // namespace
}  // namespace pactline::checks
