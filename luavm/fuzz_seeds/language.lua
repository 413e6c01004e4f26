-- Seed chunk for the loader fuzz target: most instructions of the language.
local t = {1, 2, 3, x = "a", ["y"] = 2.5}
local function f(a, b, ...)
  local s = a .. b
  if a == b or a < b and a <= b then s = s .. "!" end
  for i = 1, 3, 1 do t[i] = t[i] * 2 - 1 / i end
  for k, v in pairs(t) do s = s .. k end
  while not s do s = nil end
  repeat s = s .. arg.n until true
  return s, -a, t:method(), {f(1, 2)}
end
local up = 0
local g = function() up = up + 1 return up end
return f(1, 2, 3), g, 2 ^ 3
