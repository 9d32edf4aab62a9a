-- The main script; the game scripts replace this placeholder.
local Game = {}
function Game.Start() end
return Game
