/*
 * Loads JSON fixtures and makes the damaged copies that the record checks feed to the decoder. The
 * helpers for changing a document take it by value, so the caller's fixture stays intact and can
 * be damaged again for the next member. Two walks along a pointer use the document itself to tell
 * list indices from member names: one writes the path expected in decoder errors, the other a
 * pattern with "*" for each index. The search for unclassified members compares such patterns.
 */
#include "app/core/record_checks.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace records {

Json fixture(std::string_view path) {
  const std::string file = std::string(TOLVO_FIXTURES) + "/" + std::string(path);
  std::ifstream in(file);
  // This records a failure but does not stop: parsing the empty text that follows then throws,
  // which ends the test.
  EXPECT_TRUE(in) << "cannot open " << file;
  std::stringstream content;
  content << in.rdbuf();
  return Json::parse(content.str());
}

QByteArray text(const Json& doc) { return QByteArray::fromStdString(doc.dump()); }

namespace {

// The reference tokens of a pointer, from the top.
std::vector<std::string> tokensOf(Pointer at) {
  std::vector<std::string> tokens;
  // Pointers give up their last token first, so "/countries/0/city" yields "city", "0",
  // "countries" and has to be reversed.
  for (; !at.empty(); at = at.parent_pointer()) tokens.push_back(at.back());
  std::reverse(tokens.begin(), tokens.end());
  return tokens;
}

}  // namespace

QString codingPath(const Json& doc, const Pointer& at) {
  QString out;
  const Json* node = &doc;
  for (const std::string& token : tokensOf(at)) {
    // The node, not the token, decides the form: "0" becomes "[0]" in a list but ".0" in an
    // object. The member must exist, since at() throws otherwise.
    if (node->is_array()) {
      out += QStringLiteral("[%1]").arg(QString::fromStdString(token));
      node = &node->at(std::stoul(token));
    } else {
      if (!out.isEmpty()) out += u'.';
      out += QString::fromStdString(token);
      node = &node->at(token);
    }
  }
  return out;
}

Json mistyped(const Json& value) {
  switch (value.type()) {
    case Json::value_t::string:
      return 7;
    case Json::value_t::boolean:
      return "true";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
      return "7";
    case Json::value_t::object:
      return Json::array();
    case Json::value_t::array:
      return Json::object();
    // Reached for null, among others; false is then a value of another type.
    default:
      return false;
  }
}

Json without(Json doc, const Pointer& at) {
  // Erases by name from the parent, so the pointer must name an object member, not a list element.
  doc[at.parent_pointer()].erase(at.back());
  return doc;
}

Json with(Json doc, const Pointer& at, Json value) {
  // An existing member is replaced where it stands, so the order of the keys is kept.
  doc[at] = std::move(value);
  return doc;
}

namespace {

void collect(const Json& node, const std::string& pattern, std::vector<std::string>& out) {
  if (node.is_object()) {
    for (auto it = node.begin(); it != node.end(); ++it) {
      const std::string member = pattern + "/" + it.key();
      out.push_back(member);
      collect(it.value(), member, out);
    }
  } else if (node.is_array()) {
    // An element adds no entry of its own, only the members inside it. Siblings produce the same
    // pattern, so a member may appear several times.
    for (const Json& element : node) collect(element, pattern + "/*", out);
  }
}

// "/results/0/id" as "/results/*/id", reading list indices from the document.
std::string patternOf(const Json& doc, const std::string& member) {
  std::string out;
  const Json* node = &doc;
  for (const std::string& token : tokensOf(Pointer(member))) {
    if (node != nullptr && node->is_array()) {
      out += "/*";
      node = &(*node)[std::stoul(token)];
    } else {
      out += "/" + token;
      // Once a token is not found the node becomes null, and the remaining tokens are taken over
      // literally.
      node = node != nullptr && node->contains(token) ? &(*node)[token] : nullptr;
    }
  }
  return out;
}

}  // namespace

std::vector<std::string> unlisted(const Json& doc, const std::vector<std::string>& listed,
                                  const std::vector<std::string>& under) {
  std::vector<std::string> patterns, prefixes;
  for (const std::string& m : listed) patterns.push_back(patternOf(doc, m));
  // The closing slash limits the match to what lies inside a member: "/a/tier/" covers "/a/tier/x"
  // but not "/a/tiers".
  for (const std::string& m : under) prefixes.push_back(patternOf(doc, m) + "/");
  std::vector<std::string> members;
  collect(doc, "", members);
  std::vector<std::string> out;
  for (const std::string& m : members) {
    const bool named = std::find(patterns.begin(), patterns.end(), m) != patterns.end();
    const bool inside = std::any_of(prefixes.begin(), prefixes.end(),
                                    [&](const std::string& p) { return m.starts_with(p); });
    if (!named && !inside) out.push_back(m);
  }
  return out;
}

}  // namespace records
