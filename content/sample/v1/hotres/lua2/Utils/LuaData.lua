-- The script of every script behaviour that names none: a plain table that only holds the
-- fields its component gives it (gameObject, transform, behaviour and the schema values).
local LuaData = {}
return LuaData
