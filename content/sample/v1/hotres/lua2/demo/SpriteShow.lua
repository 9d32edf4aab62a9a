-- What the sprite layer draws, in one place: a field of batched sprites that share one texture
-- and so one mesh, a looping frame sequence, a path line along the ground, and a group of
-- sprites with meshes of their own tinted together by a ColorSetter. Without the image line (a
-- script host on its own) it shows nothing and says so.
local SpriteShow = { columns = 10, rows = 10, time = 0 }
SpriteShow.__index = SpriteShow

local FIELD_IMAGE = "white.png"
local FRAMES = { "common.png", "panel.png", "bar.png", "light.png" }
local LINE_MATERIAL = "line.mat"
-- The sprite shader that multiplies in vertex colours and the material's tint.
local TINTABLE = "Custom/SpriteTransparent"

local function new() return setmetatable({}, SpriteShow) end

local function hasImages(names)
  local res = ResManager.Instance
  if not res then return false end
  for _, name in ipairs(names) do
    if not res:HasImage(name) then return false end
  end
  return true
end

-- A camera of its own over a band below the title card, drawn after the interface and clearing
-- only depth, looking down a little so the ground line shows.
local function showCamera()
  local go = engine.GameObject("SpriteShowCamera")
  Lua.SetGameObjectPosition(go, 0, 5.5, -9.25)
  Lua.SetTransformLocalRotationX(go.transform, 20)
  local camera = go:AddComponent("Camera")
  camera.orthographic = true
  camera.orthographicSize = 3.4
  camera.depth = 50
  camera.clearFlags = 2
  camera.rect = Rect(0.02, 0.25, 0.96, 0.235)
  return camera
end

function SpriteShow:Start()
  local sprites = SpriteManager.Instance
  self.field = {}
  if hasImages(FRAMES) and hasImages({ FIELD_IMAGE }) then
    self.camera = showCamera()
    for i = 0, self.columns * self.rows - 1 do
      local s = sprites:CreateSprite()
      s:SetRes(FIELD_IMAGE)
      s.ShaderName = TINTABLE
      s:SetWidthConstrain(0.4)
      local c, r = i % self.columns, math.floor(i / self.columns)
      s.Color = Color(0.3 + 0.7 * c / self.columns, 0.4 + 0.6 * r / self.rows, 1 - 0.6 * c / self.columns, 1)
      self.field[#self.field + 1] = s
    end
    self.sequence = sprites:CreateSequentialSprite()
    self.sequence:SetWidthConstrain(1.5)
    self.sequence:Initiate(FRAMES)
    self.sequence.FrameDuration = 0.25
    self.sequence.Loop = true
    self.sequence:Play()
    Lua.SetGameObjectPosition(self.sequence.gameObject, -3.8, 3.5, 0)

    self.tinted = engine.GameObject("TintedGroup")
    for i = 1, 3 do
      local s = sprites:CreateSprite()
      s:SetRes(FRAMES[i])
      s.ShaderName = TINTABLE
      s:SetWidthConstrain(0.8)
      s:ChangeToMesh(false)
      Lua.SetGameObjectPosition(s.gameObject, 2.2 + 0.9 * i, 3.5, 0)
      s.transform:SetParent(self.tinted.transform)
    end
    -- The tint is set once the sprites have their materials (after their first frame).
    self.tint = self.tinted:AddComponent("ColorSetter")

    -- The line's material ships with the shared UI images.
    self.line = PathLine.Create(LINE_MATERIAL, 0.5, 2048, 1)
    self.line:InitiatePrepare()
    for k = 0, 12 do
      self.line:InitiateAdd((k - 6) * 0.7, -0.5, math.sin(k * 0.9) * 2)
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
    Lua.SetGameObjectPosition(s.gameObject, c * 0.5 - 2.25, r * 0.45 + 1.2 + 0.1 * math.sin(self.time * 3 + c), 0)
  end
end

function SpriteShow:Update()
  self.time = self.time + engine.Time.deltaTime
  self.frames = (self.frames or 0) + 1
  if self.tint and self.frames == 2 then self.tint.color = Color(1, 0.45, 0.2, 0.7) end
  self:Place()
end

return new()
