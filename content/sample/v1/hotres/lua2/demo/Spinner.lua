-- Turns its object about the up axis, `speed` degrees a second.
local Spinner = { speed = 90, angle = 0 }
Spinner.__index = Spinner

-- Each behaviour gets its own table, whose misses fall back to the shared defaults above.
local function new() return setmetatable({}, Spinner) end

function Spinner:Update()
  self.angle = (self.angle + self.speed * engine.Time.deltaTime) % 360
  Lua.SetTransformLocalRotationY(self.transform, self.angle)
end

return new()
