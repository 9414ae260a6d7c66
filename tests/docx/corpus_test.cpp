// Every real-world document of the shared corpus either opens or is refused with
// the document layer's error, and saving keeps every other part intact.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "app/docx/document.h"
#include "app/docx/docx_error.h"
#include "tests/support/docx_builder.h"

namespace pactline::docx {
namespace {

namespace fs = std::filesystem;

// Broken or hostile on purpose, or not a Word document at all.
const std::set<std::string> REFUSED = {
    "apache-poi/stress025.docx",
    "apache-poi/ExternalEntityInText.docx",
    "apache-poi/bug53475-password-is-pass.docx",
    "apache-poi/clusterfuzz-testcase-minimized-POIXWPFFuzzer-5313273089884160.docx",
    "apache-tika/testWORD_truncated.docx",
    "aspose-words-net/Corrupted document.docx",
};

std::vector<std::string> corpus_files() {
  std::vector<std::string> out;
  const std::string dir = testing::corpus_dir();
  if (dir.empty()) return out;  // the caller fails
  std::ifstream manifest(fs::path(dir) / "MANIFEST.tsv");
  std::string line;
  std::getline(manifest, line);  // header
  while (std::getline(manifest, line)) {
    const auto tab = line.find('\t');
    if (tab != std::string::npos) out.push_back(line.substr(0, tab));
  }
  return out;
}

TEST(Corpus, every_file_opens_or_is_refused_and_saves_faithfully) {
  const auto files = corpus_files();
  // CI always has the corpus: its absence is a failure, not a reason to skip.
  ASSERT_FALSE(files.empty()) << "../shared/corpus is missing or its MANIFEST.tsv lists nothing";
  const fs::path dir = testing::corpus_dir();
  int opened = 0;
  for (const std::string& rel : files) {
    SCOPED_TRACE(rel);
    const std::string path = (dir / rel).string();
    const std::string source = testing::read_bytes(path);
    std::optional<WordDocument> doc;
    try {
      doc.emplace(WordDocument::open(path));
    } catch (const DocxError& e) {
      EXPECT_TRUE(REFUSED.count(rel)) << "refused: " << e.what();
      continue;
    }
    EXPECT_FALSE(REFUSED.count(rel)) << "opened a file that should be refused";
    ++opened;
    const auto before = testing::unzip(source);
    EXPECT_EQ(testing::unzip(doc->to_bytes()), before);

    // A change rewrites the main part only.
    std::string texts;
    for (const Paragraph& p : doc->paragraphs()) texts += p.text() + "\n";
    const std::size_t count = doc->paragraph_count();
    for (const Paragraph& p : doc->paragraphs()) {
      const auto runs = p.runs();
      if (!runs.empty()) {
        docx::Run r = runs.front();
        r.set_bold(true);
        break;
      }
    }
    const std::string saved = doc->to_bytes();
    const auto after = testing::unzip(saved);
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
      EXPECT_EQ(after[i].first, before[i].first);
      if (before[i].first != doc->main_part_name()) {
        EXPECT_EQ(after[i].second, before[i].second) << before[i].first;
      }
    }
    auto reopened = WordDocument::from_bytes(saved);
    EXPECT_EQ(reopened.paragraph_count(), count);
    std::string reopened_texts;
    for (const Paragraph& p : reopened.paragraphs()) reopened_texts += p.text() + "\n";
    EXPECT_EQ(reopened_texts, texts);
    // The source is only ever read.
    EXPECT_EQ(testing::read_bytes(path), source);
  }
  EXPECT_GE(opened, 50);
}

}  // namespace
}  // namespace pactline::docx
