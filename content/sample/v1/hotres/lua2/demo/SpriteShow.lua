-- What the sprite layer draws, in one place: a field of batched sprites that share one texture
-- and so one mesh, a looping frame sequence, a path line along the ground, and a group of
-- sprites with meshes of their own tinted together by a ColorSetter. Without the image line (a
-- script host on its own) it shows nothing and says so.
local SpriteShow = { columns = 10, rows = 10, time = 0 }
SpriteShow.__index = SpriteShow

local FIELD_IMAGE = "common.png"
local FRAMES = { "common.png", "panel.png", "bar.png", "light.png" }
local LINE_MATERIAL = "line.mat"

local function new() return setmetatable({}, SpriteShow) end

local function hasImages(names)
  local res = ResManager.Instance
  if not res then return false end
  for _, name in ipairs(names) do
    if not res:HasImage(name) then return false end
  end
  return true
end

function SpriteShow:Start()
  local sprites = SpriteManager.Instance
  self.field = {}
  if hasImages(FRAMES) then
    for i = 0, self.columns * self.rows - 1 do
      local s = sprites:CreateSprite()
      s:SetRes(FIELD_IMAGE)
      s:SetWidthConstrain(0.4)
      s.Color = Color(0.6 + 0.4 * (i % self.columns) / self.columns, 0.8, 1, 1)
      self.field[#self.field + 1] = s
    end
    self.sequence = sprites:CreateSequentialSprite()
    self.sequence:SetWidthConstrain(1.5)
    self.sequence:Initiate(FRAMES)
    self.sequence.FrameDuration = 0.25
    self.sequence.Loop = true
    self.sequence:Play()
    Lua.SetGameObjectPosition(self.sequence.gameObject, -4, 2, 0)

    self.tinted = engine.GameObject("TintedGroup")
    for i = 1, 3 do
      local s = sprites:CreateSprite()
      s:SetRes(FRAMES[i])
      s:SetWidthConstrain(0.8)
      s:ChangeToMesh(false)
      Lua.SetGameObjectPosition(s.gameObject, 3 + i, 2, 0)
      s.transform:SetParent(self.tinted.transform)
    end
    self.tint = self.tinted:AddComponent("ColorSetter")
    self.tint.color = Color(1, 0.5, 0.2, 0.8)

    -- The line's material ships with the shared UI images.
    self.line = PathLine.Create(LINE_MATERIAL, 0.3, 2048, 1)
    self.line:InitiatePrepare()
    for k = 0, 12 do
      self.line:InitiateAdd(k - 6, 0, math.sin(k * 0.7) * 2)
    end
    self.line:InitiatePush()
    self.line.Color = Color(1, 0.9, 0.3, 1)
  end
  self:Place()
  print("SpriteShow: " .. #self.field .. " batched sprites, " .. (self.sequence and #FRAMES or 0) ..
        " frames looping, a path line of " .. (self.line and self.line.active and 13 or 0) .. " points, " ..
        (self.tint and 3 or 0) .. " tinted sprites")
end

-- The field waves, so its shared mesh is refilled and uploaded once each frame.
function SpriteShow:Place()
  for i, s in ipairs(self.field) do
    local c, r = (i - 1) % self.columns, math.floor((i - 1) / self.columns)
    Lua.SetGameObjectPosition(s.gameObject, c * 0.5 - 2.25, r * 0.5 - 3 + 0.1 * math.sin(self.time * 3 + c), 0)
  end
end

function SpriteShow:Update()
  self.time = self.time + engine.Time.deltaTime
  self:Place()
end

return new()
