/*
 * Follows relationship files inside the package to the parts a document needs. The package's own
 * relationships lead to the main part, whose path then decides which relationship file is searched
 * for related parts such as the styles. Each search takes the first match that the package
 * contains, and the two with a conventional name to offer fall back to it.
 */
#include "app/docx/relationships.h"

#include <string_view>

#include "app/docx/package.h"
#include "app/docx/xml_parse.h"

namespace pactline::docx {

std::string find_main_part(const Package& package) {
  if (package.contains("_rels/.rels")) {
    std::string rels = package.read("_rels/.rels", 16ull * 1024 * 1024);
    pugi::xml_document doc;
    if (parse_in_place(doc, rels, pugi::parse_default)) {
      for (pugi::xml_node rel = doc.document_element().first_child(); rel; rel = rel.next_sibling()) {
        const std::string_view type = rel.attribute("Type").value();
        constexpr std::string_view suffix = "/officeDocument";
        // Only the end of the type is compared, because the transitional and strict forms of the
        // format begin it with different URIs.
        if (type.size() < suffix.size() || type.substr(type.size() - suffix.size()) != suffix) continue;
        std::string target = rel.attribute("Target").value();
        while (!target.empty() && target.front() == '/') target.erase(0, 1);
        if (target.rfind("./", 0) == 0) target.erase(0, 2);
        if (!target.empty() && package.contains(target)) return target;
      }
    }
  }
  return "word/document.xml";
}

std::string find_related_part(const Package& package, const std::string& main_part, std::string_view suffix) {
  const auto slash = main_part.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : main_part.substr(0, slash + 1);
  // "word/document.xml" gives "word/_rels/document.xml.rels"; a main part without a folder gives
  // "_rels/" plus its name and ".rels".
  const std::string rels_name = folder + "_rels/" + main_part.substr(folder.size()) + ".rels";
  if (package.contains(rels_name)) {
    std::string rels = package.read(rels_name, 16ull * 1024 * 1024);
    pugi::xml_document doc;
    if (parse_in_place(doc, rels, pugi::parse_default)) {
      for (pugi::xml_node rel = doc.document_element().first_child(); rel; rel = rel.next_sibling()) {
        const std::string_view type = rel.attribute("Type").value();
        if (type.size() < suffix.size() || type.substr(type.size() - suffix.size()) != suffix) continue;
        // An external target lies outside the package, so it can't name a part.
        if (std::string_view(rel.attribute("TargetMode").value()) == "External") continue;
        std::string target = rel.attribute("Target").value();
        if (!target.empty() && target.front() == '/') {
          target.erase(0, 1);
        } else {
          if (target.rfind("./", 0) == 0) target.erase(0, 2);
          // Relative to the main part's folder: "styles.xml" beside "word/document.xml" becomes
          // "word/styles.xml".
          target = folder + target;
        }
        if (package.contains(target)) return target;
      }
    }
  }
  return "";
}

std::string find_styles_part(const Package& package, const std::string& main_part) {
  std::string named = find_related_part(package, main_part, "/styles");
  if (!named.empty()) return named;
  const auto slash = main_part.rfind('/');
  // This fallback isn't checked against the package, so the name may belong to no part.
  return (slash == std::string::npos ? "" : main_part.substr(0, slash + 1)) + "styles.xml";
}

}  // namespace pactline::docx
