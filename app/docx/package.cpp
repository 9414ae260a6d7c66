#include "app/docx/package.h"

#include <algorithm>

#include <zip.h>

#include "app/docx/docx_error.h"

namespace pactline::docx {

namespace {

constexpr const char* MSG_EMPTY = "ファイルが空です。";
constexpr const char* MSG_ENCRYPTED = "パスワードで保護（暗号化）された文書のため開けません。";
constexpr const char* MSG_NOT_ZIP = "docx 形式（ZIP）のファイルではありません。";
constexpr const char* MSG_DAMAGED = "ファイルが壊れているため読み取れません。";
constexpr const char* MSG_TOO_LARGE = "文書の中身が大きすぎるため開けません。";
constexpr const char* MSG_TOO_MANY = "ファイル内の要素が多すぎるため開けません。";
constexpr const char* MSG_WRITE = "文書を書き出せませんでした。";

}  // namespace

struct Package::Zip {
  zip_t* archive = nullptr;
  ~Zip() {
    if (archive) zip_discard(archive);
  }
};

Package::Package(std::string data) : data_(std::move(data)), zip_(std::make_unique<Zip>()) {
  if (data_.empty()) throw DocxError(MSG_EMPTY);
  if (data_.size() >= 4 && data_.compare(0, 4, "\xD0\xCF\x11\xE0") == 0) throw DocxError(MSG_ENCRYPTED);
  if (data_.size() < 4 || data_.compare(0, 2, "PK") != 0) throw DocxError(MSG_NOT_ZIP);

  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(data_.data(), data_.size(), 0, &error);
  if (!source) {
    zip_error_fini(&error);
    throw DocxError(MSG_NOT_ZIP);
  }
  zip_->archive = zip_open_from_source(source, ZIP_RDONLY, &error);
  zip_error_fini(&error);
  if (!zip_->archive) {
    zip_source_free(source);
    throw DocxError(MSG_NOT_ZIP);
  }

  const zip_int64_t count = zip_get_num_entries(zip_->archive, 0);
  if (count < 0) throw DocxError(MSG_DAMAGED);
  if (static_cast<std::uint64_t>(count) > MAX_ENTRIES) throw DocxError(MSG_TOO_MANY);
  entries_.reserve(static_cast<std::size_t>(count));
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(zip_->archive, static_cast<zip_uint64_t>(i), 0, &st) != 0 || !st.name) {
      throw DocxError(MSG_DAMAGED);
    }
    Entry e;
    e.name = st.name;
    e.index = static_cast<std::uint64_t>(i);
    e.size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
    e.comp_method = (st.valid & ZIP_STAT_COMP_METHOD) ? st.comp_method : ZIP_CM_DEFLATE;
    by_name_.emplace(e.name, entries_.size());
    entries_.push_back(std::move(e));
  }
}

Package::~Package() = default;

bool Package::contains(const std::string& name) const { return by_name_.count(name) != 0; }

std::string Package::read(const std::string& name, std::uint64_t cap) const {
  auto it = by_name_.find(name);
  if (it == by_name_.end()) throw DocxError(MSG_DAMAGED);
  const Entry& entry = entries_[it->second];
  if (entry.size > cap) throw DocxError(MSG_TOO_LARGE);

  zip_file_t* file = zip_fopen_index(zip_->archive, entry.index, 0);
  if (!file) throw DocxError(MSG_DAMAGED);
  std::string out;
  // The declared size may lie; reserve a sane amount and let the real data decide.
  out.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(entry.size, 64ull << 20)));
  char buffer[1 << 16];
  while (true) {
    const zip_int64_t n = zip_fread(file, buffer, sizeof buffer);
    if (n < 0) {
      zip_fclose(file);
      throw DocxError(MSG_DAMAGED);
    }
    if (n == 0) break;
    // The declared size may lie; the real one is capped as well.
    if (out.size() + static_cast<std::uint64_t>(n) > cap) {
      zip_fclose(file);
      throw DocxError(MSG_TOO_LARGE);
    }
    out.append(buffer, static_cast<std::size_t>(n));
  }
  if (zip_fclose(file) != 0) throw DocxError(MSG_DAMAGED);
  return out;
}

std::string Package::write(const std::map<std::string, std::string>& replaced) const {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* sink = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_error_fini(&error);
  if (!sink) throw DocxError(MSG_WRITE);
  zip_error_init(&error);
  zip_t* out = zip_open_from_source(sink, ZIP_TRUNCATE, &error);
  zip_error_fini(&error);
  if (!out) {
    zip_source_free(sink);
    throw DocxError(MSG_WRITE);
  }
  zip_source_keep(sink);

  auto fail = [&]() -> std::string {
    zip_discard(out);
    zip_source_free(sink);
    throw DocxError(MSG_WRITE);
  };

  for (const Entry& entry : entries_) {
    zip_source_t* source = nullptr;
    const auto repl = replaced.find(entry.name);
    if (repl != replaced.end()) {
      source = zip_source_buffer(out, repl->second.data(), repl->second.size(), 0);
    } else {
      // Raw compressed bytes: libzip then copies them without inflating or deflating.
      source = zip_source_zip(out, zip_->archive, entry.index, ZIP_FL_COMPRESSED, 0, -1);
    }
    if (!source) return fail();
    const zip_int64_t index = zip_file_add(out, entry.name.c_str(), source, 0);
    if (index < 0) {
      zip_source_free(source);
      return fail();
    }
    const auto idx = static_cast<zip_uint64_t>(index);
    if (repl != replaced.end()) {
      // Level 1: deflating the main part at the default level dominates the save time.
      if (zip_set_file_compression(out, idx, ZIP_CM_DEFLATE, 1) != 0) return fail();
    } else if (entry.comp_method == ZIP_CM_STORE) {
      if (zip_set_file_compression(out, idx, ZIP_CM_STORE, 0) != 0) return fail();
    }
  }
  if (zip_close(out) != 0) return fail();

  std::string bytes;
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_source_stat(sink, &st) != 0 || zip_source_open(sink) != 0) {
    zip_source_free(sink);
    throw DocxError(MSG_WRITE);
  }
  bytes.resize(static_cast<std::size_t>(st.size));
  const zip_int64_t n = zip_source_read(sink, bytes.data(), bytes.size());
  zip_source_close(sink);
  zip_source_free(sink);
  if (n < 0 || static_cast<std::uint64_t>(n) != st.size) throw DocxError(MSG_WRITE);
  return bytes;
}

}  // namespace pactline::docx
