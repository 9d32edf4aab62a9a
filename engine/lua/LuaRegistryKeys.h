#pragma once
// Fixed registry slots the binding layer keeps per state (negative, so luaL_ref never uses them).
namespace engine {
enum LuaRegistryKey : int {
  kRegObjectCache = -1,   // weak table: object pointer -> its userdata
  kRegBoxGc = -2,
  kRegBoxEq = -3,
  kRegIndexFactory = -4,  // function(methods, getters, setters, indexMiss, newindexMiss) -> index, newindex
  kRegState = -5,         // light userdata: the owning LuaState
  kRegTraceback = -6,
  kRegValueMetaBase = -10,  // kRegValueMetaBase - LuaValueMeta
};
}  // namespace engine
