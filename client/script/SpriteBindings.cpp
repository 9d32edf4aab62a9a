/*
 * Exposes the sprite, line, mesh and quadtree classes to Lua and registers the sprite components
 * that can be added by name. The two jobs are separate: RegisterComponentTypes fills the component
 * registry, while Register describes each class to the Lua registrar. Most entries bind a C++
 * member directly. Where a member is overloaded, takes a reference or uses glm colours, a small
 * free function above adapts it; such a function takes the object as its first parameter and so
 * binds like a method.
 */
#include "client/script/SpriteBindings.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/assets/ImageResGroup.h"
#include "client/sprites/ColorSetter.h"
#include "client/sprites/FakeSprite3d.h"
#include "client/sprites/MySprite.h"
#include "client/sprites/PathLine.h"
#include "client/sprites/RectsGroup.h"
#include "client/sprites/RectsMesh.h"
#include "client/sprites/SequentialSprite.h"
#include "client/sprites/SequentialSpriteGroup.h"
#include "client/sprites/SpriteManager.h"
#include "client/util/QTree.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/lua/LuaClass.h"
#include "engine/render/Material.h"

using namespace HelpLuaCommon::Sprites;
using engine::LuaColor;

namespace {

// Colours cross the border by value, so a script that changes a component of a colour it has read
// must assign the whole colour back to have an effect.
LuaColor ToLua(const glm::vec4& c) { return {c.r, c.g, c.b, c.a}; }
glm::vec4 FromLua(const LuaColor& c) { return {c.r, c.g, c.b, c.a}; }

// ---- MySprite ----
void SetResByName(MySprite* s, std::string name) { s->SetRes(std::string_view(name)); }
LuaColor SpriteColor(MySprite* s) { return ToLua(s->Color()); }
void SetSpriteColor(MySprite* s, LuaColor c) { s->SetColor(FromLua(c)); }
std::optional<std::string> ShaderName(MySprite* s) { return s->ShaderName(); }
void SetShaderName(MySprite* s, std::optional<std::string> name) { s->SetShaderName(std::move(name)); }
// GetBounds answers a table { center = Vector3, size = Vector3, min = Vector3, max = Vector3 }.
int GetBounds(lua_State* L) {
  // Reads the stack by hand, since the result is a table built here and not a converted C++ value.
  auto* s = engine::LuaStack<MySprite*>::Get(L, 1);
  // Exactly one value, the sprite itself, may be on the stack: s:GetBounds() passes,
  // s:GetBounds(1) has two and raises. The code relies on LuaRaise not returning, as s is
  // dereferenced next.
  if (!s || lua_gettop(L) != 1) engine::LuaRaise(L, "No matched override function GetBounds to call");
  const SpriteBounds b = s->GetBounds();
  // Room for no array items and four named fields, the number set below.
  lua_createtable(L, 0, 4);
  auto field = [L](const char* name, const glm::vec3& v) {
    engine::LuaPush(L, v);
    lua_setfield(L, -2, name);
  };
  // Each call pushes a vector, which puts the table at -2, and lua_setfield pops the vector again,
  // so the table is back on top for the next field.
  field("center", b.center);
  field("size", b.size);
  // The corners lie half the size from the centre: with centre x 3 and size x 4, min is 1 and max
  // is 5.
  field("min", b.center - b.size * 0.5f);
  field("max", b.center + b.size * 0.5f);
  // One result: the table left on top of the stack.
  return 1;
}

// ---- SequentialSprite ----
void SetFinishHandler(SequentialSprite* s, std::function<void()> handler) { s->finishHandler = std::move(handler); }

// ---- SequentialSpriteGroup ----
void Initiate2(SequentialSpriteGroup* g, ImageResGroup* group) {
  // The member takes a reference, so a null pointer has to be stopped before it is dereferenced.
  if (!group) throw std::invalid_argument("Initiate2 needs an ImageResGroup");
  g->Initiate2(*group);
}

// ---- SpriteManager ----
SpriteManager* ManagerInstance() { return SpriteManager::Instance(); }
// The pointer is handed on unchecked, a null one included.
void SetManagerInstance(SpriteManager* manager) { SpriteManager::SetInstance(manager); }

// ---- PathLine ----
std::shared_ptr<PathLine> CreateLineByName(std::string name, float width, float uRate, float vExtent) {
  return PathLine::Create(name, width, uRate, vExtent);
}
std::shared_ptr<PathLine> CreateLineInGroup(RectsGroup* group, float width, float uRate, float vExtent) {
  // Same as the call by name except that the line is given an existing group.
  return PathLine::Create(group, width, uRate, vExtent);
}
std::shared_ptr<engine::Material> LineMaterial(std::string name) { return PathLine::GetMaterial(name); }
LuaColor LineColor(PathLine* l) { return ToLua(l->Color()); }
void SetLineColor(PathLine* l, LuaColor c) { l->SetColor(FromLua(c)); }

// ---- RectsGroup, RectsMesh ----
RectsGroup* CreateGroup(std::string name, bool hasUV, bool hasColor, bool hasUV2) {
  // Hands back a plain pointer, unlike the line and mesh creators, which return shared ownership.
  return RectsGroup::Create(name, hasUV, hasColor, hasUV2);
}
std::shared_ptr<engine::Material> GroupMaterial(RectsGroup* g) { return g->Material(); }
// The shared pointer lets the script side hold a share in the mesh's lifetime.
std::shared_ptr<RectsMesh> NewRectsMesh(std::string materialName) { return std::make_shared<RectsMesh>(materialName); }

// ---- ColorSetter ----
LuaColor SetterColor(ColorSetter* c) { return ToLua(c->color()); }
void SetSetterColor(ColorSetter* c, LuaColor colour) { c->SetColor(FromLua(colour)); }

// ---- QTree: ids and coordinates arrive as Lua numbers ----
std::shared_ptr<QTree> NewQTree(int32_t left, int32_t top, int32_t width, int32_t height, int32_t minSize) {
  // The bounds and minimum size are whole numbers, passed on in the order left, top, width,
  // height, minSize.
  return std::make_shared<QTree>(left, top, width, height, minSize);
}

}  // namespace

void SpriteBindings::RegisterComponentTypes() {
  // Binding a class to Lua below does not put it in the component registry; a component that must
  // be creatable by name needs its own line here.
  MySprite::RegisterComponentType();
  SequentialSprite::RegisterComponentType();
  SequentialSpriteGroup::RegisterComponentType();
  ColorSetter::RegisterComponentType();
  FakeSprite3d::RegisterComponentType();
}

// The quoted names are what scripts write. They may differ from the C++ names and must stay as
// they are, odd spellings such as IsStoped included, or existing scripts stop finding them.
void SpriteBindings::Register(engine::LuaRegistrar& reg) {
  // Width, Height and the pixel rates are getters only; scripts change them through methods such
  // as SetSize and SetPixelRateX.
  reg.Class<MySprite>("MySprite")
      .Base<engine::Behaviour>()
      .Method<&MySprite::SetGrids>("SetGrids")
      .Method<&MySprite::SetBillboard>("SetBillboard")
      .Method<&MySprite::UpdateBillboard>("UpdateBillboard")
      .Method<&SetResByName>("SetRes")
      .RawMethod("GetBounds", &GetBounds)
      .Method<&MySprite::SetPixelRateX>("SetPixelRateX")
      .Method<&MySprite::SetPixelRateY>("SetPixelRateY")
      .Method<&MySprite::SetWidthConstrain>("SetWidthConstrain")
      .Method<&MySprite::SetHeightConstrain>("SetHeightConstrain")
      .Method<&MySprite::SetSize>("SetSize")
      .Method<&MySprite::FlipX>("FlipX")
      .Method<&MySprite::FlipY>("FlipY")
      .Method<&MySprite::ChangeToMesh>("ChangeToMesh")
      .Getter<&MySprite::Segments>("Segments")
      .Getter<&MySprite::BillboardCamera>("BillboardCamera")
      .Getter<&MySprite::Width>("Width")
      .Getter<&MySprite::Height>("Height")
      .Property<&MySprite::Angle, &MySprite::SetAngle>("Angle")
      .Getter<&MySprite::PixelRateX>("PixelRateX")
      .Getter<&MySprite::PixelRateY>("PixelRateY")
      .Property<&MySprite::QueueOffset, &MySprite::SetQueueOffset>("QueueOffset")
      .Property<&ShaderName, &SetShaderName>("ShaderName")
      .Property<&SpriteColor, &SetSpriteColor>("Color");

  // Names MySprite as its base, so the sprite members are listed once, above. finishHandler has a
  // setter and no getter: a script can replace the handler but not read it back.
  reg.Class<SequentialSprite>("SequentialSprite")
      .Base<MySprite>()
      .Method<&SequentialSprite::Initiate>("Initiate")
      .Method<&SequentialSprite::Play>("Play")
      .Method<&SequentialSprite::RandomPlay>("RandomPlay")
      .Method<&SequentialSprite::Resume>("Resume")
      .Method<&SequentialSprite::Pause>("Pause")
      .Method<&SequentialSprite::Stop>("Stop")
      .Method<&SequentialSprite::SetFrame>("SetFrame")
      .Setter<&SetFinishHandler>("finishHandler")
      .Property<&SequentialSprite::FrameDuration, &SequentialSprite::SetFrameDuration>("FrameDuration")
      .Property<&SequentialSprite::PingPong, &SequentialSprite::SetPingPong>("PingPong")
      .Property<&SequentialSprite::Revert, &SequentialSprite::SetRevert>("Revert")
      .Property<&SequentialSprite::Loop, &SequentialSprite::SetLoop>("Loop")
      .Property<&SequentialSprite::TotalCount, &SequentialSprite::SetTotalCount>("TotalCount")
      .Getter<&SequentialSprite::IsAnimating>("IsAnimating")
      .Getter<&SequentialSprite::IsStoped>("IsStoped");

  reg.Class<SequentialSpriteGroup>("SequentialSpriteGroup")
      .Base<engine::Behaviour>()
      .Method<&SequentialSpriteGroup::Initiate>("Initiate")
      .Method<&Initiate2>("Initiate2")
      .Method<&SequentialSpriteGroup::SetGroup>("SetGroup")
      .Property<&SequentialSpriteGroup::Sprite, &SequentialSpriteGroup::SetSprite>("Sprite");

  // Instance belongs to the class, not to an object, and can be both read and assigned from a
  // script.
  reg.Class<SpriteManager>("SpriteManager")
      .StaticProperty<&ManagerInstance, &SetManagerInstance>("Instance")
      .Method<&SpriteManager::CreateSprite>("CreateSprite")
      .Method<&SpriteManager::CreateSequentialSprite>("CreateSequentialSprite")
      .Method<&SpriteManager::CreateSequentialSpriteGroup>("CreateSequentialSpriteGroup");

  reg.Class<RectsGroup>("RectsGroup")
      .Base<engine::Behaviour>()
      .Method<&RectsGroup::Destroy>("Destroy")
      .Static<&CreateGroup>("Create")
      .Property<&RectsGroup::active, &RectsGroup::SetActive>("active")
      .Getter<&GroupMaterial>("Material")
      .Property<&RectsGroup::HasNormal, &RectsGroup::SetHasNormal>("HasNormal");

  // Both forms of Create take four arguments, so the count cannot tell them apart; the first
  // argument, a name or a RectsGroup, decides. There is no factory entry, so scripts obtain lines
  // through Create.
  reg.Class<PathLine>("PathLine")
      .Method<&PathLine::Initiate>("Initiate")
      .Method<&PathLine::InitiateByBytes>("InitiateByBytes")
      .Method<&PathLine::InitiatePrepare>("InitiatePrepare")
      .Method<&PathLine::InitiateAdd>("InitiateAdd")
      .Method<&PathLine::InitiatePush>("InitiatePush")
      .Static<&CreateLineByName>("Create")
      .Static<&CreateLineInGroup>("Create")
      .Static<&LineMaterial>("GetMaterial")
      .Property<&PathLine::active, &PathLine::SetActive>("active")
      .Property<&LineColor, &SetLineColor>("Color")
      .Property<&PathLine::Speed, &PathLine::SetSpeed>("Speed")
      .Getter<&PathLine::Group>("Group");

  // The factory entry lets scripts construct a mesh directly, from a material name.
  reg.Class<RectsMesh>("RectsMesh")
      .Factory<&NewRectsMesh>()
      .Method<&RectsMesh::Destroy>("Destroy")
      .Method<&RectsMesh::Add>("Add")
      .Getter<&RectsMesh::Segments>("Segments");

  reg.Class<ColorSetter>("ColorSetter").Base<engine::Behaviour>().Property<&SetterColor, &SetSetterColor>("color");

  reg.Class<FakeSprite3d>("FakeSprite3d")
      .Base<engine::Behaviour>()
      .Method<&FakeSprite3d::Initiate>("Initiate")
      .Method<&FakeSprite3d::Clear>("Clear")
      .Property<&FakeSprite3d::LowY, &FakeSprite3d::SetLowY>("LowY")
      .Property<&FakeSprite3d::HighY, &FakeSprite3d::SetHighY>("HighY");

  // Constructed by scripts with five integers; the remaining entries are bound straight to the
  // members.
  reg.Class<QTree>("QTree")
      .Factory<&NewQTree>()
      .Method<&QTree::GetInterects>("GetInterects")
      .Method<&QTree::RemoveInArea>("RemoveInArea")
      .Method<&QTree::AddSegment>("AddSegment")
      .Method<&QTree::AddRect>("AddRect")
      .Method<&QTree::Remove>("Remove")
      .Method<&QTree::Clear>("Clear");
}
