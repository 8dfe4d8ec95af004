-- A server's tick loop: 1,000 objects in a set, each tick reading and writing three of
-- their fields; 3,000 ticks.
function main()
   local set = {}
   for i = 0, 1000 - 1 do
      set[#set + 1] = { position = i % 500, speed = (i % 7) + 1, hits = 0 }
   end
   for tick = 0, 3000 - 1 do
      local count = #set
      for i = 0, count - 1 do
         local object = set[i + 1]
         object.position = (object.position + object.speed) % 1000
         if object.position > 900 then
            object.hits = object.hits + 1
         end
      end
   end
   local total = 0
   for i = 0, 1000 - 1 do
      local object = table.remove(set, 1)
      total = (total + object.hits * 3 + object.position) % 100000
   end
   return total
end
