-- Method calls found through a class chain: the method lives on the super class, two
-- levels above the object, and calls its parent level once. 2,000,000 calls.
local ScriptObject = {}
ScriptObject.__index = ScriptObject
local BenchBase = setmetatable({}, ScriptObject)
BenchBase.__index = BenchBase
local BenchLeaf = setmetatable({}, BenchBase)
BenchLeaf.__index = BenchLeaf

function ScriptObject.offset(self)
   return 1
end

function BenchBase.step(self, x)
   return (x + ScriptObject.offset(self)) % 997
end

function main()
   local object = setmetatable({}, BenchLeaf)
   local x = 0
   for i = 0, 2000000 - 1 do
      x = object:step(x)
   end
   return x
end
