-- Objects created, given a field, registered and deleted: 400,000 of them. The registry
-- table stands for the object dictionary.
local ScriptObject = {}
ScriptObject.__index = ScriptObject
local registry = {}
local nextId = 1

local function newObject(value)
   local object = setmetatable({ value = value }, ScriptObject)
   object.id = nextId
   nextId = nextId + 1
   registry[object.id] = object
   return object
end

function ScriptObject:delete()
   registry[self.id] = nil
end

function main()
   local total = 0
   for i = 0, 400000 - 1 do
      local object = newObject(i % 7)
      total = (total + object.value) % 100000
      object:delete()
   end
   return total
end
