-- Arrays with text keys: 5,000 named entries and a 100 by 100 grid written, then read
-- back twenty times. Keys are texts, as the script's element names are.
benchScore = {}
benchGrid = {}

function main()
   for i = 0, 5000 - 1 do
      benchScore["player" .. i] = i % 50
   end
   for x = 0, 100 - 1 do
      for y = 0, 100 - 1 do
         benchGrid[x .. "_" .. y] = (x + y) % 10
      end
   end
   local sum = 0
   for pass = 0, 20 - 1 do
      for i = 0, 5000 - 1 do
         sum = (sum + benchScore["player" .. i]) % 100000
      end
      for x = 0, 100 - 1 do
         for y = 0, 100 - 1 do
            sum = (sum + benchGrid[x .. "_" .. y]) % 100000
         end
      end
   end
   return sum
end
