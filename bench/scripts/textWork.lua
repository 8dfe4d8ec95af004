-- Text work as chat and list scripts do it: a line of 40 words taken apart word by word
-- and built again with "..", 4,000 times.
local function getWordCount(text)
   local count = 0
   for _ in string.gmatch(text, "[^ \t\n]+") do
      count = count + 1
   end
   return count
end

local function getWord(text, index)
   local at = 0
   for word in string.gmatch(text, "[^ \t\n]+") do
      if at == index then
         return word
      end
      at = at + 1
   end
   return ""
end

function main()
   local line = "w0"
   for i = 1, 40 - 1 do
      line = line .. " " .. "w" .. i
   end
   local total = 0
   for pass = 0, 4000 - 1 do
      local count = getWordCount(line)
      local out = ""
      for i = 0, count - 1 do
         local word = getWord(line, i)
         total = (total + #word) % 100000
         if i > 0 then
            out = out .. " " .. word
         else
            out = word
         end
      end
      line = out
   end
   return total + #line
end
