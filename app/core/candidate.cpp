#include "app/core/candidate.h"

#include <algorithm>

#include <nlohmann/json.hpp>

namespace pactline::core {

FormattingCandidate::FormattingCandidate(std::string id_, CandidateType type, int paragraph_index_,
                                         int run_index_, SharedText before, SharedText after)
    : id(std::move(id_)),
      candidate_type(type),
      paragraph_index(paragraph_index_),
      run_index(run_index_),
      before_text(std::move(before)),
      after_text(std::move(after)) {}

FontUnifyData::FontUnifyData(SharedText target_font, SharedText src_font, SharedText target_east_asia_font,
                             SharedText src_east_asia_font)
    : fonts_(std::make_shared<const Fonts>(Fonts{std::move(target_font), std::move(src_font),
                                                 std::move(target_east_asia_font), std::move(src_east_asia_font)})) {}

const FontUnifyData::Fonts& FontUnifyData::fonts() const {
  static const Fonts none{};
  return fonts_ ? *fonts_ : none;
}

std::string_view FormattingCandidate::target_font() const {
  const auto* d = data_as<FontUnifyData>();
  return d ? d->target_font().view() : std::string_view();
}

std::string_view FormattingCandidate::target_east_asia_font() const {
  const auto* d = data_as<FontUnifyData>();
  return d ? d->target_east_asia_font().view() : std::string_view();
}

double FormattingCandidate::target_pt() const {
  const auto* d = data_as<FontSizeData>();
  return d ? d->target_pt : FontSizeData{}.target_pt;
}

double FormattingCandidate::target_line_spacing() const {
  const auto* d = data_as<LineSpacingData>();
  return d ? d->target : LineSpacingData{}.target;
}

std::int64_t FormattingCandidate::target_indent_emu() const {
  const auto* d = data_as<IndentData>();
  return d ? d->target_emu : IndentData{}.target_emu;
}

const SharedText* FormattingCandidate::normalized_text() const {
  const auto* d = data_as<SpaceData>();
  return d ? &d->normalized : nullptr;
}

const SharedText* FormattingCandidate::merged_text() const {
  const auto* d = data_as<BreakData>();
  return d ? &d->merged_text : nullptr;
}

bool FormattingCandidate::is_protected() const {
  const auto* d = data_as<SpaceData>();
  return d && d->is_protected;
}

std::vector<std::string> FormattingCandidate::protection_reasons() const {
  const auto* d = data_as<SpaceData>();
  if (!d) return {};
  if (d->protection_reasons.empty() && d->protection_reason) return {*d->protection_reason};
  return d->protection_reasons;
}

namespace {

using Json = nlohmann::ordered_json;

Json optional_number(const std::optional<std::int64_t>& v) { return v ? Json(*v) : Json(nullptr); }

struct ToJson {
  Json& out;
  void operator()(const std::monostate&) const {}
  void operator()(const FontUnifyData& d) const {
    out["target_font"] = d.target_font().view();
    out["src_font"] = d.src_font().view();
    if (!d.target_east_asia_font().empty()) {
      out["target_east_asia_font"] = d.target_east_asia_font().view();
      out["src_east_asia_font"] = d.src_east_asia_font().view();
    }
  }
  void operator()(const FontSizeData& d) const {
    out["target_pt"] = d.target_pt;
    out["src_pt"] = d.src_pt;
  }
  void operator()(const LineSpacingData& d) const {
    out["target"] = d.target;
    out["src"] = d.src;
  }
  void operator()(const MarginData& d) const {
    out["section_index"] = d.section_index;
    Json current = Json::object();
    current["top"] = optional_number(d.current.top);
    current["bottom"] = optional_number(d.current.bottom);
    current["left"] = optional_number(d.current.left);
    current["right"] = optional_number(d.current.right);
    out["current"] = std::move(current);
  }
  void operator()(const ArticleHeaderData& d) const { out["article_style"] = d.article_style; }
  void operator()(const IndentData& d) const {
    out["target_emu"] = d.target_emu;
    out["src_emu"] = d.src_emu;
  }
  void operator()(const BreakData& d) const {
    out["next_index"] = d.next_index;
    out["merged_text"] = d.merged_text.view();
    out["back_text"] = d.back_text.view();
  }
  void operator()(const EmptyParagraphData& d) const {
    out["group_start"] = d.group_start;
    out["group_size"] = d.group_size;
  }
  void operator()(const SpaceData& d) const {
    out["normalized"] = d.normalized.view();
    out["protected"] = d.is_protected;
    out["protection_reason"] = d.protection_reason ? Json(*d.protection_reason) : Json(nullptr);
    out["protection_reasons"] = d.protection_reasons;
  }
};

}  // namespace

nlohmann::ordered_json extra_json(const FormattingCandidate& c) {
  Json out = Json::object();
  std::visit(ToJson{out}, c.data);
  if (c.unlocked) out["unlocked"] = true;
  return out;
}

void CandidateSummary::add(const FormattingCandidate& c) {
  ++total;
  auto it = std::find_if(per_type.begin(), per_type.end(), [&](const auto& entry) { return entry.first == c.candidate_type; });
  if (it == per_type.end()) {
    per_type.emplace_back(c.candidate_type, TypeCount{});
    it = std::prev(per_type.end());
  }
  ++it->second.total;
  if (c.enabled) {
    ++enabled;
    ++it->second.enabled;
  } else {
    ++disabled;
  }
}

CandidateSummary summarize(const std::vector<FormattingCandidate>& candidates) {
  CandidateSummary s;
  for (const auto& c : candidates) s.add(c);
  return s;
}

}  // namespace pactline::core
