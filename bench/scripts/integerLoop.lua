-- An integer loop: additions and remainders on locals, ten million turns.
function main()
   local sum = 0
   for i = 0, 10000000 - 1 do
      sum = (sum + i) % 997
   end
   return sum
end
