-- Field reads and writes on one object: four million updates of two fields.
function main()
   local object = { count = 0, sum = 0 }
   for i = 0, 4000000 - 1 do
      object.count = (object.count + 1) % 1000
      object.sum = (object.sum + object.count) % 997
   end
   return object.sum
end
