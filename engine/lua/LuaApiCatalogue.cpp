/*
 * Collects the names of bound classes, enums and functions without duplicates and prints them as
 * Markdown. Registrations may repeat, so each add first looks for an existing entry and merges
 * into it or ignores the repeat. The stored lists keep registration order; sorting happens on
 * copies and pointers while the document is written.
 */
#include "engine/lua/LuaApiCatalogue.h"

#include <algorithm>
#include <sstream>

namespace engine {

namespace {

const char* kindText(const LuaApiMember& m) {
  switch (m.kind) {
    case LuaApiMember::Kind::Constructor: return "constructor";
    case LuaApiMember::Kind::Method: return "method";
    case LuaApiMember::Kind::StaticMethod: return "static method";
    case LuaApiMember::Kind::Property:
      return m.readable && m.writable ? "property" : m.readable ? "property, read only" : "property, write only";
    case LuaApiMember::Kind::StaticProperty:
      return m.readable && m.writable ? "static property"
             : m.readable             ? "static property, read only"
                                      : "static property, write only";
    case LuaApiMember::Kind::Constant: return "constant";
  }
  return "";
}

// How a script writes the member.
std::string usage(const LuaApiClass& cls, const LuaApiMember& m) {
  switch (m.kind) {
    // Constructors are recorded with an empty member name, so the class name stands in for it.
    case LuaApiMember::Kind::Constructor: return cls.name + "(...)";
    case LuaApiMember::Kind::Method: return "object:" + m.name + "(...)";
    case LuaApiMember::Kind::StaticMethod: return cls.name + "." + m.name + "(...)";
    case LuaApiMember::Kind::Property: return "object." + m.name;
    case LuaApiMember::Kind::StaticProperty:
    case LuaApiMember::Kind::Constant: return cls.name + "." + m.name;
  }
  return m.name;
}

}  // namespace

// The reference points into classes_, so adding another class may move the storage and leave it
// dangling. Finish with one class before asking for a new one.
LuaApiClass& LuaApiCatalogue::ClassNamed(std::string_view name) {
  for (auto& c : classes_)
    if (c.name == name) return c;
  classes_.push_back(LuaApiClass{std::string(name), {}, {}});
  return classes_.back();
}

// Name and kind together identify a member, so a method and a static method of one name are both
// listed. The first entry wins, and a repeat does not change its readable or writable flags.
void LuaApiCatalogue::AddMember(LuaApiClass& cls, LuaApiMember member) {
  for (auto& m : cls.members)
    if (m.name == member.name && m.kind == member.kind) return;  // another overload of a listed member
  cls.members.push_back(std::move(member));
}

void LuaApiCatalogue::AddEnum(std::string_view name, std::vector<std::string> values) {
  for (auto& e : enums_)
    if (e.name == name) {
      // A repeated enum gains just the values it lacks, appended in the order given.
      for (auto& v : values)
        if (std::find(e.values.begin(), e.values.end(), v) == e.values.end()) e.values.push_back(v);
      return;
    }
  enums_.push_back(LuaApiEnum{std::string(name), std::move(values)});
}

void LuaApiCatalogue::AddFunction(std::string_view name) {
  if (std::find(functions_.begin(), functions_.end(), name) == functions_.end()) functions_.emplace_back(name);
}

std::string LuaApiCatalogue::Markdown(std::string_view title, std::string_view preface) const {
  std::ostringstream out;
  out << "# " << title << "\n\n" << preface << "\n\n";
  // Sorting pointers leaves classes_ in registration order and avoids copying the member lists.
  std::vector<const LuaApiClass*> classes;
  for (auto& c : classes_) classes.push_back(&c);
  std::sort(classes.begin(), classes.end(), [](auto* a, auto* b) { return a->name < b->name; });
  std::vector<const LuaApiEnum*> enums;
  for (auto& e : enums_) enums.push_back(&e);
  std::sort(enums.begin(), enums.end(), [](auto* a, auto* b) { return a->name < b->name; });
  std::vector<std::string> functions = functions_;
  std::sort(functions.begin(), functions.end());

  out << classes.size() << " classes, " << enums.size() << " tables of named numbers, " << functions.size()
      << " global functions.\n\n## Classes\n";
  for (const LuaApiClass* c : classes) {
    out << "\n### `" << c->name << "`\n\n";
    if (!c->base.empty()) out << "Inherits every member of `" << c->base << "`.\n\n";
    if (c->members.empty()) {
      out << "No members of its own.\n";
      continue;
    }
    std::vector<const LuaApiMember*> members;
    for (auto& m : c->members) members.push_back(&m);
    // Members are grouped in the order Kind declares its values, so constructors come first and
    // constants last, and by name within a group.
    std::stable_sort(members.begin(), members.end(), [](auto* a, auto* b) {
      return a->kind != b->kind ? a->kind < b->kind : a->name < b->name;
    });
    for (const LuaApiMember* m : members) out << "- `" << usage(*c, *m) << "`: " << kindText(*m) << "\n";
  }
  out << "\n## Tables of named numbers\n\n";
  for (const LuaApiEnum* e : enums) {
    out << "- `" << e->name << "`:";
    // The first value follows a space and later ones a comma, giving `A`, `B`.
    for (size_t i = 0; i < e->values.size(); ++i) out << (i ? ", " : " ") << "`" << e->values[i] << "`";
    out << "\n";
  }
  out << "\n## Global functions\n\n";
  for (auto& f : functions) out << "- `" << f << "(...)`\n";
  return out.str();
}

}  // namespace engine
