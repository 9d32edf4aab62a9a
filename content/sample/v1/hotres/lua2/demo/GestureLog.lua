-- Logs every gesture the recogniser hands to its object.
local GestureLog = { count = 0 }

local function log(self, ...)
  self.count = self.count + 1
  print("gesture", ...)
end

function GestureLog:Click(x, y)
  log(self, "Click", x, y)
  -- A tap sounds; the line says where in the sound put out so far it began.
  local sound = SoundManager.Instance
  if sound then
    sound:Play("tap.wav", false, 1, false)
    print(string.format("tap sound at %.3f", engine.AudioMixer.time))
  end
end
function GestureLog:Press(x, y) log(self, "Press", x, y) end
function GestureLog:Drag(x, y) log(self, "Drag", x, y) end
function GestureLog:DragExit() log(self, "DragExit") end
function GestureLog:Click2() log(self, "Click2") end
function GestureLog:Drag2(x0, y0, x1, y1) log(self, "Drag2", x0, y0, x1, y1) end
function GestureLog:DragExit2() log(self, "DragExit2") end

return GestureLog
