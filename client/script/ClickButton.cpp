#include "client/script/ClickButton.h"

#include "client/script/LuaManager.h"
#include "engine/assets/ComponentFields.h"
#include "engine/core/ComponentRegistry.h"

void ClickButton::OnClick() {
  if (luaFunction.empty()) return;
  if (auto* b = luaBehaviour.Get()) {
    b->CallMethod(luaFunction);
    return;
  }
  LuaManager::Instance().CallMyFuntion(luaFunction);
}

void ClickButton::RegisterComponentType() {
  static bool done = false;
  if (done) return;
  done = true;
  auto& registry = engine::ComponentRegistry::Instance();
  registry.Register<ClickButton>("ClickButton");
  registry.Register<CloseButton>("CloseButton");
  auto& fields = engine::ComponentFields::Instance();
  for (const char* type : {"ClickButton", "CloseButton"}) {
    fields.Add(type, {"luaFunction",
                      [](engine::Component& c, const engine::Json& j, const engine::FieldReader&) {
                        if (j.is_string()) static_cast<ClickButton&>(c).luaFunction = j.get<std::string>();
                      },
                      [](const engine::Component& c, const engine::FieldWriter&) {
                        return engine::Json(static_cast<const ClickButton&>(c).luaFunction);
                      }});
    fields.Add(type, {"luaBehaviour",
                      [](engine::Component& c, const engine::Json& j, const engine::FieldReader& reader) {
                        auto* b = dynamic_cast<HelpLuaCommon::LuaBehaviourBase*>(j.is_null() ? nullptr : reader.ResolveComponent(j));
                        static_cast<ClickButton&>(c).luaBehaviour = b;
                      },
                      [](const engine::Component& c, const engine::FieldWriter& writer) {
                        auto* b = static_cast<const ClickButton&>(c).luaBehaviour.Get();
                        return b ? writer.RefTo(b) : engine::Json(nullptr);
                      }});
  }
}
