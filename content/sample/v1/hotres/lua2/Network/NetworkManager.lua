-- The network processor's script: one received message per frame, connection states as they
-- change. Messages are byte strings; this sample reads a leading text from each. Once started it
-- greets the game server twice: once plainly, and once asking for the answer gzip-compressed
-- (the development server's "!gzip " request).
local NetworkManager = { received = 0, state = 0 }

function NetworkManager:Start()
  local ok, err = pcall(function()
    self.behaviour:Send(NetworkManager.Pack("hello from the sample", 1))
    self.behaviour:Send("!gzip " .. NetworkManager.Pack("hello again, compressed", 2))
  end)
  if not ok then print("network: cannot send", err) end
end

function NetworkManager:Receive(message)
  self.received = self.received + 1
  local ok, text = pcall(function() return ByteBuffer(message):ReadString() end)
  print("network: message", self.received, ok and text or "(binary)")
end

function NetworkManager:OnConnStateChanged(state)
  self.state = state
  print("network: state", state)
end

-- Builds a message: a text and a number, in the byte buffer's format.
function NetworkManager.Pack(text, number)
  local b = ByteBuffer()
  b:WriteString(text)
  b:WriteInt(number)
  return b:ToBytes():ToString()
end

return NetworkManager
