-- Most of the grammar in one place, as a start for the compiler's fuzzer.
local a, b, c = 1, 'two', [[three [[nested]] ]]
local t = {1, 2; x = 3, ["y"] = {f = function(...) return arg.n, arg[1] end}, a + 1}
function t.m:n(p, q) return self, p .. q, not p, -q ^ 2, p == q, p ~= q end
for i = 10, 1, -2 do if i > 5 and a or b then break elseif i < 2 then a = i else b = nil end end
for k, v in next, t do repeat local w = v until w ~= nil end
while a <= 3 do a = a + 1 end
local function rec(n) if n < 1 then return 0 end return rec(n - 1) end
t[1], t[2] = t[2], t[1]
--[[ long
comment ]] return rec(3), t:m(1, "esc\n\065\\"), (rec(1))
