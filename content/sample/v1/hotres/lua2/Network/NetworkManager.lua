-- Placeholder for the network script.
local NetworkManager = {}
function NetworkManager.Receive(message) end
return NetworkManager
