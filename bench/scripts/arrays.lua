-- Array variables: 300,000 elements written, then read back five times.
benchArray = {}

function main()
   for i = 0, 300000 - 1 do
      benchArray[i] = i % 100
   end
   local sum = 0
   for pass = 0, 5 - 1 do
      for i = 0, 300000 - 1 do
         sum = (sum + benchArray[i]) % 100000
      end
   end
   return sum
end
