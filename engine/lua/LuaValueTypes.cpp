// The value types scripts compute with: plain tables with a shared metatable, written in Lua so
// that arithmetic on them stays inside the VM (and the JIT). C++ reads and writes their fields.
#include <cstring>
#include <string>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "engine/log/EngineLog.h"
#include "engine/lua/LuaRegistryKeys.h"
#include "engine/lua/LuaStack.h"

namespace engine {
namespace {

// class() makes one table serve as both type and metatable. Fields sit in the instance, so __index
// runs only for absent keys: it returns a method, or raises, as for z on a Vector2. Statics are
// functions called on every read, so Vector3.zero is a fresh table that a caller may change.
// Quaternion products apply the right operand first, hence qy * qx * qz turns by Z, then X, then
// Y. Euler(0, 90, 0) has h = 45 degrees, giving (0, 0.707, 0, 0.707), which turns (0, 0, 1) into
// (1, 0, 0); the formula needs a unit quaternion.
constexpr const char* kValueTypes = R"LUA(
local sqrt, abs, acos, cos, sin, min, max, atan2 = math.sqrt, math.abs, math.acos, math.cos, math.sin, math.min, math.max, math.atan2
local rawget, setmetatable, type, fmt = rawget, setmetatable, type, string.format
local deg, rad = 180 / math.pi, math.pi / 180

local function class(name, statics)
  local c = {}
  c.__name = name
  c.__index = function(t, k)
    local m = rawget(c, k)
    if m ~= nil then return m end
    error("Can not find " .. tostring(k), 2)
  end
  setmetatable(c, { __index = function(t, k)
    local s = statics[k]
    if s ~= nil then return s() end
    error("Can not find " .. tostring(k), 2)
  end, __call = function(t, ...) return t.New(...) end })
  return c
end

-- Vector2
local V2
V2 = class("Vector2", {
  zero = function() return V2.New(0, 0) end, one = function() return V2.New(1, 1) end,
  up = function() return V2.New(0, 1) end, down = function() return V2.New(0, -1) end,
  left = function() return V2.New(-1, 0) end, right = function() return V2.New(1, 0) end,
})
function V2.New(x, y) return setmetatable({x = x or 0, y = y or 0}, V2) end
function V2.__add(a, b) return V2.New(a.x + b.x, a.y + b.y) end
function V2.__sub(a, b) return V2.New(a.x - b.x, a.y - b.y) end
function V2.__mul(a, b)
  if type(a) == "number" then return V2.New(a * b.x, a * b.y) end
  if type(b) == "number" then return V2.New(a.x * b, a.y * b) end
  return V2.New(a.x * b.x, a.y * b.y)
end
function V2.__div(a, b) return V2.New(a.x / b, a.y / b) end
function V2.__unm(a) return V2.New(-a.x, -a.y) end
function V2.__eq(a, b) return a.x == b.x and a.y == b.y end
function V2.__tostring(a) return fmt("(%.2f, %.2f)", a.x, a.y) end
function V2.Magnitude(a) return sqrt(a.x * a.x + a.y * a.y) end
function V2.SqrMagnitude(a) return a.x * a.x + a.y * a.y end
function V2.Normalize(a) local m = V2.Magnitude(a); if m > 1e-5 then return V2.New(a.x / m, a.y / m) end return V2.New(0, 0) end
function V2.Dot(a, b) return a.x * b.x + a.y * b.y end
function V2.Distance(a, b) local dx, dy = a.x - b.x, a.y - b.y; return sqrt(dx * dx + dy * dy) end
function V2.Lerp(a, b, t) t = min(max(t, 0), 1); return V2.New(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t) end
function V2.Set(a, x, y) a.x, a.y = x, y end
function V2.Clone(a) return V2.New(a.x, a.y) end

-- Vector3
local V3
V3 = class("Vector3", {
  zero = function() return V3.New(0, 0, 0) end, one = function() return V3.New(1, 1, 1) end,
  up = function() return V3.New(0, 1, 0) end, down = function() return V3.New(0, -1, 0) end,
  left = function() return V3.New(-1, 0, 0) end, right = function() return V3.New(1, 0, 0) end,
  forward = function() return V3.New(0, 0, 1) end, back = function() return V3.New(0, 0, -1) end,
})
function V3.New(x, y, z) return setmetatable({x = x or 0, y = y or 0, z = z or 0}, V3) end
function V3.__add(a, b) return V3.New(a.x + b.x, a.y + b.y, a.z + b.z) end
function V3.__sub(a, b) return V3.New(a.x - b.x, a.y - b.y, a.z - b.z) end
function V3.__mul(a, b)
  if type(a) == "number" then return V3.New(a * b.x, a * b.y, a * b.z) end
  if type(b) == "number" then return V3.New(a.x * b, a.y * b, a.z * b) end
  return V3.New(a.x * b.x, a.y * b.y, a.z * b.z)
end
function V3.__div(a, b) return V3.New(a.x / b, a.y / b, a.z / b) end
function V3.__unm(a) return V3.New(-a.x, -a.y, -a.z) end
function V3.__eq(a, b) return a.x == b.x and a.y == b.y and a.z == b.z end
function V3.__tostring(a) return fmt("(%.2f, %.2f, %.2f)", a.x, a.y, a.z) end
function V3.Magnitude(a) return sqrt(a.x * a.x + a.y * a.y + a.z * a.z) end
function V3.SqrMagnitude(a) return a.x * a.x + a.y * a.y + a.z * a.z end
function V3.Normalize(a) local m = V3.Magnitude(a); if m > 1e-5 then return V3.New(a.x / m, a.y / m, a.z / m) end return V3.New(0, 0, 0) end
function V3.Dot(a, b) return a.x * b.x + a.y * b.y + a.z * b.z end
function V3.Cross(a, b) return V3.New(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x) end
function V3.Distance(a, b) local dx, dy, dz = a.x - b.x, a.y - b.y, a.z - b.z; return sqrt(dx * dx + dy * dy + dz * dz) end
function V3.Lerp(a, b, t) t = min(max(t, 0), 1); return V3.New(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t) end
function V3.Angle(a, b)
  local d = V3.Magnitude(a) * V3.Magnitude(b)
  if d < 1e-10 then return 0 end
  return acos(min(max(V3.Dot(a, b) / d, -1), 1)) * deg
end
function V3.Scale(a, b) return V3.New(a.x * b.x, a.y * b.y, a.z * b.z) end
function V3.Set(a, x, y, z) a.x, a.y, a.z = x, y, z end
function V3.Clone(a) return V3.New(a.x, a.y, a.z) end

-- Vector4
local V4
V4 = class("Vector4", { zero = function() return V4.New(0, 0, 0, 0) end, one = function() return V4.New(1, 1, 1, 1) end })
function V4.New(x, y, z, w) return setmetatable({x = x or 0, y = y or 0, z = z or 0, w = w or 0}, V4) end
function V4.__add(a, b) return V4.New(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w) end
function V4.__sub(a, b) return V4.New(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w) end
function V4.__mul(a, b) if type(a) == "number" then a, b = b, a end return V4.New(a.x * b, a.y * b, a.z * b, a.w * b) end
function V4.__eq(a, b) return a.x == b.x and a.y == b.y and a.z == b.z and a.w == b.w end
function V4.__tostring(a) return fmt("(%.2f, %.2f, %.2f, %.2f)", a.x, a.y, a.z, a.w) end

-- Quaternion (x, y, z, w); Euler angles in degrees, applied Z, then X, then Y.
local Q
Q = class("Quaternion", { identity = function() return Q.New(0, 0, 0, 1) end })
function Q.New(x, y, z, w) return setmetatable({x = x or 0, y = y or 0, z = z or 0, w = w or 1}, Q) end
function Q.__mul(a, b)
  if getmetatable(b) == V3 then
    local x, y, z, w = a.x, a.y, a.z, a.w
    local tx, ty, tz = 2 * (y * b.z - z * b.y), 2 * (z * b.x - x * b.z), 2 * (x * b.y - y * b.x)
    return V3.New(b.x + w * tx + (y * tz - z * ty), b.y + w * ty + (z * tx - x * tz), b.z + w * tz + (x * ty - y * tx))
  end
  return Q.New(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
               a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z)
end
function Q.__eq(a, b) return a.x == b.x and a.y == b.y and a.z == b.z and a.w == b.w end
function Q.__tostring(a) return fmt("(%.3f, %.3f, %.3f, %.3f)", a.x, a.y, a.z, a.w) end
function Q.AngleAxis(angle, axis)
  local n = V3.Normalize(axis)
  local h = angle * rad * 0.5
  local s = sin(h)
  return Q.New(n.x * s, n.y * s, n.z * s, cos(h))
end
function Q.Euler(x, y, z)
  if type(x) == "table" then x, y, z = x.x, x.y, x.z end
  local qx, qy, qz = Q.AngleAxis(x, V3.New(1, 0, 0)), Q.AngleAxis(y, V3.New(0, 1, 0)), Q.AngleAxis(z, V3.New(0, 0, 1))
  return qy * qx * qz
end
function Q.Inverse(a) return Q.New(-a.x, -a.y, -a.z, a.w) end
function Q.Dot(a, b) return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w end
function Q.Angle(a, b) local d = min(abs(Q.Dot(a, b)), 1); return 2 * acos(d) * deg end

-- Color (r, g, b, a in 0..1)
local C
C = class("Color", {
  white = function() return C.New(1, 1, 1, 1) end, black = function() return C.New(0, 0, 0, 1) end,
  red = function() return C.New(1, 0, 0, 1) end, green = function() return C.New(0, 1, 0, 1) end,
  blue = function() return C.New(0, 0, 1, 1) end, clear = function() return C.New(0, 0, 0, 0) end,
  yellow = function() return C.New(1, 0.92156863, 0.015686275, 1) end, gray = function() return C.New(0.5, 0.5, 0.5, 1) end,
})
function C.New(r, g, b, a) return setmetatable({r = r or 0, g = g or 0, b = b or 0, a = a or 1}, C) end
function C.__add(a, b) return C.New(a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a) end
function C.__sub(a, b) return C.New(a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a) end
function C.__mul(a, b)
  if type(a) == "number" then a, b = b, a end
  if type(b) == "number" then return C.New(a.r * b, a.g * b, a.b * b, a.a * b) end
  return C.New(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a)
end
function C.__eq(a, b) return a.r == b.r and a.g == b.g and a.b == b.b and a.a == b.a end
function C.__tostring(a) return fmt("RGBA(%.3f, %.3f, %.3f, %.3f)", a.r, a.g, a.b, a.a) end
function C.Lerp(a, b, t) t = min(max(t, 0), 1); return C.New(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t) end

-- Rect (x, y, width, height)
local R
R = class("Rect", { zero = function() return R.New(0, 0, 0, 0) end })
function R.New(x, y, w, h) return setmetatable({x = x or 0, y = y or 0, width = w or 0, height = h or 0}, R) end
function R.Contains(r, p) return p.x >= r.x and p.x < r.x + r.width and p.y >= r.y and p.y < r.y + r.height end
function R.Overlaps(a, b) return b.x < a.x + a.width and b.x + b.width > a.x and b.y < a.y + a.height and b.y + b.height > a.y end
function R.__eq(a, b) return a.x == b.x and a.y == b.y and a.width == b.width and a.height == b.height end
function R.__tostring(a) return fmt("(x:%.2f, y:%.2f, width:%.2f, height:%.2f)", a.x, a.y, a.width, a.height) end

Vector2, Vector3, Vector4, Quaternion, Color, Rect = V2, V3, V4, Q, C, R
return V2, V3, V4, Q, C, R
)LUA";

}  // namespace

// Runs the chunk, then files its six metatables in the registry. The standard libraries must be
// open, because the chunk copies math and string functions into locals; a script that later
// replaces math.sqrt does not affect these types, whereas error, tostring and getmetatable are
// still looked up as globals at each use. Scripts reach the types through globals such as Vector3,
// while the registry slots let C++ find the same tables even after a script reassigns that global.
// The operators are unaffected as well, since they build results through the chunk's locals.
void LuaOpenValueTypes(lua_State* L) {
  // The leading = makes messages show the name as it is, like "valuetypes:12:". If compiling
  // fails, the short circuit skips lua_pcall, so either failure leaves exactly one value, the
  // message, on the stack. The 6 must match the chunk's return list: an extra type appended to the
  // return would be dropped silently, and a shorter list would be padded with nil, leaving the
  // last slots empty. Adding a type therefore means changing the return, this count and the key
  // range of the loop below together.
  if (luaL_loadbuffer(L, kValueTypes, std::strlen(kValueTypes), "=valuetypes") != 0 || lua_pcall(L, 0, 6, 0) != 0) {
    // Failures end in the log and not in a Lua error, because the LuaState constructor calls this
    // outside protected mode, where a raised error would reach the panic handler and end the
    // process.
    EngineLog::Error(std::string("lua: value types: ") + lua_tostring(L, -1));
    // Takes the message off so the stack returns to the height the caller had, as it does after
    // the six stores on success.
    lua_pop(L, 1);
    // The globals are assigned in one statement at the end of the chunk, so a failure before it
    // leaves none of them set. The registry slots stay unset too, and raw reads of them give nil;
    // the state itself goes on without value types.
    return;
  }
  // Returned in LuaValueMeta order, Vector2 first.
  for (int key = kMetaRect; key >= kMetaVector2; --key) lua_rawseti(L, LUA_REGISTRYINDEX, kRegValueMetaBase - key);
}

}  // namespace engine
