-- The main script, attached to the persistent object "DontDestroyGo" once the script bundles
-- are read. It builds a small scene that shows the script host at work: modules through
-- require, a script behaviour per object with Update, a gesture receiver, a button that calls
-- a script function, and objects made from bundle assets.
local util = require("common.util")

local Game = { frames = 0, clicks = 0 }
-- Buttons call global functions by dotted name ("Game.OnButton").
Game_Main = Game

local GameObject = engine.GameObject

function Game:Awake()
  print("Game awake", ChannelName or "", RELEASE or "")
  Lua.DontDestroyOnLoad(self.gameObject)
end

function Game:Start()
  self.spinners = {}
  for i = 1, 3 do
    local go = GameObject("Spinner" .. i)
    Lua.SetGameObjectPosition(go, i * 2 - 4, 0, 0)
    local spinner = Lua.AttachLua("demo/Spinner", go)
    spinner.speed = util.clamp(45 * i, 0, 120)
    self.spinners[i] = spinner
  end

  local input = GameObject("GestureInput")
  input:AddComponent("InputManager")
  input:AddComponent("SimpleInputHandler"):ChangeLua("demo/GestureLog")

  local button = GameObject("PlayButton")
  button:AddComponent("ClickButton").luaFunction = "Game_Main.OnButton"
  self.button = button

  -- The network processor runs "Network/NetworkManager" and connects to the configured game server.
  self.processor = GameObject("network"):AddComponent("NetworkProcessor")
  self.network = self.processor.LuaTable
  -- Background music, unless the player turned it off ("MusicOn", as the login scene reads it).
  local sound = SoundManager.Instance
  if sound then
    sound.MusicEnable = engine.Preferences.GetInt("MusicOn", 1) == 1
    sound:Warm("tap.wav")
    sound:PlayBkMusic("theme.ogg", 1)
  end

  local toast = Lua.CreateGoFromRes("ToastUI")
  if Lua.IsNull(toast) then
    print("Game: no ToastUI prefab among the bundles")
  else
    print("Game: made " .. toast.name .. " from the bundles")
    engine.Object.Destroy(toast)
  end
  -- Batched sprites, a frame loop, a path line and a tinted group.
  self.spriteShow = Lua.AttachLua("demo/SpriteShow", GameObject("SpriteShow"))
  -- Greetings in English, in Arabic (joined, right to left) and with emoji, from the shared UI bundle.
  self.greetings = Lua.CreateGoFromRes("Greetings.prefab")
  if Lua.IsNull(self.greetings) then print("Game: no Greetings prefab among the bundles") end
  print("Game started with " .. #self.spinners .. " spinners")
end

function Game:Update()
  self.frames = self.frames + 1
end

function Game.OnButton()
  Game.clicks = Game.clicks + 1
  print("Game: play button clicked", Game.clicks)
end

return Game
