// The Japanese statutes and contracts of ../shared/jpdev, each typed, pasted from a PDF and
// mixed, with their true paragraph structure: the rules must be right on them, not only
// faithful. Every variant is analysed and formatted with the settings as they start.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "app/config/default_settings.h"
#include "app/core/candidate.h"
#include "app/docx/document.h"
#include "app/services/document_session.h"
#include "app/utils/file_utils.h"
#include "tests/support/docx_builder.h"

namespace pactline::services {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using core::CandidateType;

fs::path jpdev_docs() {
  const std::string corpus = testing::corpus_dir();
  return corpus.empty() ? fs::path() : fs::path(corpus) / ".." / "jpdev" / "docs";
}

struct Variant {
  std::string id;    // J04-ctr
  std::string name;  // typed, pdfpasted, mixed
};

std::vector<Variant> variants() {
  std::vector<Variant> out;
  const fs::path docs = jpdev_docs();
  if (docs.empty() || !fs::exists(docs)) return out;
  std::vector<std::string> ids;
  for (const auto& entry : fs::directory_iterator(docs)) {
    if (entry.is_directory() && fs::exists(entry.path() / "gt.json")) ids.push_back(entry.path().filename().string());
  }
  std::sort(ids.begin(), ids.end());
  for (const std::string& id : ids) {
    for (const char* name : {"typed", "pdfpasted", "mixed"}) out.push_back({id, name});
  }
  return out;
}

Json read_json(const fs::path& path) {
  std::ifstream in(path);
  return Json::parse(in);
}

// Breaks between two lines of one true paragraph, and how many of them were proposed.
struct Tally {
  int inside = 0;
  int proposed_inside = 0;
};

TEST(Jpdev, every_variant_keeps_its_wording_and_its_true_paragraphs) {
  const auto all = variants();
  // CI always has the shared folder: its absence is a failure, not a reason to skip.
  ASSERT_FALSE(all.empty()) << "../shared/jpdev/docs is missing";
  const Json& defaults = config::DEFAULT_SETTINGS();
  std::map<std::string, Tally> by_variant;
  for (const Variant& v : all) {
    SCOPED_TRACE(v.id + "/" + v.name);
    const fs::path dir = jpdev_docs() / v.id;
    const Json gt = read_json(dir / "gt.json");
    const Json& layout = gt["variants"][v.name]["layout"];
    const Json& paragraphs = gt["paragraphs"];
    const std::string path = file_utils::path_string(dir / (v.name + ".docx"));
    DocumentSession session = DocumentSession::open(path);
    ASSERT_EQ(session.document().paragraph_count(), layout.size());
    auto candidates = session.analyze(defaults["style_options"], defaults["enabled_rules"]);

    const auto true_kind = [&](std::size_t i) -> std::string {
      const Json& entry = layout[i];
      if (!entry.contains("gt") || entry["gt"].is_null()) return entry.value("kind", "");
      return paragraphs[entry["gt"].get<std::size_t>()]["kind"].get<std::string>();
    };
    const auto same_paragraph = [&](std::size_t a, std::size_t b) {
      const Json& x = layout[a];
      const Json& y = layout[b];
      if (v.name == "typed" || !x.contains("gt") || x["gt"].is_null() || !y.contains("gt") || y["gt"].is_null()) return false;
      return !x.value("ends", true) && x["gt"] == y["gt"];
    };
    std::set<std::size_t> joined;  // fronts of proposed joins
    for (const core::FormattingCandidate& c : candidates) {
      const auto pi = static_cast<std::size_t>(c.paragraph_index);
      switch (c.candidate_type) {
        case CandidateType::REMOVE_EXTRA_BREAK: {
          const auto* data = c.data_as<core::BreakData>();
          ASSERT_NE(data, nullptr);
          // A page end between the two lines is one empty paragraph of the paste.
          std::size_t next = data->next_index;
          EXPECT_TRUE(same_paragraph(pi, next)) << "false join at " << pi << ": " << c.before_text.view();
          joined.insert(pi);
          break;
        }
        case CandidateType::ARTICLE_HEADER: {
          const std::string kind = true_kind(pi);
          EXPECT_TRUE(kind == "heading" || kind == "caption" || kind == "chapter")
              << "bold proposed for a " << kind << " at " << pi << ": " << c.before_text.view();
          break;
        }
        case CandidateType::FONT_SIZE_UNIFY:
          EXPECT_FALSE(layout[pi].contains("intentional_size"))
              << "intentional size proposed at " << pi << ": " << c.before_text.view();
          break;
        case CandidateType::INDENT_FIX:
          EXPECT_NE(true_kind(pi), "sig") << "signature line moved at " << pi;
          break;
        default:
          break;
      }
    }
    if (v.name != "typed") {
      Tally& t = by_variant[v.name];
      for (std::size_t i = 0; i + 1 < layout.size(); ++i) {
        if (!same_paragraph(i, i + 1)) continue;
        ++t.inside;
        if (joined.count(i)) ++t.proposed_inside;
      }
    }
    testing::TempDir out;
    const auto [result, wording] = std::move(session).format_once(file_utils::path_string(out.path()), candidates);
    EXPECT_EQ(result.failed, 0);
    EXPECT_TRUE(wording.same) << wording.message;
  }
  // Nearly every break inside a true paragraph is proposed (the rest are lines whose wrap no
  // rule can tell from a paragraph end).
  for (const auto& [name, t] : by_variant) {
    SCOPED_TRACE(name);
    ASSERT_GT(t.inside, 0);
    EXPECT_GE(static_cast<double>(t.proposed_inside) / t.inside, 0.95) << t.proposed_inside << " of " << t.inside;
  }
}

}  // namespace
}  // namespace pactline::services
