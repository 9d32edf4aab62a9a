-- The main script; the game scripts replace this placeholder (content version 2).
local Game = { version = 2 }
function Game.Start() end
return Game
