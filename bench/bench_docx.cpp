// Open, walk every paragraph and run, change one run, and save a large generated contract.
#include <benchmark/benchmark.h>

#include "app/docx/document.h"
#include "tests/support/docx_builder.h"

namespace {

// About 1,000 articles: 9,000 paragraphs, 21,000 runs of Japanese text.
std::string large_contract() {
  std::string body;
  // Reserves 6 MiB (6 × 1,048,576 bytes) at once, so the many small appends need not regrow and
  // copy the string while it stays below that size.
  body.reserve(6 << 20);
  for (int a = 1; a <= 1000; ++a) {
    body += "<w:p><w:pPr><w:spacing w:line=\"360\" w:lineRule=\"auto\"/></w:pPr><w:r><w:rPr><w:rFonts w:ascii=\"ＭＳ 明朝\""
            " w:eastAsia=\"ＭＳ 明朝\"/><w:b/><w:sz w:val=\"21\"/></w:rPr><w:t>第" + std::to_string(a) +
            "条（目的）</w:t></w:r></w:p>";
    for (int p = 0; p < 8; ++p) {
      body += "<w:p><w:pPr><w:ind w:left=\"420\"/></w:pPr>";
      // Paragraphs 0 and 4 get four runs and the other six get two: 8 + 12 = 20, plus the
      // heading's one makes 21 runs per article.
      const int runs = p % 4 == 0 ? 4 : 2;
      for (int r = 0; r < runs; ++r) {
        body += "<w:r><w:rPr><w:rFonts w:ascii=\"Century\" w:eastAsia=\"ＭＳ 明朝\"/><w:sz w:val=\"21\"/></w:rPr>"
                "<w:t xml:space=\"preserve\">甲は乙に対し、本契約に定める業務を委託し、乙はこれを受託する。   </w:t></w:r>";
      }
      body += "</w:p>";
    }
  }
  return pactline::testing::docx_from_body(body);
}

void BM_OpenWalkSave(benchmark::State& state) {
  const std::string bytes = large_contract();
  for (auto _ : state) {
    // Parsed afresh in each iteration, so the bold set below never carries over into the next one.
    auto doc = pactline::docx::WordDocument::from_bytes(bytes);
    // Sums up what the getters return, so that the compiler cannot drop the reads as unused.
    std::size_t total = 0;
    for (const auto& p : doc.paragraphs()) {
      total += p.text().size();
      if (p.line_spacing()) ++total;
      if (p.left_indent_emu()) ++total;
      for (const auto& r : p.runs()) {
        total += r.text().size();
        if (r.font_name()) ++total;
        if (r.size_emu()) ++total;
        if (r.bold()) ++total;
      }
    }
    auto first = doc.paragraph(1).runs();
    // Index 0 is there because each generated paragraph has at least one run. The edit comes
    // before to_bytes(), so what is saved is a changed document.
    first[0].set_bold(true);
    benchmark::DoNotOptimize(total);
    benchmark::DoNotOptimize(doc.to_bytes());
  }
}
BENCHMARK(BM_OpenWalkSave)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
