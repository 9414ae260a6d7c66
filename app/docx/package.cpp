#include "app/docx/package.h"

#include <algorithm>
#include <cstring>

#include <zip.h>

#include "app/docx/deflate_codec.h"
#include "app/docx/docx_error.h"
#include "app/utils/utf8.h"

namespace pactline::docx {

namespace {

constexpr const char* MSG_EMPTY = "ファイルが空です。";
constexpr const char* MSG_ENCRYPTED = "パスワードで保護（暗号化）された文書のため開けません。";
constexpr const char* MSG_OLD_WORD_FORMAT =
    "Word 97-2003 形式（.doc）の文書には対応していません。Word でこの文書を開き、「名前を付けて保存」で Word 文書（.docx）として保存してから取り込んでください。";
constexpr const char* MSG_NOT_ZIP = "docx 形式（ZIP）のファイルではありません。";
constexpr const char* MSG_DAMAGED = "ファイルが壊れているため読み取れません。";
constexpr const char* MSG_TOO_LARGE = "文書の中身が大きすぎるため開けません。";
constexpr const char* MSG_TOO_MANY = "ファイル内の要素が多すぎるため開けません。";
constexpr const char* MSG_WRITE = "文書を書き出せませんでした。";
constexpr const char* MSG_DUPLICATE = "ファイル内に同じ名前の要素が重複しているため開けません（壊れているか、細工されたファイルです）。";
// Word writes only stored and deflated entries; other tools offer more methods.
std::string unsupported_compression(int method) {
  std::string name;
  switch (method) {
    case ZIP_CM_DEFLATE64: name = "Deflate64"; break;
    case ZIP_CM_LZMA: name = "LZMA"; break;
    case ZIP_CM_BZIP2: name = "BZIP2"; break;
    case ZIP_CM_XZ: name = "XZ"; break;
#ifdef ZIP_CM_ZSTD
    case ZIP_CM_ZSTD: name = "Zstandard"; break;
#endif
    default: name = "番号 " + std::to_string(method); break;
  }
  return "文書の圧縮方式（" + name + "）には対応していないため開けません。Word で保存し直してから取り込んでください。";
}
constexpr const char* MSG_OVERLAP = "ファイル内の要素どうしが同じデータを共有しているため開けません（壊れているか、細工されたファイルです）。";

std::uint64_t le(const std::string& d, std::uint64_t at, int bytes) {
  std::uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(d[at + static_cast<std::uint64_t>(i)]);
  return v;
}

// Byte ranges [begin, end) that the entries' local headers and stored data take in
// the file, read from the central directory. libzip does not tell where an entry
// lies, and a crafted archive can point many entries at the same data, so that a
// small file copies into a huge one. Throws DocxError when the directory is unreadable.
std::vector<std::pair<std::uint64_t, std::uint64_t>> entry_ranges(const std::string& d) {
  const std::uint64_t size = d.size();
  if (size < 22) throw DocxError(MSG_DAMAGED);
  std::uint64_t eocd = size - 22;
  const std::uint64_t lowest = size > 22 + 65535 ? size - 22 - 65535 : 0;
  while (le(d, eocd, 4) != 0x06054b50) {
    if (eocd == lowest) throw DocxError(MSG_DAMAGED);
    --eocd;
  }
  std::uint64_t count = le(d, eocd + 10, 2);
  std::uint64_t cd_offset = le(d, eocd + 16, 4);
  if (count == 0xFFFF || cd_offset == 0xFFFFFFFF) {
    // Zip64: the locator sits right before the end record and names the zip64 end record.
    if (eocd < 20 || le(d, eocd - 20, 4) != 0x07064b50) throw DocxError(MSG_DAMAGED);
    const std::uint64_t rec = le(d, eocd - 20 + 8, 8);
    if (rec > size || size - rec < 56 || le(d, rec, 4) != 0x06064b50) throw DocxError(MSG_DAMAGED);
    count = le(d, rec + 32, 8);
    cd_offset = le(d, rec + 48, 8);
  }
  if (count > MAX_ENTRIES) throw DocxError(MSG_TOO_MANY);
  std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges;
  ranges.reserve(static_cast<std::size_t>(count));
  std::uint64_t at = cd_offset;
  for (std::uint64_t i = 0; i < count; ++i) {
    if (at > size || size - at < 46 || le(d, at, 4) != 0x02014b50) throw DocxError(MSG_DAMAGED);
    std::uint64_t comp = le(d, at + 20, 4);
    const std::uint64_t uncomp = le(d, at + 24, 4);
    const std::uint64_t name_len = le(d, at + 28, 2);
    const std::uint64_t extra_len = le(d, at + 30, 2);
    const std::uint64_t comment_len = le(d, at + 32, 2);
    std::uint64_t local = le(d, at + 42, 4);
    const std::uint64_t next = at + 46 + name_len + extra_len + comment_len;
    if (next > size) throw DocxError(MSG_DAMAGED);
    // Zip64 extra field: the 64-bit values of the fields that read all ones, in order.
    for (std::uint64_t x = at + 46 + name_len; x + 4 <= at + 46 + name_len + extra_len;) {
      const std::uint64_t id = le(d, x, 2);
      const std::uint64_t len = le(d, x + 2, 2);
      if (x + 4 + len > at + 46 + name_len + extra_len) break;
      if (id == 0x0001) {
        std::uint64_t f = x + 4;
        if (uncomp == 0xFFFFFFFF && f + 8 <= x + 4 + len) f += 8;
        if (comp == 0xFFFFFFFF && f + 8 <= x + 4 + len) comp = le(d, f, 8), f += 8;
        if (local == 0xFFFFFFFF && f + 8 <= x + 4 + len) local = le(d, f, 8);
      }
      x += 4 + len;
    }
    if (local > size || size - local < 30 || le(d, local, 4) != 0x04034b50) throw DocxError(MSG_DAMAGED);
    const std::uint64_t data_begin = local + 30 + le(d, local + 26, 2) + le(d, local + 28, 2);
    if (data_begin > size || size - data_begin < comp) throw DocxError(MSG_DAMAGED);
    ranges.emplace_back(local, data_begin + comp);
    at = next;
  }
  return ranges;
}

// A source of data deflated beforehand: its statistics say so (method, sizes, CRC),
// so the zip library copies the bytes as they are instead of deflating them again.
struct DeflatedSource {
  const Deflated* data;
  std::uint64_t size;  // inflated
  std::size_t at = 0;
  zip_error_t error;
};

zip_int64_t deflated_callback(void* state, void* data, zip_uint64_t len, zip_source_cmd_t command) {
  auto* s = static_cast<DeflatedSource*>(state);
  switch (command) {
    case ZIP_SOURCE_OPEN:
      s->at = 0;
      return 0;
    case ZIP_SOURCE_READ: {
      const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(len), s->data->bytes.size() - s->at);
      std::memcpy(data, s->data->bytes.data() + s->at, n);
      s->at += n;
      return static_cast<zip_int64_t>(n);
    }
    case ZIP_SOURCE_CLOSE:
      return 0;
    case ZIP_SOURCE_STAT: {
      if (len < sizeof(zip_stat_t)) return -1;
      auto* st = static_cast<zip_stat_t*>(data);
      zip_stat_init(st);
      st->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC |
                  ZIP_STAT_ENCRYPTION_METHOD;
      st->size = s->size;
      st->comp_size = s->data->bytes.size();
      st->comp_method = ZIP_CM_DEFLATE;
      st->encryption_method = ZIP_EM_NONE;
      st->crc = s->data->crc;
      return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(&s->error, data, len);
    case ZIP_SOURCE_FREE:
      zip_error_fini(&s->error);
      delete s;
      return 0;
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                            ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
      zip_error_set(&s->error, ZIP_ER_OPNOTSUPP, 0);
      return -1;
  }
}

zip_source_t* deflated_source(zip_t* archive, const Deflated& deflated, std::uint64_t size) {
  auto* state = new DeflatedSource{&deflated, size, 0, {}};
  zip_error_init(&state->error);
  zip_source_t* source = zip_source_function(archive, deflated_callback, state);
  if (!source) {
    zip_error_fini(&state->error);
    delete state;
  }
  return source;
}

}  // namespace

struct Package::Zip {
  zip_t* archive = nullptr;
  ~Zip() {
    if (archive) zip_discard(archive);
  }
};

Package::Package(std::string data) : data_(std::move(data)), zip_(std::make_unique<Zip>()) {
  if (data_.empty()) throw DocxError(MSG_EMPTY);
  if (data_.size() >= 4 && data_.compare(0, 4, "\xD0\xCF\x11\xE0") == 0) {
    // Both a password-protected .docx and a Word 97-2003 file are compound files: the protected
    // one holds a stream named EncryptedPackage (UTF-16 in the directory), whatever the file's name.
    static const std::string encrypted_stream = [] {
      std::string s;
      for (char c : std::string_view("EncryptedPackage")) {
        s += c;
        s += '\0';
      }
      return s;
    }();
    throw DocxError(data_.find(encrypted_stream) != std::string::npos ? MSG_ENCRYPTED : MSG_OLD_WORD_FORMAT);
  }
  if (data_.size() < 4 || data_.compare(0, 2, "PK") != 0) throw DocxError(MSG_NOT_ZIP);

  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(data_.data(), data_.size(), 0, &error);
  if (!source) {
    zip_error_fini(&error);
    throw DocxError(MSG_NOT_ZIP);
  }
  zip_->archive = zip_open_from_source(source, ZIP_RDONLY, &error);
  const int open_error = zip_error_code_zip(&error);
  zip_error_fini(&error);
  if (!zip_->archive) {
    zip_source_free(source);
    // It starts like a zip, so a missing directory means a cut-off or damaged file.
    if (open_error == ZIP_ER_ENCRNOTSUPP) throw DocxError(MSG_ENCRYPTED);
    throw DocxError(MSG_DAMAGED);
  }

  const zip_int64_t count = zip_get_num_entries(zip_->archive, 0);
  if (count < 0) throw DocxError(MSG_DAMAGED);
  if (static_cast<std::uint64_t>(count) > MAX_ENTRIES) throw DocxError(MSG_TOO_MANY);
  entries_.reserve(static_cast<std::size_t>(count));
  std::uint64_t total = 0;
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    const auto index = static_cast<zip_uint64_t>(i);
    const char* raw_name = zip_get_name(zip_->archive, index, ZIP_FL_ENC_RAW);
    if (zip_stat_index(zip_->archive, index, ZIP_FL_ENC_RAW, &st) != 0 || !raw_name) throw DocxError(MSG_DAMAGED);
    Entry e;
    e.name = raw_name;
    e.index = index;
    e.size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
    e.comp_method = (st.valid & ZIP_STAT_COMP_METHOD) ? st.comp_method : ZIP_CM_DEFLATE;
    e.comp_size = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0;
    if (st.valid & ZIP_STAT_CRC) e.crc = st.crc;
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE) {
      throw DocxError(MSG_ENCRYPTED);
    }
    total += std::min<std::uint64_t>(e.size, MAX_TOTAL_BYTES + 1);
    if (total > MAX_TOTAL_BYTES) throw DocxError(MSG_TOO_LARGE);
    if (!by_name_.emplace(e.name, entries_.size()).second) throw DocxError(MSG_DUPLICATE);
    entries_.push_back(std::move(e));
  }

  auto ranges = entry_ranges(data_);
  if (ranges.size() != entries_.size()) throw DocxError(MSG_DAMAGED);
  std::sort(ranges.begin(), ranges.end());
  for (std::size_t i = 1; i < ranges.size(); ++i) {
    if (ranges[i].first < ranges[i - 1].second) throw DocxError(MSG_OVERLAP);
  }

  int comment_len = 0;
  const char* comment = zip_get_archive_comment(zip_->archive, &comment_len, ZIP_FL_ENC_RAW);
  if (comment && comment_len > 0) comment_.assign(comment, static_cast<std::size_t>(comment_len));
}

Package::~Package() = default;

bool Package::contains(const std::string& name) const { return by_name_.count(name) != 0; }

std::optional<std::string> Package::read_deflated(const Entry& entry) const {
  // Deflate expands at most about 1032 times: a larger declared size is a lie, and
  // the zip library's reading, which never trusts it, tells what is wrong.
  constexpr std::uint64_t MAX_RATIO = 1032;
  if (entry.comp_method != ZIP_CM_DEFLATE || !entry.crc || entry.size / MAX_RATIO > entry.comp_size) {
    return std::nullopt;
  }
  zip_file_t* file = zip_fopen_index(zip_->archive, entry.index, ZIP_FL_COMPRESSED);
  if (!file) return std::nullopt;
  std::string deflated(static_cast<std::size_t>(entry.comp_size), '\0');
  const zip_int64_t n = zip_fread(file, deflated.data(), deflated.size());
  zip_fclose(file);
  if (n != static_cast<zip_int64_t>(deflated.size())) return std::nullopt;
  return inflate_exactly(deflated, entry.size, *entry.crc);
}

std::string Package::read(const std::string& name, std::uint64_t cap) const {
  auto it = by_name_.find(name);
  if (it == by_name_.end()) throw DocxError(MSG_DAMAGED);
  const Entry& entry = entries_[it->second];
  if (entry.size > cap) throw DocxError(MSG_TOO_LARGE);
  if (entry.comp_method != ZIP_CM_STORE && entry.comp_method != ZIP_CM_DEFLATE) {
    throw DocxError(unsupported_compression(entry.comp_method));
  }

  if (auto fast = read_deflated(entry)) return std::move(*fast);
  zip_file_t* file = zip_fopen_index(zip_->archive, entry.index, 0);
  if (!file) {
    const int code = zip_error_code_zip(zip_get_error(zip_->archive));
    if (code == ZIP_ER_NOPASSWD || code == ZIP_ER_WRONGPASSWD || code == ZIP_ER_ENCRNOTSUPP) {
      throw DocxError(MSG_ENCRYPTED);
    }
    throw DocxError(MSG_DAMAGED);
  }
  std::string out;
  // Reserving the declared size (within the cap) spares the copies of a growing
  // buffer, which doubled the peak for a large part; a declared size that lies
  // only reserves address space, which the real data never touches.
  out.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(entry.size, cap)));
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

std::string Package::write(std::map<std::string, std::string> replaced,
                           std::map<std::string, DeflatedPart> given) const {
  // Replaced parts are deflated here, faster than the zip library would, before anything
  // is opened; it then writes them as they are. The sources point into this map until the close.
  // A part's content is needed no more once it is deflated, but for its size.
  std::map<std::string, Deflated> deflated;
  std::map<std::string, std::uint64_t> sizes;
  for (auto& [name, content] : replaced) {
    deflated.emplace(name, deflate_part(content));
    sizes.emplace(name, content.size());
    std::string().swap(content);
  }
  for (auto& [name, part] : given) {
    deflated.insert_or_assign(name, Deflated{std::move(part.bytes), part.crc});
    sizes.insert_or_assign(name, part.size);
  }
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
    const auto repl = sizes.find(entry.name);
    if (repl != sizes.end()) {
      source = deflated_source(out, deflated.at(entry.name), repl->second);
    } else {
      // Raw compressed bytes: libzip then copies them without inflating or deflating.
      source = zip_source_zip(out, zip_->archive, entry.index, ZIP_FL_COMPRESSED, 0, -1);
    }
    if (!source) return fail();
    // Names go out byte for byte: flagged as UTF-8 when they are, raw (unflagged) otherwise.
    const zip_flags_t name_encoding = text::is_valid_utf8(entry.name) ? ZIP_FL_ENC_UTF_8 : ZIP_FL_ENC_CP437;
    const zip_int64_t index = zip_file_add(out, entry.name.c_str(), source, name_encoding);
    if (index < 0) {
      zip_source_free(source);
      return fail();
    }
    const auto idx = static_cast<zip_uint64_t>(index);
    if (repl == sizes.end() && entry.comp_method == ZIP_CM_STORE) {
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
  // The archive comment goes back byte for byte. libzip refuses to set one that is
  // not UTF-8, so it is appended to the end record, which closes the file.
  if (!comment_.empty()) {
    const std::size_t eocd = bytes.size() >= 22 ? bytes.size() - 22 : 0;
    if (bytes.size() < 22 || le(bytes, eocd, 4) != 0x06054b50 || le(bytes, eocd + 20, 2) != 0) {
      throw DocxError(MSG_WRITE);
    }
    bytes[eocd + 20] = static_cast<char>(comment_.size() & 0xFF);
    bytes[eocd + 21] = static_cast<char>(comment_.size() >> 8);
    bytes += comment_;
  }
  return bytes;
}

}  // namespace pactline::docx
