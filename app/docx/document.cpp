#include "app/docx/document.h"

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <cstring>
#include <system_error>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>

#include "app/docx/deflate_codec.h"
#include "app/docx/docx_error.h"
#include "app/docx/package.h"
#include "app/docx/paragraph_list.h"
#include "app/docx/part_decoding.h"
#include "app/docx/relationships.h"
#include "app/docx/wml.h"
#include "app/docx/xml_parse.h"
#include "app/utils/file_utils.h"
#include "app/utils/logger.h"
#include "app/utils/new_file.h"

namespace pactline::docx {

namespace {

constexpr const char* MSG_UNREADABLE = "ファイルを読み込めませんでした。";
constexpr const char* MSG_NO_MAIN_PART = "Word 文書の本文（document.xml）が見つかりません。";
constexpr const char* MSG_DOCTYPE = "文書に DTD 宣言が含まれているため開けません。";
constexpr const char* MSG_NOT_WORD = "Word 文書ではありません。";
constexpr const char* MSG_TOO_DEEP = "文書の構造が深すぎるため開けません。";
constexpr const char* MSG_SOURCE_TOO_LARGE = "ファイルが大きすぎるため開けません（上限 512 MB）。";

// Real documents nest a few dozen levels (tables in tables); far deeper is hostile.
constexpr int MAX_XML_DEPTH = 512;
// Body paragraphs we agree to work on. A long contract has a few thousand; every
// stage keeps a record per paragraph (texts, display model, candidates), so a tiny
// file of a million empty paragraphs would otherwise cost gigabytes.
constexpr std::size_t MAX_PARAGRAPHS = 250'000;
constexpr const char* MSG_TOO_MANY_PARAGRAPHS = "段落が多すぎるため開けません（上限 250,000 段落）。";

// Whether any node lies deeper than `limit` below `root`; `visitor`, when given, sees each
// node on the way. The library's own traversal walks the tree (one call per node rather than
// several per step) and stops at the first node too deep.
bool deeper_than(const pugi::xml_node& root, int limit, NodeVisitor* visitor) {
  class DepthWalker final : public pugi::xml_tree_walker {
   public:
    DepthWalker(int limit, NodeVisitor* visitor) : limit_(limit), visitor_(visitor) {}
    bool for_each(pugi::xml_node& node) override {
      const int at = depth();
      too_deep = at + 1 > limit_;  // the root's children are at depth 0 to the library
      if (too_deep) return false;
      if (visitor_) visitor_->visit(node, at);
      return true;
    }
    bool too_deep = false;

   private:
    int limit_;
    NodeVisitor* visitor_;
  };
  DepthWalker walker(limit, visitor);
  pugi::xml_node start = root;
  start.traverse(walker);
  return walker.too_deep;
}

constexpr unsigned PARSE_OPTIONS = pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_declaration |
                                   pugi::parse_doctype;

struct DeflatingWriter final : pugi::xml_writer {
  PartDeflater deflater;
  void write(const void* data, size_t size) override {
    deflater.write(std::string_view(static_cast<const char*>(data), size));
  }
};

constexpr std::uint64_t MAX_STYLES_BYTES = 64ull * 1024 * 1024;

// A paragraph's w:pPr, which can only be its first element: found without
// walking a long paragraph.
pugi::xml_node own_ppr(pugi::xml_node paragraph, const Wml& wml) {
  pugi::xml_node first = paragraph.first_child();
  while (first && first.type() != pugi::node_element) first = first.next_sibling();
  return wml.is(first, "pPr") ? first : pugi::xml_node();
}

}  // namespace

bool is_range_marker(std::string_view local) {
  static constexpr std::string_view MARKERS[] = {
      "bookmarkStart",      "bookmarkEnd",      "commentRangeStart", "commentRangeEnd",
      "permStart",          "permEnd",          "moveFromRangeStart", "moveFromRangeEnd",
      "moveToRangeStart",   "moveToRangeEnd",   "proofErr",
      // Where custom XML markup was inserted, deleted or moved under tracking.
      "customXmlInsRangeStart", "customXmlInsRangeEnd", "customXmlDelRangeStart", "customXmlDelRangeEnd",
      "customXmlMoveFromRangeStart", "customXmlMoveFromRangeEnd", "customXmlMoveToRangeStart",
      "customXmlMoveToRangeEnd",
  };
  for (std::string_view m : MARKERS) {
    if (m == local) return true;
  }
  return false;
}

struct WordDocument::Impl {
  explicit Impl(std::string bytes) : package(std::make_shared<const Package>(std::move(bytes))) {}
  // A copy's: the package is only read, so copies share it.
  explicit Impl(std::shared_ptr<const Package> shared) : package(std::move(shared)) {}

  // Of the file's bytes as read, taken when first asked for: only a save that opens the
  // source again by its path compares digests, and hashing a large file costs a share of
  // every open.
  mutable std::once_flag digest_taken;
  mutable std::string digest;
  std::shared_ptr<const Package> package;
  std::string part_name;
  std::string buffer;  // the main part, parsed in place
  pugi::xml_document xml;
  std::unique_ptr<Wml> wml;
  pugi::xml_node body;
  ParagraphList paragraphs;
  std::optional<StyleSheet> styles;
  std::map<std::string, std::string> other_parts;  // parts besides the main one, rewritten
  bool excerpt = false;  // a stretch of the body only: never to be saved
};

WordDocument::WordDocument(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
WordDocument::WordDocument(WordDocument&&) noexcept = default;
WordDocument& WordDocument::operator=(WordDocument&&) noexcept = default;
WordDocument::~WordDocument() = default;

WordDocument WordDocument::open(const std::string& path, NodeVisitor* visitor) {
  std::string bytes;
  try {
    // The size is checked before reading: the whole file is held in memory.
    bytes = file_utils::read_file(file_utils::u8path(path), MAX_SOURCE_BYTES);
  } catch (const std::system_error& e) {
    if (e.code().value() == EFBIG) throw DocxError(MSG_SOURCE_TOO_LARGE);
    throw DocxError(MSG_UNREADABLE);
  } catch (const std::bad_alloc&) {
    throw DocxError(MSG_SOURCE_TOO_LARGE);
  }
  return from_bytes(std::move(bytes), visitor);
}

WordDocument WordDocument::from_bytes(std::string bytes, NodeVisitor* visitor) {
  auto impl = std::make_unique<Impl>(std::move(bytes));
  impl->part_name = find_main_part(*impl->package);
  if (!impl->package->contains(impl->part_name)) throw DocxError(MSG_NO_MAIN_PART);
  impl->buffer = decode_main_part(impl->package->read(impl->part_name));

  const pugi::xml_parse_result parsed = parse_in_place(impl->xml, impl->buffer, PARSE_OPTIONS, pugi::encoding_utf8);
  if (!parsed) throw DocxError(MSG_BAD_XML);
  for (pugi::xml_node n = impl->xml.first_child(); n; n = n.next_sibling()) {
    // A part with a DTD is no WordprocessingML; refusing it also rules out entity tricks.
    if (n.type() == pugi::node_doctype) throw DocxError(MSG_DOCTYPE);
  }
  if (visitor) visitor->begin(impl->buffer.size());
  if (deeper_than(impl->xml, MAX_XML_DEPTH, visitor)) throw DocxError(MSG_TOO_DEEP);
  const pugi::xml_node root = impl->xml.document_element();
  auto prefixes = find_wml_prefixes(root);
  if (!prefixes) throw DocxError(MSG_NOT_WORD);
  impl->wml = std::make_unique<Wml>(std::move(prefixes->first), std::move(prefixes->second));
  if (!impl->wml->is(root, "document")) throw DocxError(MSG_NOT_WORD);
  impl->body = impl->wml->child(root, "body");
  for (pugi::xml_node c = impl->body.first_child(); c; c = c.next_sibling()) {
    if (!impl->wml->is(c, "p")) continue;
    if (impl->paragraphs.size() == MAX_PARAGRAPHS) throw DocxError(MSG_TOO_MANY_PARAGRAPHS);
    impl->paragraphs.push_back(c);
  }
  return WordDocument(std::move(impl));
}

WordDocument WordDocument::clone() const {
  auto impl = std::make_unique<Impl>(impl_->package);
  impl->part_name = impl_->part_name;
  impl->xml.reset(impl_->xml);
  impl->wml = std::make_unique<Wml>(*impl_->wml);
  impl->body = impl->wml->child(impl->xml.document_element(), "body");
  for (pugi::xml_node c = impl->body.first_child(); c; c = c.next_sibling()) {
    if (impl->wml->is(c, "p")) impl->paragraphs.push_back(c);
  }
  impl->styles = impl_->styles;
  impl->other_parts = impl_->other_parts;
  impl->excerpt = impl_->excerpt;
  return WordDocument(std::move(impl));
}

WordDocument WordDocument::excerpt(std::size_t first, std::size_t last) const {
  if (first > last || last >= impl_->paragraphs.size()) throw std::out_of_range("paragraph range");
  auto impl = std::make_unique<Impl>(impl_->package);
  impl->part_name = impl_->part_name;
  impl->excerpt = true;
  impl->wml = std::make_unique<Wml>(*impl_->wml);
  // The root and the body keep their attributes (the namespace declarations), not their children.
  const pugi::xml_node root = impl_->xml.document_element();
  pugi::xml_node copy_root = impl->xml.append_child(root.name());
  for (const pugi::xml_attribute a : root.attributes()) copy_root.append_copy(a);
  impl->body = copy_root.append_child(impl_->body.name());
  for (const pugi::xml_attribute a : impl_->body.attributes()) impl->body.append_copy(a);
  for (pugi::xml_node n = impl_->paragraphs[first];; n = n.next_sibling()) {
    const pugi::xml_node c = impl->body.append_copy(n);
    if (impl->wml->is(c, "p")) impl->paragraphs.push_back(c);
    if (n == impl_->paragraphs[last]) break;
  }
  impl->styles = styles();
  return WordDocument(std::move(impl));
}

std::size_t WordDocument::paragraph_count() const { return impl_->paragraphs.size(); }

Paragraph WordDocument::paragraph(std::size_t index) const {
  if (index >= impl_->paragraphs.size()) return {};
  return Paragraph(impl_->paragraphs[index], impl_->wml.get());
}

std::vector<Paragraph> WordDocument::paragraphs() const {
  std::vector<Paragraph> out;
  out.reserve(impl_->paragraphs.size());
  for (std::size_t i = 0; i < impl_->paragraphs.size(); ++i) out.emplace_back(impl_->paragraphs[i], impl_->wml.get());
  return out;
}

bool WordDocument::adjacent_in_body(std::size_t index) const {
  if (index + 1 >= impl_->paragraphs.size()) return false;
  pugi::xml_node n = impl_->paragraphs[index].next_sibling();
  while (n && (n.type() != pugi::node_element || is_range_marker(impl_->wml->local_name(n)))) n = n.next_sibling();
  return n == impl_->paragraphs[index + 1];
}

JoinRefusal WordDocument::join_refusal(std::size_t index) const {
  if (index < impl_->paragraphs.size() && paragraph(index).has_section_break()) return JoinRefusal::ENDS_SECTION;
  if (index + 1 >= impl_->paragraphs.size()) return JoinRefusal::NO_NEXT;
  if (!adjacent_in_body(index)) return JoinRefusal::NOT_ADJACENT;
  return JoinRefusal::NONE;
}

const StyleSheet& WordDocument::styles() const {
  if (!impl_->styles) {
    // Without a readable styles part, only what paragraphs set themselves counts.
    try {
      const std::string name = find_styles_part(*impl_->package, impl_->part_name);
      impl_->styles = impl_->package->contains(name)
                          ? StyleSheet::parse(impl_->package->read(name, MAX_STYLES_BYTES))
                          : StyleSheet();
    } catch (const std::exception&) {
      impl_->styles = StyleSheet();
    }
  }
  return *impl_->styles;
}

ParagraphStructure WordDocument::structure(std::size_t index) const {
  ParagraphStructure out;
  if (index >= impl_->paragraphs.size()) return out;
  const Wml& wml = *impl_->wml;
  const pugi::xml_node ppr = own_ppr(impl_->paragraphs[index], wml);
  const StyleSheet& sheet = styles();
  std::string style = wml.attr_value(wml.child(ppr, "pStyle"), "val").value_or("");
  if (style.empty() || !sheet.has(style)) style = sheet.default_paragraph_style();

  std::optional<std::int64_t> num_id;
  if (const pugi::xml_node own = wml.child(wml.child(ppr, "numPr"), "numId")) num_id = wml.attr_int(own, "val");
  if (!num_id) num_id = sheet.num_id(style);
  out.numbered = num_id && *num_id != 0;

  std::optional<std::int64_t> level;
  if (const pugi::xml_node own = wml.child(ppr, "outlineLvl")) level = wml.attr_int(own, "val");
  if (!level) level = sheet.outline_level(style);
  out.heading = level && *level >= 0 && *level <= 8;
  return out;
}

std::vector<Section> WordDocument::sections() const {
  std::vector<Section> out;
  const Wml& wml = *impl_->wml;
  for (pugi::xml_node c = impl_->body.first_child(); c; c = c.next_sibling()) {
    if (wml.is(c, "p")) {
      if (pugi::xml_node sect = wml.child(wml.child(c, "pPr"), "sectPr")) out.emplace_back(sect, impl_->wml.get());
    } else if (wml.is(c, "sectPr")) {
      out.emplace_back(c, impl_->wml.get());
    }
  }
  return out;
}

void WordDocument::remove_paragraph(std::size_t index) {
  if (index >= impl_->paragraphs.size()) throw std::out_of_range("paragraph index");
  pugi::xml_node p = impl_->paragraphs[index];
  p.parent().remove_child(p);
  impl_->paragraphs.erase(index);
  impl_->wml->mark_modified();
}

void WordDocument::move_content_and_remove_next(std::size_t index) {
  if (index + 1 >= impl_->paragraphs.size()) throw std::out_of_range("paragraph index");
  switch (join_refusal(index)) {
    case JoinRefusal::ENDS_SECTION: throw DocxError("セクションの最後の段落には次の段落を結合できません。");
    case JoinRefusal::NOT_ADJACENT: throw DocxError("表などを挟んだ段落は結合できません。");
    case JoinRefusal::NO_NEXT: throw std::out_of_range("paragraph index");
    case JoinRefusal::NONE: break;
  }
  const Wml& wml = *impl_->wml;
  pugi::xml_node front = impl_->paragraphs[index];
  pugi::xml_node back = impl_->paragraphs[index + 1];

  // The back node stays and takes the front's place, so that the work is the
  // front's size, not the back's (which holds a whole chain when joining from its end).
  pugi::xml_node back_ppr = own_ppr(back, wml);
  if (pugi::xml_node sect = wml.child(back_ppr, "sectPr")) {
    pugi::xml_node props = wml.properties(front, "pPr");
    if (pugi::xml_node change = wml.child(props, "pPrChange")) {
      props.insert_move_before(sect, change);
    } else {
      props.append_move(sect);
    }
  }
  if (back_ppr) back.remove_child(back_ppr);

  std::vector<pugi::xml_node> moving;
  for (pugi::xml_node c = front.first_child(); c; c = c.next_sibling()) moving.push_back(c);
  for (pugi::xml_node c = front.next_sibling(); c && c != back; c = c.next_sibling()) {
    if (c.type() == pugi::node_element) moving.push_back(c);  // the range markers, in order
  }
  const pugi::xml_node anchor = back.first_child();
  for (pugi::xml_node c : moving) {
    if (anchor) {
      back.insert_move_before(c, anchor);
    } else {
      back.append_move(c);
    }
  }
  while (back.first_attribute()) back.remove_attribute(back.first_attribute());
  for (pugi::xml_attribute a = front.first_attribute(); a; a = a.next_attribute()) back.append_copy(a);

  front.parent().remove_child(front);
  impl_->paragraphs.erase(index);
  impl_->wml->mark_modified();
}

bool WordDocument::modified() const { return impl_->wml->modified(); }

const std::string& WordDocument::main_part_name() const { return impl_->part_name; }
pugi::xml_node WordDocument::body_node() const { return impl_->body; }
const Wml& WordDocument::wml() const { return *impl_->wml; }
const Package& WordDocument::package() const { return *impl_->package; }

std::string WordDocument::to_bytes() const {
  if (impl_->excerpt) throw std::logic_error("an excerpt of the body is never saved");
  std::map<std::string, std::string> replaced;
  std::map<std::string, Package::DeflatedPart> main_part;
  if (modified()) {
    // We write UTF-8, so a declaration that names another encoding must follow.
    for (pugi::xml_node n = impl_->xml.first_child(); n; n = n.next_sibling()) {
      if (n.type() != pugi::node_declaration) continue;
      pugi::xml_attribute enc = n.attribute("encoding");
      if (enc && !equals_ignoring_case(enc.value(), "UTF-8")) enc.set_value("UTF-8");
    }
    // Written straight into the deflater, which deflates each full piece while the rest is
    // written: the serialized part is never held whole.
    DeflatingWriter writer;
    impl_->xml.save(writer, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    const std::uint64_t size = writer.deflater.size();
    Deflated done = writer.deflater.finish();
    main_part.emplace(impl_->part_name, Package::DeflatedPart{std::move(done.bytes), done.crc, size});
  }
  for (const auto& [name, content] : impl_->other_parts) replaced.emplace(name, content);
  return impl_->package->write(std::move(replaced), std::move(main_part));
}

std::string WordDocument::related_part(std::string_view type_suffix) const {
  return find_related_part(*impl_->package, impl_->part_name, type_suffix);
}

void WordDocument::replace_part(const std::string& name, std::string content) {
  if (name == impl_->part_name || !impl_->package->contains(name)) throw std::invalid_argument("not another part");
  impl_->other_parts[name] = std::move(content);
}

const std::string& WordDocument::source_digest() const {
  std::call_once(impl_->digest_taken, [this] { impl_->digest = file_utils::sha256_hex(impl_->package->data()); });
  return impl_->digest;
}

std::string WordDocument::save_new(const std::string& path, const std::string& base) const {
  const std::string bytes = to_bytes();
  try {
    return file_utils::write_new_file(path, bytes, base);
  } catch (const std::system_error& e) {
    logging::log_error_with_details("docx 保存失敗: " + path, e);
    throw DocxError(std::string("文書を保存できませんでした（") + file_utils::describe_error(e.code()) + "）。");
  }
}

}  // namespace pactline::docx
