#pragma once
// What the registrations of one state made visible to scripts: every class with its members,
// every table of named numbers and every global function, in the order they were registered.
// The registrar fills it as it goes, so a listing made from it is always the bound API itself.
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct LuaApiMember {
  enum class Kind { Constructor, Method, StaticMethod, Property, StaticProperty, Constant };
  std::string name;
  Kind kind = Kind::Method;
  bool readable = false;  // properties
  bool writable = false;
};

struct LuaApiClass {
  std::string name;  // as scripts write it (may be dotted)
  std::string base;  // the registered base class, or empty
  std::vector<LuaApiMember> members;
};

struct LuaApiEnum {
  std::string name;
  std::vector<std::string> values;
};

class LuaApiCatalogue {
 public:
  // The class of this name, added when new (a class registered again gains members).
  LuaApiClass& ClassNamed(std::string_view name);
  void AddMember(LuaApiClass& cls, LuaApiMember member);
  void AddEnum(std::string_view name, std::vector<std::string> values);
  void AddFunction(std::string_view name);

  const std::vector<LuaApiClass>& Classes() const { return classes_; }
  const std::vector<LuaApiEnum>& Enums() const { return enums_; }
  const std::vector<std::string>& Functions() const { return functions_; }

  // The whole catalogue as a Markdown document, classes sorted by name.
  std::string Markdown(std::string_view title, std::string_view preface) const;

 private:
  std::vector<LuaApiClass> classes_;
  std::vector<LuaApiEnum> enums_;
  std::vector<std::string> functions_;
};

}  // namespace engine
