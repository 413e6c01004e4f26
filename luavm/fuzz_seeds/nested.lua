-- Seed chunk for the loader fuzz target: nested functions sharing upvalues.
local function outer(x)
  local y = x
  return function(z)
    return function() y = y + z return x, y, z end
  end
end
local list = {outer(1)(2)(), outer("a")("b")}
do local captured = list; list = function() return captured end end
return list
