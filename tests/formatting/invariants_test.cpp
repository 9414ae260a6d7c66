// For every corpus file and fixture: formatting with every candidate switched on
// never writes the source, never changes the wording, never touches another part,
// gives a file that opens again, and never replaces an earlier result.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/core/display_model.h"
#include "app/docx/document.h"
#include "app/services/formatting/engine.h"
#include "app/services/import_service.h"
#include "app/utils/file_utils.h"
#include "app/utils/text.h"
#include "tests/support/docx_builder.h"
#include "tests/support/generated_contract.h"

namespace pactline::formatting {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// Every non-white-space character of every text node of an XML part, in order.
std::string wording(const std::string& xml) {
  pugi::xml_document doc;
  std::string buffer = xml;
  if (!doc.load_buffer_inplace(buffer.data(), buffer.size(), pugi::parse_default | pugi::parse_ws_pcdata)) return "?";
  std::string out;
  for (pugi::xml_node n = doc.first_child(); n;) {
    if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) {
      const std::string_view v = n.value();
      for (std::size_t pos = 0; pos < v.size();) {
        const std::size_t start = pos;
        if (!text::is_space(text::decode_next(v, pos))) out.append(v.substr(start, pos - start));
      }
    }
    if (n.first_child()) {
      n = n.first_child();
      continue;
    }
    while (n && !n.next_sibling()) n = n.parent();
    if (n) n = n.next_sibling();
  }
  return out;
}

std::vector<std::pair<std::string, std::string>> inputs() {
  std::vector<std::pair<std::string, std::string>> out;
  out.emplace_back("generated.docx", testing::generated_contract(30));
  out.emplace_back("fixture.docx", testing::docx_from_body(
      "<w:p><w:r><w:t xml:space=\"preserve\">甲は乙に対し、本契約に定める  </w:t></w:r><w:hyperlink r:id=\"rId9\"><w:r>"
      "<w:t>業務</w:t></w:r></w:hyperlink></w:p><w:p><w:r><w:t xml:space=\"preserve\">  を委託する   ものとし</w:t>"
      "<w:footnoteReference w:id=\"1\"/></w:r></w:p><w:p/><w:p/><w:p><w:r><w:t>その対価は別途定める。</w:t></w:r></w:p>"));
  const std::string dir = testing::corpus_dir();
  if (dir.empty()) return out;
  std::ifstream manifest(fs::path(dir) / "MANIFEST.tsv");
  std::string line;
  std::getline(manifest, line);
  while (std::getline(manifest, line)) {
    const std::string rel = line.substr(0, line.find('\t'));
    if (rel.size() < 5 || rel.substr(rel.size() - 5) != ".docx") continue;
    out.emplace_back(rel, testing::read_bytes((fs::path(dir) / rel).string()));
  }
  return out;
}

TEST(Invariants, formatting_everything_keeps_the_promises) {
  int formatted = 0;
  for (const auto& [name, bytes] : inputs()) {
    SCOPED_TRACE(name);
    testing::TempDir dir;
    const std::string src = dir.write("source.docx", bytes);
    std::vector<core::FormattingCandidate> candidates;
    try {
      candidates = services::analyze_document(src, Json::parse(R"({"margin_policy": "report"})"), Json::object());
    } catch (const services::ImportError_&) {
      continue;  // refused with a message: nothing to format
    }
    for (auto& c : candidates) {
      if (c.is_protected()) c.unlock();
      c.enabled = true;
    }
    const std::string out_dir = file_utils::path_string(dir.path() / "out");
    const FormattingResult first = FormattingEngine().apply_and_save(src, out_dir, candidates);
    ++formatted;
    EXPECT_EQ(first.failed, 0);
    EXPECT_EQ(testing::read_bytes(src), bytes);

    const auto before = testing::unzip(bytes);
    const std::string first_bytes = testing::read_bytes(first.output_path);
    const auto after = testing::unzip(first_bytes);
    const auto doc = docx::WordDocument::open(first.output_path);
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
      EXPECT_EQ(after[i].first, before[i].first);
      if (before[i].first == doc.main_part_name()) {
        EXPECT_EQ(wording(after[i].second), wording(before[i].second));
      } else {
        EXPECT_EQ(after[i].second, before[i].second) << before[i].first;
      }
    }

    // The preview's right pane shows exactly the texts the saved file holds.
    const auto virtual_model = core::apply_candidates_virtually(docx::WordDocument::open(src), candidates);
    std::vector<std::string> shown;
    for (const auto& p : virtual_model) shown.push_back(p.text);
    std::vector<std::string> saved;
    for (const auto& p : doc.paragraphs()) saved.push_back(p.text());
    EXPECT_EQ(shown, saved);

    const FormattingResult second = FormattingEngine().apply_and_save(src, out_dir, candidates);
    EXPECT_EQ(file_utils::path_string(file_utils::u8path(second.output_path).filename()), "source_整形済み(2).docx");
    EXPECT_EQ(testing::read_bytes(first.output_path), first_bytes);
  }
  EXPECT_GE(formatted, 2);
}

}  // namespace
}  // namespace pactline::formatting
